// watchdogprobe: arms the hardware watchdog of a board and keeps it alive. No board is supported here: the probe
// never opens a watchdog device, and refuses every type before arming anything.
#include <thread>

#include "tools/probes/frame/line.h"

namespace velmora::probe {
namespace {

struct Board {
    int type;
    std::string_view name;
};

constexpr Board kBoards[] = {
    {1, "VME SBS-or Mono-PC"},
    {2, "VME SBS-or V5C"},
    {3, "VME SBS-or VP5"},
    {4, "VME SBS-or VP6"},
    {5, "VME SBS-or VP7"},
    {11, "VME VMIC VMIVME-7751"},
    {21, "PC/104 Lippert Cool RoadRunner 2"},
    {31, "PC/104 Advantech PCM-3350"},
    {32, "PC/104 Advantech PCM-3370"},
    {33, "ARK-338x Advantech PCM-9380"},
    {34, "PC/104 Advantech PCM-3375"},
    {35, "PC/104 Advantech PCM-3355"},
    {36, "PC/104 Advantech PCM-3343"},
    {37, "Advantech UNO-1483G"},
    {41, "PC/104-Plus Fastwel CPC304"},
    {42, "VME64 Fastwel CPC600"},
    {51, "Quendal KM-0B"},
    {52, "Quendal KM-06"},
    {61, "Linux /dev/watchdog0"},
    {62, "Linux /dev/watchdog1"},
};

// The board layer. No type is supported here: the reset period is 0, and the other operations do nothing.
int QueryBoard(int /*type*/, int& watchdogTime) {
    watchdogTime = 0;
    return 0;
}
int ActivateBoard(int /*type*/, int /*watchdogTime*/) {
    return 0;
}
void ResetBoard() {}
void DeactivateBoard() {}

constexpr int kEscape = 27;
constexpr std::chrono::milliseconds kPoll{100};

[[noreturn]] void RunRebootSequence() {
    Print("REBOOT sequence activated.\n");
    constexpr int kStepsPerPrint = 10;
    for (long step = 1;; ++step) {
        std::this_thread::sleep_for(std::chrono::milliseconds{1});
        if (step % kStepsPerPrint == 0) Print("\r%.3f", static_cast<double>(step) / 1000);
    }
}

void KeepAlive(int resetPeriod) {
    const Keyboard keyboard;
    for (int countdown = resetPeriod;;) {
        if (const std::optional<char> key = keyboard.PollKey(kPoll)) {
            Print("\n");
            if (*key == kEscape) {
                DeactivateBoard();
                Print("Watchdog deactivated.\n");
                return;
            }
            if (*key == ' ') RunRebootSequence();
        }
        countdown -= static_cast<int>(kPoll.count());
        if (countdown < 1) {
            ResetBoard();
            Print("Watchdog reset.\n");
            countdown = resetPeriod;
        }
    }
}

void Run() {
    PrintStartMenu();
    for (const Board& board : kBoards) Print("%d. %s\n", board.type, board.name);
    Print("\n");
    const int type = AskPlain("PC type", 0);
    int watchdogTime = 0;
    const int resetPeriod = QueryBoard(type, watchdogTime);
    if (resetPeriod == 0) {
        Print("PC type %d is not supported on this machine.\n", type);
        throw ProbeAborted{};
    }
    Print("PC Type: %s\n", type == 0 ? std::string{"(none)"} : std::to_string(type));
    Print("Time: %d [ms]\nTime WD: %d [pt]\nReset: %d [ms]\n\n", 0, watchdogTime, resetPeriod);
    if (ActivateBoard(type, watchdogTime) == 0) {
        Print("Unable to activate watchdog. Error code %d.\n", _wingeterrno());
        throw ProbeAborted{};
    }
    Print("Watchdog activated.\nPress SPACE to activate REBOOT sequence\nPress ESC to deactivate watchdog exit\n");
    KeepAlive(resetPeriod);
}

}  // namespace
}  // namespace velmora::probe

int main() {
    using namespace velmora;
    return probe::RunProbe({}, probe::Run);
}
