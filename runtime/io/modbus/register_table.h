// The registers that a task uses in one table of one unit: which they are, the ranges that cover them, and an image of
// their data, range after range, as the drivers take and give it. Add every register, IoBuildRanges once, then Locate.
#pragma once

#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "runtime/io/frame/point_link.h"
#include "runtime/io/modbus/register_address.h"

namespace velmora::modbus {

struct RegisterPlace {
    int position = 0;   // among the registers of all ranges
    int offset = 0;     // of its byte or word in the image
    int bitInByte = 0;  // in an image of single bits
};

class RegisterTable {
public:
    static constexpr int kDefaultScanRate = 1;

    // The names are for the complaint when there is no memory, which ends in MissingPart.
    void IoAddRegister(const RegisterAddress& address, int scanRate, const UnitLayout& layout, int unit,
                       std::string_view line);

    // Ranges of consecutive registers with one scan rate, of at most `limit` items of `width` bits, and an empty image.
    // No range ends between the halves of a pair.
    void IoBuildRanges(int width, int limit);

    // Where the value lies. A register that was not added, or that overlaps a pair, disables the link instead.
    RegisterPlace Locate(const RegisterAddress& address, const UnitLayout& layout, PointLink& link) const;

    double Get(const RegisterAddress& address, const RegisterPlace& place, const UnitLayout& layout) const;
    void Put(const RegisterAddress& address, const RegisterPlace& place, const UnitLayout& layout, double value);

    int Count() const { return count_; }
    ModbusRanges Ranges() const { return ranges_; }
    std::span<std::byte> Image() { return std::as_writable_bytes(std::span{image_}); }
    ByteView Image() const { return std::as_bytes(std::span{image_}); }
    std::span<const std::uint16_t> Words() const { return image_; }  // by position, when the items are 16 bits wide
    // The image's word or bit of a register in a range; none for a register that is not.
    std::optional<std::uint16_t> ItemAt(int index) const;

    // For dumps: "size 4, data 0100FF00".
    std::string DataText(const ModbusRange& range) const;

private:
    struct Cell {
        bool used = false;
        bool startsSingle = false;
        bool startsPair = false;
        bool endsRange = false;
        int scanRate = std::numeric_limits<int>::max();
        RegisterPlace place;

        bool Starts() const { return startsSingle || startsPair; }
    };

    const Cell& At(int index) const;
    void Use(int index, int scanRate);
    int RangeLength(int first, int limit) const;
    std::optional<int> FindIntersection(const RegisterAddress& address) const;

    std::vector<Cell> cells_;  // by register index
    std::vector<ModbusRange> ranges_;
    std::vector<std::uint16_t> image_;
    int width_ = kRegisterWidth;
    int count_ = 0;
};

}  // namespace velmora::modbus
