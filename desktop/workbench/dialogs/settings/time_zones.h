// The project's time zone as the dialogs edit it: the rules in the layout the project table stores, the zones this
// computer knows (tzdata), which of them is most like a stored zone, and the TZ text that the nodes are given.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

// A yearly change: in `day` the week of the month (1..5, 5 the last), in `dayOfWeek` 0 for Sunday. A month of 0 in
// the standard date means that the zone has no daylight time.
struct ZoneDate {
    std::int16_t year = 0, month = 0, dayOfWeek = 0, day = 0, hour = 0, minute = 0, second = 0, milliseconds = 0;
    bool operator==(const ZoneDate&) const = default;
};

// Minutes, UTC = local + bias.
struct ZoneRules {
    std::int32_t bias = 0, standardBias = 0, daylightBias = 0;
    ZoneDate standardDate, daylightDate;
    bool operator==(const ZoneRules&) const = default;
};

enum class ZoneSource : std::uint8_t { System = 0, List = 1, User = 2 };

struct TimeZoneDescription {
    ZoneRules rules;
    std::string displayName, standardName, daylightName;  // up to 255 characters each
    std::int32_t index = 0;                               // -1 for a zone of the list
    std::string mapId;                                    // up to 8 characters
    std::string posixTz;                                  // up to 255 characters
    ZoneSource source = ZoneSource::System;
};

inline constexpr std::size_t kZoneNameLength = 255;
inline constexpr std::size_t kZoneMapIdLength = 8;

// "(GMT+03:00) " and the name, or "Время Велмора-САУ" for an empty name; "(GMT) " for a bias of 0.
std::string FormatZoneDisplay(std::int32_t bias, std::string_view name);
// The TZ text of the rules, under the names "MSK" and "MSD".
std::string BuildPosixTz(const TimeZoneDescription& zone);

// An offset typed as hours and minutes, in minutes of bias: east of Greenwich (a positive hour, or an hour of 0 with
// minutes) is negative.
std::int32_t BiasOfFields(int hours, int minutes);
struct HoursMinutes {
    int hours = 0, minutes = 0;
};
HoursMinutes FieldsOfBias(std::int32_t bias);

// What the rules dialog shows and takes.
struct ZoneRuleFields {
    HoursMinutes bias;
    bool daylight = false;
    struct Change {
        int month = 0, week = 0, dayOfWeek = 0, hour = 0, minute = 0;
    } start, end;
    HoursMinutes shift;
};
ZoneRuleFields RuleFieldsOf(const ZoneRules& rules);
// OK of the rules dialog; the display name is that of the dialog.
void ApplyRuleFields(const ZoneRuleFields& fields, ZoneRules& rules);

// A field of the rules dialog: one step up or down wraps around its range; a digit typed into a list field.
int StepField(int value, int delta, int minimum, int maximum);
int TypeDigit(int value, int digit, int minimum, int maximum);

// A zone from its TZif footer ("CET-1CEST,M3.5.0,M10.5.0/3"); none for a rule of another form than "M".
std::optional<TimeZoneDescription> ZoneOfPosixText(std::string_view text, std::string_view zoneName);
// The footer of a TZif file; empty when the file has none.
std::string ReadZoneFooter(const std::filesystem::path& file);
// The zones of the folder's zone1970.tab, sorted: west of Greenwich first, equal offsets by display name.
std::vector<TimeZoneDescription> LoadZoneList(const std::filesystem::path& zoneInfo = "/usr/share/zoneinfo");
void SortZones(std::vector<TimeZoneDescription>& zones);
// The entry most like the zone, -1 when none has the same rules.
int FindBestMatch(std::span<const TimeZoneDescription> zones, const TimeZoneDescription& zone);
// This computer's zone, from TZ or /etc/localtime, with the display name of its offset.
std::optional<TimeZoneDescription> SystemTimeZone(const std::filesystem::path& zoneInfo = "/usr/share/zoneinfo");
// The names that a user-defined zone is stored with.
void NameUserZone(TimeZoneDescription& zone);

}  // namespace velmora
