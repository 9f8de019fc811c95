// alarmcidprobe: one Contact ID receiver line; the events that it has taken, once or as they come.
#include <array>

#include "drivers/field/alarmcid/alarmcid.h"
#include "tools/probes/frame/line.h"

namespace velmora::probe {
namespace {

constexpr SerialLineOptions kStart{
    .baudRate = 9600, .dataBits = 8, .parity = 'N', .stopBits = 1, .firstByteTimeout = 30000, .lastByteTimeout = 100};
constexpr std::chrono::milliseconds kTrackPause{300};

class AlarmcidProbe {
public:
    void Run() {
        PrintStartMenu();
        options_ = kStart;
        const std::string port = AskSerialLine(options_);
        Line line{AlarmcidCreateLine(kProbeOwner, 1, kAlarmcidFormatContactId, port, options_), port,
                  AlarmcidDeleteLine};
        line.Announce();
        line_ = line.Handle();
        line.Run({.changeOptions =
                      [this] {
                          AskSerialFormat(options_, kStart);
                          AlarmcidSetLineOptions(line_, options_);
                      },
                  .changeTimeouts =
                      [this] {
                          options_.firstByteTimeout = Ask("COM first byte timeout", kStart.firstByteTimeout);
                          options_.lastByteTimeout = Ask("COM last byte timeout", kStart.lastByteTimeout);
                          AlarmcidSetLineOptions(line_, options_);
                      },
                  .commands =
                      {
                          {'d', "Print new messages", [this] { PrintNew(); }},
                          {'f', "Track new messages", [this] { TrackNew(); }},
                      }});
    }

private:
    // An error of the driver counts as an empty buffer.
    int TakeEvents() { return std::max(AlarmcidGetLineData(line_, events_), 0); }

    static void PrintEvent(PrintfFormat<int, int, int, int> format, std::int32_t number) {
        std::int32_t type = 0, code = 0, group = 0, zone = 0;
        AlarmcidDecodeMsg(number, type, code, group, zone);
        Print(format, type, code, group, zone);
    }

    void PrintNew() {
        const int count = TakeEvents();
        if (count < 1) AbortCommand("No new messages\n");
        Print("Got %d messages\n", count);
        for (int i = 0; i < count; ++i) PrintEvent("Message type %d, code %d, group %d, zone %d\n", events_[i]);
    }

    void TrackNew() {
        Print("Tracking messages, press ESC to cancel...\n");
        const Keyboard keyboard;
        do {
            const int count = TakeEvents();
            for (int i = 0; i < count; ++i) {
                PrintEvent("\rReceived message type %d, code %d, group %d, zone %d\n", events_[i]);
            }
            if (count == 0) Print("\r?");
        } while (!keyboard.EscapePressed(kTrackPause));
        Print("\rTracking canceled\n");
    }

    SerialLineOptions options_;
    std::array<std::int32_t, kAlarmcidEventBuffer> events_{};
    int line_ = -1;
};

}  // namespace
}  // namespace velmora::probe

int main() {
    using namespace velmora;
    return probe::RunProbe({AlarmcidSetLogProc}, [] { probe::AlarmcidProbe{}.Run(); });
}
