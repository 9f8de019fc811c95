// modbusslaveprobe: serves one Modbus unit whose values are entered by hand, and keeps what masters write to it.
#include "tools/probes/modbus/item_prompts.h"
#include "tools/probes/modbus/line_prompts.h"

namespace velmora::probe {
namespace {

constexpr std::uint16_t kItemCount = 10000;
constexpr int kWholeLine = -1;

struct Table {
    int function;
    int width;
    ModbusAccess access;
    std::string_view item;
    std::string_view items;
    std::string_view title;
    std::string_view label;
};

constexpr Table kCoils{modbus::kReadCoils, modbus::kCoilWidth, ModbusAccess::Both, "coil", "coils", "Coils", "Coils:"};
constexpr Table kDiscreteInputs{
    modbus::kReadDiscreteInputs, modbus::kCoilWidth, ModbusAccess::Served, "discrete input", "discrete inputs",
    "Discrete inputs",           "Inputs:"};
constexpr Table kHoldings{modbus::kReadHoldingRegs, modbus::kRegisterWidth, ModbusAccess::Both, "holding register",
                          "holding registers",      "Holding registers",    "Holdings:"};
constexpr Table kInputs{modbus::kReadInputRegs,
                        modbus::kRegisterWidth,
                        ModbusAccess::Served,
                        "input register",
                        "input registers",
                        "Input registers",
                        "Inputs:"};

// The probe has one unit, so every write that the driver accepts is for that one.
int KeepWrittenValues(int line, int /*client*/, int unit, int function, int start, int count, ByteView data,
                      void* /*user*/) {
    const bool ofCoils = function == modbus::kWriteSingleCoil || function == modbus::kWriteMultipleCoils;
    const Table& table = ofCoils ? kCoils : kHoldings;
    const ModbusRange range{static_cast<std::uint16_t>(start), static_cast<std::uint16_t>(count)};
    return ModbusSlaveSetRangesData(line, unit, table.function, table.width, {&range, 1}, data);
}

class ServedUnit {
public:
    ServedUnit(const Line& line, int address) : line_{line}, unit_{address} {
        Checked(ModbusSlaveCreateDevice(line_.Handle(), unit_), "Unable to create device. Error code %d.\n");
        Print("Device %d is added\n", unit_);
        for (const Table& table : {kCoils, kDiscreteInputs, kHoldings, kInputs}) {
            if (Serve(table) < 0) AbortCommand("Unable to add %s. Error code %d.\n", table.items, _wingeterrno());
            Print("%s %d..%d are added\n", table.title, range_.start, range_.End());
        }
    }

    std::vector<Command> Commands() {
        return {
            {'L', "Show line diagnostic", [this] { ShowCounters(kWholeLine); }},
            {'D', "Show device diagnostic", [this] { ShowCounters(unit_); }},
            {'0', "Reset diagnostic", [this] { ResetCounters(); }},
            {'1', "Set coils (0x01)", [this] { SetBits(kCoils); }},
            {'2', "Set discrete inputs (0x02)", [this] { SetBits(kDiscreteInputs); }},
            {'3', "Set holding registers (0x03)", [this] { SetWords(kHoldings); }},
            {'4', "Set input registers (0x04)", [this] { SetWords(kInputs); }},
            {'7', "Set exception status (0x07)", [this] { SetExceptionStatus(); }},
            {'8', "Set diagnostic register (0x08)", [this] { SetDiagnosticRegister(); }},
            {'l', "Set holdings as LONG (0x10)", [this] { SetLongs(); }},
            {'f', "Set holdings as FLOAT (0x10)", [this] { SetFloats(); }},
            {'a', {}, [this] { ServeNextHoldings(); }},
        };
    }

private:
    int Serve(const Table& table) const {
        return ModbusSlaveAddRanges(line_.Handle(), unit_, table.function, table.width, {&range_, 1}, table.access);
    }

    void ServeNextHoldings() {
        constexpr std::uint16_t kStep = 10;
        range_ = {.start = static_cast<std::uint16_t>(range_.start + kStep), .count = kStep};
        Serve(kHoldings);
    }

    void SetBits(const Table& table) {
        range_ = prompt_.Ask(table.items, modbus::kMaxReadBits);
        const Bytes bits = AskBits(table.item, range_);
        Store(table, bits);
        PrintRow(table.label, " %02X", bits);
    }

