// Requests to an FT3 slave. The input is a series of counted pieces; each is tried as what was read from the port, and
// then as the data of a sound frame.
#include <unistd.h>

#include <cstdlib>

#include "drivers/field/frameslave/responder.h"

using namespace velmora;
using namespace velmora::ft3;

namespace {

// Enough points for replies of several packets.
std::unique_ptr<Image> MakeImage() {
    constexpr int kPoints = 100;
    std::unique_ptr<Image> image = Image::Create(getpid(), "fuzz", 0, {{}, {8, kPoints, 0}, kPoints});
    std::vector<int> points;
    for (int pointNo = 0; pointNo < kPoints; ++pointNo) points.push_back(pointNo);
    image->Configure(1, points, points, {20, 60, 20});
    for (const int pointNo : points) {
        const FrameslavePointUpdate record{.pointNo = pointNo};
        const auto dataClass = static_cast<std::int8_t>(pointNo < 20 ? 1 : pointNo < 80 ? 2 : 3);
        image->Update({&record, 1}, {&dataClass, 1});
    }
    return image;
}

void Ask(Responder& responder, ByteView received) {
    const ByteView reply = responder.Answer(FindFrame(received));
    if (!reply.empty() && !DecodeFrame(reply).fault.empty()) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    LogSetLevel(0);
    static const std::unique_ptr<Image> image = MakeImage();
    const SlaveProcedures procedures;
    Responder responder{*image, 0, procedures};
    for (ByteReader in{std::as_bytes(std::span{data, size})}; !in.AtEnd();) {
        const int control = in.U8();
        const ByteView piece = in.Take(in.U8() % kPacketSize);
        Ask(responder, piece);
        Ask(responder, EncodeFrame(control, 1, piece));
    }
    return 0;
}
