// A line to a peer's data or event port. It asks for what follows the last packet that the task has accepted, and
// hands every packet to the task on the line's thread.
#pragma once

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
    ProjectGuid ExpectedProject() const override { return subscription_->Get().projectGuid; }
    void OnStarted(PacketChannel& channel, int peerProtocol, bool sameRun) override;
    void OnData(PacketChannel& channel, ByteView packet) override;
    void OnEnded(bool byError) override { resumePoint_.Ended(Deadline::Clock::now(), byError); }

    const int index_;
    const NodeStream& stream_;
    const SharedSubscription subscription_;
    ResumePoint resumePoint_;
};

}  // namespace velmora
