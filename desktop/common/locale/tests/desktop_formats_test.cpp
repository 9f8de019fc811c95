#include "desktop/common/locale/desktop_formats.h"

#include <gtest/gtest.h>

#include "platform/base/date_time.h"
#include "platform/os/cp1251.h"

namespace velmora {
namespace {

// A program started in the C locale still shows its dates as the rest of its Russian windows.
TEST(DesktopFormats, DatesTakeRussianNamesAndKeepTheSeparators) {
    TFormatSettings settings;
    UseRussianDates(settings);
    const double newYearsEve = *EncodeDateTime({.year = 2026, .month = 12, .day = 31, .hour = 5, .minute = 48});
    EXPECT_EQ(FormatDateTime("dddddd tt", newYearsEve, settings), "31 Декабрь 2026 г. 05:48:00"_cp);
    EXPECT_EQ(FormatDateTime("ddddd ddd dddd mmm", newYearsEve, settings), "31.12.2026 Чт четверг дек"_cp);
    EXPECT_EQ(settings.decimalSeparator, TFormatSettings{}.decimalSeparator);
}

}  // namespace
}  // namespace velmora
