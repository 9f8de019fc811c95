#include "desktop/workbench/dialogs/settings/time_zones.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

#include "core/time/time_zone.h"
#include "platform/base/collation.h"
#include "platform/base/format.h"
#include "platform/os/cp1251.h"

namespace velmora {
namespace {

constexpr std::string_view kProductName = "Велмора-САУ"_cp;
constexpr int kSecondsPerDay = 24 * 3600;

// A reader of one POSIX TZ text, as the footers of tzdata's files hold them.
class PosixReader {
public:
    explicit PosixReader(std::string_view text) : text_(text) {}

    bool AtEnd() const { return pos_ == text_.size(); }
    bool Take(char c) {
        if (pos_ < text_.size() && text_[pos_] == c) return ++pos_, true;
        return false;
    }
    bool Peek(char c) const { return pos_ < text_.size() && text_[pos_] == c; }

    // "CET", or "<+03>" given as "+03".
    std::optional<std::string> Name() {
        const std::size_t start = pos_;
        if (Take('<')) {
            const std::size_t close = text_.find('>', pos_);
            if (close == std::string_view::npos || close == pos_) return std::nullopt;
            std::string name{text_.substr(pos_, close - pos_)};
            pos_ = close + 1;
            return name;
        }
        while (pos_ < text_.size() && std::isalpha(static_cast<unsigned char>(text_[pos_]))) ++pos_;
        if (pos_ - start < 3) return std::nullopt;
        return std::string{text_.substr(start, pos_ - start)};
    }

    // [+-]h[:m[:s]] in seconds.
    std::optional<int> Time() {
        int sign = 1;
        if (Take('-')) {
            sign = -1;
        } else {
            Take('+');
        }
        int parts[3] = {};
        for (int part = 0; part < 3; ++part) {
            if (part > 0 && !Take(':')) break;
            const std::size_t start = pos_;
            while (pos_ < text_.size() && std::isdigit(static_cast<unsigned char>(text_[pos_])) && pos_ - start < 3) {
                parts[part] = parts[part] * 10 + (text_[pos_++] - '0');
            }
            if (pos_ == start) return std::nullopt;
        }
        return sign * (parts[0] * 3600 + parts[1] * 60 + parts[2]);
    }

