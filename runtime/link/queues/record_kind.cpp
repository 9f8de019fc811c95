#include "runtime/link/queues/record_kind.h"

#include "core/format/formats.h"
#include "core/log/log.h"
#include "runtime/tasks/frame/node_tables.h"

namespace velmora {
namespace {

std::optional<int> OwnerOfPoint(const TablePointers& tables, int pointNo) {
    const PointRecord* point = RecordAt(tables.points, pointNo);
    if (!point || point->pointNo == 0) return std::nullopt;
    return int{point->nodeNo};
}

std::optional<int> OwnerOfEvent(const TablePointers& tables, int eventNo) {
    const EventRecord* event = RecordAt(tables.events, eventNo);
    if (!event || event->eventNo == 0) return std::nullopt;
    return int{event->nodeNo};
}

void TracePoints(std::string_view lead, ByteView packet) {
    ForEachPackedPoint(packet, [&](int pointNo, const PointRuntime& point) {
        LogPrintf(kLogDump, "%s point %d, %s\n", lead, pointNo, Describe(point, kTracePicture));
    });
}

void TraceEvents(std::string_view lead, ByteView packet) {
    ForEachPackedEvent(packet, [&](int eventNo, const EventRuntime& event) {
        LogPrintf(kLogDump, "%s event %d, %s\n", lead, eventNo, Describe(event, kTracePicture));
    });
}

double TimeOfPoint(ByteView record) {
    PointRuntime point;
    LinkUnpackPoint(record, &point, nullptr);
    return point.time;
}

double TimeOfEvent(ByteView record) {
    EventRuntime event;
    LinkUnpackEvent(record, &event, nullptr);
    return event.time;
}

}  // namespace

const RecordKind kPointRecords{
    .queueName = "POINTS",
    .imageName = "DATA",
    .plural = "points",
    .packetType = LinkPacketType::Points,
    .openQueue = [](const auto& tables,
                    auto& queue) { return LinkOpenPointsQueue(tables, kPointsQueueVersion, queue); },
    .getPacket = LinkGetPointsPacket,
    .getImage = LinkGetPointsData,
    .measure = [](ByteView records, int& number) { return LinkUnpackPoint(records, nullptr, &number); },
    .timeOf = TimeOfPoint,
    .capacity = [](const TablePointers& tables) { return static_cast<int>(tables.points.size()); },
    .ownerOf = OwnerOfPoint,
    .traceRecords = TracePoints,
};

const RecordKind kEventRecords{
    .queueName = "EVENTS",
    .imageName = "STATE",
    .plural = "events",
    .packetType = LinkPacketType::Events,
    .sharesRecordZero = true,
    .openQueue = [](const auto& tables,
                    auto& queue) { return LinkOpenEventsQueue(tables, kEventsQueueVersion, queue); },
    .getPacket = LinkGetEventsPacket,
    .getImage = LinkGetEventsState,
    .measure = [](ByteView records, int& number) { return LinkUnpackEvent(records, nullptr, &number); },
    .timeOf = TimeOfEvent,
    .capacity = [](const TablePointers& tables) { return static_cast<int>(tables.events.size()); },
    .ownerOf = OwnerOfEvent,
    .traceRecords = TraceEvents,
};

std::string Describe(const PointRuntime& point, std::string_view timePicture) {
    return StrPrintf("timestamp %s, value %g, status 0x%08X", FmtDateTimeToStr(timePicture, point.time), point.value,
                     point.status.Bits());
}

std::string Describe(const EventRuntime& event, std::string_view timePicture) {
    return StrPrintf("timestamp %s, state 0x%04X, condition %d, \"%s\"", FmtDateTimeToStr(timePicture, event.time),
                     event.state.Bits(), event.conditionNo, event.text);
}

int FilterPacket(const RecordKind& kind, ByteView packet, const std::function<bool(int)>& passes, Bytes& kept) {
    return FilterPacket(
        kind, packet, [&](int number, ByteView /*record*/) { return passes(number); }, kept);
}

int FilterPacket(const RecordKind& kind, ByteView packet, const std::function<bool(int, ByteView)>& passes,
                 Bytes& kept) {
    ByteReader in{packet};
    kept.clear();
    kept.reserve(packet.size());
    ByteWriter{kept}.Write(in.Read<LinkPacketHeader>());

    int count = 0;
    int number = 0;
    for (ByteView records = in.TakeRest(); const int length = kind.measure(records, number);) {
        if (passes(number, records.first(static_cast<std::size_t>(length)))) {
            kept.insert(kept.end(), records.begin(), records.begin() + length);
            ++count;
        }
        records = records.subspan(length);
    }
    HeaderOf(kept).length = static_cast<std::int32_t>(kept.size());
    HeaderOf(kept).count = count;
    return count;
}

void TracePacket(const RecordKind& kind, std::string_view lineName, std::string_view direction, ByteView packet) {
    if (!LogEnabled(kLogDump)) return;
    const auto header = ByteReader{packet}.Read<LinkPacketHeader>();
    const std::string lead = StrPrintf("%s: %s", lineName, direction);
    LogPrintf(kLogDump, "%s %s, packet no %.f, node %d, node status 0x%08X, %s %d, timestamp %s\n", lead, kind.plural,
              header.packetNo, header.node, header.flags, kind.plural, header.count,
              FmtDateTimeToStr(kTracePicture, header.time));
    kind.traceRecords(lead, packet);
}

}  // namespace velmora
