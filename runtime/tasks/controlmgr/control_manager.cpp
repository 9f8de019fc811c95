#include "runtime/tasks/controlmgr/control_manager.h"

#include <algorithm>

#include "core/errors/errors.h"
#include "core/queues/direct_queue.h"
#include "core/system/processes.h"
#include "core/time/date_time.h"
#include "platform/os/bytes.h"
#include "platform/os/ticks.h"

namespace velmora {

ControlManager::~ControlManager() {
    // What no turn has carried out will not be: its senders hear so, and a peer's thread no longer waits for it.
    const int given = pending_ ? pending_->Close() : 0;
    if (given > 0) LogPrintf(kLogError, "%d commands are not carried out, the task stops\n", given);
    lines_.reset();  // the threads of the listening line use everything else
    DirectCloseQueue(queue_);
}

bool ControlManager::Open() {
    if (!Allocate() || !CreateQueue()) return false;
    frame_.Watch(IpcEventDescriptor(queue_.event), [this] { TakeOneCommand(); });
    IpcSetEvent(queue_.event);  // a queue that was taken over may hold commands
    return true;
}

bool ControlManager::Allocate() {
    const TablePointers& tables = frame_.Tables();
    const auto fromPeer = [this](std::string_view peer, std::span<const std::byte> packet) {
        return intake_->FromPeer(peer, packet);
    };
    if (!AllocateAtStart("NODES buffer", [&] { lines_.emplace(tables, *link_, fromPeer); })) return false;
    if (!AllocateAtStart("COMMANDS buffer", [&] { pending_.emplace(tables); })) return false;

    // Not through `lines_`, which is empty already while the lines close and a peer's thread may still redirect.
    const auto redirect = [&lines = *lines_](int nodeNo, const DirectCommand& command, CommandIntake::Reply reply,
                                             double deadline) {
        lines.Redirect(nodeNo, command, std::move(reply), deadline);
    };
    intake_.emplace(tables, *pending_, redirect, DtSetUtcTime, [this] { return CycleRuns(); });
    return true;
}

bool ControlManager::CreateQueue() {
    if (DirectCreateQueue(frame_.Tables(), kMqVersion, queue_) < 0) {
        LogPrintf(kLogFatal, "Unable to create DIRECT queue. Error code %d. %s.\n", _wingeterrno(), LastErrorText());
        return false;
    }
    LogPrintf(kLogRuntime, "DIRECT queue size: %d bytes\n", queue_.section.size);
    return true;
}

// One in each pass of the loop, so that a stream of commands delays neither WORK nor STOP.
void ControlManager::TakeOneCommand() {
    IpcWaitEvent(queue_.event, 0);
    DirectCommand command;
    MqSlot sender;
    const int result = MqReceive(queue_, WritableBytesOf(command), -1, &sender);
    if (result < 0) {
        LogPrintf(kLogError, "Unable to receive command from DIRECT queue. Error code %d. %s\n", _wingeterrno(),
                  LastErrorText());
    } else if (result > 0) {
        // A sender that has asked for the outcome waits for it; one that has given up meanwhile finds nothing.
        CommandIntake::Reply reply;
        std::optional<int> senderWaitsMs;
        if (sender.kind == MqKind::Synchronous) {
            reply = [this, sender](const DirectOutcome& outcome) { MqReply(queue_, BytesOf(outcome), -1, sender); };
            // As long as a sender waits for its reply, however long the request lay in the queue.
            if (sender.replyBy != 0) senderWaitsMs = static_cast<std::int32_t>(sender.replyBy - TickCount());
        }
        intake_->FromQueue(command, reply, senderWaitsMs);
        IpcSetEvent(queue_.event);
    }
}

void ControlManager::Configure(const Reload& /*reload*/) {
    pending_->SetTimes(ReadCommandTimes(frame_.Record().options, frame_.Tables().header->cycleSize));
    const int dropped = pending_->DropStale();
    if (dropped > 0) {
        LogPrintf(kLogError,
                  "%d commands are not carried out, the new configuration has changed their points or events\n",
                  dropped);
    }
    LogPrintf(kLogRuntime, "SHM update: nodes %d\n", lines_->Configure());
}

// Local senders wait for the turn that carries their command out: when the cycle stands, they hear at once that none
// will, here or on a peer's thread.
void ControlManager::Woken() {
    if (!pending_ || CycleRuns()) return;
    const int given = pending_->Withdraw();
    if (given > 0) LogPrintf(kLogError, "%d commands are not carried out, the work cycle does not run\n", given);
}

void ControlManager::Work(int /*entry*/) {
    lines_->Poll();
    const std::uint32_t now = SysGetClockCounter();
    pending_->Execute(now);
    lastWork_ = now == 0 ? 1 : now;
    switchedIn_ = false;
}

// A node whose administrator has gone, or whose cycle is held up, would take a command that it carries out late or
// never. The administrator is looked for each time, so that its death counts at once; the allowance covers a slow
// cycle, and the switch to a new configuration, which holds the turns up while every task takes it in (seconds on a
// busy computer), as long as a command lives: a turn after that would give up what came before it anyway.
bool ControlManager::CycleRuns() const {
    constexpr std::uint32_t kLeastAllowanceMs = 1500;
    if (!ShmIsAdmExists(frame_.AdmId())) return false;
    const std::uint32_t last = lastWork_;
    if (last == 0) return true;  // what comes before the first turn waits for it
    const SegmentHeader& header = *frame_.Tables().header;
    const auto cycle = static_cast<std::uint32_t>(std::max(header.cycleSize, 0));
    // Seen at the latest when the switch wakes the task, and kept until the turn after it.
    if (header.cycleState == CycleState::Config) switchedIn_ = true;
    const std::uint32_t least = switchedIn_ ? kDirectLifetimeMs : kLeastAllowanceMs;
    return SysGetClockCounter() - last < std::max(least, 3 * cycle);
}

void ControlManager::Dump() {
    lines_->Dump();
    pending_->Dump();
}

}  // namespace velmora
