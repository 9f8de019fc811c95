#include "tools/probes/modbus/master_commands.h"

namespace velmora::probe {
namespace {

constexpr int kWholeLine = -1;

// A table that the probe can have polled.
struct PolledItems {
    int function;
    int width;
    std::string_view promptName;
    std::string_view title;
    std::string_view errorName;
};

constexpr PolledItems kCoils{modbus::kReadCoils, modbus::kCoilWidth, "coils", "Coils", "coils"};
constexpr PolledItems kHoldings{modbus::kReadHoldingRegs, modbus::kRegisterWidth, "registers", "Holding registers",
                                "holding registers range"};

struct DeviceRange {
    int device;
    ModbusRange range;

    ModbusRanges Ranges() const { return {&range, 1}; }
};

DeviceRange AskDeviceRange(MasterSession& session, const PolledItems& items) {
    constexpr int kEveryPass = 1;
    const int device = session.devices.HandleOf(session.AskAddress());
    ModbusRange range = session.range.Ask(items.promptName, modbus::kMaxReadBits / items.width);
    range.period = kEveryPass;
    return {device, range};
}

void AddDevice(MasterSession& session) {
    const int address = session.AskAddress();
    session.devices.Add(address, ModbusMasterCreateDevice(session.line.Handle(), address));
}

void DeleteDevice(MasterSession& session) {
    session.devices.Delete(session.AskAddress(),
                           [&](int device) { ModbusMasterDeleteDevice(session.line.Handle(), device); });
}

void AddRange(MasterSession& session, const PolledItems& items) {
    const DeviceRange asked = AskDeviceRange(session, items);
    if (ModbusMasterAddRanges(session.line.Handle(), asked.device, items.function, items.width, asked.Ranges()) < 0) {
        AbortCommand("Unable to add %s. Error code %d\n", items.errorName, _wingeterrno());
    }
    Print("%s %d..%d are added for device %d\n", items.title, asked.range.start, asked.range.End(), asked.device);
}

void DeleteRange(MasterSession& session, const PolledItems& items) {
    const DeviceRange asked = AskDeviceRange(session, items);
    ModbusMasterDeleteRanges(session.line.Handle(), asked.device, items.function, items.width, asked.Ranges());
    Print("%s %d..%d are deleted for device %d\n", items.title, asked.range.start, asked.range.End(), asked.device);
}

std::string Digits(ByteView bits, int count) {
    std::string digits;
    for (int i = 0; i < count; ++i) digits += modbus::GetBit(bits, i) ? '1' : '0';
    return digits;
}

void PrintHoldings(MasterSession& session) {
    const DeviceRange asked = AskDeviceRange(session, kHoldings);
    Bytes validity(modbus::PackedSize(asked.range.count, 1));
    Registers values(asked.range.count);
    const int count =
        Checked(ModbusMasterGetHoldingRegsData(session.line.Handle(), asked.device, asked.Ranges(), validity, values),
                "Unable to get holdings data. Error code %d\n");
    Print("Regs   : %d\n", count);
    PrintRow("Data   :", " %d", Signed(std::span{values}.first(count)));
    Print("Quality: %s\n", Digits(validity, count));
}

void PrintCoils(MasterSession& session) {
    const DeviceRange asked = AskDeviceRange(session, kCoils);
    Bytes validity(modbus::PackedSize(asked.range.count, 1));
    Bytes bits(validity.size());
    const int count =
        Checked(ModbusMasterGetCoilsData(session.line.Handle(), asked.device, asked.Ranges(), validity, bits),
                "Unable to get coils data. Error code %d\n");
    Print("Regs   : %d\nData   : %s\nQuality: %s\n", count, Digits(bits, count), Digits(validity, count));
}

int Average(int total, int count) {
    return count != 0 ? total / count : 0;
}

void ShowCounters(const MasterSession& session, int device) {
    ModbusMasterDiagnostic counters;
    Checked(ModbusMasterGetDiagnostic(session.line.Handle(), device, counters),
            "Unable to get diagnostic. Error code %d.\n");

    const bool ofLine = device == kWholeLine;
    const auto show = [&](std::string_view label, int value) {
        Print("%s %s: %d\n", ofLine ? "Line" : "Device", label, value);
    };
    show("Msg Transmitted", counters.requests);
    show("Msg Received", counters.responses);
    show("Receive Timeouts", counters.timeouts);
    show("Receive CRC", counters.badFrames);
    if (ofLine) show("Broadcast Count", counters.broadcasts);
    show("Exception Responds", counters.exceptions);
    show("Msg Time", counters.lastResponseTime);
    show("Msg Time Min", counters.minResponseTime);
    show("Msg Time Max", counters.maxResponseTime);
    show("Msg Time Avg", Average(counters.totalResponseTime, counters.responses));
    show("Scan Count", counters.cycles);
    show("Scan Time", counters.lastCycleTime);
    show(ofLine ? "Scan Time Min" : "Scan Min", counters.minCycleTime);
    show(ofLine ? "Scan Time Max" : "Scan Max", counters.maxCycleTime);
    show(ofLine ? "Scan Time Avg" : "Scan Avg", Average(counters.totalCycleTime, counters.cycles));
}

void ResetCounters(const MasterSession& session) {
    ModbusMasterResetDiagnostic(session.line.Handle(), kWholeLine);
    Print("Line %s diagnosic reset\n", session.line.Name());
}

}  // namespace

std::vector<Command> CounterCommands(MasterSession& session) {
    return {
        {'L', "Show line diagnostic", [&] { ShowCounters(session, kWholeLine); }},
        {'D', "Show device diagnostic", [&] { ShowCounters(session, session.devices.HandleOf(session.AskAddress())); }},
        {'0', "Reset diagnostic", [&] { ResetCounters(session); }},
    };
}

std::vector<Command> PollListCommands(MasterSession& session) {
    return {
        {'u', "Add device", [&] { AddDevice(session); }},
        {'U', "Delete device", [&] { DeleteDevice(session); }},
        {'c', "Add coils to device", [&] { AddRange(session, kCoils); }},
        {'C', "Delete coils from device", [&] { DeleteRange(session, kCoils); }},
        {'h', "Add holdings to device", [&] { AddRange(session, kHoldings); }},
        {'H', "Delete holdings from device", [&] { DeleteRange(session, kHoldings); }},
        {'v', "Print device holdings data", [&] { PrintHoldings(session); }},
        {'z', "Print device coils data", [&] { PrintCoils(session); }},
    };
}

}  // namespace velmora::probe
