// The section of a message queue: a header, the slots, then one payload buffer for each slot.
// A slot's state is the truth. The two lists are an index of it, rebuilt when a process dies while changing them.
#pragma once

#include <cstdint>

#include "core/ipc/ipc.h"

namespace velmora {

constexpr std::int32_t kMqOpen = 1;
constexpr std::int32_t kMqNoSlot = -1;

struct [[gnu::packed]] MqList {
    std::int32_t first = 0;
    std::int32_t last = 0;
    std::int32_t count = 0;
};
static_assert(sizeof(MqList) == 12);

struct [[gnu::packed]] MqHeader {
    std::int32_t state = 0;     // kMqOpen once the section is complete
    std::int32_t ownerPid = 0;  // -1 after the owner has closed the queue
    IpcEventRecord ownerEvent = {};
    std::int32_t payloadSize = 0;
    std::int32_t capacity = 0;
    std::int32_t lastOpener = 0;
    std::uint32_t lastMessageId = 0;
    MqList free;
    MqList used;  // oldest first
    std::int32_t reserved = 0;
    std::int32_t reclaimPeriod = 0;  // written at creation and never read
    std::int32_t reclaimed = 0;      // slots freed by the last reclaim pass
};
static_assert(sizeof(MqHeader) == 68);

enum class MqKind : std::int32_t {
    None = 0,
    Asynchronous = 1,
    Synchronous = 2,
};

enum class MqSlotState : std::int32_t {
    Free = 0,
    Queued = 1,
    Taken = 2,  // the owner owes a reply
    Replied = 3,
    Abandoned = 4,  // no reply will come
};

struct [[gnu::packed]] MqSlot {
    IpcEventRecord replyEvent = {};
    std::int32_t senderPid = 0;
    std::int32_t opener = 0;
    std::uint32_t messageId = 0;
    MqKind kind = {};
    // Of a request: the tick (TickCount) after which its sender no longer waits for the reply; 0 when not told.
    std::uint32_t replyBy = 0;
    std::int32_t length = 0;  // of the message, then of the reply
    MqSlotState state = {};
    std::int32_t index = 0;
    std::int32_t previous = 0;
    std::int32_t next = 0;
};
static_assert(sizeof(MqSlot) == 48);

}  // namespace velmora
