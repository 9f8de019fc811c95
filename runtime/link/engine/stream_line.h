// A line to a peer's data or event port. It asks for what follows the last packet that the task has accepted, and
// hands every packet to the task on the line's thread. An archiving line that goes on from a mark of an earlier run of
// its task, or whose server has restarted, first fetches the present state, since the history tells nothing of what
// has stood still, and then the history after its place. So does a line that comes back to the same run of its server
// when its task would otherwise take silence for the present.
#pragma once

#include <optional>
#include <vector>

#include "core/records/link_packet.h"
#include "runtime/link/engine/client_line.h"
#include "runtime/link/protocol/resume_point.h"
#include "runtime/link/protocol/streams.h"

namespace velmora {

struct StreamProfile {
    StreamProfile(const NodeStream& served, ThreadLabel label, const Framing& framing)
        : stream{served},
          client{.label = label,
                 .defaults = {served.defaultPort, kShortKeepAlive, LineDefaults::Unset::Negative},
                 .channel = {.framing = framing, .peer = "Server", .unknownSuffix = ""},
                 .protocol = served.protocol} {}

    const NodeStream& stream;
    ClientProfile client;
};

// A line's own, or one for all lines of a library.
using SharedSubscription = std::shared_ptr<SharedOptions<Subscription>>;

class StreamLine final : public ClientLine {
public:
    StreamLine(int index, std::string_view host, const NodeClientLineOptions& options, const StreamProfile& profile,
               SharedSubscription subscription);
    ~StreamLine() override { Stop(); }

    void Subscribe(const Subscription& subscription) { subscription_->Set(subscription); }

private:
    // The server sends its packets in the order of their numbers, which have gaps: it skips what is not this line's.
    // It goes back only when it takes a start packet after it has begun, and then sends what follows the place.
    enum class Phase {
        AwaitingState,  // asked for the present state; numbered packets now would come again
        Ahead,          // asked for what follows the place; until the server has taken that, it goes on after the
                        // present state, and what it sends so comes again
        AfterPlace,     // every packet follows the place in the server's order, and moves it
    };

    // Packets that the task has taken one after another as the server sent them: any number between that the server
    // sends is one of them.
    struct TakenRun {
        double first = 0;
        double last = 0;

        bool Holds(double packetNo) const { return packetNo >= first && packetNo <= last; }
    };

    ProjectGuid ExpectedProject() const override { return subscription_->Get().projectGuid; }
    void OnStarted(PacketChannel& channel, int peerProtocol, bool sameRun) override;
    void OnData(PacketChannel& channel, ByteView packet) override;
    void OnVouched(double vouchedAt) override;
    void OnPass(PacketChannel& channel) override;
    void OnEnded(bool byError) override;

    bool RecallMark(const Subscription& task);
    void SendStart(PacketChannel& channel, double lastPacketNo) const;
    void GoOnAfter(PacketChannel& channel, double lastPacketNo);
    void TakeState(PacketChannel& channel, const Subscription& task, ByteView packet);
    void GoAhead(PacketChannel& channel);
    bool IsOfAnotherOlderCycle(const LinkPacketHeader& header);
    void SettleIfDue(const PacketChannel& channel, const Subscription& task);
    bool WasTaken(double packetNo) const;
    void NoteTaken(double packetNo);
    void MovePlace(const Subscription& task, double packetNo);

    const int index_;
    const NodeStream& stream_;
    const SharedSubscription subscription_;
    ResumePoint resumePoint_;
    bool recalled_ = false;
    bool metServer_ = false;  // a STATE of the server has come on this line
    bool wantsState_ = false;
    Phase phase_ = Phase::AfterPlace;
    double resumeAfter_ = 0;
    Deadline stateDue_ = kForever;
    Deadline turnDue_ = kNoWait;   // by when the server has taken the start packet that follows the present state
    std::uint64_t startSent_ = 0;  // bytes sent on the connection up to the end of that start packet
    std::vector<TakenRun> taken_;  // of this run of the server: what the task has taken, and is not to be given again
    bool extending_ = false;       // the last run grows with what the server sends on this connection now
    std::optional<double> stateMadeAt_;      // by the server's clock: the present state that the line took last
    std::optional<double> firstOlderCycle_;  // the time of the first packet ahead that was made before it
};

}  // namespace velmora
