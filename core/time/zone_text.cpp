// The TZ text of a zone: name, offset [, daylight name [, offset, two ",Mm.w.d/time" rules]].
#include <cstdlib>

#include "core/text/printf.h"
#include "core/text/scanner.h"
#include "core/time/time_zone.h"

namespace velmora {
namespace {

constexpr int kSecondsPerMinute = 60;
constexpr int kSecondsPerHour = 3600;
constexpr int kFieldDigits = 2;
constexpr std::size_t kMaxOffsetLength = 9;
constexpr std::size_t kMaxRuleTimeLength = 8;

std::string OffsetText(std::int64_t offset) {
    const std::int64_t magnitude = std::abs(offset);
    const std::int64_t minutes = magnitude % kSecondsPerHour / kSecondsPerMinute;
    const std::int64_t seconds = magnitude % kSecondsPerMinute;
    std::string text = StrPrintf("%s%d", offset < 0 ? "-" : "", magnitude / kSecondsPerHour);
    if (minutes != 0 || seconds != 0) text += StrPrintf(":%0.2d", minutes);
    if (seconds != 0) text += StrPrintf(":%0.2d", seconds);
    return text;
}

std::string RuleText(const TzRule& rule) {
    return StrPrintf(",M%d.%d.%d/", rule.month, rule.week, rule.weekday) + OffsetText(rule.time);
}

bool ReadName(TextScanner& in, std::string& name) {
    name = in.TakeUntil("0123456789+-");
    return name.size() >= kTzMinNameLength && name.size() <= kTzMaxNameLength;
}

bool ReadField(TextScanner& in, int& field) {
    const std::optional<int> number = in.TakeNumber(kFieldDigits);
    field = number.value_or(0);
    return number.has_value();
}

// A colon and the digits after it are one optional part. A colon without digits starts what follows: a daylight name
// may begin with one, and must then be read back as it was written.
bool ReadOptionalField(TextScanner& in, int& field) {
    TextScanner ahead = in;
    if (!ahead.TakeChar(':') || !ReadField(ahead, field)) return false;
    in = ahead;
    return true;
}

bool ReadOffset(TextScanner& in, std::size_t maxLength, int& offset) {
    const std::size_t start = in.Offset();
    const bool negative = !in.TakeChar('+') && in.TakeChar('-');
    int hours = 0;
    int minutes = 0;
    int seconds = 0;
    if (!ReadField(in, hours)) return false;
    if (ReadOptionalField(in, minutes)) ReadOptionalField(in, seconds);
    offset = (negative ? -1 : 1) * (hours * kSecondsPerHour + minutes * kSecondsPerMinute + seconds);
    return in.Offset() - start <= maxLength;
}

bool ReadRule(TextScanner& in, TzRule& rule) {
    if (!in.TakeChar(',') || !in.TakeChar('M') || !ReadField(in, rule.month)) return false;
    if (!in.TakeChar('.') || !ReadField(in, rule.week)) return false;
    if (!in.TakeChar('.') || !ReadField(in, rule.weekday)) return false;
    return !in.TakeChar('/') || ReadOffset(in, kMaxRuleTimeLength, rule.time);
}

bool ReadZone(TextScanner& in, TzRecord& zone) {
    if (in.Rest().starts_with(':') || !ReadName(in, zone.standardName)) return false;
    if (in.AtEnd()) return true;
    if (!ReadOffset(in, kMaxOffsetLength, zone.bias)) return false;
    if (in.AtEnd()) return true;
    if (!ReadName(in, zone.daylightName)) return false;
    if (in.AtEnd()) return true;

    int daylightOffset = 0;
    if (!ReadOffset(in, kMaxOffsetLength, daylightOffset)) return false;
    zone.daylightBias = daylightOffset - zone.bias;
    return ReadRule(in, zone.daylightRule) && ReadRule(in, zone.standardRule) && in.AtEnd();
}

}  // namespace

std::string TzTimeZoneToStr(const TzRecord& zone) {
    std::string text = zone.standardName + OffsetText(zone.bias) + zone.daylightName;
    if (zone.HasDaylightTime()) {
        text += OffsetText(std::int64_t{zone.bias} + zone.daylightBias);
        text += RuleText(zone.daylightRule) + RuleText(zone.standardRule);
    }
    return text;
}

std::optional<TzRecord> TzStrToTimeZone(std::string_view text, int* errorPosition) {
    TextScanner in{text};
    TzRecord zone;
    const bool valid = ReadZone(in, zone) && TzValidateTimeZone(zone) == kTzValid;
    if (errorPosition) *errorPosition = valid ? 0 : static_cast<int>(in.Offset()) + 1;
    return valid ? std::optional{zone} : std::nullopt;
}

}  // namespace velmora
