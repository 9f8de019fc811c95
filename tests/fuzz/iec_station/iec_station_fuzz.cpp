// Requests to an IEC 60870-5-101 station. The input is a series of counted pieces; each is tried as a whole frame, and
// then as the function and the ASDU of a sound one.
#include <cstdlib>

#include "drivers/field/iec60870/ft12.h"
#include "drivers/field/iecslave/secondary_link.h"

using namespace velmora;
using namespace velmora::iec60870;

namespace {

constexpr IecFieldSizes kSizes = UsualSizes(IecLineType::Serial);

int GetObjects(int, int, int, int address, int, int, IecObjects* objects, int* newData, double*, void*) {
    if (newData) *newData = 0;
    objects->assign(address % 300, {.typeId = address / 300 % 128, .commonAddress = 1, .time = 45000});
    return static_cast<int>(objects->size());
}

void Ask(Station& station, const LineLog& log, ByteView frame) {
    std::vector<CommandCall> undecided;
    const Bytes answer = AnswerLinkFrame(station, log, kSizes, frame, undecided);
    for (const CommandCall& call : undecided) {
        const bool late = call.command.objectAddress % 2 != 0;  // as a line refuses one that waited too long
        ConfirmLater(station, call.command.commonAddress,
                     late ? Refuse(station.Peer(), call) : Decide(station.Peer(), call));
    }
    if (answer.empty()) return;
    if (!Ft12CheckFrame(answer, kResponseNoun).empty() || !Ft12DecodeFrame(answer, 1).fault.empty()) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    LogSetLevel(0);
    const LineLog log{"fuzz"};
    StationProcedures procedures;
    procedures.getObjects.Set(GetObjects, nullptr);
    Station station{{0, 0, log, procedures}, {}};
    station.AddDevice(1);
    station.Find(1)->link.linkReset = true;

    for (ByteReader in{std::as_bytes(std::span{data, size})}; !in.AtEnd();) {
        const int control = in.U8();
        const ByteView piece = in.Take(in.U8() % (kLongestFt12Body - 1));
        Ask(station, log, piece);
        const LinkFrame frame{control & 0x0F, true, (control & 0x20) != 0, true, 1, !piece.empty(), piece};
        Ask(station, log, Ft12EncodeFrame(frame, 1));
    }
    return 0;
}
