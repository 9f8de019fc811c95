#include "runtime/io/diagio/parameter_map.h"

#include <optional>

#include "core/time/date_time.h"

namespace velmora::diag {
namespace {

using F = DiagEntryFlags;
using H = HardwareErrors;
using R = RuntimeErrors;
using P = ProgramDiagFlags;
using Q = UpsQuality;
using S = UpsStatus;

constexpr ParameterValue kNone{};

struct GroupRow {
    Group group;
    int highest;
    std::string_view name;
};

constexpr GroupRow kGroups[] = {
    {Group::Runtime, 10, "RT"}, {Group::Drive, 3, "HDD"},    {Group::Memory, 3, "RAM"},
    {Group::Network, 2, "NET"}, {Group::Ups, 16, "UPS"},     {Group::System, 2, "OS"},
    {Group::Io, 7, "IO"},       {Group::Errors, 43, "ESYS"}, {Group::Processor, 3, "CPU"},
};

ParameterValue Of(double value, bool valid) {
    return {value, valid};
}

template <class Flags>
ParameterValue Bit(FlagSet<Flags> word, FlagSet<Flags> mask, Flags bit) {
    return Of(word.Has(bit) ? 1 : 0, mask.Has(bit));
}

enum class Word { Hardware, Runtime, Program };

struct ErrorBit {
    int parameter;
    Word word;
    std::uint32_t bit;
};

constexpr ErrorBit kErrorBits[] = {
    {2, Word::Hardware, 0x10},        {3, Word::Hardware, 0x20},       {4, Word::Hardware, 0x40},
    {5, Word::Hardware, 0x100},       {6, Word::Hardware, 0x200},      {7, Word::Hardware, 0x80},
    {11, Word::Runtime, 0x1000},      {12, Word::Runtime, 0x2000},     {14, Word::Program, 0x1},
    {15, Word::Runtime, 0x4000},      {18, Word::Runtime, 0x20000000}, {20, Word::Runtime, 0x10000000},
    {24, Word::Runtime, 0x2},         {26, Word::Runtime, 0x8},        {28, Word::Runtime, 0x1000000},
    {29, Word::Runtime, 0x200000},    {30, Word::Runtime, 0x400000},   {31, Word::Runtime, 0x100000},
    {32, Word::Program, 0x2},         {33, Word::Program, 0x4},        {34, Word::Program, 0x8},
    {35, Word::Program, 0x40},        {38, Word::Runtime, 0x8000},     {39, Word::Runtime, 0x8000000},
    {40, Word::Program, 0x20 | 0x80}, {41, Word::Program, 0x100},      {42, Word::Program, 0x200},
    {43, Word::Runtime, 0x10000},
};

ParameterValue ErrorParameter(const NodeDiagnostic& area, int parameter) {
    for (const ErrorBit& row : kErrorBits) {
        if (row.parameter != parameter) continue;
        std::uint32_t word = 0, mask = 0;
        switch (row.word) {
            case Word::Hardware: word = area.hardwareErrors.Bits(), mask = area.hardwareMask.Bits(); break;
            case Word::Runtime: word = area.runtimeErrors.Bits(), mask = area.runtimeMask.Bits(); break;
            case Word::Program: word = area.programErrors.Bits(), mask = area.programMask.Bits(); break;
        }
        return Of((word & row.bit) != 0 ? 1 : 0, (mask & row.bit) != 0);
    }
    return kNone;
}

ParameterValue RuntimeParameter(const NodeDiagnostic& area, const SegmentHeader& header, int parameter) {
    switch (parameter) {
        case 0: return Of(header.cycleSize, true);
        case 3: return Bit(area.hardwareErrors, area.hardwareMask, H::VelAutorun);
        case 4: return Bit(area.hardwareErrors, area.hardwareMask, H::VelNet);
        case 6: return Of(header.startTime, true);
        case 7: return Of(header.upTime, true);
        case 8: return Of(header.cycleNo, true);
        case 9: return Of(header.lastCycleSize, true);
        case 10: return Of(header.lastCycleTime, true);
        default: return kNone;
    }
}

ParameterValue StorageParameter(const StorageDiagnostic& entry, int parameter) {
    if (!entry.flags.Has(F::Present)) return kNone;
    const bool bothSizes = entry.flags.HasAll(F::FirstValid | F::SecondValid);
    switch (parameter) {
        case 0: return Of(entry.totalMb, entry.flags.Has(F::FirstValid));
        case 1: return Of(entry.freeMb, entry.flags.Has(F::SecondValid));
        // The alarm and the space used rest on both sizes.
        case 2: return Of(entry.flags.Has(F::Alarm) ? 1 : 0, bothSizes);
        case 3: return Of(static_cast<double>(entry.totalMb) - entry.freeMb, bothSizes);
        default: return kNone;
    }
}

ParameterValue NetworkParameter(const NetworkDiagnostic& entry, int parameter) {
    if (!entry.flags.Has(F::Present)) return kNone;
    switch (parameter) {
        case 0: return Of(entry.linkSpeed, entry.flags.Has(F::FirstValid));
        case 1: return Of(entry.errorPercent, entry.flags.Has(F::SecondValid));
        case 2: return Of(entry.flags.Has(F::Alarm) ? 1 : 0, entry.flags.Has(F::FirstValid));
        default: return kNone;
    }
}

struct UpsField {
    int parameter;
    Q quality;
    float UpsDiagnostic::*value;
};

constexpr UpsField kUpsFields[] = {
    {3, Q::InputVoltage, &UpsDiagnostic::inputVoltage},
    {4, Q::OutputVoltage, &UpsDiagnostic::outputVoltage},
    {5, Q::Load, &UpsDiagnostic::loadPercent},
    {6, Q::BatteryCapacity, &UpsDiagnostic::batteryPercent},
    {7, Q::Runtime, &UpsDiagnostic::runtimeMinutes},
    {8, Q::FilteredRuntime, &UpsDiagnostic::filteredRuntimeMinutes},
    {14, Q::Temperature, &UpsDiagnostic::temperature},
    {15, Q::Frequency, &UpsDiagnostic::frequency},
    {16, Q::BatteryVoltage, &UpsDiagnostic::batteryVoltage},
};

ParameterValue UpsParameter(const UpsDiagnostic& ups, int parameter) {
    if (!ups.quality.Has(Q::Delivered)) return kNone;
    const bool noComm = ups.status.Has(S::NoComm);
    const auto bit = [&](std::uint32_t mask, bool valid) { return Of((ups.status.Bits() & mask) != 0 ? 1 : 0, valid); };
    switch (parameter) {
        case 1:
            if (noComm) return Of(0, true);
            return Of(ups.status.Has(S::OnBattery) ? 2 : 1, ups.quality.Has(Q::Status));
        case 2: return Of(ups.status.Bits(), true);
        case 9: return Of(noComm ? 0 : 1, true);
        case 10: return bit(0x4, ups.quality.Has(Q::Status));
        case 11: return bit(0x200, ups.quality.HasAny(Q::BatteryFailure | Q::Overload));
        case 12: return bit(0x10, ups.quality.Has(Q::BatteryFailure));
        case 13: return bit(0x20, ups.quality.Has(Q::Overload));
        default: break;
    }
    for (const UpsField& field : kUpsFields) {
        if (field.parameter == parameter) return Of(ups.*field.value, ups.quality.Has(field.quality));
    }
    return kNone;
}

ParameterValue IoParameter(const IoDiagnostic& io, int parameter) {
    const bool points = io.flags.Has(IoDiagFlags::IoValid);
    const bool diagnostics = io.flags.Has(IoDiagFlags::DiagValid);
    switch (parameter) {
        case 0: return Of(io.totalIo, points);
        case 1: return Of(io.ioErrors, points);
        case 2: return Of(io.invalidErrors, points);
        case 4: return Of(io.diagErrors, diagnostics);
        case 5: return Of(io.totalDiag, diagnostics);
        case 6: return Of(io.configErrors, points || diagnostics);
        case 7: return Of(io.disabledIo, points || diagnostics);
        default: return kNone;
    }
}

ParameterValue ProcessorParameter(const ProcessorDiagnostic& entry, int parameter) {
    if (!entry.flags.Has(F::Present)) return kNone;
    if (parameter == 2) return Of(entry.frequencyMhz, entry.flags.Has(F::SecondValid));
    if (parameter == 3) return Of(entry.loadPercent, entry.flags.Has(F::ThirdValid));
    return kNone;
}

}  // namespace

int HighestParameter(int hwType) {
    for (const GroupRow& row : kGroups) {
        if (static_cast<int>(row.group) == hwType) return row.highest;
    }
    return -1;
}

std::string_view GroupName(Group group) {
    for (const GroupRow& row : kGroups) {
        if (row.group == group) return row.name;
    }
    return {};
}

ParameterValue DiagDecodeParam(const NodeDiagnostic& area, const SegmentHeader& header, Group group, int number,
                               int parameter) {
    constexpr int kEntries = 4;
    const bool inRange = number >= 0 && number < kEntries;
    switch (group) {
        case Group::Runtime: return RuntimeParameter(area, header, parameter);
        case Group::Drive: return inRange ? StorageParameter(area.host.drives[number], parameter) : kNone;
        case Group::Memory: return StorageParameter(area.host.memory, parameter);
        case Group::Network: return inRange ? NetworkParameter(area.host.networks[number], parameter) : kNone;
        case Group::Ups: return UpsParameter(area.ups, parameter);
        case Group::System: return parameter == 2 ? Of(DtGetUtcTime(), true) : kNone;
        case Group::Io: return IoParameter(area.io, parameter);
        case Group::Errors: return ErrorParameter(area, parameter);
        case Group::Processor: return ProcessorParameter(area.host.processors[0], parameter);
    }
    return kNone;
}

}  // namespace velmora::diag
