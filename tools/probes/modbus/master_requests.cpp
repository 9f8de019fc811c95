#include <array>

#include "tools/probes/modbus/master_commands.h"

namespace velmora::probe {
namespace {

using ReadFunction = int (*)(int line, int unit, int start, int count, const RequestOutputs&);

constexpr std::size_t kReadDataOffset = 3;
constexpr std::size_t kCounterOffset = 4;
constexpr int kHighestSubfunction = 20;

class Answer {
public:
    RequestOutputs Outputs() { return {buffer_, &length_, &status_}; }

    int Status() const { return status_; }
    bool IsEmpty() const { return length_ == 0; }
    bool HasData() const { return status_ == kRequestDone && !IsEmpty(); }
    ByteView From(std::size_t offset) const { return All().subspan(std::min(offset, All().size())); }
    std::uint16_t WordAt(std::size_t offset) const { return ByteReader{From(offset)}.U16Be(); }

    // `result` is that of the request, and `action` what it tried to do.
    void Report(int result, std::string_view action) const {
        if (result < 0) AbortCommand("Unable to %s. Error code %d\n", action, _wingeterrno());
        Print("Exception: %d\n", status_);
        if (status_ != kRequestFailed) PrintRow("Response :", " %02X", All());
    }

private:
    ByteView All() const { return ByteView{buffer_}.first(length_); }

