#include "core/format/formats.h"

#include <gtest/gtest.h>

#include <cmath>

#include "core/time/date_time.h"
#include "platform/os/cp1251.h"
#include "tests/support/sandbox.h"

namespace velmora {
namespace {

struct PictureCase {
    const char* picture;
    double value;
    const char* text;
};

FmtLocaleInfo SettingsOf(const std::string& locale) {
    const ScopedVariable variable{"LC_ALL", locale};
    return FmtGetSystemLocaleInfo();
}

TEST(Formats, DateTimePictures) {
    const double morning = DtEncodeDateTime({2021, 3, 5, 7, 8, 9, 10});
    const double midnight = DtEncodeDateTime({2021, 3, 5, 0, 0, 0, 500});
    const double evening = DtEncodeDateTime({2021, 3, 5, 19, 5});
    const PictureCase cases[] = {
        {"ddddd tt.zzz", morning, "05.03.2021 07:08:09,010"},
        {"d/m/yy h:m:s z", morning, "5.3.21 7:8:9 10"},
        {"dddddd, ddd aaaa mmm", morning, "5 Март 2021 г., Пт пятница мар"_cp},
        {"", morning, "05.03.2021 07:08:09"},
        {"c", midnight, "05.03.2021"},
        {"cc", midnight, "05.03.2021 00:00:00"},
        {"hh", midnight, "00"},
        {"h:nn AM/PM", midnight, "12:00 AM"},
        {"a/p h", evening, "p 7"},
        {"h 'h' ampm", evening, "7 h PM"},
        {"h a t", evening, "19 a 19:05"},
        {"d \"never closed", evening, "5 "},
        {"c", NAN, "NDT"},
        {"c", 3e6, "IDT"},
        {"c", -3e6, "-IDT"},
    };
    const FmtLocaleInfo russian = SettingsOf("ru_RU.UTF-8");
    for (const auto& [picture, value, text] : cases) EXPECT_EQ(FmtDateTimeToStrEx(picture, value, russian), text);
}

TEST(Formats, SettingsThatReferToThemselvesDoNotLoop) {
    const FmtLocaleInfo settings{.shortDatePicture = "<ddddd c>", .longTimePicture = "s tt"};
    EXPECT_EQ(FmtDateTimeToStrEx("ddddd", 1, settings), "< >");
    EXPECT_EQ(FmtTimeToStrEx("tt", 1000, settings), "1 1 1 ");
}

TEST(Formats, DurationPictures) {
    const PictureCase cases[] = {
        {"*d hh:nn:ss", -90'061'001, "-1 01:01:01"},
        {"hhh mmm sss zzzz", 90'000'000, "25 1500 90000 90000000"},
        {"s.zz z", 1005, "1.005 5"},
        {"", -61'000, "-00:01:01"},
        {"c", 90'000'000, "1 01:00:00"},
        {"cc", 1000, "0 00:00:01"},
        {"c", NAN, "NTM"},
        {"c", -4e13, "-ITM"},
    };
    for (const auto& [picture, value, text] : cases) EXPECT_EQ(FmtTimeToStrEx(picture, value, {}), text);
}

TEST(Formats, NumberPictures) {
    const PictureCase cases[] = {
        {"0.00", 3.14159, "3,14"},
        {"#.##", 0.5, ",5"},
        {"0.##", 2, "2"},
        {".0#", 0.5, ",5"},
        {"##00", 5, "05"},
        {"0;(0);zero", -5, "(5)"},
        {"0;(0);zero", 0, "zero"},
        {"0;(0);zero", 1e-16, "zero"},
        {"000", -5, "-005"},
        {"0-0", 12, "12-"},
        {"'0;'0.0 m", 1.26, "0;1,3 m"},
        {"", -1.5, "-1.5"},
        {"<0.00>", -2e17, "<-2e+17>"},
        {"0.0", NAN, "nan"},
    };
    const FmtLocaleInfo comma{.decimalSeparator = ','};
    for (const auto& [picture, value, text] : cases) EXPECT_EQ(FmtFloatToStrEx(picture, value, comma), text) << picture;
}

TEST(Formats, DatesAndTimesAreReadInTheOrderOfTheSettings) {
    const int thisYear = DtDecodeDateTime(DtGetUtcTime()).year;
    const struct {
        const char* picture;
        const char* text;
        DtRecord fields;
    } cases[] = {
        {"dd/mm/yyyy", "3/4", {thisYear, 4, 3}},
        {"mm/dd/yyyy", "3/4", {thisYear, 3, 4}},
        {"yyyy/mm/dd", " 2021 / 3/5 7:08:09.10 ", {2021, 3, 5, 7, 8, 9, 10}},
        {"dd/mm/yyyy", "5/3/ 21 12:30 am", {2021, 3, 5, 0, 30}},
        {"ggyy/mm/dd", "era 21/3/5", {2021, 3, 5}},
        {"dd/mm/yyyy", "29/12/1899 6:00", {1899, 12, 29, 6}},
        {"dd/mm/yyyy", "12.5", {1899, 12, 30, 12, 0, 0, 5}},
        {"dd/mm/yyyy", "PM 1:05", {1899, 12, 30, 13, 5}},
    };
    for (const auto& [picture, text, fields] : cases) {
        int position = -1;
        EXPECT_DOUBLE_EQ(DtStrToDateTimeEx(text, &position, {.shortDatePicture = picture}), DtEncodeDateTime(fields));
        EXPECT_EQ(position, 0) << text;
    }
}

TEST(Formats, UnreadableDatesGiveZeroAndAPosition) {
    const std::pair<const char*, int> cases[] = {{"", 1},      {"  ", 1},       {"31/2/2021", 1}, {"1/2/2021 x", 10},
                                                 {"24:00", 3}, {"13:00 PM", 3}, {"12:", 4},       {"1:2:3x", 6}};
    for (const auto& [text, expected] : cases) {
        int position = 0;
        EXPECT_EQ(DtStrToDateTimeEx(text, &position, {}), 0);
        EXPECT_EQ(position, expected) << text;
    }
}

TEST(Formats, DurationsAreReadFromTheRight) {
    const struct {
        const char* text;
        double milliseconds;
        int position;
    } cases[] = {
        {"-1 02:03:04.5", -93'784'005, 0},
        {" 1:30 ", 90'000, 0},
        {"100", 100'000, 0},
        {"", 0, 1},
        {"1:x:30", 0, 3},
        {"12345678901", 0, 1},
        {"1:2:3:4", 0, 2},
    };
    for (const auto& [text, milliseconds, expected] : cases) {
        int position = -1;
        EXPECT_EQ(TmStrToTimeEx(text, &position, {}), milliseconds) << text;
        EXPECT_EQ(position, expected) << text;
    }
}

TEST(Formats, ProcessSettingsCanBeReplacedAndReloaded) {
    const ScopedVariable variable{"LC_ALL", "C"};
    FmtSetLocaleInfo(SettingsOf("ru"));
    EXPECT_EQ(DtDateTimeToStr(kUnixEpochDay), "01.01.1970");
    FmtSetLocaleInfo(std::nullopt);
    EXPECT_EQ(FmtDateTimeToStr("ddddd mmmm", kUnixEpochDay), "01/01/1970 January");
}

}  // namespace
}  // namespace velmora
