#include "runtime/io/modbusio/output_table.h"

#include <algorithm>

namespace velmora::modbus {
namespace {

constexpr std::uint16_t kAllBits = 0xFFFF;

WriteOutcome WriteCoils(int line, int unit, int first, std::span<const std::uint16_t> values) {
    std::array<std::byte, PackedSize(kMaxWriteCoils, kCoilWidth)> buffer{};
    const std::span bits = std::span{buffer}.first(PackedSize(values.size(), kCoilWidth));
    for (std::size_t i = 0; i < values.size(); ++i) SetBit(bits, i, values[i] != 0);
    return ConfirmedWrite(unit, kWriteMultipleCoils, [&](const RequestOutputs& outputs) {
        return ModbusMasterWriteMultipleCoils(line, unit, first, static_cast<int>(values.size()), bits, outputs);
    });
}

}  // namespace

void OutputTable::IoBuildRanges(int limit) {
    map_.IoBuildRanges(kRegisterWidth, limit);
    for (const ModbusRange& range : map_.Ranges()) {
        for (std::size_t i = range.start; i < range.End(); ++i) items_.push_back({static_cast<std::uint16_t>(i)});
    }
}

void OutputTable::Put(const RegisterAddress& address, const RegisterPlace& place, const UnitLayout& layout,
                      double value) {
    map_.Put(address, place, layout, value);
    if (address.format == ValueFormat::Bit) {
        items_[place.position].mask |= address.BitMask();
    } else if (!address.IsPair()) {
        items_[place.position].mask = kAllBits;
    }
}

void OutputTable::MarkPending(const RegisterAddress& address, const RegisterPlace& place, bool maskWrite) {
    anyPending_ = true;
    Item& item = items_[place.position];
    if (address.IsPair()) {
        item.pending = items_[place.position + 1].pending = Pending::Pair;
    } else if (item.pending != Pending::Pair) {  // A bit of a pair's first half travels with the pair.
        item.pending = address.format == ValueFormat::Bit && maskWrite ? Pending::MaskedBits : Pending::Value;
    }
}

void OutputTable::Send(int line, int unit, TableKind kind, const WriteRules& rules) {
    for (Run run; anyPending_ && run.position < std::ssize(items_); run.position += run.count) {
        run.count = RunLength(run.position, rules.runLimit);
        if (items_[run.position].pending == Pending::None) continue;

        const Function function = FunctionFor(run, kind, rules.function);
        if (function != kWriteMultipleCoils && function != kWriteMultipleRegs) run.count = 1;
        const WriteOutcome outcome = Write(line, unit, function, run);
        if (outcome == WriteOutcome::NotSent) return;
        if (outcome == WriteOutcome::Failed) continue;
        for (Item& item : std::span{items_}.subspan(run.position, run.count)) item.pending = Pending::None;
    }
}

void OutputTable::EndTurn() {
    if (!std::exchange(anyPending_, false)) return;
    for (Item& item : items_) item.pending = Pending::None;
}

int OutputTable::RunLength(int position, int limit) const {
    const Item& first = items_[position];
    if (first.pending == Pending::None || first.pending == Pending::MaskedBits) return 1;
    if (first.pending == Pending::Pair) limit -= limit % 2;
    limit = std::min(limit, static_cast<int>(items_.size()) - position);

    int length = 1;
    const auto follows = [&](const Item& next) {
        return next.pending == first.pending && next.index == first.index + length;
    };
    while (length < limit && follows(items_[position + length])) ++length;
    return length;
}

Function OutputTable::FunctionFor(Run run, TableKind kind, int configured) const {
    const Pending pending = items_[run.position].pending;
    if (pending == Pending::MaskedBits) return kMaskWriteReg;
    if (pending == Pending::Pair) return kWriteMultipleRegs;
    if (configured != kFunctionByCount) return static_cast<Function>(configured);
    if (kind == TableKind::Coils) return run.count == 1 ? kWriteSingleCoil : kWriteMultipleCoils;
    return run.count == 1 ? kWriteSingleReg : kWriteMultipleRegs;
}

WriteOutcome OutputTable::Write(int line, int unit, Function function, Run run) const {
    const Item& item = items_[run.position];
    const std::span values = map_.Words().subspan(run.position, run.count);
    switch (function) {
        case kWriteSingleCoil:
            return ConfirmedWrite(unit, function, [&](const RequestOutputs& outputs) {
                return ModbusMasterWriteSingleCoil(line, unit, item.index, values.front(), outputs);
            });
        case kMaskWriteReg:
            return ConfirmedWrite(unit, function, [&](const RequestOutputs& outputs) {
                return ModbusMasterMaskWriteReg(line, unit, item.index, ~item.mask, values.front() & item.mask,
                                                outputs);
            });
        case kWriteMultipleCoils: return WriteCoils(line, unit, item.index, values);
        case kWriteSingleReg: return WriteRegister(line, unit, item.index, values.front());
        default: return WriteRegisters(line, unit, item.index, values);
    }
}

}  // namespace velmora::modbus
