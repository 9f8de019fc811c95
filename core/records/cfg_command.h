// The command and reply record of the queue through which the administrator talks to the configuration loader.
// The loader owns the queue. LOAD is synchronous and is answered in the same record; SAVE is asynchronous.
#pragma once

#include <cstdint>
#include <string_view>

#include "core/records/fixed_text.h"

namespace velmora {

constexpr std::string_view kCfgQueueObject = "mq_conf";  // for VelGetObjectName
constexpr int kCfgQueueCapacity = 10;

enum class CfgCommandCode : std::int32_t {
    Load = 1025,
    Save = 1026,
};

enum class CfgResult : std::int32_t {
    Loaded = 0,
    NotLoaded = 2000,
    Busy = 2101,
    NotSupported = 2102,
    LoaderDown = 2104,  // never sent: the administrator's name for a reply that cannot come
};

enum class CfgSource : std::int32_t {
    None = 0,
    Server = 1,
    ServerUnreachable = 2,  // in a reply: some server of the list could not be reached
};

struct [[gnu::packed]] CfgCommand {
    CfgCommandCode command = {};
    CfgResult result = {};
    CfgSource source = {};
    std::int32_t reserved = 0;
    FixedText<256> text;  // the first error of the load, or the reason of a refusal
};
static_assert(sizeof(CfgCommand) == 272);

}  // namespace velmora
