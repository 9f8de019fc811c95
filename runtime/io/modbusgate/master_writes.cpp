// From a master's write to control commands. All of this runs on the driver's threads.
#include <algorithm>
#include <cstring>

#include "runtime/io/modbusgate/modbus_gate.h"

namespace velmora::modbus {
namespace {

constexpr int kAccepted = 0;
constexpr int kRefused = -1;  // the master gets exception 4
// A write whose commands may or may not have been carried out gets exception 5, ACKNOWLEDGE: taken on, its end not
// told. Exception 4 would have the master write it again, and an echo tell it done.
constexpr int kInDoubt = kModbusSlaveAcknowledge;

std::optional<TableKind> TableWrittenBy(int function) {
    switch (function) {
        case kWriteSingleCoil:
        case kWriteMultipleCoils: return TableKind::Coils;
        case kWriteSingleReg:
        case kWriteMultipleRegs:
        case kMaskWriteReg:
        case kReadWriteMultipleRegs: return TableKind::HoldingRegs;
        default: return std::nullopt;
    }
}

std::vector<std::uint16_t> WordsOf(TableKind table, int count, ByteView data) {
    std::vector<std::uint16_t> words(count);
    if (HoldsWords(table)) {
        std::memcpy(words.data(), data.data(), PackedSize(count, kRegisterWidth));
    } else {
        for (int i = 0; i < count; ++i) words[i] = GetBit(data, i) ? 1 : 0;
    }
    return words;
}

}  // namespace

int ModbusGate::OnWrite(int line, int client, int unit, int function, int first, int count, ByteView data, void* gate) {
    const std::optional<TableKind> table = TableWrittenBy(function);
    if (!table || count < 1 || data.size() < PackedSize(count, WidthOf(*table))) return kRefused;
    const Write write{ModbusSlaveGetLineName(line, client), function, *table, first, WordsOf(*table, count, data)};
    switch (static_cast<ModbusGate*>(gate)->Accept(line, unit, write)) {
        case CommandEnd::Done: return kAccepted;
        case CommandEnd::Unknown: return kInDoubt;
        case CommandEnd::NotDone: break;
    }
    return kRefused;
}

CommandEnd ModbusGate::Accept(int lineHandle, int unitAddress, const Write& write) {
    std::vector<DirectCommand> orders;
    std::vector<bool> taken(write.words.size());
    {
        const auto lock = LockCommands();
        const Line* line = lines_.FindByHandle(lineHandle);
        const LocalUnit* unit = line ? line->FindDevice({unitAddress}) : nullptr;
        if (!unit) {
            LogPrintf(kLogDebug, "%s: Unknown %s\n", write.client, line ? "device addr" : "line handle");
            return CommandEnd::NotDone;
        }
        for (std::size_t item = 0; item < write.words.size(); ++item) {
            const std::size_t covered = CommandRegister(*unit, write, item, orders);
            std::fill_n(taken.begin() + static_cast<std::ptrdiff_t>(item), covered, true);
        }
    }
    // Sent with no lock held: a command for another node's point may wait seconds for its outcome, and the task's
    // configuration, its dump and the other masters' writes go on meanwhile.
    if (orders.empty()) return CommandEnd::NotDone;
    const CommandEnd end = Commands().SendAll(orders);
    if (end == CommandEnd::Done) KeepWhatMastersOwn(lineHandle, unitAddress, write, taken);
    return end;
}

// A register that no point shows keeps what the master wrote, for masters to read back: by the configuration as it is
// once the commands are taken, and only where a command was made of it. The driver calls the write procedure without
// its lock, so its functions may be called.
void ModbusGate::KeepWhatMastersOwn(int lineHandle, int unitAddress, const Write& write,
                                    const std::vector<bool>& taken) {
    const auto lock = LockCommands();
    const Line* line = lines_.FindByHandle(lineHandle);
    const LocalUnit* unit = line ? line->FindDevice({unitAddress}) : nullptr;
    if (!unit || unit->handle == kNoHandle) return;
    std::vector<ModbusRange> ranges;
    Bytes data;
    const auto put = [&](std::size_t item) {
        const int index = write.first + static_cast<int>(item);
        if (ranges.empty() || ranges.back().End() != static_cast<std::size_t>(index)) {
            ranges.push_back({.start = static_cast<std::uint16_t>(index), .count = 0});
        }
        ModbusRange& range = ranges.back();
        if (HoldsWords(write.table)) {
            const ByteView word = std::as_bytes(std::span{&write.words[item], 1});
            data.insert(data.end(), word.begin(), word.end());
        } else {
            if (range.count % 8 == 0) data.push_back(std::byte{0});
            SetBit(std::span{data}.last(1), range.count % 8, write.words[item] != 0);
        }
        ++range.count;
    };
    for (std::size_t item = 0; item < write.words.size(); ++item) {
        if (taken[item] && unit->IsLeftToMasters(write.table, write.first + static_cast<int>(item))) put(item);
    }
    if (ranges.empty()) return;
    if (ModbusSlaveSetRangesData(lineHandle, unit->handle, ReadFunctionOf(write.table), WidthOf(write.table), ranges,
                                 data) < 0) {
        LogPrintf(kLogError, "Unable to keep %dX registers data of device %d on line %s written by %s\n", write.table,
                  unit->address, line->name, write.client);
    }
}

std::size_t ModbusGate::CommandRegister(const LocalUnit& unit, const Write& write, std::size_t item,
                                        std::vector<DirectCommand>& orders) {
    const int index = write.first + static_cast<int>(item);
    const bool isLast = item + 1 == write.words.size();
    const ValueWords words{write.words[item], isLast ? std::uint16_t{0} : write.words[item + 1]};
    LogPrintf(kLogInfo, "%s: Write command, device %d, func %d, reg %d, value %d\n", write.client, unit.address,
              write.function, index + 1, words[0]);

    const auto [begin, end] = commanded_.equal_range({&unit, write.table, index});
    if (begin == end) {
        LogPrintf(kLogInfo, "%s: Write command ignored: there are no points attached to register\n", write.client);
    }
    std::size_t covered = 0;
    for (const auto& [key, link] : std::ranges::subrange{begin, end}) {
        const Address& at = link->address;
        if (at.value.IsPair() && isLast) {
            LogPrintf(kLogRuntime, "%s: Write command ignored: %s register %d should be written in 2 registers\n",
                      write.client, at.value.format == ValueFormat::Long ? "LONG" : "FLOAT", index);
            continue;
        }
        const double raw = DecodeValue(at.value, unit.layout, words);
        orders.push_back(CommandSender::RawValueCommand(*link, raw, at.commandMode, write.client));
        covered = std::max<std::size_t>(covered, at.value.IsPair() ? 2 : 1);
    }
    return covered;
}

}  // namespace velmora::modbus
