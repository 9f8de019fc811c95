// Requests of a fixed largest size from any number of senders to one owner, with an optional reply.
// Every call takes the queue's mutex and survives a process that died holding it. Waiting is the caller's: it waits
// on the handle's event, then calls MqReceive until that gives 0. Time-outs are for the mutex; negative is no limit.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>

#include "core/ipc/ipc.h"
#include "core/records/message_queue_area.h"

namespace velmora {

constexpr int kMqVersion = 1;

// One process's end of a queue; it closes with the object. Synchronous requests belong to one thread.
struct VELMORA_API MqQueue {
    MqQueue() = default;
    MqQueue(const MqQueue&) = delete;
    MqQueue& operator=(const MqQueue&) = delete;
    ~MqQueue();

    bool IsOpen() const { return header != nullptr; }
    bool IsOwner() const { return opener == 0; }

    NamedMutex mutex;
    IpcShmRecord section;
    MqHeader* header = nullptr;
    IpcEventRecord event{};       // wakes the owner for a message, a sender for its reply
    std::int32_t opener = 0;      // this sender's number
    std::uint32_t pendingId = 0;  // of the request that awaits its reply
};

// Creates the queue, or takes it over with its messages from an owner that has gone. EACCES while the owner lives.
VELMORA_API int MqCreate(std::string_view name, int version, int capacity, int payloadSize, MqQueue& queue);
VELMORA_API int MqOpen(std::string_view name, int version, MqQueue& queue);

// The owner drops asynchronous messages and abandons the requests; a sender withdraws its request.
VELMORA_API void MqClose(MqQueue& queue, int timeoutMs = -1);

// The length sent; 0 with ENOSPC when the queue is full. -1 with EBADF (not open), ESRCH (the owner is gone), EBUSY
// (a request is still pending) or ENOMEM (too long).
VELMORA_API int MqSend(MqQueue& queue, std::span<const std::byte> data, MqKind kind = MqKind::Asynchronous,
                       int timeoutMs = -1);

// A request whose sender waits `replyWaitMs` for the reply, as MqSend with MqKind::Synchronous: the owner finds in the
// slot until when, and need not act on a request that it cannot answer in time.
VELMORA_API int MqRequest(MqQueue& queue, std::span<const std::byte> data, int replyWaitMs, int timeoutMs = -1);

// A sender takes back the request that awaits its reply: one not yet taken is never taken, and a reply to one that is
// finds nobody. Always 0.
VELMORA_API int MqWithdraw(MqQueue& queue, int timeoutMs = -1);

// The owner gets the oldest message, a sender its reply: the length, or 0 when there is none. -1 with ENOMEM when the
// buffer is too small; for a sender also EPIPE (the request was abandoned) or ESRCH (the owner is gone).
VELMORA_API int MqReceive(MqQueue& queue, std::span<std::byte> buffer, int timeoutMs = -1, MqSlot* slot = nullptr);

// Answers the request that MqReceive described, cut to the payload size, and returns the length stored.
// -1 with EACCES for a sender, ENOENT when the request no longer waits.
VELMORA_API int MqReply(MqQueue& queue, std::span<const std::byte> data, int timeoutMs, const MqSlot& request);

}  // namespace velmora
