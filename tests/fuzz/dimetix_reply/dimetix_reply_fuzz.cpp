// What a distance sensor may answer: the input, after a first byte that picks the sensor, is checked as a frame and
// then taken as the reply to a read and to a command.
#include <cstdlib>
#include <vector>

#include "drivers/devices/dimetix/replies.h"

using namespace velmora;
using namespace velmora::dimetix;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const int sensor = data[0] % kFlsSensors;
    std::vector<std::byte> frame(reinterpret_cast<const std::byte*>(data) + 1,
                                 reinterpret_cast<const std::byte*>(data) + size);
    const LineLog log{"fuzz"};
    const ByteView reply = CheckReply(frame, log);
    FlsDeviceData record{};
    const bool answered = TakeReading(reply, sensor, record, log);
    if (!answered && record.quality != 0) std::abort();  // no reply changes nothing
    CommandResult(reply);
    return 0;
}
