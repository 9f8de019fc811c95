// The offsets of the records of queues, packets, blob areas and the retention image.
// Other processes, stored files and peers rely on every one of them; the sizes are asserted beside the records.
#include <cstddef>

#include "core/records/blob_directory.h"
#include "core/records/dboper_image.h"
#include "core/records/direct_command.h"
#include "core/records/link_packet.h"
#include "core/records/link_queue_area.h"
#include "core/records/message_queue_area.h"

namespace velmora {

static_assert(offsetof(BmArea, size) == 4);
static_assert(offsetof(BmArea, usedEnd) == 8);
static_assert(offsetof(BmArea, first) == 12);
static_assert(offsetof(BmArea, last) == 16);

static_assert(offsetof(BmSlot, length) == 4);
static_assert(offsetof(BmSlot, previous) == 8);
static_assert(offsetof(BmSlot, next) == 12);

static_assert(offsetof(MqList, last) == 4);
static_assert(offsetof(MqList, count) == 8);

static_assert(offsetof(MqHeader, ownerPid) == 4);
static_assert(offsetof(MqHeader, ownerEvent) == 8);
static_assert(offsetof(MqHeader, payloadSize) == 16);
static_assert(offsetof(MqHeader, capacity) == 20);
static_assert(offsetof(MqHeader, lastOpener) == 24);
static_assert(offsetof(MqHeader, lastMessageId) == 28);
static_assert(offsetof(MqHeader, free) == 32);
static_assert(offsetof(MqHeader, used) == 44);
static_assert(offsetof(MqHeader, reserved) == 56);
static_assert(offsetof(MqHeader, reclaimPeriod) == 60);
static_assert(offsetof(MqHeader, reclaimed) == 64);

static_assert(offsetof(MqSlot, senderPid) == 8);
static_assert(offsetof(MqSlot, opener) == 12);
static_assert(offsetof(MqSlot, messageId) == 16);
static_assert(offsetof(MqSlot, kind) == 20);
static_assert(offsetof(MqSlot, replyBy) == 24);
static_assert(offsetof(MqSlot, length) == 28);
static_assert(offsetof(MqSlot, state) == 32);
static_assert(offsetof(MqSlot, index) == 36);
static_assert(offsetof(MqSlot, previous) == 40);
static_assert(offsetof(MqSlot, next) == 44);

static_assert(offsetof(DirectCommand, mode) == 4);
static_assert(offsetof(DirectCommand, number) == 8);
static_assert(offsetof(DirectCommand, value) == 12);
static_assert(offsetof(DirectCommand, statusMask) == 12);
static_assert(offsetof(DirectCommand, cookie) == 12);

static_assert(offsetof(LinkSectionHead, kind) == 4);
static_assert(offsetof(LinkSectionHead, admId) == 8);
static_assert(offsetof(LinkSectionHead, capacity) == 12);
static_assert(offsetof(LinkSectionHead, reserved) == 16);

static_assert(offsetof(LinkRing, tail) == 4);

static_assert(offsetof(LinkQueueHeader, kind) == 4);
static_assert(offsetof(LinkQueueHeader, cpbAreaSize) == 8);
static_assert(offsetof(LinkQueueHeader, spbAreaSize) == 12);
static_assert(offsetof(LinkQueueHeader, reserved) == 16);
static_assert(offsetof(LinkQueueHeader, capacity) == 20);
static_assert(offsetof(LinkQueueHeader, lastPacketNo) == 24);
static_assert(offsetof(LinkQueueHeader, ring) == 32);

static_assert(offsetof(LinkIndexEntry, time) == 8);
static_assert(offsetof(LinkIndexEntry, location) == 16);
static_assert(offsetof(LinkIndexEntry, size) == 20);

static_assert(offsetof(LinkCpbHeader, kind) == 4);
static_assert(offsetof(LinkCpbHeader, capacity) == 8);
static_assert(offsetof(LinkCpbHeader, ring) == 12);

static_assert(offsetof(LinkSpbHeader, kind) == 4);
static_assert(offsetof(LinkSpbHeader, bytesHeld) == 8);
static_assert(offsetof(LinkSpbHeader, capacity) == 12);
static_assert(offsetof(LinkSpbHeader, ring) == 16);

static_assert(offsetof(LinkPacketHeader, length) == 4);
static_assert(offsetof(LinkPacketHeader, time) == 8);
static_assert(offsetof(LinkPacketHeader, node) == 16);
static_assert(offsetof(LinkPacketHeader, cycleNo) == 20);
static_assert(offsetof(LinkPacketHeader, packetNo) == 24);
static_assert(offsetof(LinkPacketHeader, flags) == 32);
static_assert(offsetof(LinkPacketHeader, count) == 36);

static_assert(offsetof(LinkPointItem, time) == 4);
static_assert(offsetof(LinkPointItem, status) == 12);
static_assert(offsetof(LinkPointItem, valueType) == 16);
static_assert(offsetof(LinkPointItem, valueLength) == 17);
static_assert(offsetof(LinkPointItem, reserved) == 18);

static_assert(offsetof(LinkEventItem, conditionNo) == 4);
static_assert(offsetof(LinkEventItem, time) == 8);
static_assert(offsetof(LinkEventItem, activeTime) == 16);
static_assert(offsetof(LinkEventItem, changeMask) == 24);
static_assert(offsetof(LinkEventItem, state) == 26);
static_assert(offsetof(LinkEventItem, severity) == 28);
static_assert(offsetof(LinkEventItem, eventType) == 30);
static_assert(offsetof(LinkEventItem, conditionType) == 31);
static_assert(offsetof(LinkEventItem, limitValue) == 32);
static_assert(offsetof(LinkEventItem, pointNo) == 40);
static_assert(offsetof(LinkEventItem, pointStatus) == 44);
static_assert(offsetof(LinkEventItem, valueType) == 48);
static_assert(offsetof(LinkEventItem, valueLength) == 49);
static_assert(offsetof(LinkEventItem, textLength) == 50);
static_assert(offsetof(LinkEventItem, reserved) == 51);
static_assert(offsetof(LinkEventItem, ackCookie) == 52);
static_assert(offsetof(LinkEventItem, ackUserNo) == 56);

static_assert(offsetof(DboperHeader, crc32) == 4);
static_assert(offsetof(DboperHeader, version) == 8);
static_assert(offsetof(DboperHeader, recordSize) == 12);
static_assert(offsetof(DboperHeader, capacity) == 16);
static_assert(offsetof(DboperHeader, nodeId) == 20);
static_assert(offsetof(DboperHeader, projectGuid) == 24);
static_assert(offsetof(DboperHeader, timeZone) == 64);
static_assert(offsetof(DboperHeader, reserved) == 124);

static_assert(offsetof(DboperRecord, flags) == 2);
static_assert(offsetof(DboperRecord, valueType) == 3);
static_assert(offsetof(DboperRecord, pointId) == 4);
static_assert(offsetof(DboperRecord, status) == 8);
static_assert(offsetof(DboperRecord, value) == 12);

}  // namespace velmora
