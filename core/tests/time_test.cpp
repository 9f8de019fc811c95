#include <gtest/gtest.h>

#include <limits>

#include "core/numbers/floats.h"
#include "core/text/printf.h"
#include "core/time/duration.h"
#include "core/time/time_zone.h"
#include "tests/support/child_process.h"
#include "tests/support/sandbox.h"

namespace velmora {
namespace {

constexpr double kNan = std::numeric_limits<double>::quiet_NaN();
constexpr double kInfinity = std::numeric_limits<double>::infinity();

constexpr const char* kZones[] = {
    "MSK-3MSD-4,M3.5.0/2,M10.5.0/3",
    "EST5EDT4,M3.2.0/2,M11.1.0/2",
    "LHST-10:30LHDT-11,M10.1.0/2,M4.1.0/2",
    "NPT-5:45",
};

// Checks the local calendar of every moment against the `date` program.
void ExpectAgreesWithDate(const std::string& zoneText, const std::vector<std::int64_t>& moments) {
    const TzRecord zone = TzStrToTimeZone(zoneText).value();
    std::string input;
    for (const std::int64_t moment : moments) input += StrPrintf("@%d\n", moment);
    const ProgramResult date =
        RunProgram({"date", "-f", "-", "+%Y-%m-%d %T %u %j"}, input, {.environment = {"TZ=" + zoneText}});

    std::istringstream lines{date.output};
    for (const std::int64_t moment : moments) {
        const DtRecord at = DtDecodeDateTime(DtUtcTimeToTzTime(DtUnixTimeToDateTime(moment), zone));
        std::string expected;
        std::getline(lines, expected);
        ASSERT_EQ(StrPrintf("%04d-%02d-%02d %02d:%02d:%02d %d %03d", at.year, at.month, at.day, at.hour, at.minute,
                            at.second, at.dayOfWeek, at.dayOfYear),
                  expected)
            << zoneText << " at " << moment;
    }
}

TEST(Calendar, AgreesWithDateOverTheWholeRange) {
    std::vector<std::int64_t> moments;
    const std::int64_t step = 1999 * kSecondsPerDay;
    const std::int64_t dayZero = DtDateTimeToUnixTime(0);
    for (auto moment = DtDateTimeToUnixTime(kMinDateTime); moment < dayZero; moment += step) moments.push_back(moment);
    for (auto moment = dayZero; moment < DtDateTimeToUnixTime(kMaxDateTime); moment += step + 4321) {
        moments.push_back(moment);
    }
    ExpectAgreesWithDate("UTC0", moments);
    for (const std::int64_t moment : moments) {
        ASSERT_EQ(DtDateTimeToUnixTime(DtEncodeDateTime(DtDecodeDateTime(DtUnixTimeToDateTime(moment)))), moment);
    }
}

TEST(Calendar, TimeOfDayCountsForwardBeforeDayZero) {
    const DtRecord expected{
        .year = 1899, .month = 12, .day = 29, .hour = 6, .tenDays = 3, .dayOfWeek = 5, .dayOfYear = 363};
    EXPECT_EQ(DtDecodeDateTime(-1.25), expected);
    EXPECT_EQ(DtEncodeDateTime(expected), -1.25);
}

TEST(Calendar, InvalidFieldsCarryOverAndAreReported) {
    const std::pair<DtRecord, DtRecord> cases[] = {
        {{2021, 2, 30}, {2021, 3, 2}}, {{2021, 13, 1}, {2022, 1, 1}},    {{2021, 0, 1}, {2020, 12, 1}},
        {{2100, 2, 29}, {2100, 3, 1}}, {{2021, 1, 1, 24}, {2021, 1, 2}},
    };
    for (const auto& [invalid, valid] : cases) {
        int invalidCode = 0;
        int validCode = -1;
        EXPECT_EQ(DtEncodeDateTime(invalid, &invalidCode), DtEncodeDateTime(valid, &validCode));
        EXPECT_EQ(invalidCode, kDtInvalidField);
        EXPECT_EQ(validCode, 0);
    }
}

TEST(Calendar, WildValuesAreInvalidButStillSplit) {
    const std::pair<double, TimeValidity> cases[] = {
        {kNan, kTimeNotANumber},      {kInfinity, kTimeNotANumber}, {-1e300, kTimeBelowRange},
        {2958465.5, kTimeAboveRange}, {-657435.0, kTimeValid},
    };
    for (const auto& [value, validity] : cases) {
        EXPECT_EQ(DtValidateDateTime(value), validity);
        EXPECT_GE(DtDecodeDateTime(value).month, 1);
    }
}

TEST(Calendar, TwoDigitYearsStartFiftyYearsAgo) {
    const int now = DtDecodeDateTime(DtGetUtcTime()).year;
    EXPECT_EQ(DtTwoDigitToFourDigitYear((now - 50) % 100), now - 50);
    EXPECT_EQ(DtTwoDigitToFourDigitYear((now + 49) % 100), now + 49);
}

TEST(TimeZone, AgreesWithDateAroundEveryClockChange) {
    std::vector<std::int64_t> moments;
    for (const auto& [month, day] : {std::pair{3, 13}, {3, 27}, {4, 3}, {10, 2}, {10, 30}, {11, 6}, {12, 31}}) {
        const std::int64_t saturday = DtDateTimeToUnixTime(DtEncodeDateTime({2021, month, day}));
        for (auto moment = saturday; moment < saturday + 2 * kSecondsPerDay; moment += 1800) {
            moments.insert(moments.end(), {moment - 1, moment});
        }
    }
    for (const char* zone : kZones) ExpectAgreesWithDate(zone, moments);
}

TEST(TimeZone, RepeatedHourIsTakenAsDaylightTimeAndSkippedHourAsStandard) {
    const TzRecord zone = TzStrToTimeZone("EST5EDT4,M3.2.0/2,M11.1.0/2").value();
    const std::pair<DtRecord, int> utcHours[] = {
        {{2021, 7, 1, 8}, 12}, {{2021, 1, 1, 7}, 12}, {{2021, 3, 14, 2, 30}, 7},
        {{2021, 3, 14, 3}, 7}, {{2021, 11, 7, 1}, 5}, {{2021, 11, 7, 2}, 7},
    };
    for (const auto& [local, hour] : utcHours) {
        EXPECT_EQ(DtDecodeDateTime(DtTzTimeToUtcTime(DtEncodeDateTime(local), zone)).hour, hour) << local.month;
    }
}

TEST(TimeZone, TextsAreWrittenAsTheyAreRead) {
    for (const char* text : {kZones[0], kZones[2], "ABC0:30", "ABC-0:30", "ABC1:00:05", "MSK-3MSD", "LH/1:01::S"}) {
        EXPECT_EQ(TzTimeZoneToStr(TzStrToTimeZone(text).value()), text);
    }
    EXPECT_FALSE(TzStrToTimeZone("MSK-3MSD")->HasDaylightTime());
    EXPECT_EQ(TzStrToTimeZone("MSK-3MSD-4,M3.5.0,M10.5.0")->daylightRule.time, 0);
}

TEST(TimeZone, MalformedTextsAreRefusedWithAPosition) {
    for (const char* text :
         {"", ":Europe", "AB3", "TOOLONGNAME3", "MSK-", "MSK-25", "MSK-3MSD-4", "MSK-3MSD-4,M3.5.0",
          "MSK-3MSD-4,M13.5.0,M10.5.0", "MSK-3MSD-4,M3.5.0/24,M10.5.0", "MSK-3MSD-4,M3.5.0,M10.5.0x"}) {
        int position = 0;
        EXPECT_FALSE(TzStrToTimeZone(text, &position)) << text;
        EXPECT_GE(position, 1) << text;
    }
}

TEST(TimeZone, ProcessZoneIsTheSystemsUntilAValidOneIsSet) {
    const std::pair<const char*, const char*> cases[] = {
        {kZones[1], "MSK5MSD4,M3.2.0/2,M11.1.0/2"},
        {kZones[2], "MSK-10:30MSD-11,M10.1.0/2,M4.1.0/2"},
        {kZones[3], "MSK-5:45"},
    };
    for (const auto& [system, seen] : cases) {
        const ScopedVariable variable{"TZ", system};
        TzSetTimeZone(std::nullopt);
        EXPECT_EQ(TzSetTimeZone(TzRecord{.standardName = "X"}), -1);
        EXPECT_EQ(TzTimeZoneToStr(TzGetTimeZone()), seen);
    }
    EXPECT_EQ(TzSetTimeZone(TzStrToTimeZone("ABC-6")), 0);
    EXPECT_EQ(DtUtcTimeToLocalTime(100), 100.25);
    TzSetTimeZone(std::nullopt);
}

TEST(Duration, SplitsWithItsSignAndBuildsBack) {
    const DtRecord expected{.day = 1, .hour = 1, .minute = 1, .second = 1, .millisecond = 1, .sign = -1};
    EXPECT_EQ(TmDecodeTime(-90'061'001), expected);
    EXPECT_EQ(TmEncodeTime(expected), -90'061'001);
    EXPECT_EQ(TmDecodeTime(kMsPerDay - 0.25).hour, 24);
    EXPECT_EQ(TmValidateTime(-kInfinity), kTimeBelowRange);
}

TEST(Floats, RoundHalfToEvenAndOrderSpecialValuesByKind) {
    const std::pair<double, double> roundings[] = {{2.5, 2}, {3.5, 4}, {-1.5, -2}, {2.4999, 2}, {kNan, 0}};
    for (const auto& [value, rounded] : roundings) EXPECT_EQ(roundb(value), rounded);
    EXPECT_EQ(fcompare(kNan, -kInfinity, 0), -1);
    EXPECT_EQ(fcompare(1, kNan, 0), 1);
    EXPECT_EQ(fcompare(kInfinity, -kInfinity, 0), 0);
    EXPECT_EQ(fcompare(1.0, 1.0000001, 0.001), 0);
    EXPECT_TRUE(fisequal(kNan, kNan, 0));
    EXPECT_TRUE(fischanged(1, 1.5, 0.5));
}

}  // namespace
}  // namespace velmora
