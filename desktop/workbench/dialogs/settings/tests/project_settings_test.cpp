// Time zones, resource limits, the memory estimate and the list orders of the project's settings dialogs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "core/time/time_zone.h"
#include "desktop/workbench/dialogs/settings/project_limits.h"
#include "desktop/workbench/dialogs/settings/status_order.h"
#include "desktop/workbench/dialogs/settings/time_zones.h"
#include "platform/os/cp1251.h"

namespace velmora {
namespace {

TEST(TimeZones, DisplayTextGivesTheOffsetEastAsPlus) {
    const struct {
        std::int32_t bias;
        std::string_view name, text;
    } cases[] = {
        {-180, "", "(GMT+03:00) Время Велмора-САУ"_cp},
        {300, "America/New_York", "(GMT-05:00) America/New_York"},
        {0, "Europe/London", "(GMT) Europe/London"},
        {-330, "Asia/Kolkata", "(GMT+05:30) Asia/Kolkata"},
        {150, "x", "(GMT-02:30) x"},
    };
    for (const auto& c : cases) EXPECT_EQ(FormatZoneDisplay(c.bias, c.name), c.text) << c.bias;
}

TEST(TimeZones, SignRuleCountsAnHourOfZeroAsEast) {
    const struct {
        int hours, minutes;
        std::int32_t bias;
    } cases[] = {{3, 0, -180}, {-5, 0, 300}, {0, 30, -30}, {0, 0, 0}, {-3, 30, 210}, {5, 45, -345}};
    for (const auto& c : cases) {
        EXPECT_EQ(BiasOfFields(c.hours, c.minutes), c.bias) << c.hours << ":" << c.minutes;
        if (c.bias <= 0) {  // the fields shown for a bias give the bias back
            const HoursMinutes shown = FieldsOfBias(c.bias);
            EXPECT_EQ(BiasOfFields(shown.hours, shown.minutes), c.bias);
        }
    }
}

// UTC+3, daylight time from the last Sunday of March 02:00 to the last Sunday of October 03:00, one hour ahead.
TEST(TimeZones, UserZoneWithDaylightTimeIsStoredAsItsRulesAndRunsAsThem) {
    TimeZoneDescription zone;
    ZoneRuleFields fields = RuleFieldsOf(zone.rules);
    EXPECT_FALSE(fields.daylight);
    EXPECT_EQ(fields.start.month, 3);  // the defaults of a zone without daylight time
    EXPECT_EQ(fields.start.dayOfWeek, 1);
    EXPECT_EQ(fields.end.month, 10);
    EXPECT_EQ(fields.end.hour, 3);
    fields.bias = {3, 0};
    fields.daylight = true;
    fields.start.dayOfWeek = fields.end.dayOfWeek = 0;
    ApplyRuleFields(fields, zone.rules);
    EXPECT_EQ(zone.rules.bias, -180);
    EXPECT_EQ(zone.rules.standardBias, 0);
    EXPECT_EQ(zone.rules.daylightBias, -60);
    EXPECT_EQ(zone.rules.daylightDate, (ZoneDate{.month = 3, .dayOfWeek = 0, .day = 5, .hour = 2}));
    EXPECT_EQ(zone.rules.standardDate, (ZoneDate{.month = 10, .dayOfWeek = 0, .day = 5, .hour = 3}));

    const std::string text = BuildPosixTz(zone);
    const auto record = TzStrToTimeZone(text);
    ASSERT_TRUE(record) << text;
    EXPECT_EQ(record->standardName, "MSK");
    EXPECT_EQ(record->daylightName, "MSD");
    bool daylight = false;
    const double july = 46218.5;  // 15 July 2026, 12:00 UTC
    EXPECT_NEAR(DtUtcTimeToTzTime(july, *record, &daylight) - july, 4.0 / 24, 1e-9);
    EXPECT_TRUE(daylight);
    const double january = 46037.5;
    EXPECT_NEAR(DtUtcTimeToTzTime(january, *record, &daylight) - january, 3.0 / 24, 1e-9);
    EXPECT_FALSE(daylight);

    // Shown again, the same fields come back.
    const ZoneRuleFields again = RuleFieldsOf(zone.rules);
    EXPECT_TRUE(again.daylight);
    EXPECT_EQ(again.bias.hours, 3);
    EXPECT_EQ(again.shift.hours, 1);
    EXPECT_EQ(again.start.week, 5);

    NameUserZone(zone);
    EXPECT_EQ(zone.displayName, "(GMT+03:00) Время Велмора-САУ"_cp);
    EXPECT_EQ(zone.daylightName, "Время Велмора-САУ (DST)"_cp);
    EXPECT_EQ(zone.standardName, "время Велмора-САУ (STD)"_cp);
}

TEST(TimeZones, ZoneWithoutDaylightTimeClearsEveryRule) {
    TimeZoneDescription zone;
    zone.rules = {.bias = 1, .standardBias = 2, .daylightBias = -60, .standardDate = {.year = 7, .month = 10}};
    ZoneRuleFields fields = RuleFieldsOf(zone.rules);
    fields.daylight = false;
    fields.bias = {4, 0};
    ApplyRuleFields(fields, zone.rules);
    EXPECT_EQ(zone.rules, (ZoneRules{.bias = -240}));
    EXPECT_EQ(BuildPosixTz(zone), "MSK-4");
}

TEST(TimeZones, FieldsWrapAroundAndTakeDigits) {
    EXPECT_EQ(StepField(1, -1, 1, 5), 5);  // "первый" down to "последний"
    EXPECT_EQ(StepField(5, 1, 1, 5), 1);
    EXPECT_EQ(StepField(59, 1, 0, 59), 0);
    EXPECT_EQ(StepField(3, 1, 1, 12), 4);
    EXPECT_EQ(TypeDigit(1, 2, 1, 12), 12);  // 1 then 2: December
    EXPECT_EQ(TypeDigit(1, 5, 1, 12), 12);  // 15 is kept within the months
    EXPECT_EQ(TypeDigit(12, 3, 1, 12), 3);  // after two digits a new number begins
    EXPECT_EQ(TypeDigit(2, 4, 1, 5), 4);    // a field of one digit
    EXPECT_EQ(TypeDigit(3, 0, 1, 5), 1);
}

TEST(TimeZones, FootersOfTheMFormAreReadOthersLeftOut) {
    const auto berlin = ZoneOfPosixText("CET-1CEST,M3.5.0,M10.5.0/3", "Europe/Berlin");
    ASSERT_TRUE(berlin);
    EXPECT_EQ(berlin->rules, (ZoneRules{.bias = -60,
                                        .daylightBias = -60,
                                        .standardDate = {.month = 10, .dayOfWeek = 0, .day = 5, .hour = 3},
                                        .daylightDate = {.month = 3, .dayOfWeek = 0, .day = 5, .hour = 2}}));
    EXPECT_EQ(berlin->standardName, "CET");
    EXPECT_EQ(berlin->daylightName, "CEST");
    EXPECT_EQ(berlin->displayName, "(GMT+01:00) Europe/Berlin");
    EXPECT_EQ(berlin->mapId, "Europe/B");
    EXPECT_EQ(berlin->index, -1);

    const auto dubai = ZoneOfPosixText("<+04>-4", "Asia/Dubai");
    ASSERT_TRUE(dubai);
    EXPECT_EQ(dubai->rules, (ZoneRules{.bias = -240}));
    EXPECT_EQ(dubai->standardName, "+04");

    const auto york = ZoneOfPosixText("EST5EDT,M3.2.0,M11.1.0", "America/New_York");
    ASSERT_TRUE(york);
    EXPECT_EQ(york->rules.bias, 300);
    EXPECT_EQ(york->rules.daylightDate.hour, 2);
    EXPECT_EQ(ZoneOfPosixText("<+0545>-5:45", "Asia/Kathmandu")->rules.bias, -345);

    for (const std::string_view other : {"", "<-03>3<-02>,M3.5.0/-2,M10.5.0/-1", "XXX3YYY,J60,J300", "AB3", "CET-1CEST",
                                         "CET-1CEST,M3.5.0", "CET-1CEST,M13.5.0,M10.5.0"}) {
        EXPECT_FALSE(ZoneOfPosixText(other, "x")) << other;
    }
}

TEST(TimeZones, TheListHoldsTzdataZonesSortedWestFirst) {
    const std::vector<TimeZoneDescription> zones = LoadZoneList();
    ASSERT_GT(zones.size(), 200u);
    EXPECT_TRUE(std::ranges::is_sorted(zones, std::greater{}, [](const auto& zone) { return zone.rules.bias; }));
    const auto moscow = std::ranges::find(zones, "(GMT+03:00) Europe/Moscow", &TimeZoneDescription::displayName);
    ASSERT_NE(moscow, zones.end());
    EXPECT_EQ(moscow->rules, (ZoneRules{.bias = -180}));
    EXPECT_EQ(moscow->standardName, "MSK");
    EXPECT_EQ(std::ranges::count(zones, "(GMT+03:00) Europe/Moscow", &TimeZoneDescription::displayName), 1);
    EXPECT_TRUE(LoadZoneList("/nonexistent").empty());
}

TEST(TimeZones, BestMatchScoresRulesThenIdentityThenNames) {
    const ZoneRules rules{.bias = -60, .daylightBias = -60, .standardDate = {.month = 10, .day = 5, .hour = 3}};
    const auto entry = [&](std::string display, std::string standard, std::string map, ZoneRules r) {
        return TimeZoneDescription{.rules = r,
                                   .displayName = std::move(display),
                                   .standardName = std::move(standard),
                                   .daylightName = "CEST",
                                   .index = -1,
                                   .mapId = std::move(map)};
    };
    const std::vector<TimeZoneDescription> zones = {
        entry("A", "CET", "Europe/A", ZoneRules{.bias = -120}),
        entry("B", "X", "Europe/B", rules),
        entry("C", "CET", "Europe/C", rules),
        entry("D", "CET", "Europe/D", rules),
    };
    TimeZoneDescription stored = entry("D", "CET", "Europe/D", rules);
    EXPECT_EQ(FindBestMatch(zones, stored), 3);  // everything equal
    stored.displayName = "other";
    EXPECT_EQ(FindBestMatch(zones, stored), 1);  // one name equal, here the daylight one: the first such
    stored.standardName = "Y";
    stored.daylightName = "Z";
    EXPECT_EQ(FindBestMatch(zones, stored), 1);  // only the identity: the first with the rules
    stored.index = 5;
    stored.mapId = "Europe/C";
    EXPECT_EQ(FindBestMatch(zones, stored), 2);  // the map id's prefix
    stored.mapId.clear();
    EXPECT_EQ(FindBestMatch(zones, stored), 1);  // rules alone: the first with them
    stored.rules.bias = -1;
    EXPECT_EQ(FindBestMatch(zones, stored), -1);
}

TEST(TimeZones, SystemZoneFollowsTz) {
    const char* saved = std::getenv("TZ");
    const std::string before = saved ? saved : "";
    setenv("TZ", "Europe/Moscow", 1);
    const auto moscow = SystemTimeZone();
    setenv("TZ", "EST5EDT,M3.2.0,M11.1.0", 1);
    const auto york = SystemTimeZone();
    setenv("TZ", "../../etc/passwd", 1);
    const auto outside = SystemTimeZone();
    if (saved) {
        setenv("TZ", before.c_str(), 1);
    } else {
        unsetenv("TZ");
    }
    ASSERT_TRUE(moscow);
    EXPECT_EQ(moscow->rules.bias, -180);
    EXPECT_EQ(moscow->displayName, "(GMT+03:00) Время Велмора-САУ"_cp);
    ASSERT_TRUE(york);
    EXPECT_EQ(york->rules.bias, 300);
    EXPECT_EQ(york->daylightName, "EDT");
    EXPECT_FALSE(outside);
}

TEST(ProjectLimits, GridTextsShowSizesInKilobytesAndAtLeastOnePercent) {
    ProjectLimits limits;
    limits.maxRows[2] = 1000;
    limits.recordCount[2] = 3;
    limits.maxRows[208] = 102400;
    limits.recordCount[208] = 51200;
    limits.recordCount[3] = 2;  // no limit
    const struct {
        std::int32_t table;
        std::string_view name, used, percent;
    } cases[] = {
        {2, "Точки"_cp, "3 / 1000", "1%"}, {208, "Код программ, КБ"_cp, "50 / 100", "50%"},
        {3, "Узлы"_cp, "2 / 0", "0%"},     {17, "События"_cp, "0 / 0", "0%"},
        {150, "?", "0 / 0", "0%"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ResourceCellText(limits, c.table, 0), c.name);
        EXPECT_EQ(ResourceCellText(limits, c.table, 1), c.used);
        EXPECT_EQ(ResourceCellText(limits, c.table, 2), c.percent);
    }
    EXPECT_EQ(UsedBarWidth(limits, 2, 60), 1);
    EXPECT_EQ(UsedBarWidth(limits, 208, 60), 30);
    EXPECT_EQ(UsedBarWidth(limits, 3, 60), 0);
}

TEST(ProjectLimits, BoxesTakeDecimalIntegersThatFitTheStoredLimit) {
    EXPECT_EQ(ParseLimitBox("100", 208), 102400);
    EXPECT_EQ(ParseLimitBox("2097151", 210), 2097151 * 1024);
    EXPECT_EQ(ParseLimitBox("3000000", 208), std::nullopt);
    EXPECT_EQ(ParseLimitBox("2097152", 209), std::nullopt);
    EXPECT_EQ(ParseLimitBox("3000000", 2), 3000000);
    for (const std::string_view bad : {"", "abc", "1.5", "99999999999"}) EXPECT_EQ(ParseLimitBox(bad, 2), std::nullopt);
    LimitArray rows{};
    rows[208] = 102400;
    rows[2] = 5000;
    EXPECT_EQ(LimitBoxText(rows, 208), "100");
    EXPECT_EQ(LimitBoxText(rows, 2), "5000");
}

TEST(ProjectLimits, EditedLimitsAreRaisedToOneAndToTheHighestNumber) {
    ProjectLimits limits;
    limits.recordNo[2] = 57;
    LimitArray edited{};
    edited[2] = 10;
    edited[3] = 40;
    RaiseLimits(limits, edited);
    EXPECT_EQ(limits.maxRows[2], 57);
    EXPECT_EQ(limits.maxRows[3], 40);
    EXPECT_EQ(limits.maxRows[17], 1);
    EXPECT_EQ(limits.maxRows[512], 1);
}

TEST(ProjectLimits, EstimateCountsOnePointWithoutLimitsAndDoesNotWrap) {
    LimitArray none{};
    const std::int64_t empty = MemoryEstimate(none);
    EXPECT_GT(empty, 20 * 9 + 188 + 28 + 228 * 35);
    EXPECT_EQ(MemoryEstimateText(none), std::to_string(empty / 1048576) + " МБ"_cp);

    LimitArray some = none;
    some[2] = 20000;
    some[17] = 1000;
    const std::int64_t points = MemoryEstimate(some);
    EXPECT_GT(points, empty + 20000 * (20 + 188 + 28 + 228 * 34));
    some[208] = 1024 * 1024;
    EXPECT_GE(MemoryEstimate(some), points + 1024 * 1024);

    LimitArray large = none;
    large[2] = 1000000;  // the per-point terms alone pass 4 GiB
    EXPECT_GT(MemoryEstimate(large), std::int64_t{1000000} * 228 * 34);
}

TEST(StatusOrder, SelectionKeepsTheTableOrderAmongEqualRanks) {
    const int ranks[] = {5, 7, 5, 9, 7};
    const auto rank = [](int value) { return value; };
    EXPECT_EQ(DisplayOrder(std::span<const int>{ranks}, rank, false), (std::vector<int>{3, 1, 4, 0, 2}));
    EXPECT_EQ(DisplayOrder(std::span<const int>{ranks}, rank, true), (std::vector<int>{0, 2, 1, 4, 3}));
    EXPECT_TRUE(DisplayOrder(std::span<const int>{}, rank, true).empty());
}

}  // namespace
}  // namespace velmora
