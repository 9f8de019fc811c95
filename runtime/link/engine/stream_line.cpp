#include "runtime/link/engine/stream_line.h"

#include <utility>

#include "core/records/link_packet.h"

namespace velmora {

StreamLine::StreamLine(int index, std::string_view host, const NodeClientLineOptions& options,
                       const StreamProfile& profile, SharedSubscription subscription)
    : ClientLine{profile.client, host, options},
      index_{index},
      stream_{profile.stream},
      subscription_{std::move(subscription)} {
    Start();
}

namespace {

// A server that has records of its own sends their present state at its next cycle; one that has none sends nothing.
// It takes a start packet within a pass, and a pass lasts at most a second. A line whose task counts nothing as present
// until its peer has spoken waits on, since what follows its place would tell nothing of what stands still.
constexpr std::chrono::seconds kStateWait{3};

}  // namespace

void StreamLine::OnStarted(PacketChannel& channel, int /*peerProtocol*/, bool sameRun) {
    const Subscription task = subscription_->Get();
    if (task.startedProc) task.startedProc(index_, sameRun, task.user);
    const bool recalled = RecallMark(task);
    const double resume = resumePoint_.Resume({.archives = task.archives,
                                               .sameRun = sameRun || recalled,
                                               .lineBreakTimeout = Options().lineBreakTimeout,
                                               .now = Deadline::Clock::now()});
    if (!sameRun && !recalled) takenEarly_.clear();  // numbers of another run of the server
    // Nor does the history of a server that has restarted tell what has stood still since its start, such as an event
    // that it found as it was before: an archiving line takes the new run's present state first too.
    const bool returning = std::exchange(metServer_, true);
    if (returning && task.archives && !sameRun) wantsState_ = true;
    if (returning && task.stateOnReturn && sameRun && resume != kFromPresentState) wantsState_ = true;
    if (!wantsState_ || !task.stateProc) return GoOnAfter(channel, resume);
    resumeAfter_ = resume;
    phase_ = Phase::AwaitingState;
    stateDue_ = Deadline{kStateWait};
    SendStart(channel, kFromPresentState);
}

// Only once a line, the first time it meets the server; a mark of another run of the server is of no use.
bool StreamLine::RecallMark(const Subscription& task) {
    if (std::exchange(recalled_, true) || !task.archives || !task.marks) return false;
    const std::optional<ResumeMark> mark = task.marks->Recall(Host());
    if (!mark || mark->startTime != PeerStartTime() || mark->packetNo <= 0) return false;
    resumePoint_.Recall(mark->packetNo);
    wantsState_ = true;
    return true;
}

void StreamLine::SendStart(PacketChannel& channel, double lastPacketNo) const {
    NodeStartPacket start;
    start.header.type = stream_.startType;
    start.lastPacketNo = lastPacketNo;
    Log().Debug("Sending packet %d - %s, last packet %.f", stream_.startType, stream_.startName, start.lastPacketNo);
    channel.Send(BytesOf(start));
}

// A new connection has nothing in flight, but what was taken early on the last one may still come again.
void StreamLine::GoOnAfter(PacketChannel& channel, double lastPacketNo) {
    phase_ = takenEarly_.empty() ? Phase::Following : Phase::Resuming;
    SendStart(channel, lastPacketNo);
}

void StreamLine::OnPass(PacketChannel& channel) {
    if (phase_ != Phase::AwaitingState || !stateDue_.Passed() || subscription_->Get().stateOnReturn) return;
    Log().Print(kLogWarning, "No present state in %d s, going on with the history", kStateWait.count());
    stateMadeAt_.reset();
    wantsState_ = false;
    overlapEnds_ = Deadline{kStateWait};
    SendStart(channel, resumeAfter_);
    phase_ = Phase::Resuming;
}

void StreamLine::OnData(PacketChannel& channel, ByteView packet) {
    const auto header = PacketAs<LinkPacketHeader>(packet);
    Log().Debug("Received packet %d - %s, node %d, packet no %.f, %s count %d", stream_.packetType, stream_.packetName,
                header.node, header.packetNo, stream_.recordName, header.count);

    const Subscription task = subscription_->Get();
    if (phase_ == Phase::AwaitingState) {
        if (header.packetNo == 0) TakeState(channel, task, packet);
        return;
    }
    const bool replayed = IsReplayed(header);
    // A copy of one taken early, come in its place in the replay, moves the place as the packet itself would have.
    if (!IsWanted(header.packetNo)) return Advance(task, header.packetNo, replayed);
    if (task.packetProc && task.packetProc(index_, 0, packet, task.user) < 0) return channel.Discard(CloseCause::Own);
    Advance(task, header.packetNo, replayed);
}

void StreamLine::TakeState(PacketChannel& channel, const Subscription& task, ByteView packet) {
    if (task.stateProc(index_, 0, packet, task.user) < 0) return channel.Discard(CloseCause::Own);
    stateMadeAt_ = PacketAs<LinkPacketHeader>(packet).time;
    wantsState_ = false;
    overlapEnds_ = Deadline{kStateWait};
    SendStart(channel, resumeAfter_);
    phase_ = Phase::Resuming;
}

// Until the server has taken the start packet it goes on after the present state, and it sends those packets again
// once it has. Number 0 is a catch-up for packets that it no longer has.
bool StreamLine::IsWanted(double packetNo) {
    if (phase_ != Phase::Resuming || packetNo <= 0) return true;
    if (std::ranges::find(takenEarly_, packetNo) != takenEarly_.end()) return false;
    if (!overlapEnds_.Passed()) {
        takenEarly_.push_back(packetNo);
    } else if (takenEarly_.empty() || packetNo > std::ranges::max(takenEarly_)) {
        takenEarly_.clear();
        phase_ = Phase::Following;
    }
    return true;
}

// What the server made before the present state it sent comes once the server has taken the start packet, in order
// after the place. A packet's time is that of the cycle that made it, which may have begun before the state was read
// though the packet went into the queue after it, and the server's clock may be set back: such a packet comes early and
// again, so it moves the place only when it is the next one, and is kept to be known when it comes again.
bool StreamLine::IsReplayed(const LinkPacketHeader& header) const {
    return phase_ == Phase::Resuming && header.packetNo > 0 && header.packetNo == resumePoint_.Place() + 1 &&
           stateMadeAt_ && header.time < *stateMadeAt_;
}

// While resuming, packets may come out of order, and the history is whole only up to what the server replays.
void StreamLine::Advance(const Subscription& task, double packetNo, bool replayed) {
    if (packetNo <= 0 || (phase_ == Phase::Resuming && !replayed)) return;
    resumePoint_.Accepted(packetNo);
    if (task.archives && task.marks) task.marks->Keep(Host(), {PeerStartTime(), packetNo});
}

}  // namespace velmora
