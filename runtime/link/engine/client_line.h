// The engine of the three client drivers: a line to one peer, whose thread connects, shakes hands and keeps the
// connection alive. A derived line calls Start at the end of its constructor, and Stop in its destructor.
#pragma once

#include "drivers/common/line_loops.h"
#include "drivers/common/line_table.h"
#include "drivers/common/shared_options.h"
#include "drivers/common/tcp_client.h"
#include "runtime/link/drivers/line_options.h"
#include "runtime/link/engine/option_defaults.h"
#include "runtime/link/engine/packet_channel.h"

namespace velmora {

struct ClientProfile {
    ThreadLabel label;
    LineDefaults defaults;
    ChannelProfile channel;
    int protocol = 0;
    bool resetOnClose = false;  // so that nothing still unsent reaches the server after the connection has ended

    int CheckLineOptions(NodeClientLineOptions& options) const;
};

class ClientLine : private SessionLine {
public:
    virtual ~ClientLine() = default;

    void Stop() { worker_.Stop(); }
    const std::string& Host() const { return log_.Name(); }
    int Port() const { return options_.Get().port; }
    int State() const { return worker_.LineState(started_); }

    // Another port drops the connection.
    void SetOptions(const NodeClientLineOptions& options);

protected:
    ClientLine(const ClientProfile& profile, std::string_view host, const NodeClientLineOptions& options)
        : profile_{profile}, log_{host}, options_{options} {}

    void Start();
    void Wake() const { worker_.Wake(); }
    const LineLog& Log() const { return log_; }
    NodeClientLineOptions Options() const { return options_.Get(); }
    int PeerStartTime() const { return peerStartTime_; }  // of the last STATE; on the line's thread

private:
    // These run on the line's thread. `sameRun` says that the server has not restarted since its last STATE.
    virtual ProjectGuid ExpectedProject() const = 0;
    virtual void OnStarted(PacketChannel& channel, int peerProtocol, bool sameRun) = 0;
    virtual void OnData(PacketChannel& /*channel*/, ByteView /*packet*/) {}
    virtual void OnVouched(double /*vouchedAt*/) {}  // a TEST that vouches for what the server had sent
    virtual void OnPass(PacketChannel& /*channel*/) {}
    virtual void OnEnded(bool byError) = 0;

    bool Connect() final;
    void Converse() final;
    void FollowOptions(PacketChannel& channel) const;
    void Greet(PacketChannel& channel) const;
    void Take(PacketChannel& channel, ByteView packet);
    void TakeState(PacketChannel& channel, const NodeStatePacket& state);
    void Disconnect(ChannelEnd end);

    const ClientProfile& profile_;
    LineLog log_;
    SharedOptions<NodeClientLineOptions> options_;
    std::atomic<bool> started_ = false;
    int port_ = 0;
    int peerStartTime_ = 0;
    Worker worker_;
    TcpClient client_{log_, worker_.StopFd()};
};

// A library's lines. A host may have several, on different ports.
template <class Line>
class ClientLines : public LineTable<Line> {
public:
    // The line is made of its index, the host, the options and `more`.
    template <class... More>
    int Create(std::string_view host, const NodeClientLineOptions& options, const More&... more) {
        host = CutLineName(host);
        return LineTable<Line>::Create(
            [&](const Line& line) { return line.Host() == host && line.Port() == options.port; },
            [&](int index) { return std::make_shared<Line>(index, host, options, more...); });
    }

    int State(int line) const {
        return this->With(line, [](const Line& found) { return found.State(); });
    }

    std::string Name(int line) const {
        std::string name;
        this->With(line, [&](const Line& found) { name = found.Host(); });
        return name;
    }
};

}  // namespace velmora

#define VELMORA_DEFINE_LINK_CLIENT_EXPORTS(Prefix, lines) \
    int Prefix##DeleteLine(int line) {                    \
        return (lines).Delete(line);                      \
    }                                                     \
    int Prefix##GetLineState(int line) {                  \
        return (lines).State(line);                       \
    }                                                     \
    std::string Prefix##GetLineName(int line, int) {      \
        return (lines).Name(line);                        \
    }                                                     \
    VELMORA_DEFINE_LOG_EXPORTS(Prefix)
