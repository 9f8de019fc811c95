// A runtime's three link queues: POINTS (what changed in a cycle), HISTORY (time-tagged input) and EVENTS.
// These functions lock the queue themselves. A reader keeps the number of the last packet that it has seen.
#pragma once

#include <optional>

#include "core/queues/link_packing.h"
#include "core/queues/link_queue.h"
#include "core/shm/segment.h"

namespace velmora {

constexpr int kPointsQueueVersion = 8;
constexpr int kHistoryQueueVersion = 8;
constexpr int kEventsQueueVersion = 2;

// Create gives 0 for a new queue and 1 for an existing one. EACCES for another version or a queue that does not match.
VELMORA_API int LinkCreatePointsQueue(const TablePointers& tables, int version, LinkQueue& queue);
VELMORA_API int LinkCreateHistoryQueue(const TablePointers& tables, int version, LinkQueue& queue);
VELMORA_API int LinkCreateEventsQueue(const TablePointers& tables, int version, LinkQueue& queue);

VELMORA_API int LinkOpenPointsQueue(const TablePointers& tables, int version, LinkQueue& queue);
VELMORA_API int LinkOpenHistoryQueue(const TablePointers& tables, int version, LinkQueue& queue);
VELMORA_API int LinkOpenEventsQueue(const TablePointers& tables, int version, LinkQueue& queue);

// Packets that this process put into sections of their own go with it.
VELMORA_API int LinkClosePointsQueue(LinkQueue& queue);
VELMORA_API int LinkCloseHistoryQueue(LinkQueue& queue);
VELMORA_API int LinkCloseEventsQueue(LinkQueue& queue);

// Only the segment header is used; 0 with EACCES when there is none of our version.
VELMORA_API int LinkGetPointsQueueSize(const TablePointers& tables);
VELMORA_API int LinkGetHistoryQueueSize(const TablePointers& tables);
VELMORA_API int LinkGetEventsQueueSize(const TablePointers& tables);

// The writer's first step, in the same LinkQueueLock as the put: notes that the next packet carries this state.
// The image holds it as the point's record would, without the value bit of a packed BOOL. A number outside the image
// is ignored.
VELMORA_API void LinkSetPointImage(LinkQueue& queue, int pointNo, const PointRuntime& point);
VELMORA_API void LinkSetEventImage(LinkQueue& queue, int eventNo, const EventRuntime& event);

// The packet after `*last`, which advances; its length, or 0 when there is nothing new. In place of packets that are
// no longer there comes one catch-up packet, possibly empty, with the present state of what they carried.
VELMORA_API int LinkGetPointsPacket(LinkQueue& queue, double* last, LinkPacket& packet);
VELMORA_API int LinkGetEventsPacket(LinkQueue& queue, double* last, LinkPacket& packet);

// An empty list selects nothing, and no list everything.
using LinkRecordList = std::optional<std::span<const int>>;
constexpr std::nullopt_t kAllRecords = std::nullopt;

// One packet with the present state of the listed records that changed after `*last` (null: ever), which moves to
// the newest packet. Returns its length; EINVAL for a listed number outside 1..capacity-1.
VELMORA_API int LinkGetPointsData(LinkQueue& queue, double* last, LinkRecordList points, LinkPacket& packet);
VELMORA_API int LinkGetEventsState(LinkQueue& queue, double* last, LinkRecordList events, LinkPacket& packet);

// What LinkGetPointsData would carry of the listed points, without the packet: the state of each listed point that
// changed after `*last` (null: ever) goes to its place in `states`, as its packed item would give it back, and its
// place in `changed` is set to 1 (0 for the others); `*last` moves to the newest packet. Only the copy from the image
// is made under the lock. Returns how many changed; EINVAL for a listed number outside 1..capacity-1 or an output
// shorter than the list.
VELMORA_API int LinkCopyPointsData(LinkQueue& queue, double* last, std::span<const int> points,
                                   std::span<PointRuntime> states, std::span<std::uint8_t> changed);

// True while the queue manager that writes POINTS and EVENTS is down, as the administrator has found it or as its
// process shows: nothing then renews what the queues hold. False on a node without one. `writerIndex` keeps the
// task's record between calls; start it at 0.
VELMORA_API bool LinkQueueWriterIsDown(const TablePointers& tables, int& writerIndex);

VELMORA_API int LinkFreePointsPacket(LinkQueue& queue, LinkPacket& packet);
VELMORA_API int LinkFreeEventsPacket(LinkQueue& queue, LinkPacket& packet);

// Writes the packet's number into its header and appends it.
VELMORA_API int LinkPutHistoryPacket(LinkQueue& queue, std::span<std::byte> packet, LinkPutMode mode);

// Lets go of this writer's sections whose packets have left the queue, and returns how many. Call it before each put.
VELMORA_API int LinkFreeUnusedHistory(LinkQueue& queue);

}  // namespace velmora
