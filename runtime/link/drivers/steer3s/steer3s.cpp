#include "runtime/link/drivers/steer3s/steer3s.h"

#include "runtime/link/engine/link_server.h"
#include "runtime/link/protocol/legacy_packets.h"

namespace velmora {
namespace {

constexpr int kDefaultPort = 7721;

Callback<PacketProc> receiver;

// Every pass ends with one packet to the client, whether it has sent one or not.
class LegacyControlDialogue : public ServerDialogue {
public:
    explicit LegacyControlDialogue(const ServerConnection& connection) : connection_{connection} {}

    void OnPacket(ByteView packet) override {
        const auto code = PacketAs<LegacyControlCode>(packet);
        if (code == LegacyControlCode::Ping) {
            connection_.channel.Log().Debug("Received packet %d - PING", code);
        } else if (code != LegacyControlCode::Blocking) {
            DeliverCommand(connection_, receiver, Underlying(code), packet);
        }
    }

    void EndPass() override {
        PacketChannel& channel = connection_.channel;
        if (channel.TakeKeepAliveTurn()) {
            channel.Log().Debug("Sending packet %d - PING", LegacyControlCode::Ping);
            channel.Send(BytesOf(LegacyControlCode::Ping));
        } else {
            channel.Log().Debug("Sending packet 0 - BLOCKING, count 0");
            channel.Send(BytesOf(LegacyBlockingPacket{}));
        }
    }

private:
    const ServerConnection connection_;
};

std::unique_ptr<ServerDialogue> MakeDialogue(const ServerConnection& connection) {
    return std::make_unique<LegacyControlDialogue>(connection);
}

LinkServer server{{
    .label = {"steer3s.tcp", "4.0.27.3"},
    .defaults = {kDefaultPort, kLongKeepAlive},
    .channel = {.framing = kLegacyControlFraming, .stallLevel = kLogWarning},
    .makeDialogue = MakeDialogue,
}};

}  // namespace

VELMORA_DEFINE_LINK_SERVER_EXPORTS(Steer3s, server)

// Wakes nobody, since every pass would put another packet on the wire.
int Steer3sSendNewData(int line) {
    return std::min(server.GetLineState(line), 0);
}

PacketProc Steer3sSetPacketProc(PacketProc procedure, void* user) {
    return receiver.Set(procedure, user);
}

}  // namespace velmora
