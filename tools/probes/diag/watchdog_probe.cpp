// watchdogprobe: arms the hardware watchdog of a board and keeps it alive. No board is supported here: the probe
// never opens a watchdog device, and refuses every type before arming anything.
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

// The board layer: the reset period in ms, 0 for a type that this machine does not support.
int QueryBoard(int /*type*/, int& watchdogTime) {
    watchdogTime = 0;
    return 0;
}

void Run() {
    PrintStartMenu();
    for (const Board& board : kBoards) Print("%d. %s\n", board.type, board.name);
    Print("\n");
    const int type = Ask("PC type", 0);
    int watchdogTime = 0;
    if (QueryBoard(type, watchdogTime) == 0) {
        Print("PC type %d is not supported on this machine.\n", type);
        throw ProbeAborted{};
    }
}

}  // namespace
}  // namespace velmora::probe

int main() {
    using namespace velmora;
    return probe::RunProbe({}, probe::Run);
}
