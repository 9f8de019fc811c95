// modbusgatewayprobe: joins a slave line and a master line, and forwards every request from one to the other.
#include <atomic>
#include <mutex>

#include "drivers/field/modbusmaster/gateway.h"
#include "tools/probes/modbus/line_prompts.h"

namespace velmora::probe {
namespace {

constexpr int kNoLine = -1;

struct Forwarder {
    std::atomic<int> masterLine = kNoLine;
    std::mutex oneAtATime;
};

int Forward(int /*line*/, int /*client*/, ByteView request, std::span<std::byte> reply, void* user) {
    Forwarder& forwarder = *static_cast<Forwarder*>(user);
    if (forwarder.masterLine == kNoLine) return -1;
    const std::scoped_lock lock{forwarder.oneAtATime};
    return modbus::ForwardRequest(forwarder.masterLine, request, reply);
}

template <class Options>
struct Side {
    ModbusLineType type;
    Options options;
    std::string name{};
};

struct Sides {
    Side<ModbusSlaveLineOptions> slave;
    Side<ModbusLineOptions> master;
};

Sides AskSides() {
    constexpr int kTcpToRtu = 1;
    const bool fromTcp =
        ChooseFromStartMenu("gateway type", {"Modbus TCP -> Modbus RTU", "Modbus RTU -> Modbus TCP"}) == kTcpToRtu;
    const ModbusLineType slaveType = fromTcp ? ModbusLineType::Tcp : ModbusLineType::Rtu;
    const ModbusLineType masterType = fromTcp ? ModbusLineType::Rtu : ModbusLineType::Tcp;
    Side slave{slaveType, StartOptions(slaveType, ModbusSlaveCheckLineOptions)};
    Side master{masterType, StartOptions(masterType, ModbusMasterCheckLineOptions)};
    if (fromTcp) {
        slave.name = kAllLocalAddresses;
        AskLineOptions(slave.type, slave.options, slave.options);
        master.name = AskSerialLine(master.options.serial);
    } else {
        slave.name = AskSerialLine(slave.options.serial);
        master.name = AskHost("TCP address");
        AskLineOptions(master.type, master.options, master.options);
    }
    return {slave, master};
}

void RunLines(Sides sides, Forwarder& forwarder) {
    Side<ModbusSlaveLineOptions>& slave = sides.slave;
    Side<ModbusLineOptions>& master = sides.master;
    // The master line is deleted first, which releases the requests that are waiting for it.
    const Line slaveLine{ModbusSlaveCreateLine(kProbeOwner, slave.type, slave.name, slave.options), slave.name,
                         ModbusSlaveDeleteLine, "Slave line"};
    const Line masterLine{ModbusMasterCreateLine(kProbeOwner, master.type, master.name, master.options), master.name,
                          ModbusMasterDeleteLine, "Master line"};
    forwarder.masterLine = masterLine.Handle();
    Print("Gateway lines are opened\n");

    const auto apply = [&](std::string_view what) {
        ModbusSlaveSetLineOptions(slaveLine.Handle(), slave.options);
        ModbusMasterSetLineOptions(masterLine.Handle(), master.options);
        Print("Gateway %s changed\n", what);
    };
    const auto changeOptions = [&] {
        AskLineOptions(slave.type, slave.options, slave.options);
        AskLineOptions(master.type, master.options, master.options);
        apply("options");
    };
    const auto changeTimeouts = [&] {
        AskLineTimeouts(slave.type, slave.options, slave.options);
        AskLineTimeouts(master.type, master.options, master.options);
        apply("timeouts");
    };
    RunCommands({changeOptions, changeTimeouts});
}

void RunGatewayProbe() {
    Forwarder forwarder;
    ModbusSlaveSetDriverProc(Forward, &forwarder);
    RunLines(AskSides(), forwarder);
    Print("Gateway lines are closed\n");
}

}  // namespace
}  // namespace velmora::probe

int main() {
    return velmora::probe::RunProbe({velmora::ModbusSlaveSetLogProc, velmora::ModbusMasterSetLogProc},
                                    velmora::probe::RunGatewayProbe);
}
