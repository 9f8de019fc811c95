// A stream from a peer, as each end of each port would cut it into packets, and the way of such a packet through the
// filter into archive records.
#include <cstdint>
#include <cstdlib>

#include "runtime/link/archive/archive_records.h"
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

void Cut(const Framing& framing, ByteView stream) {
    while (stream.size() >= framing.HeadSize()) {
        const PacketMeasure measure = MeasurePacket(framing, stream.first(framing.HeadSize()));
        if (measure.verdict != PacketMeasure::Verdict::Accepted) return;
        if (std::cmp_less(measure.size, framing.HeadSize())) std::abort();
        if (std::cmp_greater(measure.size, stream.size())) return;
        Take(stream.first(measure.size));
        stream = stream.subspan(measure.size);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    for (const Framing* framing :
         {&kDataServerFraming, &kDataClientFraming, &kEventServerFraming, &kEventClientFraming, &kControlServerFraming,
          &kControlClientFraming, &kLegacyDataFraming, &kLegacyControlFraming}) {
        Cut(*framing, std::as_bytes(std::span{data, size}));
    }
    return 0;
}
