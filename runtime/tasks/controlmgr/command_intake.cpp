#include "runtime/tasks/controlmgr/command_intake.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>

#include "core/errors/errors.h"
#include "core/format/formats.h"
#include "core/log/log.h"
#include "core/points/value_cast.h"
#include "core/time/date_time.h"
#include "runtime/tasks/frame/node_tables.h"

namespace velmora {
namespace {

using Code = DirectCommandCode;

constexpr std::int32_t kDirectPacketType = 2014;
constexpr std::int32_t kOrderPacketType = 2015;
constexpr std::int32_t kCommitPacketType = 2017;

// How often a peer's committed command that waits for its turn looks whether the work cycle still runs.
constexpr std::chrono::milliseconds kStandCheck{50};

// Of a sender's wait, what is left for the answer to reach it.
constexpr int kReplyMarginMs = 500;

struct [[gnu::packed]] PeerPacket {
    std::int32_t type = 0;
    std::int32_t length = 0;
    DirectCommand command;
};

// A commit comes with the ticket and the deadline of its order.
struct [[gnu::packed]] PeerCommitPacket {
    PeerPacket head;
    std::uint32_t ticket = 0;
    double deadline = 0;
};

int PlainMode(const DirectCommand& command) {
    return command.mode & ~kDirectFromMaster;
}

std::string ValueModeName(const DirectCommand& command) {
    switch (PlainMode(command)) {
        case kDirectImpulse: return "IMPULSE";
        case kDirectLevel: return "LEVEL";
        default: return std::to_string(command.mode);
    }
}

std::string StatusModeName(const DirectCommand& command) {
    switch (PlainMode(command)) {
        case kDirectStatusSet: return "SET";
        case kDirectStatusClear: return "CLEAR";
        case kDirectStatusNew: return "NEW";
        default: return std::to_string(command.mode);
    }
}

void RefuseMode(std::string_view summary, int mode) {
    LogPrintf(kLogWarning, "%s: Ignored, unsupported set type (%d)\n", summary, mode);
}

// What a peer is told of a command that this node has passed on to its owner. Where the owner's end of it is not known
// (its answer was lost once it had been told to go ahead, or it is of the previous generation and confirms nothing),
// the peer is told nothing: a refusal would be false if the owner carries it out.
PeerIntake PassedOnEnd(DirectResult owners) {
    switch (owners) {
        case DirectResult::Confirmed: return PeerIntake::Taken;
        case DirectResult::Unanswered:
        case DirectResult::Handed: return PeerIntake::Unknown;
        default: return PeerIntake::Refused;
    }
}

// What is left of a peer's deadline, in milliseconds on this node's clock. The link carries no other time of day, so
// the clocks are taken to agree; the sender waits a second beyond the deadline, which covers a clock here that is
// behind by less than that second less the way back of the answer. A deadline lies no more than the usual lifetime
// after its sender took the command, so no clock here stretches the command's life beyond that.
int LifetimeBefore(double deadline) {
    const double left = DtDiffDateTime(deadline, DtGetUtcTime());
    return static_cast<int>(std::clamp(left, -1.0, double{kDirectLifetimeMs}));
}

}  // namespace

CommandIntake::CommandIntake(const TablePointers& tables, PendingCommands& pending, Redirector redirect,
                             ClockSetter setClock, CycleCheck cycleRuns)
    : tables_{tables},
      pending_{pending},
      redirect_{std::move(redirect)},
      setClock_{std::move(setClock)},
      cycleRuns_{std::move(cycleRuns)} {}

bool CommandIntake::FromQueue(const DirectCommand& command, const Reply& reply,
                              std::optional<int> senderWaitsMs) const {
    PendingCommands::Done done;
    if (reply) {
        done = [reply](bool carriedOut) {
            reply({.result = carriedOut ? DirectResult::Taken : DirectResult::Refused});
        };
    }
    // The answer of a turn here reaches the sender at once, an owner's only once its line has waited out the grace.
    double deadline = 0;
    Lifetime lifetime;
    if (senderWaitsMs) {
        const int waits = *senderWaitsMs - kReplyMarginMs;
        lifetime = {.ms = std::min(kDirectLifetimeMs, waits), .senderWaitsMs = waits};
        const int redirectMs = *senderWaitsMs - kDirectGraceMs - kReplyMarginMs;
        if (redirectMs < kDirectLifetimeMs) deadline = DtIncDateTime(DtGetUtcTime(), std::max(redirectMs, -1));
    }
    const Origin direct{"DIRECT", kLogInfo, reply, false, done, deadline, lifetime};
    const Origin master{"MASTER", kLogRuntime, reply, false, done, deadline, lifetime};
    Intake intake = Intake::Refused;
    switch (command.code) {
        case Code::SetStatus: intake = SetStatus(direct, command); break;
        case Code::SetValue: intake = SetValue(direct, command); break;
        case Code::SetTime: intake = SetTime(direct, command); break;
        case Code::AckEvent: intake = AckEvent(direct, command); break;
        case Code::MasterSetStatus: intake = SetStatus(master, command); break;
        case Code::MasterSetValue: intake = SetValue(master, command); break;
        default:
            LogPrintf(kLogError, "Unknown command 0x%04X from DIRECT queue, ignored\n", Underlying(command.code));
            break;
    }
    // A posted command answers its sender in the turn that carries it out, a redirected one once its owner has.
    if (reply && (intake == Intake::Taken || intake == Intake::Refused)) {
        reply({.result = intake == Intake::Taken ? DirectResult::Taken : DirectResult::Refused});
    }
    return intake != Intake::Refused;
}

PeerIntake CommandIntake::FromPeer(std::string_view peerName, std::span<const std::byte> packet) const {
    PeerPacket received;
    if (packet.size() < sizeof received) return PeerIntake::Refused;
    std::memcpy(&received, packet.data(), sizeof received);
    const DirectCommand& command = received.command;
    const auto taken = [](Intake intake) {
        return intake != Intake::Refused ? PeerIntake::Taken : PeerIntake::Refused;
    };
    switch (received.type) {
        case kDirectPacketType: return taken(Dispatch({peerName, kLogRuntime, kNoReply}, command));
        case kOrderPacketType: return taken(Dispatch({peerName, kLogRuntime, kNoReply, true}, command));
        case kCommitPacketType: {
            PeerCommitPacket commit{.head = received};
            if (packet.size() >= sizeof commit) std::memcpy(&commit, packet.data(), sizeof commit);
            return FromCommit(peerName, command, commit.deadline);
        }
        default: return PeerIntake::Refused;
    }
}

// The peer tells its operator "carried out" on this answer alone, so it waits for the turn that carries the command
// out. A node whose cycle stands meanwhile, its administrator gone, gives it up, and no later turn carries it out; nor
// does a turn that comes after the peer's deadline, when the peer is about to give up waiting. One for a point or
// event of a third node is passed on to it within the peer's deadline, and answered as its owner answers.
PeerIntake CommandIntake::FromCommit(std::string_view peerName, const DirectCommand& command, double deadline) const {
    struct Answer {
        std::mutex mutex;
        std::condition_variable told;
        std::optional<PeerIntake> end;
    };
    const auto answer = std::make_shared<Answer>();
    const auto tell = [answer](PeerIntake end) {
        const std::scoped_lock lock{answer->mutex};
        answer->end = end;
        answer->told.notify_all();
    };
    const PendingCommands::Done done = [tell](bool carriedOut) {
        tell(carriedOut ? PeerIntake::Taken : PeerIntake::Refused);
    };
    // By value: the line's thread may still be in it when this function has returned.
    const Reply passedOn = [tell](const DirectOutcome& outcome) { tell(PassedOnEnd(outcome.result)); };
    Lifetime lifetime;
    if (deadline != 0) lifetime = {.ms = LifetimeBefore(deadline), .senderWaitsMs = LifetimeBefore(deadline)};
    const Origin origin{peerName, kLogRuntime, passedOn, false, done, deadline, lifetime};
    const Intake intake = Dispatch(origin, command);
    if (intake == Intake::Refused) return PeerIntake::Refused;
    if (intake == Intake::Taken) return PeerIntake::Taken;
    if (intake == Intake::Redirected) {
        // The owner's answer comes, at the latest, once the line to it has waited past the deadline.
        std::unique_lock lock{answer->mutex};
        answer->told.wait(lock, [&] { return answer->end.has_value(); });
        return *answer->end;
    }

    std::unique_lock lock{answer->mutex};
    while (!answer->told.wait_for(lock, kStandCheck, [&] { return answer->end.has_value(); })) {
        lock.unlock();
        if (cycleRuns_ && !cycleRuns_()) WithdrawAll();
        lock.lock();
    }
    return *answer->end;
}

void CommandIntake::WithdrawAll() const {
    const int given = pending_.Withdraw();
    if (given > 0) LogPrintf(kLogError, "%d commands are not carried out, the work cycle does not run\n", given);
}

CommandIntake::Intake CommandIntake::Dispatch(const Origin& origin, const DirectCommand& command) const {
    switch (command.code) {
        case Code::SetStatus: return SetStatus(origin, command);
        case Code::SetValue: return SetValue(origin, command);
        case Code::SetTime: return SetTime(origin, command);
        case Code::AckEvent: return AckEvent(origin, command);
        default: break;
    }
    LogPrintf(kLogWarning, "%s: Unknown DIRECT command 0x%04X from node, ignored\n", origin.label,
              Underlying(command.code));
    return Intake::Refused;
}

CommandIntake::Intake CommandIntake::SetValue(const Origin& origin, const DirectCommand& command) const {
    const int pointNo = command.number;
    const double value = command.value;
    const PointRecord* point = RecordAt(tables_.points, pointNo);
    if (!point) {
        LogPrintf(kLogWarning, "%s: control command SET VALUE: Ignored, invalid point (%d)\n", origin.label, pointNo);
        return Intake::Refused;
    }

    const std::string summary = StrPrintf("%s: control command SET VALUE, point %d, value %g, type %s", origin.label,
                                          pointNo, value, ValueModeName(command));
    if (!IsOwnNode(*tables_.header, point->nodeNo)) return Redirect(origin, summary, point->nodeNo, command);
    if (CycleStands(summary) || Expired(origin, summary)) return Intake::Refused;
    if ((command.mode & kDirectFromMaster) && tables_.pointRuntime[pointNo].status.Has(PointStatus::Simulated)) {
        LogPrintf(kLogRuntime, "%s: Ignored due to EMUL point mode\n", summary);
        return Intake::Refused;
    }

    const int mode = PlainMode(command);
    if (mode != kDirectImpulse && mode != kDirectLevel) {
        RefuseMode(summary, mode);
        return Intake::Refused;
    }
    // Whoever sends a value need not know the point's type, but the point holds only what its type can.
    const std::optional<double> held = HeldValue(value, point->daType);
    if (!held) {
        LogPrintf(kLogWarning, "%s: Ignored, value out of range of the point type (%d)\n", summary,
                  Underlying(point->daType));
        return Intake::Refused;
    }
    if (origin.checkOnly) return Intake::Taken;
    pending_.PostValue(pointNo, mode == kDirectImpulse ? ValueMode::Impulse : ValueMode::Level, *held, origin.done,
                       origin.lifetime);
    LogPrintf(origin.logLevel, "%s\n", summary);
    return Intake::Posted;
}

CommandIntake::Intake CommandIntake::SetStatus(const Origin& origin, const DirectCommand& command) const {
    const int pointNo = command.number;
    const PointStatusWord mask{command.statusMask};
    const PointRecord* point = RecordAt(tables_.points, pointNo);
    if (!point) {
        LogPrintf(kLogWarning, "%s: control command SET STATUS ignored: Invalid point (%d)\n", origin.label, pointNo);
        return Intake::Refused;
    }

    const std::string summary = StrPrintf("%s: control command SET STATUS, point %d, mask 0x%08X, type %s",
                                          origin.label, pointNo, mask.Bits(), StatusModeName(command));
    if (!IsOwnNode(*tables_.header, point->nodeNo)) return Redirect(origin, summary, point->nodeNo, command);
    if (CycleStands(summary) || Expired(origin, summary)) return Intake::Refused;

    const int mode = PlainMode(command);
    if (mode != kDirectStatusSet && mode != kDirectStatusClear) {
        RefuseMode(summary, mode);
        return Intake::Refused;
    }
    if (origin.checkOnly) return Intake::Taken;
    pending_.PostStatus(pointNo, mode == kDirectStatusSet ? StatusMode::Set : StatusMode::Clear, mask, origin.done,
                        origin.lifetime);
    LogPrintf(origin.logLevel, "%s\n", summary);
    return Intake::Posted;
}

CommandIntake::Intake CommandIntake::SetTime(const Origin& origin, const DirectCommand& command) const {
    const double utc = command.value;
    if (DtValidateDateTime(utc) != kTimeValid) {
        LogPrintf(kLogWarning, "%s: control command SET TIME ignored: Invalid time (%s)\n", origin.label,
                  DtDateTimeToStr(utc));
        return Intake::Refused;
    }

    if (origin.checkOnly) return Intake::Taken;
    const std::string summary =
        StrPrintf("%s: control command SET TIME, time %s (UTC)", origin.label, FmtDateTimeToStr("ddddd tt.zzz", utc));
    if (Expired(origin, summary)) return Intake::Refused;
    LogPrintf(origin.logLevel, "%s\n", summary);
    if (setClock_(utc) >= 0) return Intake::Taken;
    LogPrintf(kLogError, "Unable to change time. Error code %d. %s.\n", _wingeterrno(), LastErrorText());
    return Intake::Refused;
}

CommandIntake::Intake CommandIntake::AckEvent(const Origin& origin, const DirectCommand& command) const {
    const int eventNo = command.number;
    const int cookie = command.cookie;
    const EventRecord* event = RecordAt(tables_.events, eventNo);
    if (!event) {
        LogPrintf(kLogWarning, "%s: control command ACK EVENT ignored: Invalid event (%d)\n", origin.label, eventNo);
        return Intake::Refused;
    }

    const std::string summary =
        StrPrintf("%s: control command ACK EVENT, event %d, cookie %d", origin.label, eventNo, cookie);
    if (!IsOwnNode(*tables_.header, event->nodeNo)) return Redirect(origin, summary, event->nodeNo, command);
    if (CycleStands(summary) || Expired(origin, summary)) return Intake::Refused;

    if (origin.checkOnly) return Intake::Taken;
    const int userNo = command.mode;
    pending_.PostAcknowledgement(eventNo, userNo, cookie, origin.done, origin.lifetime);
    LogPrintf(origin.logLevel, "%s\n", summary);
    return Intake::Posted;
}

CommandIntake::Intake CommandIntake::Redirect(const Origin& origin, std::string_view summary, int nodeNo,
                                              const DirectCommand& command) const {
    if (origin.checkOnly) return Intake::Taken;
    if (origin.deadline != 0 && LifetimeBefore(origin.deadline) <= 0) {
        LogPrintf(kLogError, "%s: Ignored, it came after its deadline\n", summary);
        return Intake::Refused;
    }
    LogPrintf(kLogRuntime, "%s: Redirected to node %d\n", summary, nodeNo);
    redirect_(nodeNo, command, origin.reply, origin.deadline);
    return Intake::Redirected;
}

// A command that reaches this node after its sender's deadline would be carried out once the sender has given up.
bool CommandIntake::Expired(const Origin& origin, std::string_view summary) {
    if (origin.checkOnly || origin.lifetime.ms > 0) return false;
    LogPrintf(kLogError, "%s: Ignored, it came after its deadline\n", summary);
    return true;
}

bool CommandIntake::CycleStands(std::string_view summary) const {
    if (!cycleRuns_ || cycleRuns_()) return false;
    LogPrintf(kLogError, "%s: Ignored, the work cycle does not run\n", summary);
    return true;
}

}  // namespace velmora