    void SetWords(const Table& table) {
        range_ = prompt_.Ask(table.items, modbus::kMaxReadRegs);
        StoreRegisters(table, AskRegisters(table.item, range_));
    }

    void SetLongs() {
        range_ = prompt_.Ask("LONGs", kMostPairs);
        StoreRegisters(kHoldings, AskLongs(range_));
    }

    void SetFloats() {
        range_ = prompt_.Ask("FLOATs", kMostPairs);
        StoreRegisters(kHoldings, AskFloats(range_, "0"));
    }

    void StoreRegisters(const Table& table, const Registers& registers) {
        range_.count = static_cast<std::uint16_t>(registers.size());
        Store(table, std::as_bytes(std::span{registers}));
        PrintRow(table.label, " %d", Signed(registers));
    }

    void Store(const Table& table, ByteView data) const {
        if (ModbusSlaveSetRangesData(line_.Handle(), unit_, table.function, table.width, {&range_, 1}, data) < 0) {
            AbortCommand("Unable to set %s. Error code %d.\n", table.items, _wingeterrno());
        }
    }

    void SetExceptionStatus() const {
        const int value = Ask("exception status value (0..255)", 0);
        Checked(ModbusSlaveSetExceptionStatus(line_.Handle(), unit_, value),
                "Unable to set exception status. Error code %d.\n");
        Print("Status: %02X\n", static_cast<std::uint8_t>(value));
    }

    void SetDiagnosticRegister() const {
        const int value = Ask("diagnostic register value (0..65535)", 0);
        Checked(ModbusSlaveSetDiagnosticRegister(line_.Handle(), unit_, value),
                "Unable to set diagnostic register. Error code %d.\n");
        Print("Register: %d\n", static_cast<std::uint16_t>(value));
    }

    void ShowCounters(int unit) const {
        ModbusSlaveDiagnostic counters;
        Checked(ModbusSlaveGetDiagnostic(line_.Handle(), unit, counters), "Unable to get diagnostic. Error code %d.\n");
        const std::string_view owner = unit == kWholeLine ? "Line" : "Device";
        Print("%s Msg Received: %d\n", owner, counters.messages);
        Print("%s Msg Transmitted: %d\n", owner, counters.replies);
        if (unit == kWholeLine) {
            Print("Line Receive CRC: %d\n", counters.commErrors);
            Print("Line Broadcast Count: %d\n", counters.noReplies);
        }
        Print("%s Exception Responds: %d\n", owner, counters.exceptionReplies);
    }

    void ResetCounters() const {
        ModbusSlaveResetDiagnostic(line_.Handle(), kWholeLine);
        Print("Line %s diagnosic reset\n", line_.Name());
    }

    const Line& line_;
    const int unit_;
    RangePrompt prompt_{kItemCount - 1};
    ModbusRange range_{.start = 0, .count = kItemCount};  // the one last used
};

void RunSlaveProbe() {
    ModbusSlaveSetWriteProc(KeepWrittenValues, nullptr);
    const ModbusLineType type = ChooseLineType();
    const ModbusSlaveLineOptions start = StartOptions(type, ModbusSlaveCheckLineOptions);
    ModbusSlaveLineOptions options = start;
    const std::string name =
        type == ModbusLineType::Tcp ? std::string{kAllLocalAddresses} : AskSerialLine(options.serial);
    if (type == ModbusLineType::Tcp) AskLineOptions(type, options, start);
    const int address = Ask(StrPrintf("device address (0..%d)", modbus::kMaxAddress), 1);
    if (!modbus::IsAddress(address)) AbortCommand("%d invalid device address\n", address);

    Line line{ModbusSlaveCreateLine(kProbeOwner, type, name, options), name, ModbusSlaveDeleteLine};
    line.Announce();
    ServedUnit unit{line, address};

    const auto changeOptions = [&] {
        AskLineOptions(type, options, start);
        ModbusSlaveSetLineOptions(line.Handle(), options);
    };
    const auto changeTimeouts = [&] {
        AskLineTimeouts(type, options, start);
        ModbusSlaveSetLineOptions(line.Handle(), options);
    };
    line.Run({changeOptions, changeTimeouts, unit.Commands()});
}

}  // namespace
}  // namespace velmora::probe

int main() {
    return velmora::probe::RunProbe({velmora::ModbusSlaveSetLogProc}, velmora::probe::RunSlaveProbe);
}
