// The coils or registers that one unit has under one function code: the master's cache and the slave's image.
// Every item has a value and flags whose meaning is the driver's. Guarded by the lock of its line.
#pragma once

#include <span>
#include <vector>

#include "drivers/field/modbus/protocol.h"

namespace velmora::modbus {

// Whether a table can be polled or served with this code and these bits per item.
bool IsTableKind(int function, int width);
bool FitsAddressSpace(const ModbusRange& range);

// Messages carry registers big-endian; the drivers' callers have them in host order. Other widths never change.
enum class Order { Wire, Host };

class ItemTable {
public:
    using Flags = std::uint8_t;

    explicit ItemTable(int width) : width_{width} {}

    [[nodiscard]] int Width() const { return width_; }
    [[nodiscard]] bool Holds(const ModbusRange& range) const { return range.End() <= flags_.size(); }
    [[nodiscard]] std::size_t SizeOf(const ModbusRange& range) const { return PackedSize(range.count, width_); }

    // Grows the table to hold the ranges, and gives their items `flags`.
    void Add(ModbusRanges ranges, Flags flags);
    // Moves `flags` to the items of the ranges and ends the table with them. Items left without any of `owners`
    // are cleared.
    void Replace(ModbusRanges ranges, Flags flags, Flags owners);
    // Takes `flags` from those items of the range that exist. Items left without any of `owners` are cleared.
    void Remove(const ModbusRange& range, Flags flags, Flags owners);
    // Values mean nothing in another width: they become 0 and only the flags of `kept` stay.
    void ChangeWidth(int width, Flags kept);

    // From here on the table must hold the range, and `data` must have at least SizeOf(range) bytes.
    void Mark(const ModbusRange& range, Flags flags);
    void Unmark(const ModbusRange& range, Flags flags);
    [[nodiscard]] bool Has(std::size_t item, Flags flags) const { return (flags_[item] & flags) == flags; }
    [[nodiscard]] bool AllHave(const ModbusRange& range, Flags flags) const;
    [[nodiscard]] bool AnyHas(const ModbusRange& range, Flags flags) const;
    void Read(const ModbusRange& range, std::span<std::byte> data, Order order) const;
    void Write(const ModbusRange& range, ByteView data, Order order);

private:
    [[nodiscard]] std::size_t ItemSize() const { return PackedSize(1, width_); }
    void Resize(std::size_t itemCount);
    void ClearUnowned(std::size_t first, std::size_t end, Flags owners);
    void Copy(ByteView from, std::span<std::byte> to, Order order) const;

    int width_;
    std::vector<std::byte> values_;  // ItemSize() bytes an item, in wire order; a coil takes a whole byte
    std::vector<Flags> flags_;
};

}  // namespace velmora::modbus
