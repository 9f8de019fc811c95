// An answer of a CE303 meter, given to a meter at every step of its turn, whether its BCC holds or not.
#include <array>

#include "drivers/devices/energometer/ce303_device.h"

using namespace velmora;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    LogSetLevel(data[0] % 2 == 0 ? 0 : kLogDump);
    LineLog log{"fuzz"};
    const ByteView answer = std::as_bytes(std::span{data + 1, size - 1});
    constexpr std::uint32_t kAll = 0xFFFFFFFF;
    ce303::Device meter{log, 1, data[0], "296418", {kAll, kAll, kAll}};
    std::array<std::byte, 180> request{};
    std::array<std::byte, 180> copy{};
    const std::size_t count = std::min(copy.size(), answer.size());
    std::copy_n(answer.begin(), count, copy.begin());
    const SerialLineOptions options{.dataBits = static_cast<std::int8_t>(data[0] % 4 == 0 ? 8 : 7)};
    const ByteView checked = ce303::CheckAnswer(std::span{copy}.first(count), options, log);
    ce303::DumpFrame(answer);
    meter.BeginTurn();
    for (int step = 0; step < 90; ++step) {
        if (meter.NextRequest(request).empty()) break;
        // Sign-on and the link rows get a good answer, so that the parameters see the noise.
        if (step == 0)
            meter.TakeAnswer(std::as_bytes(std::span{"/ABC5CE303\r\n", 12}));
        else if (step == 1)
            meter.TakeAnswer(std::as_bytes(std::span{"\x01P0\x02(1)\x03\x00", 8}));
        else if (step == 2)
            meter.TakeAnswer(std::as_bytes(std::span{"\x06", 1}));
        else
            meter.TakeAnswer(checked.empty() ? answer : checked);
    }
    return 0;
}
