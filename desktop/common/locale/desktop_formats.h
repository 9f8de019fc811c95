// Makes a desktop program show numbers and dates as the core library does.
#pragma once

#include "core/format/formats.h"
#include "platform/base/format_settings.h"

namespace velmora {

TFormatSettings ToFormatSettings(const FmtLocaleInfo& locale);

// The windows are Russian whatever locale a program is started in (the C locale of a bare session, too), so their
// dates take the Russian month and day names and long date; the separators stay as they are.
void UseRussianDates(TFormatSettings& settings);

// Call it at start-up, and again after FmtSetLocaleInfo.
inline void LoadFormatSettings() {
    FormatSettings() = ToFormatSettings(FmtGetLocaleInfo());
}

}  // namespace velmora
