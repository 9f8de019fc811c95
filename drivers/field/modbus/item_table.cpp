#include "drivers/field/modbus/item_table.h"

#include <algorithm>
#include <bit>

namespace velmora::modbus {
namespace {

constexpr std::size_t kAddressSpace = 65536;
constexpr int kMaxFunction = 255;
constexpr int kMaxWidth = 64;
// Standard functions whose request is not "start, count".
constexpr int kNotReads[] = {5, 6, 7, 8, 11, 12, 15, 16, 17, 20, 21, 22, 23, 24};

std::size_t HighestEnd(ModbusRanges ranges) {
    std::size_t end = 0;
    for (const ModbusRange& range : ranges) end = std::max(end, range.End());
    return end;
}

}  // namespace

bool IsTableKind(int function, int width) {
    const bool isRead = function >= 1 && function <= kMaxFunction && !std::ranges::binary_search(kNotReads, function);
    const bool wholeBytes = width > 0 && width <= kMaxWidth && width % 8 == 0;
    return isRead && (width == kCoilWidth || wholeBytes);
}

bool FitsAddressSpace(const ModbusRange& range) {
    return range.End() <= kAddressSpace;
}

void ItemTable::Add(ModbusRanges ranges, Flags flags) {
    Resize(std::max(flags_.size(), HighestEnd(ranges)));
    for (const ModbusRange& range : ranges) Mark(range, flags);
}

void ItemTable::Replace(ModbusRanges ranges, Flags flags, Flags owners) {
    Resize(HighestEnd(ranges));
    for (Flags& item : flags_) item &= static_cast<Flags>(~flags);
    for (const ModbusRange& range : ranges) Mark(range, flags);
    ClearUnowned(0, flags_.size(), owners);
}

void ItemTable::Remove(const ModbusRange& range, Flags flags, Flags owners) {
    const std::size_t end = std::min(range.End(), flags_.size());
    for (std::size_t item = range.start; item < end; ++item) flags_[item] &= static_cast<Flags>(~flags);
    ClearUnowned(range.start, end, owners);
}

void ItemTable::ChangeWidth(int width, Flags kept) {
    if (width == width_) return;
    values_.assign(flags_.size() * PackedSize(1, width), std::byte{0});
    width_ = width;
    for (Flags& item : flags_) item &= kept;
}

void ItemTable::Mark(const ModbusRange& range, Flags flags) {
    for (Flags& item : std::span{flags_}.subspan(range.start, range.count)) item |= flags;
}

void ItemTable::Unmark(const ModbusRange& range, Flags flags) {
    for (Flags& item : std::span{flags_}.subspan(range.start, range.count)) item &= static_cast<Flags>(~flags);
}

bool ItemTable::AllHave(const ModbusRange& range, Flags flags) const {
    return std::ranges::all_of(std::span{flags_}.subspan(range.start, range.count),
                               [flags](Flags item) { return (item & flags) == flags; });
}

bool ItemTable::AnyHas(const ModbusRange& range, Flags flags) const {
    return std::ranges::any_of(std::span{flags_}.subspan(range.start, range.count),
                               [flags](Flags item) { return (item & flags) != 0; });
}

void ItemTable::Read(const ModbusRange& range, std::span<std::byte> data, Order order) const {
    const auto values = std::span{values_}.subspan(range.start * ItemSize(), range.count * ItemSize());
    if (width_ == kCoilWidth) {
        std::ranges::fill(data.first(SizeOf(range)), std::byte{0});
        for (std::size_t i = 0; i < values.size(); ++i) SetBit(data, i, values[i] != std::byte{0});
    } else {
        Copy(values, data, order);
    }
}

void ItemTable::Write(const ModbusRange& range, ByteView data, Order order) {
    const auto values = std::span{values_}.subspan(range.start * ItemSize(), range.count * ItemSize());
    if (width_ == kCoilWidth) {
        for (std::size_t i = 0; i < values.size(); ++i) values[i] = static_cast<std::byte>(GetBit(data, i));
    } else {
        Copy(data.first(values.size()), values, order);
    }
}

void ItemTable::Resize(std::size_t itemCount) {
    flags_.reserve(itemCount);  // so that running out of memory cannot leave the two sizes apart
    values_.resize(itemCount * ItemSize());
    flags_.resize(itemCount);
}

void ItemTable::ClearUnowned(std::size_t first, std::size_t end, Flags owners) {
    for (std::size_t item = first; item < end; ++item) {
        if ((flags_[item] & owners) != 0) continue;
        flags_[item] = 0;
        std::ranges::fill(std::span{values_}.subspan(item * ItemSize(), ItemSize()), std::byte{0});
    }
}

void ItemTable::Copy(ByteView from, std::span<std::byte> to, Order order) const {
    static_assert(std::endian::native == std::endian::little);
    if (width_ != kRegisterWidth || order == Order::Wire) {
        std::ranges::copy(from, to.begin());
        return;
    }
    for (std::size_t i = 0; i < from.size(); i += 2) {
        to[i] = from[i + 1];
        to[i + 1] = from[i];
    }
}

}  // namespace velmora::modbus
