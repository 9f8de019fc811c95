// What an insulation monitor may send: the input arrives in pieces whose sizes its first byte picks, and every message
// cut out of it is read.
#include <cstdlib>

#include "drivers/devices/isomonitor/message.h"

using namespace velmora;
using namespace velmora::isomonitor;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::size_t piece = data[0] % 70 + 1;
    const ByteView input = ByteView{reinterpret_cast<const std::byte*>(data), size}.subspan(1);
    const LineLog log{"fuzz"};
    MessageStream stream;
    for (std::size_t at = 0; at < input.size(); at += piece) {
        stream.Feed(input.subspan(at, std::min(piece, input.size() - at)));
        for (ByteView message = stream.Next(); !message.empty(); message = stream.Next()) {
            const std::optional<IrdhLineData> readings = ParseMessage(message, log);
            if (readings && (readings->k1 > 1 || readings->alarm2 > 1 || readings->value < 0)) std::abort();
        }
    }
    return 0;
}
