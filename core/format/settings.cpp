// The two built-in formatting settings, the process's own, and the calls that use those.
#include <cstdlib>
#include <memory>
#include <mutex>

#include "core/format/formats.h"
#include "platform/os/cp1251.h"
#include "platform/os/last_error.h"

namespace velmora {
namespace {

FmtLocaleInfo EnglishSettings() {
    return {
        .shortMonthNames = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"},
        .longMonthNames = {"January", "February", "March", "April", "May", "June", "July", "August", "September",
                           "October", "November", "December"},
        .shortDayNames = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"},
        .longDayNames = {"Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"},
    };
}

FmtLocaleInfo RussianSettings() {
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

std::string_view SystemLocaleName() {
    for (const char* variable : {"LC_ALL", "LC_TIME", "LANG"}) {
        const char* name = std::getenv(variable);
        if (name && *name) return name;
    }
    return {};
}

// A caller keeps its snapshot while another thread installs new settings.
class ProcessSettings {
public:
    std::shared_ptr<const FmtLocaleInfo> Get() {
        const std::scoped_lock lock{mutex_};
        if (!settings_) settings_ = std::make_shared<const FmtLocaleInfo>(FmtGetSystemLocaleInfo());
        return settings_;
    }

    void Set(const FmtLocaleInfo& settings) {
        const std::scoped_lock lock{mutex_};
        settings_ = std::make_shared<const FmtLocaleInfo>(settings);
    }

private:
    std::mutex mutex_;
    std::shared_ptr<const FmtLocaleInfo> settings_;
};

// Never destroyed: messages are still stamped while the process exits.
ProcessSettings& Current() {
    static ProcessSettings& settings = *new ProcessSettings;
    return settings;
}

}  // namespace

FmtLocaleInfo FmtGetLocaleInfo() {
    return *Current().Get();
}

int FmtSetLocaleInfo(const std::optional<FmtLocaleInfo>& settings) {
    Current().Set(settings ? *settings : FmtGetSystemLocaleInfo());
    return 0;
}

FmtLocaleInfo FmtGetSystemLocaleInfo() {
    return SystemLocaleName().starts_with("ru") ? RussianSettings() : EnglishSettings();
}

int FmtSetSystemLocaleInfo(const FmtLocaleInfo& /*settings*/) {
    return FailWith(kErrorNotSupported);
}

std::string FmtDateTimeToStr(std::string_view picture, double dateTime) {
    return FmtDateTimeToStrEx(picture, dateTime, *Current().Get());
}

std::string DtDateTimeToStr(double dateTime) {
    return FmtDateTimeToStr("c", dateTime);
}

std::string FmtTimeToStr(std::string_view picture, double milliseconds) {
    return FmtTimeToStrEx(picture, milliseconds, *Current().Get());
}

std::string TmTimeToStr(double milliseconds) {
    return FmtTimeToStr("c", milliseconds);
}

std::string FmtFloatToStr(std::string_view picture, double value) {
    return FmtFloatToStrEx(picture, value, *Current().Get());
}

double DtStrToDateTime(std::string_view text, int* errorPosition) {
    return DtStrToDateTimeEx(text, errorPosition, *Current().Get());
}

double TmStrToTime(std::string_view text, int* errorPosition) {
    return TmStrToTimeEx(text, errorPosition, *Current().Get());
}

}  // namespace velmora
