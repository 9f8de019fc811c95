#include "runtime/link/sync/own_records.h"

#include "core/log/log.h"
#include "runtime/link/protocol/node_packets.h"

namespace velmora {

OwnRecords::OwnRecords(const TablePointers& tables, const RecordKind& kind)
    : tables_{tables}, kind_{kind}, queue_{tables, kind}, served_(kind.capacity(tables)) {
    numbers_.reserve(served_.size());
}

void OwnRecords::OpenQueue() {
    const std::scoped_lock lock{mutex_};
    queue_.OpenEarly(kLogInfo);
}

void OwnRecords::Configure() {
    const std::scoped_lock lock{mutex_};
    const int ownNodeNo = tables_.header->nodeNo;
    numbers_.clear();
    for (int number = 0; number < std::ssize(served_); ++number) {
        const bool own = kind_.ownerOf(tables_, number) == ownNodeNo;
        served_[number] = own || (number == 0 && kind_.sharesRecordZero);
        if (own) numbers_.push_back(number);
    }
}

int OwnRecords::Fetch(std::string_view client, double& packetNo, bool allData, std::byte** packet) {
    LogPrintf(kLogDebug, "%s: Requesting new %s packet starting with packet %.f\n", client,
              allData ? kind_.imageName : kind_.queueName, packetNo);
    *packet = nullptr;
    const std::scoped_lock lock{mutex_};
    if (!queue_.Open(client)) return -1;

    const bool presentState = allData || packetNo == kFromPresentState;
    const int length = presentState ? ReadPresentState(client, packetNo) : ReadNext(client, packetNo);
    if (length <= 0 || !KeepOwn(client, packetNo)) return length;

    HeaderOf(outgoing_).node = tables_.header->nodeNo;
    TracePacket(kind_, client, "Send", outgoing_);
    return HandOutPacket(outgoing_, packet);
}

int OwnRecords::ReadPresentState(std::string_view client, double& packetNo) {
    if (!numbers_.empty()) return queue_.ReadImage(client, packetNo, numbers_);
    // There is no state to send, but the client is still owed record 0 from now on.
    if (kind_.sharesRecordZero) packetNo = queue_.NewestPacketNo();
    return 0;
}

int OwnRecords::ReadNext(std::string_view client, double& packetNo) {
    const int length = queue_.ReadNext(client, packetNo);
    if (length == 0) LogPrintf(kLogDebug, "%s: No more %s packets\n", client, kind_.queueName);
    return length;
}

// False when nothing of the packet that was read is left to send.
bool OwnRecords::KeepOwn(std::string_view client, double packetNo) {
    if (const int node = queue_.Packet().Header().node; node != 0) {
        LogPrintf(kLogDebug, "%s: %s packet %.f from other node %d does not need to send, skipped\n", client,
                  kind_.queueName, packetNo, node);
        return false;
    }
    const auto isServed = [this](int number) { return number >= 0 && number < std::ssize(served_) && served_[number]; };
    if (FilterPacket(kind_, queue_.Packet().Bytes(), isServed, outgoing_) > 0) return true;
    LogPrintf(kLogDebug, "%s: %s packet %.f has no %s, skipped\n", client, kind_.queueName, packetNo, kind_.plural);
    return false;
}

}  // namespace velmora
