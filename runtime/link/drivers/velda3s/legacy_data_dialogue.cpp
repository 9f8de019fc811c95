#include "runtime/link/drivers/velda3s/legacy_data_dialogue.h"

#include "core/format/formats.h"

namespace velmora {

void LegacyDataDialogue::OnPacket(ByteView packet) {
    using enum LegacyRequestCode;
    const auto request = PacketAs<LegacyDataRequest>(packet);
    switch (const auto code = PacketAs<LegacyRequestCode>(packet)) {
        case Subscribe: return BeginSince(Transfer::Subscription, "SUBSCRIBE", request);
        case Calibrate: return BeginSince(Transfer::Subscription, "CALIBRATE", request);
        case GetArchive: return BeginSince(Transfer::Archive, "GET ARCHIVE", request);
        case GetData: return BeginSince(Transfer::Image, "GET DATA", request);
        case Synchronize:
            Log().Debug("Received packet %d - SYNCHRONIZE", code);
            return Begin(Transfer::Image, kFromPresentState);
        case Cid: return Log().Debug("Received packet %d - CID", code);
        case Ping: return Log().Debug("Received packet %d - PING", code);
    }
}

void LegacyDataDialogue::BeginSince(Transfer transfer, std::string_view name, const LegacyDataRequest& request) {
    const double since = request.since;
    Log().Debug("Received packet %d - %s since %s", request.code, name, DtDateTimeToStr(since));
    const auto find = finder_.Get();
    Begin(transfer, find ? find(connection_.line, connection_.slot, since) : 0);
}

void LegacyDataDialogue::Begin(Transfer transfer, double lastPacketNo) {
    transfer_ = transfer;
    lastPacketNo_ = lastPacketNo;
    if (transfer != Transfer::Subscription) connection_.worker.Wake();
}

void LegacyDataDialogue::OnNewData() {
    if (transfer_ == Transfer::None) return connection_.channel.Drop();

    const bool image = transfer_ == Transfer::Image;
    const auto stamp = [this](std::span<std::byte> packet) { Stamp(packet); };
    const bool mayHaveMore = source_.Push(connection_, lastPacketNo_, image, stamp) && !image;
    if (mayHaveMore) {
        connection_.worker.Wake();
    } else if (transfer_ != Transfer::Subscription) {
        transfer_ = Transfer::None;
    }
}

void LegacyDataDialogue::Stamp(std::span<std::byte> packet) const {
    Overwrite(packet, kLegacyPointsType);
    if (!LogEnabled(kLogDebug)) return;
    const auto head = PacketAs<LegacyPointsPacket>(packet);
    Log().Debug("Sending packet %d - POINTS, time %s, size %d bytes, point count %d", head.type,
                DtDateTimeToStr(head.time), head.recordBytes, head.count);
}

}  // namespace velmora
