#include "core/queues/link_queues.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "core/errors/errors.h"
#include "core/install/task_kinds.h"
#include "core/log/log.h"
#include "core/queues/link_buffers.h"
#include "core/queues/publish.h"
#include "core/shm/task_signals.h"
#include "core/system/processes.h"
#include "core/time/date_time.h"

namespace velmora {
namespace {

using enum LinkQueueKind;

// Packet numbers above `after`, up to and including `upTo`.
struct PacketRange {
    double after = kNoPacket;
    double upTo = HUGE_VAL;

    bool Contains(double packetNo) const { return packetNo > after && packetNo <= upTo; }
};

// Runs `work` under the mutex of an open queue of that kind.
template <class Work>
int WithQueue(LinkQueue& queue, LinkQueueKind kind, Work work) try {
    if (!queue.IsOpen() || queue.head->kind != kind) return Fail(kEINVAL);
    const LinkQueueLock lock{queue};
    return lock ? work() : -1;
} catch (const std::bad_alloc&) {
    return Fail(kENOMEM);
}

template <class Record>
void SetImage(LinkQueue& queue, std::span<Record> image, int number, const Record& record) {
    if (number < 0 || number >= std::ssize(image)) return;
    // The number first: a change that a dying writer left in the image must also reach the readers.
    queue.changeNumbers[number].value = LinkQueueNextPacketNo(queue);
    PublishBarrier();
    image[number] = record;
}

// Where a reader stands. One that is ahead of the queue has seen an earlier life of it, and starts over.
double ReaderPosition(const LinkQueue& queue, const double* last) {
    const bool usable = last && *last >= kNoPacket && *last <= LinkQueueGetHeadPacketNo(queue);
    return usable ? std::floor(*last) : kNoPacket;
}

int PackImage(const LinkQueue& queue, PacketRange changed, LinkRecordList records, LinkPacket& packet) {
    const bool points = queue.head->kind == Points;
    LinkPacketBuilder builder{points ? LinkPacketType::Points : LinkPacketType::Events};
    const auto add = [&](int number) {
        if (!changed.Contains(queue.changeNumbers[number].value)) return;
        points ? builder.Add(number, queue.pointImage[number]) : builder.Add(number, queue.eventImage[number]);
    };
    if (records) {
        std::ranges::for_each(*records, add);
    } else {
        for (int number = 0; number < queue.head->capacity; ++number) add(number);
    }
    builder.Header().time = DtGetUtcTime();
    packet.Edit() = std::move(builder).Release();
    return static_cast<int>(packet.Bytes().size());
}

void LogImagePacket(const LinkQueue& queue, std::string_view what, PacketRange packets, int size) {
    const LinkQueueKind kind = queue.head->kind;
    LogPrintf(kLogTrace, "%s: Got %s packets %.f to %.f from %s, size %d\n", LinkQueueName(kind), what,
              packets.after + 1, packets.upTo, kind == Points ? "ALL DATA" : "ALL EVENTS", size);
}

int CatchUp(const LinkQueue& queue, PacketRange lost, double* last, LinkPacket& packet) {
    const int size = PackImage(queue, lost, kAllRecords, packet);
    LogImagePacket(queue, "lost", lost, size);
    if (last) *last = lost.upTo;
    return size;
}

int NextPacket(LinkQueue& queue, double* last, LinkPacket& packet) {
    if (LinkQueueGetUsedPackets(queue) == 0) return 0;
    const double position = ReaderPosition(queue, last);
    const double oldest = LinkQueueGetTailPacketNo(queue);
    const double next = position + 1;
    if (oldest > next) return CatchUp(queue, {position, oldest - 1}, last, packet);
    if (next > LinkQueueGetHeadPacketNo(queue)) return 0;

    const int size = LinkQueueGetPacket(queue, next, packet);
    // A put that failed, or a section that went with its writer: the packet will never come.
    if (size <= 0) return CatchUp(queue, {position, next}, last, packet);
    if (last) *last = next;
    return size;
}

int AllRecords(const LinkQueue& queue, double* last, LinkRecordList records, LinkPacket& packet) {
    const auto inImage = [&](int number) { return number > 0 && number < queue.head->capacity; };
    if (records && !std::ranges::all_of(*records, inImage)) return Fail(kEINVAL);
    const double position = ReaderPosition(queue, last);
    const double newest = LinkQueueGetHeadPacketNo(queue);
    const int size = PackImage(queue, {.after = position}, records, packet);
    LogImagePacket(queue, "data of", {position, newest}, size);
    if (last) *last = newest;
    return size;
}

}  // namespace

void LinkSetPointImage(LinkQueue& queue, int pointNo, const PointRuntime& point) {
    PointRuntime record = point;
    record.status = point.status.Without(PointStatus::BoolValue);
    SetImage(queue, queue.pointImage, pointNo, record);
}

void LinkSetEventImage(LinkQueue& queue, int eventNo, const EventRuntime& event) {
    SetImage(queue, queue.eventImage, eventNo, event);
}

int LinkGetPointsPacket(LinkQueue& queue, double* last, LinkPacket& packet) {
    packet.Release();
    return WithQueue(queue, Points, [&] { return NextPacket(queue, last, packet); });
}

int LinkGetEventsPacket(LinkQueue& queue, double* last, LinkPacket& packet) {
    packet.Release();
    return WithQueue(queue, Events, [&] { return NextPacket(queue, last, packet); });
}

int LinkGetPointsData(LinkQueue& queue, double* last, LinkRecordList points, LinkPacket& packet) {
    packet.Release();
    return WithQueue(queue, Points, [&] { return AllRecords(queue, last, points, packet); });
}

int LinkGetEventsState(LinkQueue& queue, double* last, LinkRecordList events, LinkPacket& packet) {
    packet.Release();
    return WithQueue(queue, Events, [&] { return AllRecords(queue, last, events, packet); });
}

int LinkCopyPointsData(LinkQueue& queue, double* last, std::span<const int> points, std::span<PointRuntime> states,
                       std::span<std::uint8_t> changed) {
    if (states.size() < points.size() || changed.size() < points.size()) return Fail(kEINVAL);
    const int count = WithQueue(queue, Points, [&] {
        const int capacity = queue.head->capacity;
        if (!std::ranges::all_of(points, [&](int number) { return number > 0 && number < capacity; })) {
            return Fail(kEINVAL);
        }
        const PacketRange range{.after = ReaderPosition(queue, last)};
        const PointRuntime* const image = queue.pointImage.data();
        const LinkPacketNo* const numbers = queue.changeNumbers.data();
        int found = 0;
        for (std::size_t index = 0; index < points.size(); ++index) {
            const auto number = static_cast<std::size_t>(points[index]);
            const bool isChanged = range.Contains(numbers[number].value);
            changed[index] = isChanged ? 1 : 0;
            if (!isChanged) continue;
            states[index] = image[number];
            ++found;
        }
        if (last) *last = LinkQueueGetHeadPacketNo(queue);
        return found;
    });
    // Outside the lock, each state through the packed form, so that it reads as it would from a packet.
    for (std::size_t index = 0; count > 0 && index < points.size(); ++index) {
        if (changed[index] == 0) continue;
        std::byte item[kLinkPointMaxSize];
        const int length = LinkPackPoint(points[index], states[index], item);
        LinkUnpackPoint({item, static_cast<std::size_t>(length)}, &states[index], nullptr);
    }
    return count;
}

int LinkFreePointsPacket(LinkQueue& queue, LinkPacket& packet) {
    return LinkQueueFreePacket(queue, packet);
}

int LinkFreeEventsPacket(LinkQueue& queue, LinkPacket& packet) {
    return LinkQueueFreePacket(queue, packet);
}

int LinkPutHistoryPacket(LinkQueue& queue, std::span<std::byte> packet, LinkPutMode mode) {
    if (packet.size() < sizeof(LinkPacketHeader)) return Fail(kEINVAL);
    return WithQueue(queue, History, [&] {
        auto& header = *reinterpret_cast<LinkPacketHeader*>(packet.data());
        header.packetNo = LinkQueueNextPacketNo(queue);
        return LinkQueuePutPacket(queue, header.time, packet, mode);
    });
}

int LinkFreeUnusedHistory(LinkQueue& queue) {
    return WithQueue(queue, History, [&] {
        int freed = 0;
        for (std::size_t slot = 0; slot < queue.heldSections.size(); ++slot) {
            HeldLinkSection& held = queue.heldSections[slot];
            if (!held.section || held.packetNo == queue.spbNumbers[slot].value) continue;
            held = {};
            ++freed;
        }
        return freed;
    });
}

bool LinkQueueWriterIsDown(const TablePointers& tables, int& writerIndex) {
    const auto isWriter = [&](int index) {
        return index > 0 && index < std::ssize(tables.tasks) && index < std::ssize(tables.taskRuntime) &&
               tables.tasks[index].taskNo != 0 && tables.tasks[index].taskId == kTaskKindQueueManager;
    };
    if (!isWriter(writerIndex)) {
        writerIndex = ShmFindTask(tables.tasks, kTaskKindQueueManager);
        if (!isWriter(writerIndex)) return false;
    }
    // The administrator marks a task that it finds dead; one that has only just ended is found by its process.
    const TaskRuntime& writer = tables.taskRuntime[writerIndex];
    return writer.processId <= 0 || writer.status == TaskStatus::Error || writer.status == TaskStatus::Stop ||
           writer.flags.Has(TaskFlags::Err) || SysCheckPid(writer.processId) == 0;
}

}  // namespace velmora
