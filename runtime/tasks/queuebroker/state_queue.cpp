#include "runtime/tasks/queuebroker/state_queue.h"

#include <type_traits>

#include "core/errors/errors.h"
#include "core/format/formats.h"
#include "core/log/log.h"
#include "core/points/point_io.h"
#include "runtime/tasks/frame/node_tables.h"

namespace velmora {
namespace {

template <class Record>
struct Kind;

template <>
struct Kind<PointRuntime> {
    static constexpr std::string_view kQueueName = "POINTS";
    static constexpr std::string_view kRecords = "points";
    static constexpr LinkPacketType kPacketType = LinkPacketType::Points;
    static constexpr auto kTable = &TablePointers::pointRuntime;
    static constexpr auto kImage = &LinkQueue::pointImage;
    static constexpr auto kSetImage = LinkSetPointImage;

    static PointStatusWord Status(const PointRuntime& point) { return point.status; }
    // The node of every point, out of records that lie hundreds of bytes apart.
    static void ReadOwners(const TablePointers& tables, std::span<std::int32_t> owners) {
        for (std::size_t number = 0; number < owners.size(); ++number) owners[number] = tables.points[number].nodeNo;
    }
    // A record that a keeper put before it ended must not make good again what its end has marked. A point of this
    // node keeps the modes its operator set, and the record passed on shows them; a peer's point takes those of its
    // owner, whose operator set them, with the rest of the status.
    static void Store(const TablePointers& tables, std::span<const std::int32_t> owners, int number, PointRuntime& live,
                      PointRuntime& received) {
        const bool own = number < std::ssize(owners) && IsOwnNode(*tables.header, owners[number]);
        const PointStatusWord kept = own ? kOperatorModes : PointStatusWord{};
        ShmRelayPoint(live, received, kept);
        received.status = received.status.Without(kept) | (live.status & kept);
    }
    // What the visitor leaves in a record's status is what the packet passes on. The points of a packet come in any
    // order, each far from the last in every table it touches: `prefetch` is given the number of the item a few
    // places ahead of the one visited, so that its records are on their way while this one is stored.
    static void ForEachPacked(std::span<std::byte> packet, auto visit, auto prefetch) {
        constexpr int kLookAhead = 8;
        std::size_t ahead = sizeof(LinkPacketHeader);
        const auto reachAhead = [&] {
            if (ahead + sizeof(LinkPointItem) > packet.size()) return;
            const auto& item = *reinterpret_cast<const LinkPointItem*>(packet.data() + ahead);
            prefetch(item.pointNo);
            ahead += sizeof item + item.valueLength;
        };
        for (int i = 0; i < kLookAhead; ++i) reachAhead();

        std::size_t offset = sizeof(LinkPacketHeader);
        ForEachPackedPoint(packet, [&](int number, PointRuntime& record) {
            reachAhead();
            auto& item = *reinterpret_cast<LinkPointItem*>(packet.data() + offset);
            offset += sizeof item + item.valueLength;
            visit(number, record);
            item.status = record.status;
        });
    }
    static void Prefetch(const TablePointers& tables, std::span<const std::int32_t> owners, const LinkQueue& queue,
                         int number) {
        if (number < 0 || number >= std::ssize(tables.pointRuntime)) return;
        if (number < std::ssize(owners)) __builtin_prefetch(&owners[number]);
        __builtin_prefetch(&tables.pointRuntime[number], 1);
        if (number < std::ssize(queue.pointImage)) __builtin_prefetch(&queue.pointImage[number], 1);
        if (number < std::ssize(queue.changeNumbers)) __builtin_prefetch(&queue.changeNumbers[number], 1);
    }
};

template <>
struct Kind<EventRuntime> {
    static constexpr std::string_view kQueueName = "EVENTS";
    static constexpr std::string_view kRecords = "events";
    static constexpr LinkPacketType kPacketType = LinkPacketType::Events;
    static constexpr auto kTable = &TablePointers::eventRuntime;
    static constexpr auto kImage = &LinkQueue::eventImage;
    static constexpr auto kSetImage = LinkSetEventImage;

