#include "core/queues/message_queue.h"

#include <unistd.h>

#include <algorithm>
#include <limits>

#include "core/errors/errors.h"
#include "core/queues/message_slots.h"
#include "core/queues/publish.h"
#include "core/system/processes.h"
#include "platform/os/ticks.h"

namespace velmora {
namespace {

constexpr std::int32_t kNoOwner = -1;
constexpr std::int32_t kReclaimPeriod = 1000;

int FailToLock(const NamedMutexGuard& guard) {
    return guard.Result() == LockResult::TimedOut ? FailWith(kErrorTimeout) : FailWithErrno();
}

int ReportFull() {
    _winseterrno(kENOSPC);
    return 0;
}

// The dead process may also have published a message or a reply without waking anybody.
void Repair(MqHeader& header) {
    MessageSlots slots{header};
    slots.RebuildLists();
    if (header.used.count > 0) IpcSetEvent(header.ownerEvent);
    slots.ForEachUsed([](const MqSlot& slot) {
        if (slot.state == MqSlotState::Replied || slot.state == MqSlotState::Abandoned) IpcSetEvent(slot.replyEvent);
    });
}

// Runs `work` on the slots of an open queue under its mutex.
template <class Work>
int WithSlots(MqQueue& queue, int timeoutMs, Work work) {
    const NamedMutexGuard guard{queue.mutex, Deadline::FromTimeout(timeoutMs)};
    if (!guard) return FailToLock(guard);
    if (guard.OwnerDied()) Repair(*queue.header);
    MessageSlots slots{*queue.header};
    return work(slots);
}

bool OwnerLives(const MqHeader& header) {
    return header.ownerPid > 0 && SysCheckPid(header.ownerPid);
}

bool AwaitsReply(const MqSlot& slot) {
    return slot.kind == MqKind::Synchronous && (slot.state == MqSlotState::Queued || slot.state == MqSlotState::Taken);
}

void Abandon(MqSlot& slot) {
    PublishState(slot, MqSlotState::Abandoned);
    IpcSetEvent(slot.replyEvent);
}

// Only a full queue is worth the search for requests of dead senders.
void Reclaim(MqHeader& header, MessageSlots& slots) {
    header.reclaimed = 0;
    if (slots.FirstFree()) return;
    slots.ForEachUsed([&](MqSlot& slot) {
        const bool idle = slot.state == MqSlotState::Queued || slot.state == MqSlotState::Replied;
        if (slot.kind != MqKind::Synchronous || !idle || SysCheckPid(slot.senderPid)) return;
        slots.Free(slot);
        ++header.reclaimed;
    });
}

// The header of a section that was completely set up, or null.
MqHeader* OpenHeader(const IpcShmRecord& section) {
    auto* header = reinterpret_cast<MqHeader*>(section.data);
    if (section.size < int{sizeof(MqHeader)} || header->state != kMqOpen) return nullptr;
    if (header->capacity <= 0 || header->payloadSize < 0) return nullptr;
    return MessageSlots::SectionSize(header->capacity, header->payloadSize) <= section.size ? header : nullptr;
}

void Format(const IpcShmRecord& section, int capacity, int payloadSize) {
    auto& header = *reinterpret_cast<MqHeader*>(section.data);
    header = {.ownerPid = kNoOwner, .payloadSize = payloadSize, .capacity = capacity, .reclaimPeriod = kReclaimPeriod};
    MessageSlots{header}.RebuildLists();
    PublishBarrier();
    header.state = kMqOpen;
}

void TakeOver(MqHeader& header, IpcEventRecord event) {
    header.ownerEvent = event;
    MessageSlots slots{header};
    slots.ForEachUsed([&](MqSlot& slot) {
        if (slot.kind == MqKind::Synchronous && !SysCheckPid(slot.senderPid)) {
            slots.Free(slot);
        } else if (slot.state == MqSlotState::Queued) {
            IpcSetEvent(event);
        } else if (slot.state == MqSlotState::Taken) {
            Abandon(slot);
        }
    });
    header.ownerPid = getpid();
}

int AttachOwner(std::string_view name, int capacity, int payloadSize, MqQueue& queue) {
    const std::int64_t size = MessageSlots::SectionSize(capacity, payloadSize);
    if (size > std::numeric_limits<int>::max()) return Fail(kEINVAL);
    if (IpcCreateMutex(name, 0, queue.mutex) < 0) return -1;
    const NamedMutexGuard guard{queue.mutex};
    if (!guard) return FailToLock(guard);

    const int created = IpcCreateShm(name, static_cast<int>(size), 0, queue.section);
    if (created < 0) return -1;
    if (created == kIpcCreated) Format(queue.section, capacity, payloadSize);
    MqHeader* header = OpenHeader(queue.section);
    if (!header) return Fail(kEACCES);
    // Without asking the guard: the mutex may have ended with its last holder a moment before the section would.
    if (created == kIpcExisted) Repair(*header);
    if (OwnerLives(*header)) return Fail(kEACCES);

    if (IpcCreateEvent({}, 0, queue.event) < 0) return -1;
    TakeOver(*header, queue.event);
    queue.header = header;
    return 0;
}

int AttachSender(std::string_view name, MqQueue& queue) {
    if (IpcOpenMutex(name, queue.mutex) < 0) return -1;
    const NamedMutexGuard guard{queue.mutex};
    if (!guard) return FailToLock(guard);

    if (IpcOpenShm(name, 0, queue.section) < 0) return -1;
    MqHeader* header = OpenHeader(queue.section);
    if (!header) return Fail(kEACCES);
    if (guard.OwnerDied()) Repair(*header);

    if (IpcCreateEvent({}, 0, queue.event) < 0) return -1;
    queue.opener = ++header->lastOpener;
    queue.header = header;
    return 0;
}

// Leaves the error code as it is.
void Detach(MqQueue& queue) {
    const int code = _wingeterrno();
    IpcCloseEvent(queue.event);
    IpcCloseShm(queue.section);
    IpcCloseMutex(queue.mutex);
    queue.header = nullptr;
    queue.event = {};
    queue.opener = 0;
    queue.pendingId = 0;
    SetSystemError(code);
}

int DetachOnFailure(int result, MqQueue& queue) {
    if (result < 0) Detach(queue);
    return result;
}

void Leave(const MqQueue& queue, MessageSlots& slots) {
    if (queue.IsOwner()) queue.header->ownerPid = kNoOwner;
    slots.ForEachUsed([&](MqSlot& slot) {
        const bool synchronous = slot.kind == MqKind::Synchronous;
        if (!queue.IsOwner()) {
            if (synchronous && slot.opener == queue.opener) slots.Free(slot);
        } else if (!synchronous) {
            slots.Free(slot);
        } else if (AwaitsReply(slot)) {
            Abandon(slot);
        }
    });
    Reclaim(*queue.header, slots);
}

int StorePayload(const MessageSlots& slots, MqSlot& slot, std::span<const std::byte> data) {
    const std::span<std::byte> payload = slots.Payload(slot);
    const std::size_t length = std::min(data.size(), payload.size());
    std::ranges::copy(data.first(length), payload.begin());
    slot.length = static_cast<std::int32_t>(length);
    return slot.length;
}

int LoadPayload(const MessageSlots& slots, const MqSlot& slot, std::span<std::byte> buffer, MqSlot* copy) {
    if (slot.length > std::ssize(buffer)) return Fail(kENOMEM);
    std::ranges::copy(slots.Payload(slot).first(static_cast<std::size_t>(slot.length)), buffer.begin());
    if (copy) *copy = slot;
    return slot.length;
}

int Enqueue(MqQueue& queue, MessageSlots& slots, std::span<const std::byte> data, MqKind kind, int replyWaitMs) {
    MqSlot* slot = slots.FirstFree();
    if (!slot) return ReportFull();
    MqHeader& header = *queue.header;
    const bool synchronous = kind == MqKind::Synchronous;
    if (++header.lastMessageId == 0) header.lastMessageId = 1;  // 0 means "none pending"

    slot->replyEvent = synchronous ? queue.event : IpcEventRecord{};
    slot->senderPid = getpid();
    slot->opener = queue.opener;
    slot->messageId = header.lastMessageId;
    slot->kind = synchronous ? MqKind::Synchronous : MqKind::Asynchronous;
    // 0 is "not told", so a tick of 0 becomes the next.
    slot->replyBy = synchronous && replyWaitMs > 0 ? std::max<std::uint32_t>(TickCount() + replyWaitMs, 1) : 0;
    const int length = StorePayload(slots, *slot, data);
    slots.Enqueue(*slot);
    if (IpcSetEvent(header.ownerEvent) < 0) {
        slots.Free(*slot);
        return -1;
    }
    if (synchronous) queue.pendingId = slot->messageId;
    return length;
}

int ReceiveMessage(MessageSlots& slots, std::span<std::byte> buffer, MqSlot* copy) {
    MqSlot* slot = slots.FindUsed([](const MqSlot& used) { return used.state == MqSlotState::Queued; });
    if (!slot) return 0;
    const int length = LoadPayload(slots, *slot, buffer, copy);
    if (length < 0) return -1;
    if (slot->kind == MqKind::Synchronous) {
        PublishState(*slot, MqSlotState::Taken);
    } else {
        slots.Free(*slot);
    }
    return length;
}

int ReceiveReply(MqQueue& queue, MessageSlots& slots, std::span<std::byte> buffer, MqSlot* copy) {
    MqSlot* slot = slots.FindUsed([&](const MqSlot& used) {
        return used.opener == queue.opener && used.kind == MqKind::Synchronous && !AwaitsReply(used);
    });
    if (!slot) return OwnerLives(*queue.header) ? 0 : Fail(kESRCH);

    const bool abandoned = slot->state == MqSlotState::Abandoned;
    const int length = LoadPayload(slots, *slot, buffer, copy);
    // Only the answer that the sender still waits for is kept for a larger buffer.
    if (length >= 0 || slot->messageId != queue.pendingId) slots.Free(*slot);
    if (length < 0) return -1;
    queue.pendingId = 0;
    return abandoned ? Fail(kEPIPE) : length;
}

bool IsSameRequest(const MqSlot& slot, const MqSlot& request) {
    return slot.state != MqSlotState::Free && slot.senderPid == request.senderPid && slot.opener == request.opener &&
           slot.messageId == request.messageId && slot.kind == request.kind;
}

}  // namespace

MqQueue::~MqQueue() {
    MqClose(*this);
}

int MqCreate(std::string_view name, int version, int capacity, int payloadSize, MqQueue& queue) {
    if (name.empty() || capacity <= 0 || payloadSize < 0) return Fail(kEINVAL);
    if (version != kMqVersion) return Fail(kEACCES);
    MqClose(queue);
    return DetachOnFailure(AttachOwner(name, capacity, payloadSize, queue), queue);
}

int MqOpen(std::string_view name, int version, MqQueue& queue) {
    if (name.empty()) return Fail(kEINVAL);
    if (version != kMqVersion) return Fail(kEACCES);
    MqClose(queue);
    return DetachOnFailure(AttachSender(name, queue), queue);
}

void MqClose(MqQueue& queue, int timeoutMs) {
    if (!queue.IsOpen()) return;
    WithSlots(queue, timeoutMs, [&](MessageSlots& slots) {
        Leave(queue, slots);
        return 0;
    });
    Detach(queue);
}

namespace {

int Send(MqQueue& queue, std::span<const std::byte> data, MqKind kind, int timeoutMs, int replyWaitMs) {
    if (!queue.IsOpen()) return Fail(kEBADF);
    if (!OwnerLives(*queue.header)) return Fail(kESRCH);
    if (kind == MqKind::Synchronous && queue.pendingId != 0) return Fail(kEBUSY);
    if (std::ssize(data) > queue.header->payloadSize) return Fail(kENOMEM);
    // A full queue answers without waiting. Enqueue looks again, since another sender may take the last slot.
    if (queue.header->free.count == 0) return ReportFull();
    return WithSlots(queue, timeoutMs,
                     [&](MessageSlots& slots) { return Enqueue(queue, slots, data, kind, replyWaitMs); });
}

}  // namespace

int MqSend(MqQueue& queue, std::span<const std::byte> data, MqKind kind, int timeoutMs) {
    return Send(queue, data, kind, timeoutMs, 0);
}

int MqRequest(MqQueue& queue, std::span<const std::byte> data, int replyWaitMs, int timeoutMs) {
    return Send(queue, data, MqKind::Synchronous, timeoutMs, replyWaitMs);
}

int MqWithdraw(MqQueue& queue, int timeoutMs) {
    if (!queue.IsOpen() || queue.IsOwner() || queue.pendingId == 0) return 0;
    WithSlots(queue, timeoutMs, [&](MessageSlots& slots) {
        slots.ForEachUsed([&](MqSlot& slot) {
            if (slot.kind == MqKind::Synchronous && slot.opener == queue.opener) slots.Free(slot);
        });
        return 0;
    });
    queue.pendingId = 0;
    return 0;
}

int MqReceive(MqQueue& queue, std::span<std::byte> buffer, int timeoutMs, MqSlot* slot) {
    if (!queue.IsOpen()) return Fail(kEBADF);
    return WithSlots(queue, timeoutMs, [&](MessageSlots& slots) {
        return queue.IsOwner() ? ReceiveMessage(slots, buffer, slot) : ReceiveReply(queue, slots, buffer, slot);
    });
}

int MqReply(MqQueue& queue, std::span<const std::byte> data, int timeoutMs, const MqSlot& request) {
    if (!queue.IsOpen()) return Fail(kEBADF);
    if (!queue.IsOwner()) return Fail(kEACCES);
    return WithSlots(queue, timeoutMs, [&](MessageSlots& slots) {
        Reclaim(*queue.header, slots);
        MqSlot* slot = slots.At(request.index);
        if (!slot || !IsSameRequest(*slot, request)) return Fail(kENOENT);
        PublishState(*slot, MqSlotState::Taken);  // an earlier reply must not show while it is overwritten
        const int length = StorePayload(slots, *slot, data);
        PublishState(*slot, MqSlotState::Replied);
        IpcSetEvent(slot->replyEvent);
        return length;
    });
}

}  // namespace velmora
