#include "runtime/link/engine/stream_line.h"

#include <algorithm>
#include <optional>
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
    // A new connection brings nothing that its start passes, and numbers of another run of the server mean others.
    const bool startsOver = (!sameRun && !recalled) || resume <= 0;
    std::erase_if(taken_, [&](const TakenRun& run) { return startsOver || run.last <= resume; });
    extending_ = false;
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

// A new connection has nothing in flight: what comes follows the place.
void StreamLine::GoOnAfter(PacketChannel& channel, double lastPacketNo) {
    phase_ = Phase::AfterPlace;
    SendStart(channel, lastPacketNo);
}

void StreamLine::OnPass(PacketChannel& channel) {
    const Subscription task = subscription_->Get();
    SettleIfDue(channel, task);
    if (phase_ != Phase::AwaitingState || !stateDue_.Passed() || (task.stateOnReturn && !task.stateMayLack)) return;
    Log().Print(task.stateMayLack ? kLogDebug : kLogWarning, "No present state in %d s, going on with the history",
                kStateWait.count());
    wantsState_ = false;
    GoAhead(channel);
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
    const double packetNo = header.packetNo;
    const bool numbered = packetNo > 0;  // number 0 is a catch-up for packets that the server no longer has
    if (numbered) SettleIfDue(channel, task);
    if (numbered && extending_ && packetNo <= taken_.back().last) {
        // The server has taken the start packet, and sends again what follows the place.
        phase_ = Phase::AfterPlace;
        extending_ = false;
    } else if (numbered && IsOfAnotherOlderCycle(header) && channel.Delivered(startSent_)) {
        phase_ = Phase::AfterPlace;  // and what the line has taken since the start packet follows the place too
    }
    if (!(numbered && WasTaken(packetNo)) && task.packetProc && task.packetProc(index_, 0, packet, task.user) < 0) {
        return channel.Discard(CloseCause::Own);
    }
    if (!numbered) return;
    NoteTaken(packetNo);
    // Ahead of the turn only the very next number is known to leave nothing behind.
    if (phase_ == Phase::AfterPlace || packetNo == resumePoint_.Place() + 1) MovePlace(task, packetNo);
}

void StreamLine::OnVouched(double vouchedAt) {
    const Subscription task = subscription_->Get();
    if (task.vouchedProc && vouchedAt > 0) task.vouchedProc(index_, vouchedAt, task.user);
}

// Nothing that the line awaited on the connection that ended comes on the next: a server that had not turned yet leaves
// what the line took ahead of the replay where it was, and one that had not sent the present state is asked again. The
// next connection's STATE sets the phase anew; until then nothing settles the place, nor sends a start packet.
void StreamLine::OnEnded(bool byError) {
    resumePoint_.Ended(Deadline::Clock::now(), byError);
    phase_ = Phase::AfterPlace;
}

void StreamLine::TakeState(PacketChannel& channel, const Subscription& task, ByteView packet) {
    if (task.stateProc(index_, 0, packet, task.user) < 0) return channel.Discard(CloseCause::Own);
    wantsState_ = false;
    GoAhead(channel);
    stateMadeAt_ = PacketAs<LinkPacketHeader>(packet).time;
}

void StreamLine::GoAhead(PacketChannel& channel) {
    SendStart(channel, resumeAfter_);
    startSent_ = channel.Sent();
    phase_ = Phase::Ahead;
    turnDue_ = Deadline{kStateWait};
    stateMadeAt_.reset();
    firstOlderCycle_.reset();
}

// A packet bears the time of the cycle that made it. What the server sends after the present state can hold packets of
// one cycle that began before the state was made, which was still putting them into the queue then, and of none older:
// packets of two such cycles come from the replay, and so does all that the line has taken since the start packet,
// since what the server sent ahead of it would be followed by a lower number. A server whose clock was set back then
// seems to have turned early, until the lower number shows where it truly did; the line takes no turn for one before
// the start packet has reached the server's host.
bool StreamLine::IsOfAnotherOlderCycle(const LinkPacketHeader& header) {
    if (phase_ != Phase::Ahead || !stateMadeAt_ || header.time >= *stateMadeAt_) return false;
    if (!firstOlderCycle_) firstOlderCycle_ = header.time;
    return header.time != *firstOlderCycle_;
}

// The server has not gone back although it must have taken the start packet by now: it did so before it sent anything
// after the present state, and what came since follows the place. Should it go back after all, a run begins again.
// The wait counts from when the start packet has reached the server's host: held up on the way, as by a break that
// lets only the server's packets through, it is not yet the server's to take, however long the server goes on. A TEST
// held up after it is no sign of that.
void StreamLine::SettleIfDue(const PacketChannel& channel, const Subscription& task) {
    if (phase_ != Phase::Ahead) return;
    if (!channel.Delivered(startSent_)) turnDue_ = Deadline{kStateWait};
    if (!turnDue_.Passed()) return;
    phase_ = Phase::AfterPlace;
    if (extending_) MovePlace(task, taken_.back().last);
}

bool StreamLine::WasTaken(double packetNo) const {
    return std::ranges::any_of(taken_, [&](const TakenRun& run) { return run.Holds(packetNo); });
}

void StreamLine::NoteTaken(double packetNo) {
    if (!extending_) taken_.push_back({.first = packetNo, .last = packetNo});
    taken_.back().last = packetNo;
    extending_ = true;
}

// A place moved back, by a server that went back after all, is where it truly is.
void StreamLine::MovePlace(const Subscription& task, double packetNo) {
    resumePoint_.Accepted(packetNo);
    if (task.archives && task.marks) task.marks->Keep(Host(), {PeerStartTime(), packetNo});
}

}  // namespace velmora
