#include "runtime/link/drivers/steer4c/command_line.h"

#include <limits>

#include "core/queues/direct_queue.h"
#include "core/time/date_time.h"
#include "runtime/link/drivers/steer4c/steer4c.h"
#include "runtime/link/protocol/streams.h"

namespace velmora {
namespace {

constexpr int kFirstProtocolWithMasters = 8;

// A command with a deadline is the command followed by the deadline.
struct [[gnu::packed]] DatedCommand {
    DirectCommand command;
    double deadline = 0;
};

DirectCommand CommandOf(const DriverIrp& irp) {
    return PacketAs<DirectCommand>(irp.Request());
}

std::optional<double> DeadlineOf(const DriverIrp& irp) {
    if (irp.Request().size() < sizeof(DatedCommand)) return std::nullopt;
    return PacketAs<DatedCommand>(irp.Request()).deadline;
}

int ResultOf(NodeOrderResult result) {
    switch (result) {
        case NodeOrderResult::Taken: return kOrderTaken;
        case NodeOrderResult::TooLate: return kOrderTooLate;
        default: return kOrderIgnored;
    }
}

// An older peer would take a mode with the master's mark for another mode.
DirectCommand AsUnderstoodBy(int protocol, DirectCommand command) {
    using enum DirectCommandCode;
    constexpr DirectCommandCode kWithMode[] = {SetStatus, SetValue, SetTime, MasterSetStatus, MasterSetValue};
    const bool hasMode = std::ranges::count(kWithMode, DirectCommandCode{command.code}) != 0;
    if (hasMode && protocol < kFirstProtocolWithMasters) command.mode &= ~kDirectFromMaster;
    return command;
}

}  // namespace

Callback<Steer4cLateOutcomeProc>& LateOutcomes() {
    static Callback<Steer4cLateOutcomeProc> procedure;
    return procedure;
}

const ClientProfile CommandLine::kProfile{
    .label = {"steer4c.tcp", "4.0.27.10"},
    .defaults = {kControlPort, kShortKeepAlive},
    .channel = {.framing = kControlClientFraming, .peer = "Server"},
    .protocol = kAskingControlProtocol,
    .resetOnClose = true,
};

CommandLine::CommandLine(int index, std::string_view host, const NodeClientLineOptions& options,
                         const ProjectGuid& project)
    : ClientLine{kProfile, host, options}, index_{index}, project_{project} {
    Start();
}

int CommandLine::Submit(const DirectCommand& command, const RequestOutputs& outputs, std::optional<double> deadline) {
    std::unique_lock lock{mutex_};
    if (!open_) {
        DriverIrp{0, {}, outputs}.Complete({}, kRequestFailed);
        return 0;
    }
    if (slot_) {
        // Without the event, which may be the one that the waiting command is still to signal.
        if (outputs.status != nullptr) *outputs.status = kRequestFailed;
        _winseterrno(kEBUSY);
        return 0;
    }
    lastId_ = lastId_ == std::numeric_limits<int>::max() ? 1 : lastId_ + 1;
    const int id = lastId_;
    const DatedCommand dated{command, deadline.value_or(0)};
    const ByteView request = deadline ? BytesOf(dated) : BytesOf(command);
    slot_ = std::make_unique<DriverIrp>(id, request, outputs);
    const std::future<void> done = slot_->WhenDone();
    lock.unlock();

    Trace("Queued", id, command);
    Wake();
    if (outputs.event == nullptr) done.wait();
    return id;
}

bool CommandLine::IsPending(int id) const {
    const std::scoped_lock lock{mutex_};
    return (slot_ && slot_->Id() == id) || sendingId_ == id || (awaited_ && awaited_->irp->Id() == id);
}

void CommandLine::Cancel(int id) {
    std::unique_lock lock{mutex_};
    if (!slot_ || (id != kAnyCommand && id != slot_->Id())) return;
    const DirectCommand command = CommandOf(*slot_);
    slot_.reset();
    lock.unlock();
    Trace("Canceled", id, command);
}

void CommandLine::OnStarted(PacketChannel& channel, int peerProtocol, bool /*sameRun*/) {
    peerProtocol_ = peerProtocol;
    AskAboutDoubts(channel);
    SetOpen(true);
}

void CommandLine::OnData(PacketChannel& channel, ByteView packet) {
    const NodeOutcomePacket outcome = PacketAs<NodeOutcomePacket>(packet);
    channel.Log().Debug("Received packet %d - OUTCOME %u, result %d", outcome.header.type, outcome.ticket,
                        Underlying(outcome.result));
    if (Resolve(outcome)) return;
    {
        const std::scoped_lock lock{mutex_};
        if (!awaited_ || static_cast<std::uint32_t>(awaited_->irp->Id()) != outcome.ticket) {
            channel.Log().Print(kLogWarning, "Outcome of a command that is not awaited (%u), ignored", outcome.ticket);
            return;
        }
    }
    // The server carries out a READY order once the COMMIT comes, and answers that again. Without that answer the
    // command may or may not have been carried out, which is what its sender is then told.
    if (outcome.result == NodeOrderResult::Ready) {
        {
            const std::scoped_lock lock{mutex_};
            if (!awaited_ || awaited_->committed) return;
            awaited_->committed = true;
        }
        const NodeCommitPacket commit{.ticket = outcome.ticket};
        Log().Debug("Sending packet %d - COMMIT %u", commit.header.type, commit.ticket);
        channel.Send(BytesOf(commit));
        return;
    }
    FinishOrder(ResultOf(outcome.result));
}

void CommandLine::OnPass(PacketChannel& channel) {
    GiveUpOldDoubts();
    GiveUpLateOrder(channel);
    if (!channel.IsAlive()) return;
    std::unique_ptr<DriverIrp> irp = TakeForSending();
    if (!irp) return;
    const std::optional<double> deadline = DeadlineOf(*irp);
    if (deadline && peerProtocol_ >= kConfirmingControlProtocol) {
        const DirectCommand command = CommandOf(*irp);
        return SendOrder(channel, std::move(irp), command, *deadline);
    }
    const NodeDirectPacket packet{.command = AsUnderstoodBy(peerProtocol_, CommandOf(*irp))};
    Trace("Executing", irp->Id(), packet.command);
    Log().Debug("Sending packet %d - DIRECT command", packet.header.type);
    channel.Send(BytesOf(packet));

    const std::scoped_lock lock{mutex_};
    sendingId_.reset();
    const int handed = deadline ? kOrderHanded : kRequestDone;
    irp->Complete({}, channel.IsAlive() ? handed : kRequestFailed);
}

void CommandLine::SendOrder(PacketChannel& channel, std::unique_ptr<DriverIrp> irp, const DirectCommand& command,
                            double deadline) {
    const NodeOrderPacket packet{
        .command = command, .ticket = static_cast<std::uint32_t>(irp->Id()), .deadline = deadline};
    Trace("Executing", irp->Id(), command);
    Log().Debug("Sending packet %d - ORDER %u", packet.header.type, packet.ticket);
    {
        const std::scoped_lock lock{mutex_};
        sendingId_.reset();
        const double left = std::max(0.0, DtDiffDateTime(deadline, DtGetUtcTime())) + kDirectGraceMs;
        const auto wait = std::chrono::milliseconds{static_cast<std::int64_t>(left)};
        awaited_ = AwaitedOrder{.irp = std::move(irp), .giveUpAt = std::chrono::steady_clock::now() + wait};
    }
    // A failed send ends the connection, and with it the order.
    channel.Send(BytesOf(packet));
}

// The server refuses the order after its deadline, but clocks differ, and it may lie in this host's send queue still;
// the reset keeps it from ever arriving.
void CommandLine::GiveUpLateOrder(PacketChannel& channel) {
    {
        const std::scoped_lock lock{mutex_};
        if (!awaited_ || std::chrono::steady_clock::now() <= awaited_->giveUpAt) return;
    }
    Log().Print(kLogError, "No outcome of command in time, connection is reset");
    channel.Drop({.byError = true});
}

void CommandLine::FinishOrder(std::optional<int> outcome) {
    std::unique_ptr<DriverIrp> irp;
    int result = 0;
    {
        const std::scoped_lock lock{mutex_};
        if (!awaited_) return;
        result = outcome.value_or(awaited_->committed ? kOrderUnanswered : kOrderUnconfirmed);
        irp = std::move(awaited_->irp);
        awaited_.reset();
    }
    if (result == kOrderUnanswered) Doubt(*irp);
    Trace(result == kOrderTaken ? "Confirmed" : "Failed", irp->Id(), CommandOf(*irp));
    irp->Complete({}, result);
}

// The connection is reset, so an order that has had no outcome is not carried out; one that was committed may have
// been.
void CommandLine::OnEnded(bool /*byError*/) {
    SetOpen(false);
    Cancel(kAnyCommand);
    FinishOrder(std::nullopt);
    for (InDoubt& doubt : doubts_) doubt.asked = false;
}

void CommandLine::Doubt(const DriverIrp& irp) {
    const NodeOrderPacket order{.command = CommandOf(irp),
                                .ticket = static_cast<std::uint32_t>(irp.Id()),
                                .deadline = DeadlineOf(irp).value_or(0)};
    if (doubts_.size() >= kMostDoubts) {
        Tell(doubts_.front().order, kOrderUnanswered);
        doubts_.pop_front();
    }
    doubts_.push_back({.order = order, .since = std::chrono::steady_clock::now()});
    Log().Print(kLogWarning, "Command %u may or may not have been carried out, it is asked about once the line is back",
                order.ticket);
}

// Before any new order: the answers come in the order of the questions, and each names its ticket.
void CommandLine::AskAboutDoubts(PacketChannel& channel) {
    if (doubts_.empty()) return;
    if (peerProtocol_ < kAskingControlProtocol) {
        Log().Print(kLogWarning, "Server keeps no outcomes, %d commands stay in doubt",
                    static_cast<int>(doubts_.size()));
        for (const InDoubt& doubt : doubts_) Tell(doubt.order, kOrderUnanswered);
        doubts_.clear();
        return;
    }
    for (InDoubt& doubt : doubts_) {
        const NodeQueryPacket query{
            .command = doubt.order.command, .ticket = doubt.order.ticket, .deadline = doubt.order.deadline};
        Log().Debug("Sending packet %d - QUERY %u", query.header.type, query.ticket);
        channel.Send(BytesOf(query));
        doubt.asked = true;
    }
}

bool CommandLine::Resolve(const NodeOutcomePacket& outcome) {
    const auto found = std::ranges::find_if(
        doubts_, [&](const InDoubt& doubt) { return doubt.asked && doubt.order.ticket == outcome.ticket; });
    if (found == doubts_.end()) return false;
    const NodeOrderPacket order = found->order;
    doubts_.erase(found);
    switch (outcome.result) {
        case NodeOrderResult::Taken: Tell(order, kOrderTaken); break;
        case NodeOrderResult::Ignored:
        case NodeOrderResult::TooLate: Tell(order, kOrderIgnored); break;
        default: Tell(order, kOrderUnanswered); break;
    }
    return true;
}

void CommandLine::GiveUpOldDoubts() {
    const auto now = std::chrono::steady_clock::now();
    while (!doubts_.empty() && now - doubts_.front().since > kDoubtKept) {
        Log().Print(kLogWarning, "Command %u stays in doubt, the server was not asked in time",
                    doubts_.front().order.ticket);
        Tell(doubts_.front().order, kOrderUnanswered);
        doubts_.pop_front();
    }
}

void CommandLine::Tell(const NodeOrderPacket& order, int result) const {
    Trace(result == kOrderTaken     ? "Found carried out"
          : result == kOrderIgnored ? "Found not carried out"
                                    : "Left in doubt",
          static_cast<int>(order.ticket), order.command);
    if (const auto tell = LateOutcomes().Get()) tell(index_, order.command, result);
}

void CommandLine::SetOpen(bool open) {
    const std::scoped_lock lock{mutex_};
    open_ = open;
}

std::unique_ptr<DriverIrp> CommandLine::TakeForSending() {
    const std::scoped_lock lock{mutex_};
    if (slot_) sendingId_ = slot_->Id();
    return std::move(slot_);
}

void CommandLine::Trace(std::string_view step, int id, const DirectCommand& command) const {
    Log().Debug("%s IRP %d, DIRECT command 0x%04X, point/event %d", step, id, command.code, command.number);
}

}  // namespace velmora
