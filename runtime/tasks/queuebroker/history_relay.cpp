#include "runtime/tasks/queuebroker/history_relay.h"

#include <cmath>

#include "core/errors/errors.h"
#include "core/log/log.h"

namespace velmora {

void HistoryRelay::Run(PointsQueue& points, EventsQueue& events, double cycleTime) {
    LogPrint(kLogDebug, "Processing HISTORY queue\n");
    // No more than the queue can hold, or a producer that never pauses would keep the turn from ending.
    for (std::size_t taken = 0; taken < history_.entries.size(); ++taken) {
        const std::optional<double> packetNo = TakeOldest();
        if (!packetNo) return;
        const int error = _wingeterrno();
        NoteNumber(*packetNo);

        if (packet_.Bytes().empty()) {
            LogPrintf(kLogWarning, "Lost HISTORY packet %.f due to the error. Error code %d. %s\n", *packetNo, error,
                      _winstrerr(error));
        } else if (packet_.Header().type == LinkPacketType::Points) {
            points.Relay(packet_.Edit(), cycleTime);
        } else if (packet_.Header().type == LinkPacketType::Events) {
            events.Relay(packet_.Edit(), cycleTime);
        }
        LinkQueueFreePacket(history_, packet_);
    }
}

std::optional<double> HistoryRelay::TakeOldest() {
    double packetNo = kNoPacket;
    const LinkQueueLock lock{history_};
    if (!lock || LinkQueueDelPacket(history_, &packetNo, &packet_) < 0) {
        LogPrintf(kLogError, "Unable to get HISTORY packet. Error code %d. %s\n", _wingeterrno(), LastErrorText());
        return std::nullopt;
    }
    return packetNo == kNoPacket ? std::nullopt : std::optional{packetNo};
}

// The first packet after the start shows no gap: the queue may have been numbering since an earlier run.
void HistoryRelay::NoteNumber(double packetNo) {
    const double distance = std::abs(packetNo - lastPacketNo_);
    if (lastPacketNo_ != kNoPacket && distance > 1) {
        LogPrintf(kLogWarning, "Lost %.f HISTORY packet(s)\n", distance - 1);
    }
    lastPacketNo_ = packetNo;
}

}  // namespace velmora
