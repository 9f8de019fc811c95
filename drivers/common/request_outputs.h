// Where a driver reports the end of a queued request. Every part is optional, and what is given must stay valid until
// the request is done. Without an event the call that queues the request waits for that moment itself.
#pragma once

#include <cstddef>
#include <span>

#include "core/ipc/ipc.h"

namespace velmora {

// A protocol may add statuses of its own.
inline constexpr int kRequestDone = 0;
inline constexpr int kRequestFailed = -1;

struct RequestOutputs {
    std::span<std::byte> response{};  // takes as much as fits
    int* responseLength = nullptr;    // of the whole response; not written for a cancelled request
    int* status = nullptr;
    const IpcEventRecord* event = nullptr;
};

}  // namespace velmora
