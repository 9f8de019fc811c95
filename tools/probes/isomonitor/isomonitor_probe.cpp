// isomonitorprobe: listens to an insulation monitor on a line and prints its latest readings.
#include <array>

#include "drivers/devices/isomonitor/isomonitor.h"
#include "platform/os/bytes.h"
#include "tools/probes/frame/line.h"

namespace velmora::probe {
namespace {

constexpr IrdhLineOptions kStartOptions{
    .serial = {.baudRate = 9600,
               .dataBits = 8,
               .parity = 'N',
               .stopBits = 1,
               .firstByteTimeout = 500,
               .lastByteTimeout = 100},
    .inactivityTimeData = 30000,
    .inactivityTimeLine = 120000,
};

// By the monitor's fault code; the monitor reports its measurement kind as a character, which names none of them.
constexpr std::array<std::string_view, 4> kFaults{"Faults: No measures faults\n", "Faults: AC fault\n",
                                                  "Faults: DC+ falut\n", "Faults: DC- fault\n"};

std::string_view OnOff(std::int32_t state) {
    return state != 0 ? "On" : "Off";
}

void PrintData(const Line& line) {
    IrdhLineData data{};
    Checked(IrdhGetLineData(line.Handle(), WritableBytesOf(data)), "Unable to get line data. Error code %d\n");
    Print("\n");
    Print("Data %s\n", data.online != 0 ? "Valid" : "Not valid");
    Print("Value: %d\n", +data.value);
    Print("Threshold 1: %d\n", +data.threshold1);
    Print("Threshold 1 Alarm: %s\n", OnOff(data.alarm1));
    Print("Threshold 2: %d\n", +data.threshold2);
    Print("Threshold 2 Alarm: %s\n", OnOff(data.alarm2));
    Print("K1 state: %s\n", OnOff(data.k1));
    Print("K2 state: %s\n", OnOff(data.k2));
    if (data.measurement >= 0 && data.measurement < std::ssize(kFaults)) Write(kFaults[data.measurement]);
}

void RunIsomonitorProbe() {
    IrdhLineOptions options = kStartOptions;
    const std::string name = AskSerialLine(options.serial);
    Line line{IrdhCreateLine(kProbeOwner, name, options), name, IrdhDeleteLine};
    line.Announce();
    const auto apply = [&] { IrdhSetLineOptions(line.Handle(), options); };
    line.Run({.changeOptions =
                  [&] {
                      AskSerialFormat(options.serial, kStartOptions.serial);
                      options.inactivityTimeData = Ask("Data Inactivity Time", kStartOptions.inactivityTimeData);
                      options.inactivityTimeLine = Ask("Line Inactivity Time", kStartOptions.inactivityTimeLine);
                      apply();
                  },
              .changeTimeouts =
                  [&] {
                      options.serial.firstByteTimeout =
                          Ask("COM first byte timeout", kStartOptions.serial.firstByteTimeout);
                      apply();
                  },
              .commands = {{'d', "Print data", [&] { PrintData(line); }}}});
}

}  // namespace
}  // namespace velmora::probe

int main() {
    return velmora::probe::RunProbe({velmora::IrdhSetLogProc}, velmora::probe::RunIsomonitorProbe);
}
