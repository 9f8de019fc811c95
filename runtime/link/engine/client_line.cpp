#include "runtime/link/engine/client_line.h"

namespace velmora {

int ClientProfile::CheckLineOptions(NodeClientLineOptions& options) const {
    constexpr int kConnectTimeout = 10'000;
    constexpr int kLineBreakTimeout = 60'000;
    defaults.Fill(options);
    if (options.connectTimeout == 0) options.connectTimeout = kConnectTimeout;
    if (options.lineBreakTimeout < 0) options.lineBreakTimeout = kLineBreakTimeout;
    return 0;
}

void ClientLine::Start() {
    const auto run = [this] { RunSessionLoop(worker_, *this); };
    const auto finish = [this] { Disconnect({}); };
    worker_.Start(log_, profile_.label, run, finish);
}

void ClientLine::SetOptions(const NodeClientLineOptions& options) {
    options_.Set(options);
    Wake();
}

bool ClientLine::Connect() {
    const NodeClientLineOptions options = Options();
    port_ = options.port;
    return client_.Connect(port_, options.connectTimeout);
}

void ClientLine::Converse() {
    PacketChannel channel{client_.Connection(), log_, worker_, profile_.channel};
    FollowOptions(channel);
    Greet(channel);
    while (channel.IsAlive()) {
        if (const ByteView packet = channel.Await(); !packet.empty()) Take(channel, packet);
        worker_.TakeWake();
        FollowOptions(channel);
        if (channel.IsAlive()) OnPass(channel);
        channel.SendTestIfDue();
    }
    Disconnect(channel.End());
}

void ClientLine::FollowOptions(PacketChannel& channel) const {
    const NodeClientLineOptions options = Options();
    channel.SetTimeouts(options.writeTimeout, options.keepAliveTimeout);
    if (options.port != port_) channel.Drop();
}

void ClientLine::Greet(PacketChannel& channel) const {
    log_.Debug("Sending packet %d - INIT, protocol %d", NodePacketType::Init, profile_.protocol);
    channel.Send(BytesOf(NodeInitPacket{.protocol = profile_.protocol}));
}

void ClientLine::Take(PacketChannel& channel, ByteView packet) {
    switch (TypeOf(packet)) {
        case NodePacketType::State: return TakeState(channel, PacketAs<NodeStatePacket>(packet));
        case NodePacketType::Test:
            channel.NoteTest();
            if (packet.size() >= sizeof(NodeVouchingTestPacket))
                OnVouched(PacketAs<NodeVouchingTestPacket>(packet).vouchedAt);
            return;
        default: return OnData(channel, packet);
    }
}

void ClientLine::TakeState(PacketChannel& channel, const NodeStatePacket& state) {
    log_.Debug("Received packet %d - STATE, protocol %d, project %s, start at %d", state.header.type, state.protocol,
               state.project, state.startTime);
    const bool known = peerStartTime_ != 0;
    const bool restarted = known && peerStartTime_ != state.startTime;
    if (restarted) log_.Print(kLogWarning, "Node RESTART detected");

    const ProjectGuid expected = ExpectedProject();
    if (!expected.Empty() && expected.View() != state.project.View()) {
        log_.Print(kLogError, "Project MISMATCH detected");
        return channel.Drop();
    }
    peerStartTime_ = state.startTime;
    OnStarted(channel, state.protocol, known && !restarted);
    started_ = true;
}

void ClientLine::Disconnect(ChannelEnd end) {
    if (!client_.IsConnected()) return;
    started_ = false;
    OnEnded(end.byError);
    if (profile_.resetOnClose) client_.Connection().DiscardUnsent();
    client_.Close(end.cause);
}

}  // namespace velmora
