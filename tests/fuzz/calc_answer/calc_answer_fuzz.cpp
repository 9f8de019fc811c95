// An answer of a heat or gas calculator, given to a device at every step of its turn, whether its CRC holds or not.
#include <array>
#include <cstdlib>

#include "drivers/devices/gascalc/spg_device.h"
#include "drivers/devices/heatcalc/spt_device.h"

using namespace velmora;
using namespace velmora::calc;

namespace {

template <class Device>
void Run(Device& device, ByteView answer, int steps) {
    std::array<std::byte, 5700> request{};
    device.BeginTurn();
    for (int step = 0; step < steps; ++step) {
        if (device.NextRequest(request).empty()) break;
        device.TakeAnswer(answer);
    }
    CalcReadValues(answer, true, [](const CalcValue& value) {
        if (value.value.empty()) std::abort();
    });
    CalcCheckFrame(answer);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    LogSetLevel(0);
    LineLog log{"fuzz"};
    const int steps = data[0] % 64 + 1;
    const int address = data[1] % 2 == 0 ? 5 : kUnaddressed;
    const ByteView answer = std::as_bytes(std::span{data + 2, size - 2});
    constexpr std::uint32_t kAll = 0xFFFFFFFF;

    SptDevice heat{log, address, data[1] % 3, 1 + data[1] / 128, {kAll, kAll, kAll, kAll, kAll}};
    Run(heat, answer, steps);
    SpgDevice gas{log, address, 1 + data[1] / 128, {kAll, kAll, {kAll, kAll}}};
    Run(gas, answer, steps);
    return 0;
}
