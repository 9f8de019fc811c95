// Reads the node's POINTS or EVENTS queue for whoever keeps a position in it, and journals what goes wrong.
// The queue is opened on use for as long as the queue manager has not made it. It has no lock of its own.
#pragma once

#include "runtime/link/queues/record_kind.h"

namespace velmora {

class QueueReader {
public:
    QueueReader(const TablePointers& tables, const RecordKind& kind) : tables_{tables}, kind_{kind} {}

    // At start, when a failure is only worth a message.
    void OpenEarly(int failureLevel);

    // `reader` is the connection's name, or the thread's, for the messages.
    bool Open(std::string_view reader);

    // Both give the length of Packet(), 0 when there is nothing new, or -1; both advance `last`.
    int ReadNext(std::string_view reader, double& last);
    int ReadImage(std::string_view reader, double& last, std::span<const int> records);

    // Shared with other readers if it is large, and valid until the next read.
    const LinkPacket& Packet() const { return packet_; }

    // These two need an open queue.
    double NewestPacketNo();
    double FindPacketNo(double utc);

private:
    bool TryOpen();
    int Checked(std::string_view reader, int length) const;

    const TablePointers& tables_;
    const RecordKind& kind_;
    LinkQueue queue_;
    LinkPacket packet_;
};

// For a GetPacketProc: gives the driver a copy of its own, and returns the size.
int HandOutPacket(ByteView packet, std::byte** copy);
// The FreePacketProc that goes with it.
int TakeBackPacket(int line, int client, std::byte* copy, void* user);

}  // namespace velmora
