// The requests that the configuration service takes, read in two steps: the head says how much more must come.
// A request that breaks the protocol throws EConfViolation, whose text is for the log.
#pragma once

#include <string>

#include "core/records/conf_frame.h"
#include "platform/base/exception.h"
#include "platform/os/bytes.h"

namespace velmora {

class EConfViolation : public Exception {
public:
    using Exception::Exception;
};

struct ConfRequest {
    ConfCommand command{};
    int tableNumber = 0;
    std::string text{};  // a project's GUID, or a query on one line
};

// Served or not.
bool IsKnownConfCommand(ConfCommand command);
// The length that the log gives a request: a command without a body has none, whatever its head says.
std::int32_t ConfLoggedLength(const ConfFrame& head);

std::size_t ConfBodySize(const ConfFrame& head);
ConfRequest ParseConfRequest(const ConfFrame& head, ByteView body);

}  // namespace velmora
