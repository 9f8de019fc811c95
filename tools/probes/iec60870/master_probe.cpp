// iecmasterprobe: sends commands to one IEC 60870-5 station by hand, and shows what it sends.
#include <algorithm>

#include "core/format/formats.h"
#include "core/time/date_time.h"
#include "drivers/field/iec60870/types.h"
#include "drivers/field/iecmaster/iecmaster.h"
#include "platform/os/numbers.h"
#include "tools/probes/iec60870/line_dialogue.h"

namespace velmora::probe {
namespace {

using namespace iec60870;

constexpr IecRole kMaster{.isMaster = true,
                          .highestCommonAddress = 65535,
                          .checkOptions = Iec870cCheckLineOptions,
                          .createLine = Iec870cCreateLine,
                          .deleteLine = Iec870cDeleteLine,
                          .setOptions = Iec870cSetLineOptions,
                          .createDevice = Iec870cCreateDevice};

int AskObjectAddress() {
    return AskWithin("object address", 0, kHighestObjectAddress, "is invalid object address");
}

int AskCommandType() {
    Print("\nCommand type menu\n-----------------\n");
    for (int typeId = kSingleCommand; typeId <= kLastProcessCommand; ++typeId) {
        if (TypeOf(typeId).IsCoded()) Print("%d. %s\n", typeId, Mnemonic(typeId));
    }
    Print("\n");
    const int typeId = Ask("command type", kSingleCommand);
    if (!IsProcessCommand(typeId) || !TypeOf(typeId).IsCoded()) AbortCommand("%d is invalid command type\n", typeId);
    return typeId;
}

int AskDuration() {
    Print("\nCommand duration menu\n---------------------\n");
    Print("0. No additional definition\n1. Short pulse\n2. Long pulse\n3. Peristent output\n\n");
    const int duration = Ask("command duration", 0);
    if (duration < 0 || duration > kPersistent) AbortCommand("%d is invalid command duration\n", duration);
    return duration;
}

// A normalized set point is typed as the value it stands for, from -1 to just under 1, as the others are; the
// driver sends the 16 bits of the command's value as they are.
double AskCommandValue(int typeId) {
    constexpr std::int32_t kFullScale = 32768;
    const double value = AskReal("command value", "0");
    if (!TypeOf(typeId).IsNormalized()) return value;
    if (!(value >= -1 && value < 1)) AbortCommand("%g is invalid normalized value\n", value);
    return std::min(RoundClamped<std::int32_t>(value * kFullScale), kFullScale - 1);
}

void Send(const IecLineDialogue& line, int typeId, int address = 0, double value = 0, int qualifier = 0) {
    const IecInfoObject command{typeId, line.CommonAddress(), address, DtGetUtcTime(), value};
    Iec870cSendQuery(line.Handle(), command, qualifier, 0, nullptr, nullptr);
}

void SendControlCommand(const IecLineDialogue& line) {
    const int address = AskObjectAddress();
    const int typeId = AskCommandType();
    const double value = AskCommandValue(typeId);
    Send(line, typeId, address, value, TypeOf(typeId).SharesOctet() ? AskDuration() : 0);
}

void PrintObject(const IecInfoObject& object) {
    Print("Object Type: %s (%d)\nCommon ASDU addr: %d\nObject addr: %d\nTime stamp: %s\nValue: %g\nStatus: 0x%08X\n\n",
          IecTypeIdName(object.typeId), object.typeId, object.commonAddress, object.objectAddress,
          DtDateTimeToStr(object.time), object.value, object.Quality().Bits());
}

void TrackData(const IecLineDialogue& line) {
    constexpr std::size_t kMostAtOnce = 1024;
    IecObjects objects(kMostAtOnce);
    Print("Tracking sporadic data, press ESC to cancel...\n");
    const Keyboard keyboard;
    do {
        const int count = Checked(Iec870cGetDeviceData(line.Handle(), line.Device(), objects),
                                  "Unable to get device data. Error code %d\n");
        for (const IecInfoObject& object : std::span{objects}.first(count)) PrintObject(object);
    } while (!keyboard.EscapePressed(std::chrono::milliseconds{line.Options().serial.scanDelay}));
}

void RunMasterProbe() {
    IecLineDialogue line{kMaster};
    const auto askGroup = [] { return AskWithin("group number", 1, kLastGroup, "is invalid group number"); };
    line.Run({
        {'s', "Track sporadic data", [&] { TrackData(line); }},
        {'c', "Control command", [&] { SendControlCommand(line); }},
        {'g', "General interrogation", [&] { Send(line, kInterrogation); }},
        {'G', "Group interrogation", [&] { Send(line, kInterrogation, 0, askGroup()); }},
        {'r', "Read data command", [&] { Send(line, kRead, AskObjectAddress()); }},
        {'C', "Clock synchronization", [&] { Send(line, kClockSync); }},
    });
}

}  // namespace
}  // namespace velmora::probe

int main() {
    return velmora::probe::RunProbe({velmora::Iec870cSetLogProc}, velmora::probe::RunMasterProbe);
}
