// A stream from a peer, as each end of each port would cut it into packets, and the way of such a packet through the
// filter into archive records; on the control port, what the book of outcomes makes of its orders, commits and
// queries.
#include <cstdint>
#include <cstdlib>
#include <map>
#include <optional>
#include <vector>

#include "runtime/link/archive/archive_records.h"
#include "runtime/link/engine/outcome_book.h"
#include "runtime/link/engine/packet_channel.h"
#include "runtime/link/protocol/framing.h"
#include "runtime/link/queues/record_kind.h"

using namespace velmora;

namespace {

void Take(ByteView packet) {
    Bytes kept;
    const auto isOdd = [](int number) { return number % 2 != 0; };
    int count = 0;
    const auto archive = [&](int number, const auto& record) {
        --count;
        if (!isOdd(number) || FormatArchiveRecord({}, number, record, HeaderOf(kept)).back() != '\n') std::abort();
    };
    count += FilterPacket(kPointRecords, packet, isOdd, kept);
    ForEachPackedPoint(kept, archive);
    count += FilterPacket(kEventRecords, packet, isOdd, kept);
    ForEachPackedEvent(kept, archive);
    if (count != 0) std::abort();
}

// The server's connection: a ready order is held until its COMMIT, which the book notes, carried out for an odd
// ticket. A query is answered at once; it never tells carried out of what was not, nor anything else of what was.
class ControlServer {
public:
    void Take(ByteView packet) {
        switch (TypeOf(packet)) {
            case NodePacketType::Order: {
                const auto order = PacketAs<NodeOrderPacket>(packet);
                held_.insert_or_assign(order.ticket, order);
                break;
            }
            case NodePacketType::Commit: {
                const auto found = held_.find(PacketAs<NodeCommitPacket>(packet).ticket);
                if (found == held_.end()) break;
                const NodeOrderPacket order = found->second;
                held_.erase(found);
                if (!book_.Begin(order)) break;
                const NodeOrderResult result =
                    order.ticket % 2 != 0 ? NodeOrderResult::Taken : NodeOrderResult::Ignored;
                book_.End(order, result);
                noted_.emplace_back(order, result);
                break;
            }
            case NodePacketType::Query: Ask(PacketAs<NodeQueryPacket>(packet)); break;
            default: break;
        }
    }

private:
    void Ask(const NodeQueryPacket& query) {
        const NodeOrderResult told = book_.Find(query, std::chrono::milliseconds{0});
        const NodeOrderPacket asked{.command = query.command, .ticket = query.ticket, .deadline = query.deadline};
        std::optional<NodeOrderResult> truth;
        for (const auto& [order, result] : noted_) {
            if (SameOrder(order, asked)) truth = result;
        }
        if (truth ? told != *truth : told == NodeOrderResult::Taken) std::abort();
    }

    OutcomeBook book_{0};
    std::map<std::uint32_t, NodeOrderPacket> held_;
    std::vector<std::pair<NodeOrderPacket, NodeOrderResult>> noted_;
};

template <class Taker>
void Cut(const Framing& framing, ByteView stream, Taker take) {
    while (stream.size() >= framing.HeadSize()) {
        const PacketMeasure measure = MeasurePacket(framing, stream.first(framing.HeadSize()));
        if (measure.verdict != PacketMeasure::Verdict::Accepted) return;
        if (std::cmp_less(measure.size, framing.HeadSize())) std::abort();
        if (std::cmp_greater(measure.size, stream.size())) return;
        take(stream.first(measure.size));
        stream = stream.subspan(measure.size);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    for (const Framing* framing :
         {&kDataServerFraming, &kDataClientFraming, &kEventServerFraming, &kEventClientFraming, &kControlServerFraming,
          &kControlClientFraming, &kLegacyDataFraming, &kLegacyControlFraming}) {
        Cut(*framing, std::as_bytes(std::span{data, size}), Take);
    }
    ControlServer server;
    Cut(kControlServerFraming, std::as_bytes(std::span{data, size}), [&](ByteView packet) { server.Take(packet); });
    return 0;
}
