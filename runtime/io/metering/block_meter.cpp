#include "runtime/io/metering/block_meter.h"

#include <cmath>
#include <cstring>

#include "core/format/formats.h"
#include "core/log/log.h"
#include "core/time/date_time.h"

namespace velmora {
namespace {

constexpr std::size_t kTextSize = 16;
constexpr int kCodeWidth = 11;

template <class T>
std::optional<T> Load(ByteView block, std::size_t at) {
    if (at + sizeof(T) > block.size()) return std::nullopt;
    T value;
    std::memcpy(&value, block.data() + at, sizeof value);
    return value;
}

int Byte(ByteView block, std::size_t at) {
    return at < block.size() ? std::to_integer<int>(block[at]) : 0;
}

// Hour, minute, second, day, month, two-digit year.
DtRecord DeviceTimeAt(ByteView block, std::size_t at) {
    return {.year = DtTwoDigitToFourDigitYear(Byte(block, at + 5)),
            .month = Byte(block, at + 4),
            .day = Byte(block, at + 3),
            .hour = Byte(block, at),
            .minute = Byte(block, at + 1),
            .second = Byte(block, at + 2)};
}

DtRecord DeviceDateAt(ByteView block, std::size_t at) {
    constexpr int kFourDigits = 100;
    const int year = Load<std::int16_t>(block, at + 4).value_or(0);
    return {.year = year < kFourDigits ? DtTwoDigitToFourDigitYear(year) : year,
            .month = Load<std::int16_t>(block, at + 2).value_or(0),
            .day = Load<std::int16_t>(block, at).value_or(0)};
}

double ToUtc(const DtRecord& fields, const std::optional<TzRecord>& zone) {
    int code = 0;
    const double local = DtEncodeDateTime(fields, &code);
    if (code != 0) return 0;
    return zone ? DtTzTimeToUtcTime(local, *zone) : DtLocalTimeToUtcTime(local);
}

DtRecord DeviceTimeMdyAt(ByteView block, std::size_t at) {
    return {.year = DtTwoDigitToFourDigitYear(Byte(block, at + 2)),
            .month = Byte(block, at),
            .day = Byte(block, at + 1),
            .hour = Byte(block, at + 3),
            .minute = Byte(block, at + 4),
            .second = Byte(block, at + 5)};
}

double PackedBcdAt(ByteView block, std::size_t at) {
    constexpr int kBytes = 8;
    double value = 0;
    for (int byte = 0; byte < kBytes; ++byte) {
        const int code = Byte(block, at + byte);
        value = value * 100 + (code >> 4) * 10 + (code & 0xF);
    }
    return value;
}

// hhmmss and ddmmyy at `at`.
DtRecord PackedClockAt(ByteView block, std::size_t at) {
    const int time = Load<std::int32_t>(block, at).value_or(0);
    const int date = Load<std::int32_t>(block, at + 4).value_or(0);
    return {.year = DtTwoDigitToFourDigitYear(date % 100),
            .month = date / 100 % 100,
            .day = date / 10000 % 100,
            .hour = time / 10000 % 100,
            .minute = time / 100 % 100,
            .second = time % 100};
}

double Number(ByteView block, BlockType type, std::size_t at) {
    switch (type) {
        case BlockType::Int8: return Load<std::int8_t>(block, at).value_or(0);
        case BlockType::UInt8: return Load<std::uint8_t>(block, at).value_or(0);
        case BlockType::Int16: return Load<std::int16_t>(block, at).value_or(0);
        case BlockType::UInt16: return Load<std::uint16_t>(block, at).value_or(0);
        case BlockType::Int32: return Load<std::int32_t>(block, at).value_or(0);
        case BlockType::Real32: return Load<float>(block, at).value_or(0);
        case BlockType::Real64: return Load<double>(block, at).value_or(0);
        case BlockType::HighByte: return Load<std::int32_t>(block, at).value_or(0) / 256;
        case BlockType::LowByte: return Load<std::int32_t>(block, at).value_or(0) % 256;
        case BlockType::LowNibble: return Load<std::int32_t>(block, at).value_or(0) % 16;
        case BlockType::Flag: return Load<std::int32_t>(block, at).value_or(0) != 0 ? 1 : 0;
        case BlockType::UnixTime: return DtUnixTimeToDateTime(Load<std::int32_t>(block, at).value_or(0));
        case BlockType::PackedBcd8: return PackedBcdAt(block, at);
        default: return 0;
    }
}

bool IsInteger(BlockType type) {
    return type == BlockType::Int8 || type == BlockType::UInt8 || type == BlockType::Int16 ||
           type == BlockType::UInt16 || type == BlockType::Int32 || type == BlockType::HighByte ||
           type == BlockType::LowByte || type == BlockType::LowNibble || type == BlockType::Flag;
}

}  // namespace

BlockMeter::BlockMeter(std::span<const BlockParameter> parameters, std::span<const BlockSection> sections)
    : sections_{sections} {
    for (const BlockParameter& parameter : parameters)
        byNumber_.emplace(Key(parameter.group, parameter.number), &parameter);
}

const BlockParameter* BlockMeter::Find(int group, int number) const {
    const auto found = byNumber_.find(Key(group, number));
    return found != byNumber_.end() ? found->second : nullptr;
}

std::optional<int> BlockMeter::FieldAt(const BlockParameter& parameter, int section) const {
    const BlockSection& where = sections_[parameter.group];
    if (section < 1 || section > where.count) return std::nullopt;
    return where.first + where.stride * (section - 1);
}

std::uint32_t BlockMeter::Quality(ByteView block, int group, int section, int word) const {
    const BlockSection& where = sections_[group];
    if (section < 1 || section > where.count) return 0;
    constexpr int kWordSize = 4;
    return Load<std::uint32_t>(block, where.first + where.stride * (section - 1) + word * kWordSize).value_or(0);
}

bool BlockMeter::IsGood(ByteView block, const BlockParameter& parameter, int section) const {
    const std::uint32_t quality = Quality(block, parameter.group, section, parameter.word);
    return parameter.bit >= 0 && (quality >> parameter.bit & 1) != 0 &&
           (quality & parameter.alsoNeeds) == parameter.alsoNeeds;
}

std::pair<double, bool> BlockMeter::Read(ByteView block, const BlockParameter& parameter, int section,
                                         const std::optional<TzRecord>& zone) const {
    const std::optional<int> start = FieldAt(parameter, section);
    if (!start || parameter.bit < 0) return {0, false};
    const std::size_t at = *start + parameter.offset;
    double value = 0;
    switch (parameter.type) {
        case BlockType::DeviceTime: value = ToUtc(DeviceTimeAt(block, at), zone); break;
        case BlockType::DeviceDate: value = ToUtc(DeviceDateAt(block, at), zone); break;
        case BlockType::PackedClock: value = ToUtc(PackedClockAt(block, at), zone); break;
        case BlockType::DeviceTimeMdy: value = ToUtc(DeviceTimeMdyAt(block, at), zone); break;
        case BlockType::PackedClockLead: {
            constexpr double kSecondsADay = 86400;
            const double clock = ToUtc(PackedClockAt(block, at + sizeof(double)), zone);
            value = std::trunc((clock - Load<double>(block, at).value_or(0)) * kSecondsADay);
            break;
        }
        case BlockType::Text16:
        case BlockType::Zero: break;
        default: value = Number(block, parameter.type, at) * parameter.scale;
    }
    return {value, IsGood(block, parameter, section)};
}

std::string BlockMeter::Text(ByteView block, const BlockParameter& parameter, int section) const {
    const std::optional<int> start = FieldAt(parameter, section);
    if (!start) return {};
    const std::size_t at = *start + parameter.offset;
    switch (parameter.type) {
        case BlockType::Text16: {
            if (at + kTextSize > block.size()) return {};
            const std::string_view text = AsText(block.subspan(at, kTextSize));
            return std::string{text.substr(0, text.find('\0'))};
        }
        case BlockType::DeviceTime: return DtDateTimeToStr(DtEncodeDateTime(DeviceTimeAt(block, at)));
        case BlockType::DeviceDate: return DtDateTimeToStr(DtEncodeDateTime(DeviceDateAt(block, at)));
        case BlockType::PackedClock: return DtDateTimeToStr(DtEncodeDateTime(PackedClockAt(block, at)));
        case BlockType::DeviceTimeMdy: return DtDateTimeToStr(DtEncodeDateTime(DeviceTimeMdyAt(block, at)));
        case BlockType::UnixTime: return DtDateTimeToStr(Number(block, parameter.type, at));
        case BlockType::PackedClockLead: return StrPrintf("%f", Read(block, parameter, section, {}).first);
        case BlockType::Zero: return "0";
        default: {
            const double value = Number(block, parameter.type, at) * parameter.scale;
            return IsInteger(parameter.type) && parameter.scale == 1 ? StrPrintf("%d", static_cast<int>(value))
                                                                     : StrPrintf("%f", value);
        }
    }
}

void BlockMeter::DumpLine(ByteView block, const BlockParameter& parameter, int section, int labelWidth) const {
    const std::string code = StrPrintf(RuntimeFormat{parameter.code}, section);
    LogPrintf(kLogRuntime, "      %-*s%-*s%s\t\t%s\n", labelWidth, parameter.label, kCodeWidth, code,
              Text(block, parameter, section), IsGood(block, parameter, section) ? "GOOD" : "BAD");
}

}  // namespace velmora
