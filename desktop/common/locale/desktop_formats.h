// Makes a desktop program show numbers and dates as the core library does.
#pragma once

#include "core/format/formats.h"
#include "platform/base/format_settings.h"

namespace velmora {

TFormatSettings ToFormatSettings(const FmtLocaleInfo& locale);

// Call it at start-up, and again after FmtSetLocaleInfo.
inline void LoadFormatSettings() {
    FormatSettings() = ToFormatSettings(FmtGetLocaleInfo());
}

}  // namespace velmora
