// What a controlled station does with an ASDU from its master, on either kind of line.
// Only the first object counts, and every answer is the whole ASDU again with another cause.
#pragma once

#include <optional>

#include "drivers/field/iecslave/served_device.h"

namespace velmora::iec60870 {

struct Request {
    ByteView asdu;
    DataUnitId head;
    int objectAddress = 0;
    Element element;

    Bytes Mirror(int signedCause) const;
};

// None for an ASDU that does not hold its whole first object.
std::optional<Request> ParseRequest(ByteView asdu, IecFieldSizes sizes);

struct Reaction {
    Bytes answer{};        // empty when none is due now
    bool refused = false;  // by the driver itself; a task's refusal of a command does not count
};

Reaction Process(ServedDevice& device, const Request& request);

}  // namespace velmora::iec60870
