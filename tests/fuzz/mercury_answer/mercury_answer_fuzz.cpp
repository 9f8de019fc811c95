// An answer of a Mercury 230, checked as the line checks it and given to a meter at every step of its turn.
#include <array>
#include <cstring>
#include <vector>

#include "drivers/devices/mercury/mrc_device.h"

using namespace velmora;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    LogSetLevel(0);
    LineLog log{"fuzz"};
    mrc::Device meter{log, data[0] % 2, "582936"};
    meter.timeMask = 0xFFFFFFFF;
    meter.energyMask = 0xFFFFFFFF;
    meter.parameterMask = 0xFFFFFFFF;
    std::vector<std::byte> frame(size - 1);
    if (!frame.empty()) std::memcpy(frame.data(), data + 1, frame.size());
    std::array<std::byte, 64> request{};
    meter.BeginTurn();
    for (int step = 0; step < 80 && !meter.NextRequest(request).empty(); ++step) {
        std::vector<std::byte> copy = frame;
        if (!meter.TakeAnswer(step % 2 == 0 ? mrc::CheckAnswer(copy, log) : ByteView{copy})) break;
    }
    return 0;
}