    // ",Mm.w.d[/time]"
    std::optional<ZoneDate> Rule() {
        if (!Take(',') || !Take('M')) return std::nullopt;
        int fields[3] = {};
        for (int field = 0; field < 3; ++field) {
            if (field > 0 && !Take('.')) return std::nullopt;
            const std::size_t start = pos_;
            while (pos_ < text_.size() && std::isdigit(static_cast<unsigned char>(text_[pos_])) && pos_ - start < 2) {
                fields[field] = fields[field] * 10 + (text_[pos_++] - '0');
            }
            if (pos_ == start) return std::nullopt;
        }
        int time = 2 * 3600;
        if (Take('/')) {
            const auto given = Time();
            if (!given) return std::nullopt;
            time = *given;
        }
        if (fields[0] < 1 || fields[0] > 12 || fields[1] < 1 || fields[1] > 5 || fields[2] > 6 || time < 0 ||
            time >= kSecondsPerDay) {
            return std::nullopt;  // a change before midnight or after the day's end has no place in these rules
        }
        return ZoneDate{.month = static_cast<std::int16_t>(fields[0]),
                        .dayOfWeek = static_cast<std::int16_t>(fields[2]),
                        .day = static_cast<std::int16_t>(fields[1]),
                        .hour = static_cast<std::int16_t>(time / 3600),
                        .minute = static_cast<std::int16_t>(time / 60 % 60),
                        .second = static_cast<std::int16_t>(time % 60)};
    }

private:
    std::string_view text_;
    std::size_t pos_ = 0;
};

std::string Cut(std::string text, std::size_t length) {
    if (text.size() > length) text.resize(length);
    return text;
}

// The first words after the offset prefix of a display name.
std::string MapIdOf(std::string_view displayName) {
    const std::size_t close = displayName.find(')');
    if (close == std::string_view::npos || close + 2 > displayName.size()) return {};
    return Cut(std::string{displayName.substr(close + 2)}, kZoneMapIdLength);
}

TzRule RuleOf(const ZoneDate& date) {
    return {.month = date.month,
            .week = date.day,
            .weekday = date.dayOfWeek,
            .time = date.hour * 3600 + date.minute * 60 + date.second};
}

std::string ReadFile(const std::filesystem::path& file) {
    std::ifstream in{file, std::ios::binary};
    return {std::istreambuf_iterator<char>{in}, std::istreambuf_iterator<char>{}};
}

}  // namespace

std::string FormatZoneDisplay(std::int32_t bias, std::string_view name) {
    const std::int32_t magnitude = std::abs(bias);
    std::string text = bias == 0 ? std::string{"(GMT) "}
                                 : Format("(GMT%s%.2d:%.2d) ", bias <= 0 ? "+" : "-", magnitude / 60, magnitude % 60);
    text += name.empty() ? Format("Время %s"_cp, kProductName) : std::string{name};
    return text;
}

std::string BuildPosixTz(const TimeZoneDescription& zone) {
    const ZoneRules& rules = zone.rules;
    TzRecord record;
    record.bias = rules.bias * 60;
    record.standardName = "MSK";
    if (rules.standardDate.day != 0 && rules.daylightDate.day != 0) {
        record.standardBias = rules.standardBias * 60;
        record.standardRule = RuleOf(rules.standardDate);
        record.daylightName = "MSD";
        record.daylightBias = rules.daylightBias * 60;
        record.daylightRule = RuleOf(rules.daylightDate);
    }
    return TzTimeZoneToStr(record);
}

std::int32_t BiasOfFields(int hours, int minutes) {
    const std::int32_t amount = std::abs(hours) * 60 + minutes;
    return hours < 0 ? amount : -amount;
}

HoursMinutes FieldsOfBias(std::int32_t bias) {
    return {.hours = -bias / 60, .minutes = std::abs(bias) % 60};
}

ZoneRuleFields RuleFieldsOf(const ZoneRules& rules) {
    ZoneRuleFields fields{.bias = FieldsOfBias(rules.bias), .daylight = rules.standardDate.month != 0};
    const auto change = [](const ZoneDate& date) {
        return ZoneRuleFields::Change{date.month, date.day, date.dayOfWeek, date.hour, date.minute};
    };
    if (fields.daylight) {
        fields.start = change(rules.daylightDate);
        fields.end = change(rules.standardDate);
        fields.shift = FieldsOfBias(rules.daylightBias);
    } else {
        fields.start = {3, 5, 1, 2, 0};
        fields.end = {10, 5, 1, 3, 0};
        fields.shift = {1, 0};
    }
    return fields;
}

void ApplyRuleFields(const ZoneRuleFields& fields, ZoneRules& rules) {
    if (fields.daylight) {
        const auto take = [](const ZoneRuleFields::Change& change, ZoneDate& date) {
            date.month = static_cast<std::int16_t>(change.month);
            date.day = static_cast<std::int16_t>(change.week);
            date.dayOfWeek = static_cast<std::int16_t>(change.dayOfWeek);
            date.hour = static_cast<std::int16_t>(change.hour);
            date.minute = static_cast<std::int16_t>(change.minute);
        };
        rules.standardBias = 0;
        rules.daylightBias = BiasOfFields(fields.shift.hours, fields.shift.minutes);
        take(fields.start, rules.daylightDate);
        take(fields.end, rules.standardDate);
    } else {
        rules = {};
    }
    rules.bias = BiasOfFields(fields.bias.hours, fields.bias.minutes);
}

int StepField(int value, int delta, int minimum, int maximum) {
    const int stepped = value + delta;
    if (stepped > maximum) return minimum;
    if (stepped < minimum) return maximum;
    return stepped;
}

int TypeDigit(int value, int digit, int minimum, int maximum) {
    const int typed = value > 10 || maximum < 10 ? digit : value * 10 + digit;
    return std::clamp(typed, minimum, maximum);
}

std::optional<TimeZoneDescription> ZoneOfPosixText(std::string_view text, std::string_view zoneName) {
    PosixReader in{text};
    const auto standardName = in.Name();
    const auto standardOffset = standardName ? in.Time() : std::nullopt;
    if (!standardOffset || *standardOffset % 60 != 0) return std::nullopt;
    TimeZoneDescription zone;
    zone.rules.bias = *standardOffset / 60;
    zone.standardName = *standardName;
    if (!in.AtEnd()) {
        const auto daylightName = in.Name();
        if (!daylightName) return std::nullopt;
        int daylightOffset = *standardOffset - 3600;
        if (!in.Peek(',')) {
            const auto given = in.Time();
            if (!given || *given % 60 != 0) return std::nullopt;
            daylightOffset = *given;
        }
        const auto start = in.Rule();
        const auto end = start ? in.Rule() : std::nullopt;
        if (!end || !in.AtEnd()) return std::nullopt;
        zone.daylightName = *daylightName;
        zone.rules.daylightBias = (daylightOffset - *standardOffset) / 60;
        zone.rules.daylightDate = *start;
        zone.rules.standardDate = *end;
    }
    zone.displayName = Cut(FormatZoneDisplay(zone.rules.bias, zoneName), kZoneNameLength);
    zone.index = -1;
    zone.mapId = MapIdOf(zone.displayName);
    return zone;
}

std::string ReadZoneFooter(const std::filesystem::path& file) {
    const std::string data = ReadFile(file);
    if (data.size() < 6 || data.compare(0, 4, "TZif") != 0 || data.back() != '\n') return {};
    const std::size_t open = data.rfind('\n', data.size() - 2);
    if (open == std::string::npos) return {};
    return data.substr(open + 1, data.size() - open - 2);
}

void SortZones(std::vector<TimeZoneDescription>& zones) {
    std::ranges::stable_sort(zones, [](const TimeZoneDescription& a, const TimeZoneDescription& b) {
        if (a.rules.bias != b.rules.bias) return a.rules.bias > b.rules.bias;
        return CompareText(a.displayName, b.displayName) < 0;
    });
}

std::vector<TimeZoneDescription> LoadZoneList(const std::filesystem::path& zoneInfo) {
    std::vector<TimeZoneDescription> zones;
    std::istringstream table{ReadFile(zoneInfo / "zone1970.tab")};
    for (std::string line; std::getline(table, line);) {
        if (line.empty() || line.front() == '#') continue;
        // codes, coordinates, zone name, comment; separated by tabs
        std::vector<std::string> columns;
        std::istringstream fields{line};
        for (std::string column; std::getline(fields, column, '\t');) columns.push_back(column);
        if (columns.size() < 3) continue;
        const std::string& name = columns[2];
        if (name.empty() || name.find("..") != std::string::npos || name.front() == '/') continue;
        if (auto zone = ZoneOfPosixText(ReadZoneFooter(zoneInfo / name), name)) zones.push_back(std::move(*zone));
    }
    SortZones(zones);
    return zones;
}

int FindBestMatch(std::span<const TimeZoneDescription> zones, const TimeZoneDescription& zone) {
    int best = -1, bestScore = 0;
    for (std::size_t i = 0; i < zones.size(); ++i) {
        const TimeZoneDescription& entry = zones[i];
        if (entry.rules != zone.rules) continue;
        int score = 1;
        const bool mapPrefix = !zone.mapId.empty() && entry.mapId.starts_with(zone.mapId);
        if (entry.index == zone.index || mapPrefix) {
            score = 2;
            if (entry.standardName == zone.standardName || entry.daylightName == zone.daylightName) {
                score = entry.displayName == zone.displayName ? 4 : 3;
            }
        }
        if (score > bestScore) best = static_cast<int>(i), bestScore = score;
    }
    return best;
}

std::optional<TimeZoneDescription> SystemTimeZone(const std::filesystem::path& zoneInfo) {
    std::string text;
    if (const char* tz = std::getenv("TZ"); tz != nullptr && *tz != '\0') {
        std::string_view value{tz};
        if (value.front() == ':') value.remove_prefix(1);
        const std::filesystem::path file = value.starts_with('/') ? std::filesystem::path{value} : zoneInfo / value;
        text = value.find("..") == std::string_view::npos ? ReadZoneFooter(file) : std::string{};
        if (text.empty()) text = value;
    } else {
        text = ReadZoneFooter("/etc/localtime");
    }
    auto zone = ZoneOfPosixText(text, {});
    if (!zone) return std::nullopt;
    zone->displayName = FormatZoneDisplay(zone->rules.bias, {});
    zone->index = 0;
    zone->mapId.clear();
    return zone;
}

void NameUserZone(TimeZoneDescription& zone) {
    zone.displayName = FormatZoneDisplay(zone.rules.bias, {});
    zone.daylightName = Format("Время %s (DST)"_cp, kProductName);
    zone.standardName = Format("время %s (STD)"_cp, kProductName);
}

}  // namespace velmora
