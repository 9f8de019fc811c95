#include "runtime/io/modbus/register_table.h"

#include <algorithm>
#include <climits>

#include "core/text/strings.h"

namespace velmora::modbus {
namespace {

constexpr std::size_t kMaxDumpedBytes = 128;

}  // namespace

void RegisterTable::IoAddRegister(const RegisterAddress& address, int scanRate, const UnitLayout& layout, int unit,
                                  std::string_view line) {
    const int last = address.IsPair() ? address.index + 1 : address.index;
    if (last >= std::ssize(cells_)) {
        CreatePart(
            "register", [&] { cells_.resize(last + 1); },
            "Not enough memory to create %s register of device %d on line %s\n", layout.Name(address.table, last), unit,
            line);
    }
    for (int index = address.index; index <= last; ++index) Use(index, scanRate);
    Cell& first = cells_[address.index];
    (address.IsPair() ? first.startsPair : first.startsSingle) = true;
}

void RegisterTable::IoBuildRanges(int width, int limit) {
    width_ = width;
    int position = 0;
    int rangeOffset = 0;
    for (int first = 0; first < std::ssize(cells_); ++first) {
        if (!cells_[first].used) continue;
        const int length = RangeLength(first, limit);
        ranges_.push_back({static_cast<std::uint16_t>(first), static_cast<std::uint16_t>(length), At(first).scanRate});
        for (int i = 0; i < length; ++i) {
            cells_[first + i].place = {position++, rangeOffset + i * width / CHAR_BIT, i * width % CHAR_BIT};
        }
        rangeOffset += static_cast<int>(PackedSize(length, width));
        first += length - 1;
        cells_[first].endsRange = true;
    }
    image_.assign((rangeOffset + 1) / sizeof(std::uint16_t), 0);
}

RegisterPlace RegisterTable::Locate(const RegisterAddress& address, const UnitLayout& layout, PointLink& link) const {
    const Cell& cell = At(address.index);
    if (!cell.Starts()) {
        link.DisableForLackOf("register");
    } else if (const std::optional<int> index = FindIntersection(address)) {
        LogPrintf(kLogError, "Intersection of register %s detected\n", layout.Name(address.table, *index));
        link.status = PointStatus::ConfigError;
    } else if (address.IsPair() && cell.endsRange) {
        link.DisableForLackOf("range");
    }
    return cell.place;
}

double RegisterTable::Get(const RegisterAddress& address, const RegisterPlace& place, const UnitLayout& layout) const {
    if (width_ == kCoilWidth) return GetBit(Image().subspan(place.offset), place.bitInByte) ? 1 : 0;
    const std::uint16_t second = address.IsPair() ? image_[place.position + 1] : 0;
    return DecodeValue(address, layout, {image_[place.position], second});
}

void RegisterTable::Put(const RegisterAddress& address, const RegisterPlace& place, const UnitLayout& layout,
                        double value) {
    if (width_ == kCoilWidth) return SetBit(Image().subspan(place.offset), place.bitInByte, value != 0);
    const ValueWords words = EncodeValue(address, layout, value, image_[place.position]);
    image_[place.position] = words[0];
    if (address.IsPair()) image_[place.position + 1] = words[1];
}

std::string RegisterTable::DataText(const ModbusRange& range) const {
    const std::size_t size = PackedSize(range.count, width_);
    const ByteView shown = Image().subspan(At(range.start).place.offset, std::min(size, kMaxDumpedBytes));
    return StrPrintf("size %d, data %s", size, StrBinToHex(shown));
}

std::optional<std::uint16_t> RegisterTable::ItemAt(int index) const {
    const Cell& cell = At(index);
    if (!cell.used) return std::nullopt;
    if (width_ == kCoilWidth) return GetBit(Image().subspan(cell.place.offset), cell.place.bitInByte) ? 1 : 0;
    return image_[cell.place.position];
}

const RegisterTable::Cell& RegisterTable::At(int index) const {
    static constexpr Cell kUnused{};
    return index >= 0 && index < std::ssize(cells_) ? cells_[index] : kUnused;
}

void RegisterTable::Use(int index, int scanRate) {
    Cell& cell = cells_[index];
    if (!cell.used) ++count_;
    cell.used = true;
    cell.scanRate = std::min(cell.scanRate, scanRate);
}

int RegisterTable::RangeLength(int first, int limit) const {
    const auto belongs = [&](const Cell& cell) { return cell.used && cell.scanRate == At(first).scanRate; };
    int length = 1;
    while (length < limit && belongs(At(first + length))) ++length;
    return length > 1 && At(first + length - 1).startsPair ? length - 1 : length;
}

std::optional<int> RegisterTable::FindIntersection(const RegisterAddress& address) const {
    if (address.IsPair() && At(address.index + 1).Starts()) return address.index + 1;
    if (At(address.index - 1).startsPair) return address.index;
    return std::nullopt;
}

}  // namespace velmora::modbus
