// A meter's data block as its task sees it: one row for each parameter that a point may name, from which come the
// bits that the driver is asked to poll, the value and status of each point, and the lines of the dump. Built once;
// a look-up goes by hash.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>

#include "core/time/time_zone.h"
#include "platform/os/bytes.h"

namespace velmora {

enum class BlockType {
    Int8,
    UInt8,
    Int16,
    UInt16,
    Int32,
    Real32,
    Real64,
    Text16,      // 16 characters, not terminated when full; its value is 0
    DeviceTime,  // hour, minute, second, day, month, year of two digits: a UTC date-time
    DeviceDate,  // day, month, year as three int16: midnight of that day, as a UTC date-time
    Zero,        // a parameter without a field
    // An int32 hhmmss and after it an int32 ddmmyy of a two-digit year: a UTC date-time.
    PackedClock,
    // A double, the host's UTC date-time at which the clock was read, and 8 bytes after it a packed clock: the clock's
    // lead in whole seconds, truncated toward zero.
    PackedClockLead,
    HighByte,   // of an int32: the value div 256, toward zero
    LowByte,    // of an int32: the value rem 256, with its sign
    LowNibble,  // of an int32: the value rem 16
    Flag,       // an int32: 1 when it is not 0
    UnixTime,   // an int32 of seconds since 1970: a UTC date-time
    // Month, day, year of two digits, hour, minute, second, a byte each: a UTC date-time.
    DeviceTimeMdy,
    PackedBcd8,  // 16 digits, the first byte's high nibble leading: exact up to 2^53
};

// Where a group's sections lie: section n (from 1) starts at first + stride * (n - 1).
struct BlockSection {
    int first = 0;
    int stride = 0;
    int count = 1;
};

struct BlockParameter {
    int group = 0;   // the task's own numbering of its groups, which index the sections
    int number = 0;  // N_INDEX of the parameter device
    int offset = 0;  // in its section
    BlockType type = BlockType::Zero;
    int word = 0;  // the quality word, counted from the section's start, and the mask that asks for the value
    int bit = -1;  // in that word; -1 for none, so that the value is never good
    double scale = 1;
    std::string_view label = {};  // "DiffPress"
    std::string_view code = {};   // "150t%02d", with the section's number
    std::uint32_t alsoNeeds = 0;  // other bits of the same quality word that must be set for the value to be good
};

class BlockMeter {
public:
    BlockMeter(std::span<const BlockParameter> parameters, std::span<const BlockSection> sections);

    // Null for a number that the group does not define.
    const BlockParameter* Find(int group, int number) const;
    const BlockSection& SectionOf(int group) const { return sections_[group]; }

    std::uint32_t Quality(ByteView block, int group, int section, int word = 0) const;
    bool IsGood(ByteView block, const BlockParameter& parameter, int section) const;

    // The value and whether its quality bit is set. Device times are converted with `zone`, else in the process's.
    std::pair<double, bool> Read(ByteView block, const BlockParameter& parameter, int section,
                                 const std::optional<TzRecord>& zone) const;

    // The value as the dump prints it: "%f", "%d", the text, or a device time as the device keeps it.
    std::string Text(ByteView block, const BlockParameter& parameter, int section) const;
    // "      <label>   <code>     <value>\t\tGOOD"
    void DumpLine(ByteView block, const BlockParameter& parameter, int section, int labelWidth) const;

private:
    static constexpr int Key(int group, int number) { return group << 16 | (number & 0xFFFF); }
    std::optional<int> FieldAt(const BlockParameter& parameter, int section) const;

    std::span<const BlockSection> sections_;
    std::unordered_map<int, const BlockParameter*> byNumber_;
};

}  // namespace velmora