    std::array<std::byte, modbus::kMaxResponseSize> buffer_{};
    int length_ = 0;
    int status_ = kRequestFailed;
};

// Calls one of the driver's request functions, and prints what came back.
template <class Function, class... Args>
Answer Send(const MasterSession& session, std::string_view action, Function function, const Args&... args) {
    Answer answer;
    answer.Report(function(session.line.Handle(), args..., answer.Outputs()), action);
    return answer;
}

struct ReadKind {
    ReadFunction function;
    std::string_view items;
    std::string_view label;
    std::string_view action;
};

constexpr ReadKind kCoils{ModbusMasterReadCoils, "coils", "Coils    :", "read coils"};
constexpr ReadKind kDiscreteInputs{ModbusMasterReadDiscreteInputs, "discrete inputs",
                                   "Inputs   :", "read discrete inputs"};
constexpr ReadKind kHoldings{ModbusMasterReadHoldingRegs, "holding registers", "Holdings :", "read holdiing registers"};
constexpr ReadKind kInputs{ModbusMasterReadInputRegs, "input registers", "Inputs   :", "read input registers"};

Answer Read(MasterSession& session, const ReadKind& kind, int most) {
    const int unit = session.AskAddress();
    const ModbusRange range = session.range.Ask(kind.items, most);
    return Send(session, kind.action, kind.function, unit, range.start, range.count);
}

void ReadBits(MasterSession& session, const ReadKind& kind) {
    const Answer answer = Read(session, kind, modbus::kMaxReadBits);
    if (!answer.HasData()) return;
    const ByteView data = answer.From(kReadDataOffset);
    std::vector<int> bits;
    for (std::size_t i = 0; i < data.size() * 8; ++i) bits.push_back(modbus::GetBit(data, i) ? 1 : 0);
    PrintRow(kind.label, " %d", bits);
    session.range.quantity.Remember(static_cast<int>(data.size()));
}

template <class Value>
std::vector<Value> Pairs(const Registers& registers) {
    std::vector<Value> values;
    for (ByteReader in{std::as_bytes(std::span{registers})}; in.Remaining() >= sizeof(Value);) {
        values.push_back(in.Read<Value>());
    }
    return values;
}

void ReadRegisters(MasterSession& session, const ReadKind& kind) {
    const Answer answer = Read(session, kind, modbus::kMaxReadRegs);
    if (!answer.HasData()) return;
    Registers registers;
    for (ByteReader in{answer.From(kReadDataOffset)}; in.Remaining() >= sizeof(std::uint16_t);) {
        registers.push_back(in.U16Be());
    }
    PrintRow(kind.label, " %d", Signed(registers));
    PrintRow("Unsigned :", " %u", registers);
    PrintRow("Hex      :", " %04X", registers);
    PrintRow("Long     :", " %d", Pairs<std::int32_t>(registers));
    PrintRow("Float    :", " %f", Pairs<float>(registers));
    session.range.quantity.Remember(static_cast<int>(registers.size()));
}

void WriteCoil(MasterSession& session) {
    const int unit = session.AskAddress();
    const int coil = session.AskItem("coil");
    const int value = Ask("coil value (0/1)", 0) != 0 ? 1 : 0;
    Send(session, "write single coil", ModbusMasterWriteSingleCoil, unit, coil, value);
}

void WriteRegister(MasterSession& session) {
    const int unit = session.AskAddress();
    const int reg = session.AskItem("register");
    Send(session, "write single register", ModbusMasterWriteSingleReg, unit, reg, Ask("register value (0..65535)", 0));
}

void ReadExceptionStatus(MasterSession& session) {
    Send(session, "read exception status", ModbusMasterReadExceptionStatus, session.AskAddress());
}

void Diagnostics(MasterSession& session) {
    const int unit = session.AskAddress();
    const int subfunction = Ask("subfunction (0..20)", 0);
    if (subfunction < 0 || subfunction > kHighestSubfunction) {
        AbortCommand("%d invalid diagnoscitcs subfunction\n", subfunction);
    }
    const int value = Ask("subfunction value (0..65535)", 0);
    const Answer answer = Send(session, "read diagnostics data", ModbusMasterDiagnostics, unit, subfunction, value);
    if (answer.HasData()) Print("Counter  : %u\n", answer.WordAt(kCounterOffset));
}

std::string ReadCounter(int line, int unit, int subfunction) {
    Answer answer;
    const int result = ModbusMasterDiagnostics(line, unit, subfunction, 0, answer.Outputs());
    if (result < 0) return StrPrintf("Error %d", _wingeterrno());
    if (result == 0) return "Line Not Ready";
    if (answer.Status() == kRequestFailed) return "Device Timeout";
    if (answer.Status() != kRequestDone) return "Not Supported";
    return std::to_string(answer.WordAt(kCounterOffset));
}

void ReadCounters(MasterSession& session) {
    constexpr std::pair<int, std::string_view> kCounters[] = {
        {11, "Bus Message Count"},   {12, "Bus Error Count"},       {13, "Slave Exception Count"},
        {14, "Slave Message Count"}, {15, "Slave Broadcast Count"}, {16, "Slave NAK Count Count"},
        {17, "Slave Busy Count"},    {18, "Bus Overrun Count"},
    };
    const int unit = session.AskAddress();
    for (const auto& [subfunction, name] : kCounters) {
        Print("%s: %s\n", name, ReadCounter(session.line.Handle(), unit, subfunction));
    }
}

void WriteCoils(MasterSession& session) {
    const int unit = session.AskAddress();
    const ModbusRange range = session.range.Ask("coils", modbus::kMaxReadBits);
    Send(session, "write multiple coils", ModbusMasterWriteMultipleCoils, unit, range.start, range.count,
         AskBits("coil", range));
}

void WriteRegisters(MasterSession& session, std::string_view items, int most,
                    Registers (*askValues)(const ModbusRange&)) {
    const int unit = session.AskAddress();
    const ModbusRange range = session.range.Ask(items, most);
    Send(session, "write multiple registers", ModbusMasterWriteMultipleRegs, unit, range.start, askValues(range));
}

Registers AskWords(const ModbusRange& range) {
    return AskRegisters("register", range);
}

Registers AskReals(const ModbusRange& range) {
    return AskFloats(range, "0.0");
}

void MaskWrite(MasterSession& session) {
    const int unit = session.AskAddress();
    const int reg = session.maskedRegister.Ask("register address", 0, MasterSession::kHighestItem);
    session.andMask = static_cast<std::uint16_t>(Ask("AND mask", int{session.andMask}));
    session.orMask = static_cast<std::uint16_t>(Ask("OR mask", int{session.orMask}));
    Send(session, "mask write register", ModbusMasterMaskWriteReg, unit, reg, session.andMask, session.orMask);
}

bool LookForDevice(int line, int address) {
    Answer answer;
    if (ModbusMasterReadHoldingRegs(line, address, 0, 1, answer.Outputs()) <= 0 || answer.IsEmpty()) return false;
    if (answer.Status() == kRequestFailed || modbus::IsGatewayException(answer.Status())) return false;
    if (answer.Status() == kRequestDone) {
        Print("\rFound device %d    \n", address);
    } else {
        Print("\rFound device %d (Exception %02X)\n", address, answer.Status());
    }
    return true;
}

void Search(const MasterSession& session) {
    const Keyboard keyboard;
    Print("Seaching for devices, press ESC to cancel...\n");
    int found = 0;
    int address = 0;
    do {
        Print("\r%d of %d complete", address, modbus::kMaxAddress);
        if (LookForDevice(session.line.Handle(), address)) ++found;
    } while (++address <= modbus::kMaxAddress && !keyboard.EscapePressed(kNoWait));
    Print("\rSearch %s, %d devices found\n", address > modbus::kMaxAddress ? "finished" : "canceled", found);
}

void TrackRegister(MasterSession& session, const ReadKind& kind) {
    const int unit = session.AskAddress();
    const int reg = session.AskItem("register");
    const auto read = [&]() -> std::string {
        Answer answer;
        kind.function(session.line.Handle(), unit, reg, 1, answer.Outputs());
        if (answer.Status() == kRequestFailed) return "Read Error";
        if (answer.Status() != kRequestDone) return StrPrintf("Modbus Exception %d", answer.Status());
        return StrPrintf("0x%04X          ", answer.WordAt(kReadDataOffset));
    };
    Track("register", std::chrono::milliseconds{session.options.serial.scanDelay}, read, "\n");
}

}  // namespace

std::vector<Command> WatchCommands(MasterSession& session) {
    return {
        {'S', "Search for devices", [&] { Search(session); }},
        {'R', "Track holding register", [&] { TrackRegister(session, kHoldings); }},
        {'I', "Track input register", [&] { TrackRegister(session, kInputs); }},
    };
}

std::vector<Command> RequestCommands(MasterSession& session) {
    return {
        {'1', "Read coils (0x01)", [&] { ReadBits(session, kCoils); }},
        {'2', "Read discrete inputs (0x02)", [&] { ReadBits(session, kDiscreteInputs); }},
        {'3', "Read holding registers (0x03)", [&] { ReadRegisters(session, kHoldings); }},
        {'4', "Read input registers (0x04)", [&] { ReadRegisters(session, kInputs); }},
        {'5', "Write single coil (0x05)", [&] { WriteCoil(session); }},
        {'6', "Write singe register (0x06)", [&] { WriteRegister(session); }},
        {'7', "Read exception status (0x07)", [&] { ReadExceptionStatus(session); }},
        {'8', "Diagnostics (0x08)", [&] { Diagnostics(session); }},
        {'d', "Read diagnostic counters (0x08)", [&] { ReadCounters(session); }},
        {'x', "Write multiple coils (0x0F)", [&] { WriteCoils(session); }},
        {'w', "Write multiple registers (0x10)",
         [&] { WriteRegisters(session, "registers", modbus::kMaxReadRegs, AskWords); }},
        {'m', "Mask write register (0x16)", [&] { MaskWrite(session); }},
        {'l', "Write holdings as LONG (0x10)", [&] { WriteRegisters(session, "LONGs", kMostPairs, AskLongs); }},
        {'f', "Write holdings as FLOAT (0x10)", [&] { WriteRegisters(session, "FLOATs", kMostPairs, AskReals); }},
    };
}

}  // namespace velmora::probe
