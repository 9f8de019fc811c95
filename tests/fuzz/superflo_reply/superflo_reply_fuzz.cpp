// A reply of a SuperFlo 21B or IIE, checked as the line checks it and given to a device at every step of its turn.
#include <array>
#include <vector>

#include "drivers/devices/superflo21/superflo21_codec.h"
#include "drivers/devices/superflo2e/superflo2e_codec.h"

using namespace velmora;

namespace {

void Run(const superflo::Model& model, ByteView (*check)(std::span<std::byte>, const LineLog&), int address,
         std::span<const std::uint8_t> reply, int steps) {
    LineLog log{"fuzz"};
    superflo::Device device{log, model, address, 0xFFFF, 0xFFFF};
    std::array<std::byte, 300> request{};
    device.BeginTurn();
    for (int step = 0; step < steps; ++step) {
        if (device.NextRequest(request).empty()) break;
        std::vector<std::byte> frame(reinterpret_cast<const std::byte*>(reply.data()),
                                     reinterpret_cast<const std::byte*>(reply.data() + reply.size()));
        // Unchecked too, as a reply that passed a check could still be anything after its head.
        const ByteView answer = step % 2 == 0 ? check(frame, log) : ByteView{frame};
        device.TakeAnswer(answer);
    }
    std::array<std::byte, 1200> data{};
    const ByteView block = device.Data();
    std::copy(block.begin(), block.end(), data.begin());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    LogSetLevel(0);
    const int steps = data[0] % 32 + 1;
    const std::span<const std::uint8_t> reply{data + 2, size - 2};
    Run(superflo21::kModel, superflo21::CheckReply, data[1] % 255, reply, steps);
    Run(superflo2e::kModel, superflo2e::CheckReply, data[1] % 255 + 1, reply, steps);
    return 0;
}
