// Relays the requests of Modbus TCP clients to the units on one serial line, one request at a time.
// Requests arrive on the slave driver's threads. There can be only one gateway in a process.
#pragma once

#include <atomic>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>

#include "drivers/field/modbusmaster/modbusmaster.h"
#include "drivers/field/modbusslave/modbusslave.h"

namespace velmora::modbus {

struct GatewaySettings {
    int logLevel = kLogRuntime;
    std::string serverName;
    ModbusSlaveLineOptions server;
    std::string portName;
    ModbusLineOptions port;
};

// Nothing, with the error code set, when the file cannot be read or names no serial port.
std::optional<GatewaySettings> GwReadConfig(const std::filesystem::path& file);

class Gateway {
public:
    Gateway();
    Gateway(const Gateway&) = delete;
    Gateway& operator=(const Gateway&) = delete;
    ~Gateway();

    // The port itself is opened later and again whenever it fails; meanwhile clients get exception 0x0A.
    bool GwOpenLines(const GatewaySettings& settings);

private:
    static constexpr int kNoLine = -1;

    static int OnRequest(int line, int client, ByteView request, std::span<std::byte> reply, void* gateway);
    int GwForwardRequest(int line, ByteView request, std::span<std::byte> reply);

    std::mutex turn_;  // held for a whole request
    std::atomic<int> serverLine_ = kNoLine;
    std::atomic<int> masterLine_ = kNoLine;
};

}  // namespace velmora::modbus
