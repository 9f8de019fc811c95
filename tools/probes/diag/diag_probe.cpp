// diagprobe: what the host diagnostics driver measures of this computer, entry by entry, and the processor load as it
// goes.
#include "drivers/field/diag/diag.h"
#include "tools/probes/frame/line.h"

namespace velmora::probe {
namespace {

using F = DiagEntryFlags;

constexpr int kSamplePeriodMs = 250;
constexpr std::chrono::milliseconds kTrackPause{500};

std::string Whole(std::uint32_t value, std::string_view unit, bool valid) {
    return valid ? StrPrintf("%u %s", value, unit) : std::string{"<no data>"};
}

std::string Real(double value, std::string_view unit, bool valid) {
    return valid ? StrPrintf("%3.1f %s", value, unit) : std::string{"<no data>"};
}

std::string_view YesNo(FlagSet<F> flags) {
    return flags.Has(F::Alarm) ? "YES" : "NO";
}

DiagData Sample() {
    DiagData data{};
    Checked(DiagGetData(&data), "Unable to get diagnostic data. Error code %d\n");
    return data;
}

int AskIndex(std::string_view what, std::string_view invalid) {
    const int index = Ask(StrPrintf("%s index (1..4)", what), 1);
    if (index < 1 || index > 4) AbortCommand(RuntimeFormat{invalid}, index);
    return index - 1;
}

void PrintStorage(const StorageDiagnostic& entry, std::string_view freeLabel, std::string_view loadLabel,
                  std::string_view alarmLabel) {
    const bool total = entry.flags.Has(F::FirstValid);
    const bool free = entry.flags.Has(F::SecondValid);
    constexpr std::uint64_t kPercent = 100;  // 64 bits: a free size of terabytes times 100 overflows 32
    const auto load =
        static_cast<std::uint32_t>(entry.totalMb == 0 ? 0 : kPercent - kPercent * entry.freeMb / entry.totalMb);
    Print("Total Size:       %s\n", Whole(entry.totalMb, "Mb", total));
    Print("%s%s\n", freeLabel, Whole(entry.freeMb, "Mb", free));
    Print("%s%s\n", loadLabel, Whole(load, "%", total || free));
    Print("%s%s\n", alarmLabel, YesNo(entry.flags));
}

void PrintNetwork() {
    const int index = AskIndex("network card", "%d is ivalid network card index\n");
    const NetworkDiagnostic& entry = Sample().networks[index];
    if (!entry.flags.Has(F::Present)) AbortCommand("No network card %d info\n", index);
    Print("Link Speed:       %s\n", Whole(entry.linkSpeed, "Mbps", entry.flags.Has(F::FirstValid)));
    Print("Error Packets:    %s\n", Real(entry.errorPercent, "%", entry.flags.Has(F::SecondValid)));
    Print("Network Failure:  %s\n", YesNo(entry.flags));
}

void PrintDrive() {
    const int index = AskIndex("hard disk drive", "%d is ivalid hard disk drive index\n");
    const StorageDiagnostic& entry = Sample().drives[index];
    if (!entry.flags.Has(F::Present)) AbortCommand("No hard disk drive %d info\n", index);
    PrintStorage(entry, "Free Size:        ", "Disk Load:        ", "Low Disk Space:   ");
}

void PrintMemory() {
    const StorageDiagnostic& entry = Sample().memory;
    if (!entry.flags.Has(F::Present)) AbortCommand("No memory info\n");
    PrintStorage(entry, "Free Memory:      ", "Memory Load:      ", "Low Memory:       ");
}

std::string LoadText(const ProcessorDiagnostic& entry) {
    return Real(entry.loadPercent, "%", entry.flags.Has(F::ThirdValid));
}

void PrintProcessor() {
    const ProcessorDiagnostic& entry = Sample().processors[0];
    if (!entry.flags.Has(F::Present)) AbortCommand("No processor info\n");
    Print("Frequency:       %s\n", Whole(entry.frequencyMhz, "MHz", entry.flags.Has(F::SecondValid)));
    Print("Load:            %s\n", LoadText(entry));
    Print("Overload:        %s\n", YesNo(entry.flags));
}

void TrackLoad() {
    Print("Tracking CPU usage, press ESC to cancel...\n");
    const Keyboard keyboard;
    do {
        Print("\r%s          ", LoadText(Sample().processors[0]));
    } while (!keyboard.EscapePressed(kTrackPause));
    Print("\rTracking canceled\n");
}

void Run() {
    if (DiagInit(kSamplePeriodMs) != 0) {
        Print("Unable to start diagnostic. Error code %d.\n", GetSystemError());
        throw ProbeAborted{};
    }
    RunCommands({.commands = {{'n', "Print NET info", PrintNetwork},
                              {'d', "Print HDD info", PrintDrive},
                              {'m', "Print RAM info", PrintMemory},
                              {'c', "Print CPU info", PrintProcessor},
                              {'C', "Track CPU usage", TrackLoad}},
                 .listsLogLevel = false});
    DiagDone();
}

}  // namespace
}  // namespace velmora::probe

int main() {
    using namespace velmora;
    return probe::RunProbe({}, probe::Run);
}
