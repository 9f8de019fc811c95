// A node to run on this computer, and the entry points of the desktop library that lets the user pick one.
// The launcher looks them up by name, so that it needs the desktop only when it has to ask.
#pragma once

#include <cstdint>
#include <string_view>

#include "core/records/fixed_text.h"
#include "platform/os/export.h"

namespace velmora {

struct LogContext;

constexpr std::string_view kSelectionLibrary = "libruntimeadmin.so";

struct [[gnu::packed]] StartupProject {
    FixedText<128> projectServers;
    FixedText<40> projectGuid;
    FixedText<32> nodeId;  // decimal
    FixedText<32> projectName;
    FixedText<32> nodeName;
    std::uint8_t reserved[4] = {};
};
static_assert(sizeof(StartupProject) == 268);

extern "C" {
VELMORA_API int DllInitialize(void* callerModule);
VELMORA_API int DllSetLogContext(LogContext* context);
VELMORA_API int SelectProject(StartupProject* project);  // 1 chosen, 0 cancelled, -1 after it has shown an error
VELMORA_API int DllFinalize();
}

}  // namespace velmora
