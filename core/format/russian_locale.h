// The names and pictures of a Russian locale: the core library's for a Russian system locale, and those with which
// the desktop programs, whose windows are Russian, show dates whatever the locale.
#pragma once

#include "core/format/formats.h"
#include "platform/os/cp1251.h"

namespace velmora {

inline FmtLocaleInfo RussianLocaleInfo() {
    return {
        .decimalSeparator = ',',
        .dateSeparator = '.',
        .shortDatePicture = "dd/MM/yyyy",
        .longDatePicture = "d MMMM yyyy 'г.'"_cp,
        .shortTimePicture = "h:mm",
        .shortMonthNames = {"янв"_cp, "фев"_cp, "мар"_cp, "апр"_cp, "май"_cp, "июн"_cp, "июл"_cp, "авг"_cp, "сен"_cp,
                            "окт"_cp, "ноя"_cp, "дек"_cp},
        .longMonthNames = {"Январь"_cp, "Февраль"_cp, "Март"_cp, "Апрель"_cp, "Май"_cp, "Июнь"_cp, "Июль"_cp,
                           "Август"_cp, "Сентябрь"_cp, "Октябрь"_cp, "Ноябрь"_cp, "Декабрь"_cp},
        .shortDayNames = {"Пн"_cp, "Вт"_cp, "Ср"_cp, "Чт"_cp, "Пт"_cp, "Сб"_cp, "Вс"_cp},
        .longDayNames = {"понедельник"_cp, "вторник"_cp, "среда"_cp, "четверг"_cp, "пятница"_cp, "суббота"_cp,
                         "воскресенье"_cp},
    };
}

}  // namespace velmora
