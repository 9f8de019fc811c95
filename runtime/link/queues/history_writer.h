// Puts what peers have sent into the node's HISTORY queue, from which the queue manager takes it in its next turn.
// The queue is opened on use for as long as the queue manager has not made it. Safe for any thread.
#pragma once

#include <mutex>

#include "runtime/link/queues/record_kind.h"

namespace velmora {

class HistoryWriter {
public:
    explicit HistoryWriter(const TablePointers& tables) : tables_{tables} {}

    // `prefix` begins a message: "10.0.0.2: ".
    bool Open(int failureLevel, std::string_view prefix = {});

    // Gives a full queue a cycle or two to be emptied, for a packet of `size` bytes: called before the put, with no
    // lock held that the work step takes.
    void AwaitRoom(std::size_t size);

    // Gives the packet this node's time, cycle, status and number, and keeps its node field. A full queue drops its
    // oldest packets; a failure is journalled.
    void Put(std::span<std::byte> packet, std::string_view prefix = {});

private:
    const TablePointers& tables_;
    std::mutex mutex_;
    LinkQueue queue_;
    int writerIndex_ = 0;
};

}  // namespace velmora
