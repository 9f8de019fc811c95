#include "runtime/link/drivers/steer4c/command_line.h"

#include <limits>

#include "runtime/link/protocol/streams.h"

namespace velmora {
namespace {

constexpr int kFirstProtocolWithMasters = 8;

DirectCommand CommandOf(const DriverIrp& irp) {
    return PacketAs<DirectCommand>(irp.Request());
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

const ClientProfile CommandLine::kProfile{
    .label = {"steer4c.tcp", "4.0.27.10"},
    .defaults = {kControlPort, kShortKeepAlive},
    .channel = {.framing = kControlClientFraming, .peer = "Server"},
    .protocol = kControlProtocol,
};

CommandLine::CommandLine(int /*index*/, std::string_view host, const NodeClientLineOptions& options,
                         const ProjectGuid& project)
    : ClientLine{kProfile, host, options}, project_{project} {
    Start();
}

int CommandLine::Submit(const DirectCommand& command, const RequestOutputs& outputs) {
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
    slot_ = std::make_unique<DriverIrp>(id, BytesOf(command), outputs);
    const std::future<void> done = slot_->WhenDone();
    lock.unlock();

    Trace("Queued", id, command);
    Wake();
    if (outputs.event == nullptr) done.wait();
    return id;
}

bool CommandLine::IsPending(int id) const {
    const std::scoped_lock lock{mutex_};
    return (slot_ && slot_->Id() == id) || sendingId_ == id;
}

void CommandLine::Cancel(int id) {
    std::unique_lock lock{mutex_};
    if (!slot_ || (id != kAnyCommand && id != slot_->Id())) return;
    const DirectCommand command = CommandOf(*slot_);
    slot_.reset();
    lock.unlock();
    Trace("Canceled", id, command);
}

void CommandLine::OnStarted(PacketChannel& /*channel*/, int peerProtocol, bool /*sameRun*/) {
    peerProtocol_ = peerProtocol;
    SetOpen(true);
}

void CommandLine::OnPass(PacketChannel& channel) {
    const std::unique_ptr<DriverIrp> irp = TakeForSending();
    if (!irp) return;
    const NodeDirectPacket packet{.command = AsUnderstoodBy(peerProtocol_, CommandOf(*irp))};
    Trace("Executing", irp->Id(), packet.command);
    Log().Debug("Sending packet %d - DIRECT command", packet.header.type);
    channel.Send(BytesOf(packet));

    const std::scoped_lock lock{mutex_};
    sendingId_.reset();
    irp->Complete({}, channel.IsAlive() ? kRequestDone : kRequestFailed);
}

void CommandLine::OnEnded(bool /*byError*/) {
    SetOpen(false);
    Cancel(kAnyCommand);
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
