// The two built-in formatting settings, the process's own, and the calls that use those.
#include <cstdlib>
#include <memory>
#include <mutex>

#include "core/format/formats.h"
#include "core/format/russian_locale.h"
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
    return SystemLocaleName().starts_with("ru") ? RussianLocaleInfo() : EnglishSettings();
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
