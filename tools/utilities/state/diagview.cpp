// diagview: the health of a node as its work segment keeps it: networks, drives, memory, processor, supply, points.
#include "tools/viewers/frame/viewer.h"

namespace velmora {
namespace {

constexpr ToolHelp kHelp{
    .letters = "A:FN",
    .title = "Velmora-4 Runtime diagnostic viewer.",
    .usage =
        "Usage: diagview [-A number] [-N]\n"
        "Options:\n"
        "  -A number  Set Runtime administrator ID. Skip to autodetect.\n"
        "  -F         Display full diagnostics including uncertain data.\n"
        "  -N         Display a numerical field values as is without interpretation.\n",
};

constexpr CodeName kHardwareErrorNames[] = {
    {HardwareErrors::CycleStop, "CYC_STOP"},
    {HardwareErrors::Hdd, "HDD"},
    {HardwareErrors::Ram, "RAM"},
    {HardwareErrors::Cpu, "CPU"},
    {HardwareErrors::Net, "NET"},
    {HardwareErrors::Ups, "UPS"},
    {HardwareErrors::UpsRuntime, "UPS_RT"},
    {HardwareErrors::VelAutorun, "VEL_AUTORUN"},
    {HardwareErrors::VelNet, "VEL_NET"},
};
constexpr CodeName kRuntimeErrorNames[] = {
    {RuntimeErrors::Slave, "SLAVE"},
    {RuntimeErrors::Config, "CONFIG"},
    {RuntimeErrors::Jump, "JUMP"},
    {RuntimeErrors::Calibration, "CLB"},
    {RuntimeErrors::ReplLink, "REP_LNK"},
    {RuntimeErrors::ReplPrograms, "REP_PRG"},
    {RuntimeErrors::ReplPoints, "REP_PT"},
    {RuntimeErrors::AltSystem, "ALT_SYS"},
    {RuntimeErrors::VoterIo, "VTR_IO"},
    {RuntimeErrors::VoterResult, "VTR_RES"},
    {RuntimeErrors::VoterError, "VTR_ERR"},
    {RuntimeErrors::PointIo, "PT_IO"},
    {RuntimeErrors::PointInvalid, "PT_FALSE"},
    {RuntimeErrors::PointDiag, "PT_DIAG"},
    {RuntimeErrors::PointConfig, "PT_CFG"},
    {RuntimeErrors::PointOff, "PT_OFF"},
    {RuntimeErrors::TaskStop, "T_STOP"},
    {RuntimeErrors::TaskRestart, "T_REST"},
    {RuntimeErrors::TaskDelay, "T_DELAY"},
    {RuntimeErrors::CycleDelay, "CYC_DELAY"},
    {RuntimeErrors::ConfigAbort, "CFG_ABORT"},
    {RuntimeErrors::Collision, "COLLISON"},
    {RuntimeErrors::Dboper, "DBOPER"},
    {RuntimeErrors::ProjectServer, "PRJ_SERV"},
    {RuntimeErrors::ConfigLoad, "CFG_LOAD"},
};
constexpr CodeName kProgramErrorNames[] = {
    {ProgramDiagFlags::Stop, "STOP"},         {ProgramDiagFlags::Math, "MATH"},
    {ProgramDiagFlags::SicVersion, "SICVER"}, {ProgramDiagFlags::Hung, "HUNG"},
    {ProgramDiagFlags::Error, "ERROR"},       {ProgramDiagFlags::SicDamaged, "SICDMG"},
    {ProgramDiagFlags::SicError, "SICERR"},   {ProgramDiagFlags::Other, "OTHER"},
    {ProgramDiagFlags::Off, "OFF"},
};

constexpr std::uint32_t kBit4 = 0x10;
constexpr std::uint32_t kBit5 = 0x20;
constexpr std::uint32_t kBit6 = 0x40;

struct Options : ViewerOptions {
    bool full = false;
};

Options ReadOptions(Words words) {
    Options options;
    ToolOptions line{words, kHelp};
    while (const int letter = line.Next()) {
        if (letter == 'F') {
            options.full = true;
        } else {
            options.Take(letter, line);
        }
    }
    return options;
}

// The texts of one entry's values; a value whose bit is clear has none.
class Values {
public:
    Values(std::uint32_t flags, const Style& style) : flags_{flags}, style_{style} {}

