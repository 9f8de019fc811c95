// Sizing, creating, opening and closing the sections of the three link queues.
#include <algorithm>

#include "core/errors/errors.h"
#include "core/log/log.h"
#include "core/queues/link_buffers.h"
#include "core/queues/link_queues.h"
#include "core/queues/publish.h"
#include "core/shm/layout_cursor.h"
#include "core/time/date_time.h"

namespace velmora {
namespace {

using enum LinkQueueKind;

constexpr std::int64_t kCpbGranule = 4096;

// The numbers that decide where everything lies in a queue's section.
struct Shape {
    LinkQueueKind kind = None;
    int records = 0;
    std::int64_t packets = 0;
    std::int64_t cpbBytes = 0;
    int spbSlots = 0;
};

int VersionOf(LinkQueueKind kind) {
    if (kind == Points) return kPointsQueueVersion;
    return kind == Events ? kEventsQueueVersion : kHistoryQueueVersion;
}

std::int64_t RoundUpToGranule(std::int64_t bytes) {
    return (bytes + kCpbGranule - 1) / kCpbGranule * kCpbGranule;
}

// The CPB of POINTS and EVENTS holds at least one packet with every record, and more for shorter cycles.
Shape StateShape(LinkQueueKind kind, int cycleSize, int records, int largestItem, int smallestPacket) {
    constexpr int kShortestCycle = 100;
    constexpr std::int64_t kLeastCpb = 4096000;
    constexpr std::int64_t kCpbPerCyclePerSecond = 737280;
    constexpr std::int64_t kMostPackets = 36000;
    constexpr int kSpbSlots = 2000;

    const int cyclesPerSecond = kMsPerSecond / std::clamp(cycleSize, kShortestCycle, kMsPerSecond);
    const std::int64_t fullPacket = std::int64_t{records} * largestItem + std::int64_t{sizeof(LinkPacketHeader)};
    const std::int64_t cpb =
        RoundUpToGranule(std::max({kLeastCpb, cyclesPerSecond * kCpbPerCyclePerSecond, fullPacket}));
    return {kind, records, std::min(cpb / smallestPacket + kSpbSlots, kMostPackets), cpb, kSpbSlots};
}

Shape HistoryShape(int tasks) {
    constexpr std::int64_t kCpbPerTask = 304;
    constexpr int kSpbSlots = 1024;
    return {History, 0, std::int64_t{tasks} + kSpbSlots, RoundUpToGranule(tasks * kCpbPerTask), kSpbSlots};
}

Shape ShapeFor(LinkQueueKind kind, const SegmentHeader& segment) {
    constexpr int kHeader = sizeof(LinkPacketHeader);
    const TableCapacities& capacity = segment.capacity;
    if (kind == History) return HistoryShape(capacity.tasks);
    if (kind == Points) {
        return StateShape(kind, segment.cycleSize, capacity.points, kLinkPointMaxSize, kHeader + sizeof(LinkPointItem));
    }
    return StateShape(kind, segment.cycleSize, capacity.events, kLinkEventMaxSize, kHeader + sizeof(LinkEventItem));
}

// The parts up to the queue header, which tells the sizes of the rest.
void PlaceImage(LayoutCursor& cursor, LinkQueueKind kind, int records, LinkQueue& queue) {
    queue.head = cursor.Take<LinkSectionHead>();
    queue.pointImage = cursor.TakeArray<PointRuntime>(kind == Points ? records : 0);
    queue.eventImage = cursor.TakeArray<EventRuntime>(kind == Events ? records : 0);
    queue.changeNumbers = cursor.TakeArray<LinkPacketNo>(records);
    cursor.TakeArray<std::int32_t>(records);  // a scratch list, which no reader needs
    queue.header = cursor.Take<LinkQueueHeader>();
}

void PlaceBuffers(LayoutCursor& cursor, const Shape& shape, LinkQueue& queue) {
    queue.entries = cursor.TakeArray<LinkIndexEntry>(shape.packets);
    queue.cpb = cursor.Take<LinkCpbHeader>();
    queue.cpbData = cursor.TakeArray<std::byte>(shape.cpbBytes);
    queue.spb = cursor.Take<LinkSpbHeader>();
    queue.spbNumbers = cursor.TakeArray<LinkPacketNo>(shape.spbSlots);
}

struct Sizes {
    std::int64_t image = 0;
    int total = 0;  // 0 when no section can be that large
};

Sizes SizesOf(const Shape& shape) {
    LinkQueue unplaced;
    LayoutCursor cursor;
    PlaceImage(cursor, shape.kind, shape.records, unplaced);
    const std::int64_t image = cursor.Size() - std::int64_t{sizeof(LinkSectionHead) + sizeof(LinkQueueHeader)};
    PlaceBuffers(cursor, shape, unplaced);
    return {image, cursor.FitsSection() ? static_cast<int>(cursor.Size()) : 0};
}

int QueueSize(LinkQueueKind kind, const TablePointers& tables) {
    const bool ourVersion = tables.header && tables.header->version == kShmVersion;
    const int size = ourVersion ? SizesOf(ShapeFor(kind, *tables.header)).total : 0;
    if (size == 0) _winseterrno(ourVersion ? kEINVAL : kEACCES);
    return size;
}

template <class Record>
void CopyImage(std::span<Record> table, std::span<Record> image) {
    std::copy_n(table.begin(), std::min(table.size(), image.size()), image.begin());
}

void Format(const Shape& shape, const TablePointers& tables, LinkQueue& queue) {
    LayoutCursor cursor{queue.section.data};
    PlaceImage(cursor, shape.kind, shape.records, queue);
    PlaceBuffers(cursor, shape, queue);
    CopyImage(tables.pointRuntime, queue.pointImage);
    CopyImage(tables.eventRuntime, queue.eventImage);
    std::ranges::fill(queue.changeNumbers, LinkPacketNo{kNoPacket});
    std::ranges::fill(queue.spbNumbers, LinkPacketNo{kNoPacket});

    constexpr LinkRing kEmptyRing{.head = RingView::kEmpty};
    const int admId = tables.root->admId;
    *queue.header = {
        .admId = admId,
        .kind = shape.kind,
        .cpbAreaSize = static_cast<int>(sizeof(LinkCpbHeader) + queue.cpbData.size()),
        .spbAreaSize = static_cast<int>(sizeof(LinkSpbHeader) + queue.spbNumbers.size_bytes()),
        .capacity = static_cast<int>(shape.packets),
        .ring = kEmptyRing,
    };
    *queue.cpb = {.kind = shape.kind, .capacity = static_cast<int>(shape.cpbBytes), .ring = kEmptyRing};
    *queue.spb = {.admId = admId, .kind = shape.kind, .capacity = shape.spbSlots, .ring = kEmptyRing};
    *queue.head = {.kind = shape.kind, .admId = admId, .capacity = shape.records};
    PublishBarrier();
    queue.head->version = VersionOf(shape.kind);
}

// Goes by the section's own numbers: the cycle size may have changed since it was created.
bool FindParts(LinkQueueKind kind, LinkQueue& queue) {
    if (queue.section.size < int{sizeof(LinkSectionHead)}) return false;
    const auto& head = *reinterpret_cast<const LinkSectionHead*>(queue.section.data);
    if (head.version != VersionOf(kind) || head.kind != kind) return false;
    LayoutCursor cursor{queue.section.data};
    PlaceImage(cursor, kind, head.capacity, queue);
    if (cursor.Size() > queue.section.size) return false;

    const Shape shape{
        .packets = queue.header->capacity,
        .cpbBytes = queue.header->cpbAreaSize - int{sizeof(LinkCpbHeader)},
        .spbSlots = (queue.header->spbAreaSize - int{sizeof(LinkSpbHeader)}) / int{sizeof(LinkPacketNo)},
    };
    PlaceBuffers(cursor, shape, queue);
    return cursor.Size() <= queue.section.size && !queue.entries.empty() && !queue.spbNumbers.empty();
}

enum class Attachment { Create, Open };

int AttachSection(Attachment how, const Shape& shape, const TablePointers& tables, LinkQueue& queue) {
    const bool create = how == Attachment::Create;
    const std::string name = VelGetObjectName(tables.root->admId, StrPrintf("link%d", shape.kind));
    if ((create ? IpcCreateMutex(name, 0, queue.mutex) : IpcOpenMutex(name, queue.mutex)) < 0) return -1;
    const NamedMutexGuard guard{queue.mutex};
    if (!guard) return FailWithErrno();

    const int result =
        create ? IpcCreateShm(name, SizesOf(shape).total, 0, queue.section) : IpcOpenShm(name, 0, queue.section);
    if (result < 0) return -1;
    if (create && result == kIpcCreated) Format(shape, tables, queue);
    if (!FindParts(shape.kind, queue)) return Fail(kEACCES);
    // A new mutex knows of no dead owner: the old one may have ended a moment before the section would.
    if (guard.OwnerDied() || (result == kIpcExisted && !queue.mutex.Existed())) RepairLinkQueue(queue);
    if (queue.head->admId != tables.root->admId || queue.head->capacity != shape.records) return Fail(kEACCES);
    queue.heldSections.resize(queue.spbNumbers.size());
    return result;
}

void LogShape(const Shape& shape) {
    const std::string_view name = LinkQueueName(shape.kind);
    const Sizes sizes = SizesOf(shape);
    if (shape.kind == History) {
        LogPrintf(kLogDebug, "%s: Calculated packets %d, buffers %d bytes, total %d bytes\n", name, shape.packets,
                  shape.cpbBytes, sizes.total);
    } else {
        LogPrintf(kLogDebug, "%s: Calculated packets %d, buffers %d bytes, all data %d bytes, total %d bytes\n", name,
                  shape.packets, shape.cpbBytes, sizes.image, sizes.total);
    }
}

void LogAttached(const LinkQueue& queue, std::string_view how) {
    const LinkQueueKind kind = queue.head->kind;
    if (kind == History) {
        LogPrintf(kLogDebug, "HISTORY: Queue %s, capacity %d packets, size %d bytes\n", how, queue.entries.size(),
                  queue.section.size);
    } else {
        LogPrintf(kLogDebug, "%s: Queue %s, capacity %d packets, %s %d, size %d bytes\n", LinkQueueName(kind), how,
                  queue.entries.size(), kind == Points ? "points" : "events", queue.changeNumbers.size(),
                  queue.section.size);
    }
}

int Attach(Attachment how, LinkQueueKind kind, const TablePointers& tables, int version, LinkQueue& queue) {
    if (!tables.root || !tables.header) return Fail(kEINVAL);
    if (version != VersionOf(kind)) return Fail(kEACCES);
    if (QueueSize(kind, tables) == 0) return -1;
    const Shape shape = ShapeFor(kind, *tables.header);
    if (how == Attachment::Create) LogShape(shape);

    LinkQueue attached;
    const int result = AttachSection(how, shape, tables, attached);
    if (result < 0) return -1;
    queue = std::move(attached);
    LogAttached(queue, how == Attachment::Create && result == kIpcCreated ? "created" : "opened");
    return result;
}

int Close(LinkQueueKind kind, LinkQueue& queue) {
    // The section goes first, so that it is never found without the mutex that guarded it.
    IpcCloseShm(queue.section);
    queue = {};
    LogPrintf(kLogDebug, "%s: Queue closed\n", LinkQueueName(kind));
    return 0;
}

}  // namespace

int LinkCreatePointsQueue(const TablePointers& tables, int version, LinkQueue& queue) {
    return Attach(Attachment::Create, Points, tables, version, queue);
}

int LinkCreateHistoryQueue(const TablePointers& tables, int version, LinkQueue& queue) {
    return Attach(Attachment::Create, History, tables, version, queue);
}

int LinkCreateEventsQueue(const TablePointers& tables, int version, LinkQueue& queue) {
    return Attach(Attachment::Create, Events, tables, version, queue);
}

int LinkOpenPointsQueue(const TablePointers& tables, int version, LinkQueue& queue) {
    return Attach(Attachment::Open, Points, tables, version, queue);
}

int LinkOpenHistoryQueue(const TablePointers& tables, int version, LinkQueue& queue) {
    return Attach(Attachment::Open, History, tables, version, queue);
}

int LinkOpenEventsQueue(const TablePointers& tables, int version, LinkQueue& queue) {
    return Attach(Attachment::Open, Events, tables, version, queue);
}

int LinkClosePointsQueue(LinkQueue& queue) {
    return Close(Points, queue);
}

int LinkCloseHistoryQueue(LinkQueue& queue) {
    return Close(History, queue);
}

int LinkCloseEventsQueue(LinkQueue& queue) {
    return Close(Events, queue);
}

int LinkGetPointsQueueSize(const TablePointers& tables) {
    return QueueSize(Points, tables);
}

int LinkGetHistoryQueueSize(const TablePointers& tables) {
    return QueueSize(History, tables);
}

int LinkGetEventsQueueSize(const TablePointers& tables) {
    return QueueSize(Events, tables);
}

}  // namespace velmora
