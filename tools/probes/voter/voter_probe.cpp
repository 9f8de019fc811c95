// voterprobe: the UCR-2 voter line: its state and mode, the collision count, the strobe and switch lock, and a
// master's work cycle emulated by strobe pulses.
#include <array>
#include <thread>

#include "drivers/field/voter/voter.h"
#include "tools/probes/frame/line.h"

namespace velmora::probe {
namespace {

using std::chrono::milliseconds;

constexpr SerialLineOptions kStart{.baudRate = 38400,
                                   .dataBits = 8,
                                   .parity = 'N',
                                   .stopBits = 1,
                                   .firstByteTimeout = 90,
                                   .lastByteTimeout = 10,
                                   .retryCount = 3};
constexpr milliseconds kStrobeLength{50};
constexpr int kLongestCycle = 60000;

std::string StateText(std::uint8_t state) {
    std::string text = state & kVoterOnline ? "ONLINE " : "OFFLINE ";
    if (state & kVoterMasterA) text += "A ";
    if (state & kVoterMasterB) text += "B ";
    if (state & kVoterErrorA) text += "ERROR_A ";
    if (state & kVoterErrorB) text += "ERROR_B ";
    return text;
}

std::string ModeText(std::uint8_t mode) {
    std::string text = mode & kVoterManual ? "MANUAL " : "AUTO ";
    if (mode & kVoterReserve) text += "RESERVE ";
    if (mode & kVoterNoSwitch) text += "NOSWITCH ";
    return text;
}

class VoterProbe {
public:
    void Run() {
        PrintStartMenu();
        options_ = kStart;
        const std::string port = AskSerialName();
        Line voter{VoterOpen(kProbeOwner, 1, port, options_), port, VoterClose, "voter"};
        Print("Voter %s is opened\n", port);
        const auto confirmed = [&](auto change, std::string_view what) {
            return [&, change, what] {
                change();
                VoterSetOptions(0, options_);
                Print("Line %s %s changed\n", port, what);
            };
        };
        RunCommands({confirmed([this] { AskSerialFormat(options_, kStart); }, "options"),
                     confirmed(
                         [this] {
                             options_.firstByteTimeout = Ask("COM first byte timeout", kStart.firstByteTimeout);
                             options_.lastByteTimeout = Ask("COM last byte timeout", kStart.lastByteTimeout);
                             options_.retryCount = Ask("COM retry count", kStart.retryCount);
                         },
                         "timeouts"),
                     {
                         {'d', "Print device data", [] { PrintData(); }},
                         {'c', "Write collisions", [] { WriteCollisions(); }},
                         {'s', "Write strobe and switch lock", [] { WriteControl(); }},
                         {'w', "Emulate work cycle", [] { EmulateCycle(); }},
                     }});
        voter.Close();
        Print("Voter %s closed\n", port);
    }

private:
    static std::array<std::uint8_t, kVoterStatusSize> ReadStatus() {
        std::array<std::uint8_t, kVoterStatusSize> status{};
        Checked(VoterRead(0, std::as_writable_bytes(std::span{status})), "Unable to get voter data. Error code %d\n");
        return status;
    }

    static void PrintData() {
        const auto status = ReadStatus();
        Print("State   0x%02X  %s\n", static_cast<int>(status[0]), StateText(status[0]));
        Print("Mode    0x%02X  %s\n", static_cast<int>(status[1]), ModeText(status[1]));
    }

    static void WriteCollisions() {
        constexpr int kMost = 255;
        const int collisions = Ask("collisions (0..255)", 0);
        // The driver sends the low byte: a negative count would reach the voter as a large one.
        if (collisions < 0 || collisions > kMost) AbortCommand("%d is invalid collisions\n", collisions);
        Checked(VoterWrite(0, collisions), "Unable to write collisions. Error code %d\n");
    }

    static void WriteControl() {
        const int strobe = Ask("strobe state (0/1)", 0);
        // A negative state would set every bit of the control byte, the switch lock among them.
        if (strobe < 0 || strobe > 1) AbortCommand("%d is invalid strobe state\n", strobe);
        const int lock = Ask("switch lock state (0/1)", 0);
        if (lock < 0 || lock > 1) AbortCommand("%d is invalid switch lock state\n", lock);
        Checked(VoterCtrl(0, strobe + 2 * lock), "Unable to write strobe. Error code %d\n");
    }

    // Strobe on, a pause, strobe off; false when either write fails.
    static bool PulseStrobe() {
        if (VoterCtrl(0, kVoterStrobe) < 0) return false;
        std::this_thread::sleep_for(kStrobeLength);
        return VoterCtrl(0, 0) >= 0;
    }

    static void EmulateCycle() {
        const int cycle = Ask("cycle size (0-60000)", 500);
        if (cycle > kLongestCycle) AbortCommand("%d is cycle size\n", cycle);
        std::array<std::uint8_t, 2> shown{};
        Print("Work cycle started, press ESC to stop...\n");
        const Keyboard keyboard;
        for (;;) {
            if (!PulseStrobe()) {
                Print("Unable to write strobe\n");
                break;
            }
            std::array<std::uint8_t, kVoterStatusSize> status{};
            if (VoterRead(0, std::as_writable_bytes(std::span{status})) < 0) {
                Print("Unable to get voter data. Error code %d\n", _wingeterrno());
                break;
            }
            if (status[0] != shown[0] || status[1] != shown[1]) {
                shown = {status[0], status[1]};
                Print("%s%s\n", StateText(status[0]), ModeText(status[1]));
            }
            const milliseconds rest = std::max(milliseconds{cycle} - kStrobeLength, milliseconds{0});
            if (keyboard.EscapePressed(rest)) break;
        }
        Print("\rWork cycle canceled\n");
    }

    SerialLineOptions options_;
};

}  // namespace
}  // namespace velmora::probe

int main() {
    using namespace velmora;
    return probe::RunProbe({VoterSetLogProc}, [] { probe::VoterProbe{}.Run(); });
}
