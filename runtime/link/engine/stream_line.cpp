#include "runtime/link/engine/stream_line.h"

#include "core/records/link_packet.h"

namespace velmora {

StreamLine::StreamLine(int index, std::string_view host, const NodeClientLineOptions& options,
                       const StreamProfile& profile, SharedSubscription subscription)
    : ClientLine{profile.client, host, options},
      index_{index},
      stream_{profile.stream},
      subscription_{std::move(subscription)} {
    Start();
}

void StreamLine::OnStarted(PacketChannel& channel, int /*peerProtocol*/, bool sameRun) {
    NodeStartPacket start;
    start.header.type = stream_.startType;
    start.lastPacketNo = resumePoint_.Resume({.archives = subscription_->Get().archives,
                                              .sameRun = sameRun,
                                              .lineBreakTimeout = Options().lineBreakTimeout,
                                              .now = Deadline::Clock::now()});
    Log().Debug("Sending packet %d - %s, last packet %.f", stream_.startType, stream_.startName, start.lastPacketNo);
    channel.Send(BytesOf(start));
}

void StreamLine::OnData(PacketChannel& channel, ByteView packet) {
    const auto header = PacketAs<LinkPacketHeader>(packet);
    Log().Debug("Received packet %d - %s, node %d, packet no %.f, %s count %d", stream_.packetType, stream_.packetName,
                header.node, header.packetNo, stream_.recordName, header.count);

    const Subscription task = subscription_->Get();
    if (task.packetProc && task.packetProc(index_, 0, packet, task.user) < 0) return channel.Discard(CloseCause::Own);
    resumePoint_.Accepted(header.packetNo);
}

}  // namespace velmora
