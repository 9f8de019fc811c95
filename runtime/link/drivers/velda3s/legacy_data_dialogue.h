// What the previous generation's data server does for one client. There is no handshake: a request starts a transfer
// and replaces the one before, and a client without one is closed when the task next has new data.
#pragma once

#include "runtime/link/engine/link_server.h"
#include "runtime/link/protocol/legacy_packets.h"

namespace velmora {

class LegacyDataDialogue : public ServerDialogue {
public:
    LegacyDataDialogue(const ServerConnection& connection, const PacketSource& source,
                       const Callback<FindPacketProc>& finder)
        : connection_{connection}, source_{source}, finder_{finder} {}

    void OnPacket(ByteView packet) override;
    void OnNewData() override;

private:
    enum class Transfer {
        None,
        Subscription,  // every packet, from the next signal on
        Archive,       // the packets that are there, at once
        Image,         // one packet of present values, at once
    };

    void Begin(Transfer transfer, double lastPacketNo);
    void BeginSince(Transfer transfer, std::string_view name, const LegacyDataRequest& request);
    void Stamp(std::span<std::byte> packet) const;
    const LineLog& Log() const { return connection_.channel.Log(); }

    const ServerConnection connection_;
    const PacketSource& source_;
    const Callback<FindPacketProc>& finder_;
    Transfer transfer_ = Transfer::None;
    double lastPacketNo_ = 0;
};

}  // namespace velmora
