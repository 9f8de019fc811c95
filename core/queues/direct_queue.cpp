#include "core/queues/direct_queue.h"

#include <algorithm>

#include "core/errors/errors.h"
#include "core/log/log.h"
#include "core/queues/message_slots.h"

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
