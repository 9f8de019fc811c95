#include "desktop/common/locale/desktop_formats.h"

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

}  // namespace velmora
