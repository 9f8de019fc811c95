#include "desktop/common/locale/desktop_formats.h"

#include "core/format/russian_locale.h"
#include "platform/os/cp1251.h"

namespace velmora {

TFormatSettings ToFormatSettings(const FmtLocaleInfo& locale) {
    return {
        .decimalSeparator = locale.decimalSeparator,
        .thousandSeparator = locale.decimalSeparator == ',' ? ' ' : ',',
        .dateSeparator = locale.dateSeparator,
        .timeSeparator = locale.timeSeparator,
        .shortDateFormat = locale.shortDatePicture,
        .longDateFormat = locale.longDatePicture,
        .shortTimeFormat = locale.shortTimePicture,
        .longTimeFormat = locale.longTimePicture,
        .amText = locale.amText,
        .pmText = locale.pmText,
        .shortMonthNames = locale.shortMonthNames,
        .longMonthNames = locale.longMonthNames,
        .shortDayNames = locale.shortDayNames,
        .longDayNames = locale.longDayNames,
    };
}

void UseRussianDates(TFormatSettings& settings) {
    const FmtLocaleInfo russian = RussianLocaleInfo();
    settings.longDateFormat = "d mmmm yyyy 'г.'"_cp;
    settings.shortMonthNames = russian.shortMonthNames;
    settings.longMonthNames = russian.longMonthNames;
    settings.shortDayNames = russian.shortDayNames;
    settings.longDayNames = russian.longDayNames;
}

}  // namespace velmora
