// The machine's own log (syslog), for what an administrator must see even when no runtime is there to journal it.
// Texts are CP1251.
#pragma once

#include <string_view>

#include "platform/os/export.h"

namespace velmora {

enum class SystemLogSeverity { Information, Warning, Error };

VELMORA_API void WriteSystemLog(std::string_view source, SystemLogSeverity severity, int eventNumber,
                                std::string_view text);

}  // namespace velmora
