#include "runtime/io/modbusgateway/gateway.h"

#include "core/errors/errors.h"
#include "core/files/files.h"
#include "core/text/ini.h"
#include "drivers/field/modbusmaster/gateway.h"

namespace velmora::modbus {
namespace {

constexpr int kNoOwner = 0;
constexpr int kLeaveToDriver = -1;

ModbusSlaveLineOptions ReadServerOptions(std::string_view text) {
    const auto read = [text](std::string_view key, int otherwise) {
        return IniReadInteger(text, "Slave", key, otherwise);
    };
    return {.port = read("Port", kDefaultPort),
            .writeTimeout = read("WriteTimeout", 1000),
            .keepAliveTimeout = read("KeepAliveTimeout", 120'000)};
}

SerialLineOptions ReadPortOptions(std::string_view text) {
    const auto read = [text](std::string_view key, int otherwise) {
        return IniReadInteger(text, "Master", key, otherwise);
    };
    return {.baudRate = read("BaudRate", 38400),
            .dataBits = static_cast<std::int8_t>(read("DataBits", 8)),
            .parity = static_cast<char>(IniReadChar(text, "Master", "Parity", 'N')),
            .stopBits = static_cast<std::int8_t>(read("Stopbits", 1)),
            .firstByteTimeout = read("FirstByteTimeout", 200),
            .lastByteTimeout = read("LastByteTimeout", 100),
            .retryCount = read("RetryCount", 3),
            .scanDelay = read("ScanDelay", 250)};
}

}  // namespace

std::optional<GatewaySettings> GwReadConfig(const std::filesystem::path& file) {
    const std::optional<std::string> text = SysReadTextFile(file);
    if (!text) return std::nullopt;
    GatewaySettings settings{.logLevel = IniReadInteger(*text, "Options", "LogLevel", kLogRuntime),
                             .serverName = IniReadString(*text, "Slave", "LineName"),
                             .server = ReadServerOptions(*text),
                             .portName = IniReadString(*text, "Master", "LineName"),
                             .port = {ReadPortOptions(*text)}};
    if (settings.portName.empty()) {
        _winseterrno(kEINVAL);
        return std::nullopt;
    }
    return settings;
}

Gateway::Gateway() {
    ModbusSlaveSetDriverProc(OnRequest, this);
}

// The master line goes first: that ends the request under way, whose thread the server line would wait for.
Gateway::~Gateway() {
    if (const int line = masterLine_.exchange(kNoLine); line != kNoLine) ModbusMasterDeleteLine(line);
    if (serverLine_ != kNoLine) ModbusSlaveDeleteLine(serverLine_);
    ModbusSlaveSetDriverProc(nullptr, nullptr);
}

bool Gateway::GwOpenLines(const GatewaySettings& settings) {
    const std::scoped_lock lock{turn_};  // An early client waits until both lines are known.
    serverLine_ = ModbusSlaveCreateLine(kNoOwner, ModbusLineType::Tcp, settings.serverName, settings.server);
    if (serverLine_ == kNoLine) return false;
    masterLine_ = ModbusMasterCreateLine(kNoOwner, ModbusLineType::Rtu, settings.portName, settings.port);
    return masterLine_ != kNoLine;
}

int Gateway::OnRequest(int line, int /*client*/, ByteView request, std::span<std::byte> reply, void* gateway) {
    return static_cast<Gateway*>(gateway)->GwForwardRequest(line, request, reply);
}

int Gateway::GwForwardRequest(int line, ByteView request, std::span<std::byte> reply) {
    const std::scoped_lock lock{turn_};
    const int masterLine = masterLine_;
    if (line != serverLine_ || masterLine == kNoLine) return kLeaveToDriver;
    return ForwardRequest(masterLine, request, reply);
}

}  // namespace velmora::modbus
