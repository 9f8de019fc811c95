// An answer of a PSCh-3TA, checked as the line checks it and given to a meter at every step of its turn, and its data
// decoded as every command's.
#include <array>
#include <cstring>
#include <vector>

#include "drivers/devices/pschmeter/psch_device.h"

using namespace velmora;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    LogSetLevel(0);
    LineLog log{"fuzz"};
    psch::Device meter{log, data[0] % 2, 7, "93641", 0xFFFFFFFF};
    const std::string_view text{reinterpret_cast<const char*>(data + 1), size - 1};
    std::vector<std::byte> frame(size - 1);
    if (!frame.empty()) std::memcpy(frame.data(), text.data(), frame.size());
    std::array<std::byte, 64> request{};
    meter.BeginTurn();
    for (int step = 0; step < 30 && !meter.NextRequest(request).empty(); ++step) {
        std::vector<std::byte> copy = frame;
        meter.TakeAnswer(step % 2 == 0 ? psch::CheckAnswer(copy, log) : ByteView{copy});
    }
    std::array<std::byte, kPschDataSize> block{};
    for (const char* command : {"D", "L", "E", "S", "C", "GS", "R", "Z", "??", "=M"})
        psch::Decode(command, text, block);
    psch::DumpFrame(frame);
    return 0;
}
