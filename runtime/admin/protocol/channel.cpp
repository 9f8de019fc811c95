#include "runtime/admin/protocol/channel.h"

#include "core/log/log.h"

namespace velmora {

void TraceConfStep(std::string_view machine, std::string_view event, std::string_view state) {
    LogPrintf(kLogTrace, "%s: event %s in state %s\n", machine, event, state);
}

}  // namespace velmora
