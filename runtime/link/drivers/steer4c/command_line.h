// A line to a peer's control port, and its one command slot. The slot takes a command only while the line is started
// and is emptied when the connection ends, so no command waits for a later one. Any thread may submit and cancel.
// A command with a deadline goes to a server that confirms as an order, and waits for its outcome; one whose outcome
// has not come a second after its deadline resets the connection, which takes every unsent byte with it.
// An order that was committed and had no answer when its connection ended is in doubt: a server that keeps outcomes
// is asked about it on the next connection, and what it tells goes to the library's late-outcome procedure.
#pragma once

#include <chrono>
#include <deque>

#include "drivers/common/callback.h"

#include "drivers/common/request_queue.h"
#include "runtime/link/drivers/steer4c/steer4c.h"
#include "runtime/link/engine/client_line.h"

namespace velmora {

// The library's procedure for what became of a command in doubt (Steer4cSetLateOutcomeProc).
Callback<Steer4cLateOutcomeProc>& LateOutcomes();

class CommandLine final : public ClientLine {
public:
    static const ClientProfile kProfile;
    static constexpr int kAnyCommand = 0;

    CommandLine(int index, std::string_view host, const NodeClientLineOptions& options, const ProjectGuid& project);
    ~CommandLine() override { Stop(); }

    void ExpectProject(const ProjectGuid& project) { project_.Set(project); }

    // Without a deadline the command is done once it is on the wire, as an older peer never answers.
    int Submit(const DirectCommand& command, const RequestOutputs& outputs, std::optional<double> deadline = {});
    bool IsPending(int id) const;
    void Cancel(int id);

private:
    ProjectGuid ExpectedProject() const override { return project_.Get(); }
    void OnStarted(PacketChannel& channel, int peerProtocol, bool sameRun) override;
    void OnData(PacketChannel& channel, ByteView packet) override;
    void OnPass(PacketChannel& channel) override;
    void OnEnded(bool byError) override;

    void SetOpen(bool open);
    std::unique_ptr<DriverIrp> TakeForSending();
    void SendOrder(PacketChannel& channel, std::unique_ptr<DriverIrp> irp, const DirectCommand& command,
                   double deadline);
    void GiveUpLateOrder(PacketChannel& channel);
    // Without an outcome, the order has had none from the server.
    void FinishOrder(std::optional<int> outcome);
    void Trace(std::string_view step, int id, const DirectCommand& command) const;
    void Doubt(const DriverIrp& irp);
    void AskAboutDoubts(PacketChannel& channel);
    bool Resolve(const NodeOutcomePacket& outcome);
    void GiveUpOldDoubts();
    void Tell(const NodeOrderPacket& order, int result) const;

    // How long a command in doubt is asked about, and how many are kept: past either the peer is not asked any more.
    static constexpr std::chrono::minutes kDoubtKept{15};
    static constexpr std::size_t kMostDoubts = 64;

    const int index_;
    SharedOptions<ProjectGuid> project_;
    int peerProtocol_ = 0;

    mutable std::mutex mutex_;
    bool open_ = false;
    int lastId_ = 0;
    std::unique_ptr<DriverIrp> slot_;
    std::optional<int> sendingId_;

    // The order on the wire whose outcome is awaited; only the line's thread touches it.
    struct AwaitedOrder {
        std::unique_ptr<DriverIrp> irp;
        // The deadline is the server's, on the clock of the day; the wait for its outcome is timed on the steady
        // clock, which a change of the clock of the day (a SET TIME, say) does not stretch or cut short.
        std::chrono::steady_clock::time_point giveUpAt;
        bool committed = false;  // READY came, and the COMMIT was sent
    };
    std::optional<AwaitedOrder> awaited_;

    // Committed orders whose outcome did not come, oldest first; only the line's thread touches them.
    struct InDoubt {
        NodeOrderPacket order;
        std::chrono::steady_clock::time_point since;
        bool asked = false;  // on the present connection
    };
    std::deque<InDoubt> doubts_;
};

}  // namespace velmora
