#include "runtime/link/engine/packet_channel.h"

#include "core/errors/errors.h"

namespace velmora {
namespace {

constexpr std::chrono::seconds kPassPeriod{1};
constexpr int kNoLimit = -1;

}  // namespace

void PacketChannel::SetTimeouts(int writeTimeout, int keepAliveTimeout) {
    writeTimeout_ = writeTimeout;
    keepAliveTimeout_ = std::chrono::milliseconds{std::max(keepAliveTimeout, 0)};
}

ByteView PacketChannel::Await() {
    constexpr int kStop = 0;
    constexpr int kInput = 1;
    const Deadline limit = connection_.HasUnread() ? kNoWait : Deadline{kPassPeriod};
    const int ready = WaitAny({worker_.StopFd(), connection_.Fd(), worker_.WakeFd()}, limit);
    if (ready == kWaitFailed) log_.Error("Unexpected receive error", SocketErrorFromErrno(errno));

    if (ready == kWaitFailed || ready == kStop) {
        Drop();
    } else if (ready == kInput || connection_.HasUnread()) {
        return ReadPacket();
    } else {
        CheckSilence();
    }
    return {};
}

ByteView PacketChannel::ReadPacket() {
    const int timeout = keepAliveTimeout_.count() > 0 ? static_cast<int>(keepAliveTimeout_.count()) : kNoLimit;
    const ByteView head = BytesOrDrop(connection_.Peek(profile_.framing.HeadSize(), timeout));
    if (head.empty()) return {};
    const PacketMeasure measure = MeasurePacket(profile_.framing, head);
    if (!Admit(measure)) return {};

    try {
        return BytesOrDrop(connection_.Receive(measure.size, timeout));
    } catch (const std::bad_alloc&) {
        log_.Print(kLogError, "Not enough memory to read packet %d of %d bytes", measure.type, measure.size);
        Drop({.byError = true});
        return {};
    }
}

bool PacketChannel::Admit(const PacketMeasure& measure) {
    using enum PacketMeasure::Verdict;
    if (measure.verdict == Accepted) return true;
    if (measure.verdict == UnknownType) {
        LogPrintf(kLogError, "%s%s: Unknown packet (%d)\n", log_.Name(), profile_.unknownSuffix, measure.type);
    } else {
        log_.Print(kLogError, "Invalid packet %d size (received %d, expected %d)", measure.type, measure.size,
                   measure.expected);
    }
    Drop();
    return false;
}

ByteView PacketChannel::BytesOrDrop(const Received& received) {
    if (received.Ok()) {
        lastReceived_ = Clock::now();
        return received.bytes;
    }
    if (received.status == IoStatus::Timeout) LogSilence(profile_.stallLevel);
    DropFor(received.status);
    return {};
}

void PacketChannel::Send(ByteView packet) {
    if (!IsAlive()) return;
    const IoStatus status = connection_.Send(packet, writeTimeout_);
    if (status != IoStatus::Ok) return DropFor(status);
    sent_ += packet.size();
}

bool PacketChannel::TakeKeepAliveTurn() {
    const Clock::time_point now = Clock::now();
    if (keepAliveTimeout_.count() == 0 || now - lastKeepAlive_ <= keepAliveTimeout_ / 2) return false;
    lastKeepAlive_ = now;
    return true;
}

void PacketChannel::SendTestIfDue(std::optional<double> vouchedAt) {
    if (!IsAlive() || !TakeKeepAliveTurn()) return;
    log_.Debug("Sending packet %d - TEST", NodePacketType::Test);
    if (vouchedAt) return Send(BytesOf(NodeVouchingTestPacket{.vouchedAt = *vouchedAt}));
    Send(BytesOf(NodeTestPacket{}));
}

void PacketChannel::NoteTest() const {
    log_.Debug("Received packet %d - TEST", NodePacketType::Test);
}

void PacketChannel::Discard(CloseCause cause) {
    log_.Debug("Packet discarded due to error");
    Drop({.cause = cause});
}

void PacketChannel::Drop(ChannelEnd end) {
    if (!end_) end_ = end;
}

void PacketChannel::DropFor(IoStatus failure) {
    Drop({.cause = CauseOf(failure), .byError = failure == IoStatus::Timeout || failure == IoStatus::Error});
}

void PacketChannel::CheckSilence() {
    if (keepAliveTimeout_.count() == 0 || Clock::now() - lastReceived_ <= keepAliveTimeout_) return;
    LogSilence(kLogWarning);
    Drop();
}

void PacketChannel::LogSilence(int level) const {
    log_.Print(level, "%s timeout (%d ms)", profile_.peer, keepAliveTimeout_.count());
}

}  // namespace velmora
