// What tells the stream of points from the stream of events, for the code that serves both.
// Link packets are handled here as bytes, whatever their records are.
#pragma once

#include <functional>
#include <string_view>

#include "core/queues/link_queues.h"
#include "platform/os/bytes.h"

namespace velmora {

inline constexpr std::string_view kTracePicture = "dd/mm/yyyy hh:mm:ss.zzz";
inline constexpr std::string_view kDumpPicture = "ddddd tt.zzz";

struct RecordKind {
    std::string_view queueName;  // "POINTS"
    std::string_view imageName;  // of a packet of the present state
    std::string_view plural;     // "points"
    LinkPacketType packetType = {};
    bool sharesRecordZero = false;  // every node sends it, and takes it from the others

    int (*openQueue)(const TablePointers& tables, LinkQueue& queue);
    int (*getPacket)(LinkQueue& queue, double* last, LinkPacket& packet);
    int (*getImage)(LinkQueue& queue, double* last, LinkRecordList records, LinkPacket& packet);

    // The length of the first packed record and its number; 0 when it is malformed.
    int (*measure)(ByteView records, int& number);
    double (*timeOf)(ByteView record);  // of the first packed record, which is whole
    int (*capacity)(const TablePointers& tables);
    // The NODE_NO of a record; none for a number that is not in use.
    std::optional<int> (*ownerOf)(const TablePointers& tables, int number);
    void (*traceRecords)(std::string_view lead, ByteView packet);
};

extern const RecordKind kPointRecords;
extern const RecordKind kEventRecords;

// "timestamp ..., value 1.5, status 0x00000000", and the like for an event.
std::string Describe(const PointRuntime& point, std::string_view timePicture);
std::string Describe(const EventRuntime& event, std::string_view timePicture);

// Makes `kept` a packet of the records whose number passes, with its length and count put right, and returns the count.
// It goes by the bytes that are there, never by the header's figures.
int FilterPacket(const RecordKind& kind, ByteView packet, const std::function<bool(int number)>& passes, Bytes& kept);
// The same, by the number and the bytes of each record.
int FilterPacket(const RecordKind& kind, ByteView packet,
                 const std::function<bool(int number, ByteView record)>& passes, Bytes& kept);

// At the level of dumps: a line for the packet and one for each record. The direction is "Send" or "Recv".
void TracePacket(const RecordKind& kind, std::string_view lineName, std::string_view direction, ByteView packet);

// The packet is at least a header long.
inline LinkPacketHeader& HeaderOf(std::span<std::byte> packet) {
    return *reinterpret_cast<LinkPacketHeader*>(packet.data());
}

}  // namespace velmora