    static PointStatusWord Status(const EventRuntime& event) { return event.pointStatus; }
    static void ReadOwners(const TablePointers& /*tables*/, std::span<std::int32_t> /*owners*/) {}
    static void Store(const TablePointers& /*tables*/, std::span<const std::int32_t> /*owners*/, int /*number*/,
                      EventRuntime& live, EventRuntime& received) {
        live = received;
    }
    static void ForEachPacked(std::span<std::byte> packet, auto visit, auto /*prefetch*/) {
        ForEachPackedEvent(packet, visit);
    }
    static void Prefetch(const TablePointers& /*tables*/, std::span<const std::int32_t> /*owners*/,
                         const LinkQueue& /*queue*/, int /*number*/) {}
};

// The flags word of a packet is the status in record 0.
template <class Record>
std::uint32_t FlagsWord(std::span<Record> table) {
    return table.empty() ? 0 : Kind<Record>::Status(table.front()).Bits();
}

LinkPacketHeader& HeaderOf(std::span<std::byte> packet) {
    return *reinterpret_cast<LinkPacketHeader*>(packet.data());
}

}  // namespace

template <class Record>
StateQueue<Record>::StateQueue(const TablePointers& tables, LinkQueue& queue, PacketBuffer& buffer)
    : tables_{tables},
      queue_{queue},
      buffer_{buffer},
      live_{tables.*Kind<Record>::kTable},
      image_{queue.*Kind<Record>::kImage} {
    changes_.reserve(live_.size());
    if constexpr (std::is_same_v<Record, PointRuntime>) owners_.resize(tables.points.size());
    ReadTables();
}

template <class Record>
void StateQueue<Record>::ReadTables() {
    Kind<Record>::ReadOwners(tables_, owners_);
}

template <class Record>
void StateQueue<Record>::Begin(double cycleTime) {
    changes_.clear();
    buffer_.Begin({
        .type = Kind<Record>::kPacketType,
        .time = cycleTime,
        .cycleNo = tables_.header->cycleNo,
        .flags = FlagsWord(tables_.pointRuntime),
    });
}

template <class Record>
void StateQueue<Record>::Add(int number, const Record& record) {
    changes_.push_back({number, record});
    buffer_.Add(number, changes_.back().record);
}

template <class Record>
void StateQueue<Record>::Publish() {
    using K = Kind<Record>;
    const auto updateImage = [this] {
        for (const Change& change : changes_) K::kSetImage(queue_, change.number, change.record);
    };
    const LinkPacketHeader& header = buffer_.Header();
    if (Put(buffer_.Bytes(), updateImage)) {
        LogPrintf(kLogDebug, "Found %d changed SHM %s\n", header.count, K::kRecords);
    } else {
        LogPrintf(kLogError, "Lost %s packet %.f at %s from cycle %d, missed %d %s\n", K::kQueueName, header.packetNo,
                  DtDateTimeToStr(header.time), header.cycleNo, header.count, K::kRecords);
    }
}

template <class Record>
void StateQueue<Record>::Relay(std::span<std::byte> packet, double cycleTime) {
    using K = Kind<Record>;
    LinkPacketHeader& header = HeaderOf(packet);
    const LinkPacketHeader received = header;
    header.time = cycleTime;
    header.cycleNo = tables_.header->cycleNo;
    header.flags = FlagsWord(live_);

    const auto store = [this](int number, Record& record) {
        if (number < 0 || number >= std::ssize(live_)) return;
        K::Store(tables_, owners_, number, live_[number], record);
        K::kSetImage(queue_, number, record);
    };
    const auto prefetch = [this](int number) { K::Prefetch(tables_, owners_, queue_, number); };
    if (Put(packet, [&] { K::ForEachPacked(packet, store, prefetch); })) {
        LogPrintf(kLogDebug, "Found %d HISTORY %s\n", received.count, K::kRecords);
    } else {
        LogPrintf(kLogError, "Lost HISTORY packet %.f at %s from node %d, missed %d %s\n", received.packetNo,
                  DtDateTimeToStr(received.time), received.node, received.count, K::kRecords);
    }
}

template <class Record>
template <class ImageUpdate>
bool StateQueue<Record>::Put(std::span<std::byte> packet, ImageUpdate updateImage) {
    const std::string_view name = Kind<Record>::kQueueName;
    const LinkQueueLock lock{queue_};
    if (!lock) {
        LogPrintf(kLogError, "Unable to lock %s queue. Error code %d. %s\n", name, _wingeterrno(), LastErrorText());
        return false;
    }

    LinkPacketHeader& header = HeaderOf(packet);
    header.packetNo = LinkQueueNextPacketNo(queue_);
    updateImage();
    if (LinkQueuePutPacket(queue_, header.time, packet, LinkPutMode::Overwrite) >= 0) return true;
    LogPrintf(kLogError, "Unable to add packet %.f to the %s queue. Error code %d. %s\n", header.packetNo, name,
              _wingeterrno(), LastErrorText());
    return false;
}

template class StateQueue<PointRuntime>;
template class StateQueue<EventRuntime>;

}  // namespace velmora