    std::string Count(std::uint32_t bit, std::uint32_t value, std::string_view unit = {}) const {
        if ((flags_ & bit) == 0) return Missing();
        return StrPrintf("%u %s", value, UnitText(unit, style_));
    }
    std::string Real(std::uint32_t bit, double value, std::string_view unit) const {
        if ((flags_ & bit) == 0) return Missing();
        return StrPrintf("%3.1f %s", value, UnitText(unit, style_));
    }
    // The share of the whole that is taken, in whole percent.
    std::string Load(std::uint32_t total, std::uint32_t free) const {
        if ((flags_ & (kBit4 | kBit5)) == 0) return Missing();
        const std::uint32_t load = total == 0 ? 0 : 100 - static_cast<std::uint32_t>(std::uint64_t{free} * 100 / total);
        return StrPrintf("%u %s", load, UnitText("%", style_));
    }
    std::string_view Alarm() const {
        const bool alarm = (flags_ & Underlying(DiagEntryFlags::Alarm)) != 0;
        if (style_.raw) return alarm ? "1" : "0";
        return alarm ? "YES" : "NO";
    }
    bool Present(bool full) const { return full || (flags_ & Underlying(DiagEntryFlags::Present)) != 0; }

private:
    std::string Missing() const { return style_.raw ? "" : "<no data>"; }

