#include "drivers/field/iec60870/apci_link.h"

#include "core/errors/errors.h"

namespace velmora::iec60870 {
namespace {

constexpr std::uint8_t kStart = 0x68;
constexpr std::size_t kPrefixSize = 2;
constexpr std::size_t kControlSize = 4;
constexpr SequenceNumber kStep = 2;
constexpr SequenceNumber kNumberBits = 0xFFFE;

}  // namespace

ApciLink::ApciLink(TcpConnection& connection, const LineLog& log, const IecLineOptions& options,
                   const ApciWording& wording)
    : connection_{connection}, log_{log}, options_{options}, wording_{wording} {
    silence_.Restart();
}

std::optional<Apdu> ApciLink::Receive(const Worker& worker, Deadline deadline) {
    enum { kStop, kWake, kInput };
    if (connection_.HasUnread()) return ReadApdu();

    const int ready = WaitAny({worker.StopFd(), worker.WakeFd(), connection_.Fd()},
                              std::min({deadline, silence_.End(), test_.End()}));
    if (ready == kWaitFailed) log_.Error("Unexpected receive error", SocketErrorFromErrno(errno));
    if (ready == kWaitFailed || ready == kStop) throw ConnectionEnded{};
    if (ready == kWake) worker.TakeWake();

    // A stream of wake-ups must not hide the peer's frames, or its timers would run out.
    const bool hasInput = ready == kInput || (ready == kWake && WaitAny({connection_.Fd()}, kNoWait) == 0);
    return hasInput ? std::optional{ReadApdu()} : std::nullopt;
}

Apdu ApciLink::ReadApdu() {
    ByteReader prefix{Read(kPrefixSize)};
    if (const std::uint8_t start = prefix.U8(); start != kStart) {
        log_.Print(kLogError, RuntimeFormat{wording_.badStart}, start);
        throw ConnectionEnded{};
    }
    ByteReader in{Read(prefix.U8())};
    const Apdu apdu{.control = in.U16Le(), .confirmed = in.U16Le(), .asdu = in.TakeRest()};
    if (!in.Ok()) RefuseUnknown(apdu.control);

    silence_.Restart();
    test_.Stop();
    return apdu;
}

ByteView ApciLink::Read(std::size_t count) {
    const auto [status, bytes] = connection_.Receive(count, options_.t3);
    if (status == IoStatus::Timeout) log_.Print(kLogError, "%s timeout (%d ms)", wording_.peer, options_.t3);
    if (status != IoStatus::Ok) throw ConnectionEnded{CauseOf(status)};
    return bytes;
}

void ApciLink::Accept(const Apdu& apdu) {
    log_.Debug("Receive APCI header: len %d, ns %d, nr %d ", kControlSize + apdu.asdu.size(), apdu.control,
               apdu.confirmed);
    if (const int number = apdu.control & kNumberBits; number != received_) {
        log_.Print(kLogError, "Packets sequence error, received APCI ns %d, expected %d", number, received_);
        throw ConnectionEnded{CloseCause::PacketError};
    }
    received_ += kStep;
}

void ApciLink::TakeTestFrame(const Apdu& apdu) {
    if (apdu.control == kTestCon) return log_.Debug("Receive TESTFRCON packet");
    if (apdu.control != kTestAct) RefuseUnknown(apdu.control);
    log_.Debug("Receive TESTFRACT packet");
    log_.Debug("Reply TESTFRCON packet");
    SendControl(kTestCon);
}

void ApciLink::Supervise() {
    if (silence_.HasExpired()) {
        log_.Debug("%s t3 timeout (%d ms)", wording_.peer, options_.t3);
        log_.Debug("Send TESTFRACT packet");
        SendControl(kTestAct);
        silence_.Stop();
        test_.Restart();
    } else if (test_.HasExpired()) {
        log_.Print(kLogWarning, "%s t1 timeout (%d ms)", wording_.peer, options_.t1);
        throw ConnectionEnded{};
    }
}

void ApciLink::SendAsdu(ByteView asdu) {
    log_.Debug("%s APCI header: length %d, vs %d, vr %d", wording_.sendVerb, kControlSize + asdu.size(), sent_,
               received_);
    Collect(sent_, received_, asdu);
    sent_ += kStep;
}

void ApciLink::SendControl(Control control) {
    Collect(control, control == kSupervisory ? received_ : SequenceNumber{0}, {});
}

void ApciLink::Flush() {
    if (output_.empty()) return;
    const IoStatus status = connection_.Send(output_, options_.writeTimeout);
    output_.clear();
    if (status != IoStatus::Ok) throw ConnectionEnded{CauseOf(status)};
}

void ApciLink::Collect(std::uint16_t control, SequenceNumber confirmed, ByteView asdu) {
    if (!asdu.empty() || control == kSupervisory) acknowledged_ = confirmed;
    const auto length = static_cast<std::uint8_t>(kControlSize + asdu.size());
    ByteWriter{output_}.U8(kStart).U8(length).U16Le(control).U16Le(confirmed).Append(asdu);
}

void ApciLink::RefuseUnknown(int control) const {
    log_.Print(kLogError, "Unknown APCI packet, ns %d", control);
    throw ConnectionEnded{CloseCause::PacketError};
}

}  // namespace velmora::iec60870
