#include "drivers/field/iecslave/station_session.h"

#include "drivers/field/iecslave/requests.h"

namespace velmora::iec60870 {
namespace {

constexpr ApciWording kWording{"Client", "Reply", "Invalid APCI start byte %02X, expected 0x68"};

// However wide the window, the master's requests get a turn after so many octets.
constexpr std::size_t kLongestBurst = 16 * 1024;

// A master that keeps sending requests and confirms none of our frames could otherwise fill memory until t1 ends it.
constexpr std::size_t kMostWaitingAnswers = 4096;

// How often an idle connection asks whether the task can still serve it.
constexpr std::chrono::milliseconds kServingCheck{250};

}  // namespace

StationSession::StationSession(ServedClient& client, Station& station, const SharedOptions<IecLineOptions>& options)
    : client_{client},
      worker_{client.worker},
      log_{client.log},
      station_{station},
      lineOptions_{options},
      options_{options.Get()},
      link_{client.connection, log_, options_, kWording},
      desk_{station.Peer(), [this](const CommandCall&, Bytes confirmation) { Confirm(std::move(confirmation)); }} {}

CloseCause StationSession::Run() {
    try {
        for (;;) RunPass();
    } catch (const ConnectionEnded& end) {
        return end.cause;
    }
}

void StationSession::RunPass() {
    const Deadline wait = moreToSend_ && MaySend()
                              ? kNoWait
                              : std::min({confirmation_.End(), acknowledgement_.End(), Deadline{kServingCheck}});
    const std::optional<Apdu> apdu = link_.Receive(worker_, wait);
    CheckServing();
    options_ = lineOptions_.Get();
    desk_.RefuseLate();
    TakeConfirmations();
    if (apdu) {
        const Answering answering = client_.HeardRequest();
        apdu->asdu.empty() ? TakeControl(*apdu) : TakeAsdu(*apdu);
    }
    // A command that the desk decides is answered on a later pass.
    client_.busy = commandsOut_ > 0;
    link_.Supervise();
    if (MaySend()) SendData();
    if (!MaySend()) AwaitConfirmation();
    Acknowledge();
    link_.Flush();
}

void StationSession::TakeControl(const Apdu& apdu) {
    if (apdu.control == kSupervisory) {
        log_.Debug("Receive SUPERVISORY packet, nr %d", apdu.confirmed);
        return TakeConfirmation(apdu.confirmed);
    }
    if (apdu.control != kStartAct && apdu.control != kStopAct) return link_.TakeTestFrame(apdu);

    started_ = apdu.control == kStartAct;
    const std::string_view name = started_ ? "STARTDT" : "STOPDT";
    log_.Debug("Receive %sACT packet", name);
    // What came while data flowed is confirmed before the stop, so that no confirmation is due once it is in force.
    if (!started_ && FramesBetween(link_.Acknowledged(), link_.Received()) > 0) SendAcknowledgement();
    log_.Debug("Reply %sCON packet", name);
    link_.SendControl(started_ ? kStartCon : kStopCon);
}

void StationSession::TakeAsdu(const Apdu& apdu) {
    link_.Accept(apdu);
    if (!acknowledgement_.IsRunning()) acknowledgement_.Restart();
    TakeConfirmation(apdu.confirmed);
    if (!started_) return log_.Debug("Packet ignored: Data Transfer disabled, expecting STARTDT packet");

    const std::optional<Request> request = ParseRequest(apdu.asdu, options_.sizes);
    if (!request) return log_.Rejected("Packet is too short (%d bytes), ignored", apdu.asdu.size());

    Reaction reaction;
    {
        const auto lock = station_.Lock();
        ServedDevice* device = station_.Find(request->head.commonAddress);
        if (!device) {
            log_.Debug("Unknown common ASDU addr %d, object type %d, rejected", request->head.commonAddress,
                       request->head.typeId);
            log_.Debug("Reply NEGATIVE packet, cot %d", kUnknownCommonAddress);
            return Queue(request->Mirror(-kUnknownCommonAddress));
        }
        reaction = Process(*device, *request, true);
    }
    if (!reaction.answer.empty()) Queue(std::move(reaction.answer));
    if (!reaction.command) return;
    CheckRoom();
    desk_.Take(std::move(*reaction.command));
    ++commandsOut_;
}

// A master whose data the task no longer renews loses the connection, and with it the values it shows as live: it would
// otherwise get no more changes, and its test frames confirmed, and show the last values as the present ones. A command
// already taken is confirmed first: its master would take it for failed, though it may be carried out.
void StationSession::CheckServing() const {
    if (commandsOut_ > 0 || !answers_.empty()) return;
    if (station_.Peer().procedures.CanServe(station_.Peer().line)) return;
    log_.Print(kLogWarning, "Task does not renew its data, connection closed");
    throw ConnectionEnded{};
}

// A command given to the desk counts as an answer already, until its confirmation has joined the answers.
void StationSession::CheckRoom() const {
    const std::size_t waiting = answers_.size() + commandsOut_;
    if (waiting < kMostWaitingAnswers) return;
    log_.Print(kLogWarning, "Too many answers wait for the window (%d)", waiting);
    throw ConnectionEnded{};
}

void StationSession::Queue(Bytes answer) {
    CheckRoom();
    answers_.push_back(std::move(answer));
}

void StationSession::Confirm(Bytes confirmation) {
    {
        const std::scoped_lock lock{decidedMutex_};
        decided_.push_back(std::move(confirmation));
    }
    worker_.Wake();
}

// A confirmation takes its place among the answers when it is decided, so those of later requests may go first.
void StationSession::TakeConfirmations() {
    std::deque<Bytes> decided;
    {
        const std::scoped_lock lock{decidedMutex_};
        decided.swap(decided_);
    }
    commandsOut_ -= decided.size();
    for (Bytes& confirmation : decided) {
        if (!confirmation.empty()) answers_.push_back(std::move(confirmation));
    }
}

// A confirmation may only move on through the frames we sent; one that goes back or beyond them would leave the
// window wrong for good.
void StationSession::TakeConfirmation(SequenceNumber confirmed) {
    if (FramesBetween(confirmed_, confirmed) > Unconfirmed()) {
        log_.Print(kLogError, "Packets sequence error, received APCI nr %d, expected %d to %d", confirmed, confirmed_,
                   link_.Sent());
        throw ConnectionEnded{CloseCause::PacketError};
    }
    confirmed_ = confirmed;
    if (Unconfirmed() == 0) confirmation_.Stop();
}

void StationSession::SendData() {
    confirmation_.Stop();
    SendAnswers();
    if (!MaySend()) return;
    const auto lock = station_.Lock();
    do {
        moreToSend_ = station_.BuildNextAsdu(options_.sizes, kLongestTcpAsdu, asdu_);
        if (moreToSend_) link_.SendAsdu(asdu_);
    } while (moreToSend_ && MaySend() && link_.Collected() < kLongestBurst);
}

// An answer goes before the data built after its request: a confirmation before the objects of its interrogation.
void StationSession::SendAnswers() {
    for (; !answers_.empty() && MaySend(); answers_.pop_front()) link_.SendAsdu(answers_.front());
}

// An I-frame of ours that went out in this pass has confirmed already.
void StationSession::Acknowledge() {
    const int unacknowledged = FramesBetween(link_.Acknowledged(), link_.Received());
    if (unacknowledged == 0) return acknowledgement_.Stop();
    if (unacknowledged < options_.w && !acknowledgement_.HasExpired()) return;
    if (unacknowledged < options_.w) log_.Debug("Client t2 timeout (%d ms)", options_.t2);
    SendAcknowledgement();
}

void StationSession::SendAcknowledgement() {
    log_.Debug("Send SUPERVISORY packet, nr %d", link_.Received());
    link_.SendControl(kSupervisory);
    acknowledgement_.Stop();
}

void StationSession::AwaitConfirmation() {
    if (confirmation_.HasExpired()) {
        log_.Print(kLogWarning, "SUPERVISORY timeout (%d ms)", options_.t1);
        throw ConnectionEnded{};
    }
    if (confirmation_.IsRunning() || Unconfirmed() == 0) return;
    log_.Debug("Waiting SUPERVISORY packet, vs %d", static_cast<SequenceNumber>(link_.Sent() - 2));
    confirmation_.Restart();
}

}  // namespace velmora::iec60870