    std::uint32_t flags_;
    const Style& style_;
};

void PrintNetworks(const HostDiagnostic& host, const Options& options, const Style& style) {
    int shown = 0;
    for (int i = 0; i < std::ssize(host.networks); ++i) {
        const NetworkDiagnostic& net = host.networks[i];
        const Values values{net.flags.Bits(), style};
        if (!values.Present(options.full)) continue;
        Print("NET:              %d\n", i);
        Print("Link Speed:       %s\n", values.Count(kBit4, net.linkSpeed, "Mbps"));
        Print("Error Packets:    %s\n", values.Real(kBit5, net.errorPercent, "%"));
        Print("Network Failure:  %s\n", values.Alarm());
        PrintSeparator();
        ++shown;
    }
    if (shown == 0) {
        Print("No NET diagnostic data.\n");
        PrintSeparator();
    }
}

void PrintDrives(const HostDiagnostic& host, const Options& options, const Style& style) {
    int shown = 0;
    for (int i = 0; i < std::ssize(host.drives); ++i) {
        const StorageDiagnostic& drive = host.drives[i];
        const Values values{drive.flags.Bits(), style};
        if (!values.Present(options.full)) continue;
        Print("HDD:              %d\n", i);
        Print("Total Size:       %s\n", values.Count(kBit4, drive.totalMb, "Mb"));
        Print("Free Size:        %s\n", values.Count(kBit5, drive.freeMb, "Mb"));
        Print("Disk Load:        %s\n", values.Load(drive.totalMb, drive.freeMb));
        Print("Low Disk Space:   %s\n", values.Alarm());
        PrintSeparator();
        ++shown;
    }
    if (shown == 0) {
        Print("No HDD diagnostic data.\n");
        PrintSeparator();
    }
}

void PrintMemory(const StorageDiagnostic& memory, const Options& options, const Style& style) {
    const Values values{memory.flags.Bits(), style};
    if (values.Present(options.full)) {
        Print("RAM:              %s\n", values.Count(kBit4, memory.totalMb, "Mb"));
        Print("Free Memory:      %s\n", values.Count(kBit5, memory.freeMb, "Mb"));
        Print("Memory Load:      %s\n", values.Load(memory.totalMb, memory.freeMb));
        Print("Low Memory:       %s\n", values.Alarm());
    } else {
        Print("No RAM diagnostic data.\n");
    }
    PrintSeparator();
}

void PrintProcessor(const ProcessorDiagnostic& cpu, const Options& options, const Style& style) {
    const Values values{cpu.flags.Bits(), style};
    if (values.Present(options.full)) {
        Print("CPU Frequency:    %s\n", values.Count(kBit5, cpu.frequencyMhz, "MHz"));
        Print("CPU Load:         %s\n", values.Real(kBit6, cpu.loadPercent, "%"));
        Print("CPU Overload:     %s\n", values.Alarm());
    } else {
        Print("No CPU diagnostic data.\n");
    }
    PrintSeparator();
}

std::string UpsStatusText(FlagSet<UpsStatus> status, const Style& style) {
    if (style.raw) return HexText(status) + ' ';
    std::string text = status.Has(UpsStatus::NoComm)      ? "NOCOMM "
                       : status.Has(UpsStatus::OnBattery) ? "ONBATT "
                       : status.Has(UpsStatus::Online)    ? "ONLINE "
                                                          : "UNKNOWN ";
    if (status.Has(UpsStatus::BatteryFailure)) text += "BATT_FAIL ";
    if (status.Has(UpsStatus::Overload)) text += "OVERLOAD ";
    return text;
}

void PrintUps(const UpsDiagnostic& ups, const Options& options, const Style& style) {
    const Values values{ups.quality.Bits(), style};
    if (values.Present(options.full)) {
        const auto bit = [](UpsQuality quality) { return Underlying(quality); };
        Print("UPS Status:       %s\n", UpsStatusText(ups.status, style));
        Print("Input Voltage:    %s\n", values.Real(bit(UpsQuality::InputVoltage), ups.inputVoltage, "V"));
        Print("Output Voltage:   %s\n", values.Real(bit(UpsQuality::OutputVoltage), ups.outputVoltage, "V"));
        Print("Power Load:       %s\n", values.Real(bit(UpsQuality::Load), ups.loadPercent, "%"));
        Print("Battery Capacity: %s\n", values.Real(bit(UpsQuality::BatteryCapacity), ups.batteryPercent, "%"));
        Print("Runtime:          %s\n", values.Real(bit(UpsQuality::Runtime), ups.runtimeMinutes, "min"));
        Print("Runtime Filtered: %s\n",
              values.Real(bit(UpsQuality::FilteredRuntime), ups.filteredRuntimeMinutes, "min"));
        Print("Internal Temp.:   %s\n", values.Real(bit(UpsQuality::Temperature), ups.temperature, "C"));
        Print("Line Frequency:   %s\n", values.Real(bit(UpsQuality::Frequency), ups.frequency, "Hz"));
        Print("Battery Voltage:  %s\n", values.Real(bit(UpsQuality::BatteryVoltage), ups.batteryVoltage, "V"));
    } else {
        Print("No UPS diagnostic data.\n");
    }
    PrintSeparator();
}

void PrintIo(const IoDiagnostic& io, const Options& options, const Style& style) {
    const Values values{io.flags.Bits(), style};
    if (options.full || !io.flags.Empty()) {
        const auto count = [&](std::uint32_t bit, std::int32_t value) {
            return values.Count(bit, static_cast<std::uint32_t>(value));
        };
        Print("Total IO:         %s\n", count(kBit4, io.totalIo));
        Print("Total Diag:       %s\n", count(kBit5, io.totalDiag));
        Print("Errors Config:    %s\n", count(kBit4, io.configErrors));
        Print("Errors IO:        %s\n", count(kBit4, io.ioErrors));
        Print("Disabled IO:      %s\n", count(kBit4, io.disabledIo));
        Print("Errors FALSE:     %s\n", count(kBit4, io.invalidErrors));
        Print("Errors Diag:      %s\n", count(kBit5, io.diagErrors));
    } else {
        Print("No IO diagnostic data.\n");
    }
    PrintSeparator();
}

// Only the bits that somebody keeps count; unnamed ones are not shown.
template <class Enum>
std::string ErrorText(FlagSet<Enum> errors, FlagSet<Enum> mask, NameTable names, const Style& style) {
    const std::uint32_t bits = errors.Bits() & mask.Bits();
    return style.raw ? HexText(bits) + ' ' : FlagNames(bits, names);
}

void PrintErrors(const NodeDiagnostic& d, const Style& style) {
    Print("Hardware Errors:  %s\n", ErrorText(d.hardwareErrors, d.hardwareMask, kHardwareErrorNames, style));
    Print("Runtime Errors:   %s\n", ErrorText(d.runtimeErrors, d.runtimeMask, kRuntimeErrorNames, style));
    Print("Program Errors:   %s\n", ErrorText(d.programErrors, d.programMask, kProgramErrorNames, style));
    PrintSeparator();
}

}  // namespace

int DiagViewMain(Words words) {
    const Options options = ReadOptions(words);
    const Viewer viewer{options};
    viewer.RequireArea(viewer.shm.diagnostic != nullptr, "%s SHM hasn't required Diagnostic Area.\n");
    const NodeDiagnostic diagnostic = *viewer.shm.diagnostic;  // as it stood at one moment
    const Style& style = viewer.style;
    PrintSeparator();
    PrintNetworks(diagnostic.host, options, style);
    PrintDrives(diagnostic.host, options, style);
    PrintMemory(diagnostic.host.memory, options, style);
    PrintProcessor(diagnostic.host.processors[0], options, style);
    PrintUps(diagnostic.ups, options, style);
    PrintIo(diagnostic.io, options, style);
    PrintErrors(diagnostic, style);
    return EXIT_SUCCESS;
}

}  // namespace velmora
