#include "core/queues/direct_queue.h"

#include <algorithm>
#include <chrono>

#include "core/errors/errors.h"
#include "core/log/log.h"
#include "core/queues/message_slots.h"
#include "core/text/printf.h"
#include "platform/os/cp1251.h"

namespace velmora {
namespace {

constexpr int kRecordsPerCommand = 4;
constexpr int kLeastCapacity = 100;

std::string QueueName(const RootEntry& root) {
    return VelGetObjectName(root.admId, "mq_direct");
}

}  // namespace

int DirectCreateQueue(const TablePointers& tables, int version, MqQueue& queue) {
    if (!tables.root || !tables.header) return Fail(kEINVAL);
    const int records = std::max(tables.header->capacity.points, tables.header->capacity.events);
    const int capacity = std::max(records / kRecordsPerCommand, kLeastCapacity);
    LogPrintf(kLogDebug, "DIRECT: Calculated commands %d, total %d bytes\n", capacity,
              MessageSlots::SectionSize(capacity, sizeof(DirectCommand)));
    if (MqCreate(QueueName(*tables.root), version, capacity, sizeof(DirectCommand), queue) < 0) return -1;
    LogPrintf(kLogInfo, "DIRECT: Queue %s, capacity %d commands, size %d bytes\n", "created", queue.header->capacity,
              queue.section.size);
    return 0;
}

int DirectOpenQueue(const TablePointers& tables, int version, MqQueue& queue) {
    if (!tables.root) return Fail(kEINVAL);
    if (MqOpen(QueueName(*tables.root), version, queue) < 0) return -1;
    LogPrintf(kLogDebug, "DIRECT: Queue opened, capacity %d commands, size %d bytes\n", queue.header->capacity,
              queue.section.size);
    return 0;
}

int DirectCloseQueue(MqQueue& queue) {
    MqClose(queue);
    LogPrintf(kLogDebug, "DIRECT: Queue closed\n");
    return 0;
}

int DirectSendMsg(MqQueue& queue, const DirectCommand& command) {
    return MqSend(queue, std::as_bytes(std::span{&command, 1}));
}

int DirectReceiveMsg(MqQueue& queue, DirectCommand& command, int timeoutMs) {
    return MqReceive(queue, std::as_writable_bytes(std::span{&command, 1}), timeoutMs);
}

int DirectRequest(MqQueue& queue, const DirectCommand& command, DirectOutcome& outcome, int waitMs) {
    if (MqRequest(queue, std::as_bytes(std::span{&command, 1}), waitMs) <= 0) return -1;
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds{waitMs};
    for (;;) {
        const int received = MqReceive(queue, std::as_writable_bytes(std::span{&outcome, 1}));
        if (received != 0) return received < 0 ? -1 : 1;
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
        if (left.count() <= 0) break;
        // Short waits: the reply event may have been signalled for an earlier reply, and the owner may die.
        IpcWaitEvent(queue.event, static_cast<int>(std::min<std::int64_t>(left.count(), 200)));
    }
    MqWithdraw(queue);
    return 0;
}

std::string DirectOutcomeText(const DirectOutcome& outcome) {
    const int node = outcome.nodeNo;
    switch (outcome.result) {
        case DirectResult::Taken: return "Taken";
        case DirectResult::Confirmed: return StrPrintf("Taken by node %d", node);
        case DirectResult::Handed: return StrPrintf("Sent to node %d, which does not confirm commands", node);
        case DirectResult::Refused: return "Refused, see the journal";
        case DirectResult::NoConnection: return StrPrintf("Not sent: no connection to node %d", node);
        case DirectResult::NotConfirmed:
            return StrPrintf("Not carried out: no confirmation from node %d in time", node);
        case DirectResult::RefusedByOwner: return StrPrintf("Refused by node %d, see its journal", node);
        case DirectResult::TooLate: return StrPrintf("Not carried out: it reached node %d too late", node);
        case DirectResult::Unanswered:
            return StrPrintf("Not confirmed: node %d did not answer in time whether it carried it out", node);
    }
    return StrPrintf("Unknown outcome %d", Underlying(outcome.result));
}

std::string DirectFailureReason(const DirectOutcome& outcome) {
    const int node = outcome.nodeNo;
    switch (outcome.result) {
        case DirectResult::NoConnection: return StrPrintf("нет связи с узлом %d"_cp, node);
        case DirectResult::NotConfirmed: return StrPrintf("узел %d не подтвердил её получение"_cp, node);
        case DirectResult::RefusedByOwner: return StrPrintf("узел %d отклонил её"_cp, node);
        case DirectResult::TooLate: return StrPrintf("она дошла до узла %d слишком поздно"_cp, node);
        case DirectResult::Unanswered: return StrPrintf("узел %d не ответил вовремя, выполнил ли он её"_cp, node);
        default: return "она отклонена, подробности в журнале"_cp;
    }
}

int DirectSetValue(MqQueue& queue, int pointNo, double value, int mode) {
    return DirectSendMsg(queue, {.code = DirectCommandCode::SetValue, .mode = mode, .number = pointNo, .value = value});
}

int DirectSetStatus(MqQueue& queue, int pointNo, PointStatusWord mask, int mode) {
    DirectCommand command{.code = DirectCommandCode::SetStatus, .mode = mode, .number = pointNo};
    command.statusMask = mask.Bits();
    return DirectSendMsg(queue, command);
}

int DirectSetTime(MqQueue& queue, double utc, int mode) {
    return DirectSendMsg(queue, {.code = DirectCommandCode::SetTime, .mode = mode, .value = utc});
}

int DirectAckEvent(MqQueue& queue, int eventNo, int userNo, int cookie) {
    DirectCommand command{.code = DirectCommandCode::AckEvent, .mode = userNo, .number = eventNo};
    command.cookie = cookie;
    return DirectSendMsg(queue, command);
}

}  // namespace velmora
