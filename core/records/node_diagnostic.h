// The health of a node, kept in its work segment. No lock guards it: the diagnostics task writes the host entries,
// the UPS task the supply, the virtual machine the program word and the administrator the rest.
#pragma once

#include <cstdint>

#include "core/records/flag_set.h"

namespace velmora {

// Which value each of the "valid" bits stands for is noted at the entries' fields.
enum class DiagEntryFlags : std::uint32_t {
    Present = 0x2,
    FirstValid = 0x10,
    SecondValid = 0x20,
    ThirdValid = 0x40,
    Alarm = 0x8000,
};
VELMORA_FLAGS(DiagEntryFlags);

struct [[gnu::packed]] NetworkDiagnostic {
    FlagSet<DiagEntryFlags> flags;
    std::uint32_t linkSpeed = 0;  // first value, Mbit/s
    float errorPercent = 0;       // second value
};
static_assert(sizeof(NetworkDiagnostic) == 12);

// A drive or the main memory.
struct [[gnu::packed]] StorageDiagnostic {
    FlagSet<DiagEntryFlags> flags;
    std::uint32_t totalMb = 0;  // first value
    std::uint32_t freeMb = 0;   // second value
};
static_assert(sizeof(StorageDiagnostic) == 12);

struct [[gnu::packed]] ProcessorDiagnostic {
    FlagSet<DiagEntryFlags> flags;
    std::uint32_t reserved = 0;
    std::uint32_t frequencyMhz = 0;  // second value
    float loadPercent = 0;           // third value
};
static_assert(sizeof(ProcessorDiagnostic) == 16);

struct [[gnu::packed]] HostDiagnostic {
    NetworkDiagnostic networks[4] = {};
    StorageDiagnostic drives[4] = {};
    StorageDiagnostic memory = {};
    ProcessorDiagnostic processors[2] = {};
};
static_assert(sizeof(HostDiagnostic) == 140);

// Which parts of a UpsDiagnostic hold data.
enum class UpsQuality : std::uint32_t {
    Delivered = 0x2,
    Status = 0x10,
    BatteryFailure = 0x20,
    Overload = 0x40,
    InputVoltage = 0x80,
    OutputVoltage = 0x100,
    Load = 0x200,
    BatteryCapacity = 0x400,
    Runtime = 0x800,
    FilteredRuntime = 0x1000,
    Temperature = 0x2000,
    Frequency = 0x4000,
    BatteryVoltage = 0x8000,
};
VELMORA_FLAGS(UpsQuality);

enum class UpsStatus : std::uint32_t {
    NoComm = 0x1,
    Online = 0x2,
    OnBattery = 0x4,
    Off = 0x8,
    BatteryFailure = 0x10,
    Overload = 0x20,
    Calibrate = 0x40,
    Trim = 0x80,
    Boost = 0x100,
};
VELMORA_FLAGS(UpsStatus);

struct [[gnu::packed]] UpsDiagnostic {
    FlagSet<UpsQuality> quality;
    FlagSet<UpsStatus> status;
    float inputVoltage = 0;
    float outputVoltage = 0;
    float loadPercent = 0;
    float batteryPercent = 0;
    float runtimeMinutes = 0;
    float filteredRuntimeMinutes = 0;
    float temperature = 0;
    float frequency = 0;
    float batteryVoltage = 0;
};
static_assert(sizeof(UpsDiagnostic) == 44);

enum class IoDiagFlags : std::uint32_t {
    IoValid = 0x10,
    DiagValid = 0x20,
};
VELMORA_FLAGS(IoDiagFlags);

// Counts of the node's own points.
struct [[gnu::packed]] IoDiagnostic {
    FlagSet<IoDiagFlags> flags;
    std::int32_t totalIo = 0;
    std::int32_t totalDiag = 0;
    std::int32_t disabledIo = 0;
    std::int32_t configErrors = 0;
    std::int32_t ioErrors = 0;
    std::int32_t invalidErrors = 0;
    std::int32_t diagErrors = 0;
    std::int32_t collisions = 0;
};
static_assert(sizeof(IoDiagnostic) == 36);

enum class HardwareErrors : std::uint32_t {
    CycleStop = 0x2,
    Hdd = 0x10,
    Ram = 0x20,
    Cpu = 0x40,
    Net = 0x80,
    Ups = 0x100,
    UpsRuntime = 0x200,
    VelAutorun = 0x1000000,
    VelNet = 0x2000000,
};
VELMORA_FLAGS(HardwareErrors);

enum class RuntimeErrors : std::uint32_t {
    Slave = 0x1,
    Config = 0x2,
    Jump = 0x4,
    Calibration = 0x8,
    ReplLink = 0x10,
    ReplPrograms = 0x20,
    ReplPoints = 0x40,
    AltSystem = 0x100,
    VoterIo = 0x200,
    VoterResult = 0x400,
    VoterError = 0x800,
    PointIo = 0x1000,
    PointInvalid = 0x2000,
    PointDiag = 0x4000,
    PointConfig = 0x8000,
    PointOff = 0x10000,
    TaskStop = 0x100000,
    TaskRestart = 0x200000,
    TaskDelay = 0x400000,
    CycleDelay = 0x1000000,
    ConfigAbort = 0x2000000,
    Collision = 0x4000000,
    Dboper = 0x8000000,
    ProjectServer = 0x10000000,
    ConfigLoad = 0x20000000,
};
VELMORA_FLAGS(RuntimeErrors);

enum class ProgramDiagFlags : std::uint32_t {
    Stop = 0x1,
    Math = 0x2,
    SicVersion = 0x4,
    Hung = 0x8,
    Error = 0x20,
    SicDamaged = 0x40,
    SicError = 0x80,
    Other = 0x100,
    Off = 0x200,
};
VELMORA_FLAGS(ProgramDiagFlags);

struct [[gnu::packed]] NodeDiagnostic {
    HostDiagnostic host = {};
    UpsDiagnostic ups = {};
    std::uint8_t reserved1[8] = {};
    IoDiagnostic io = {};
    FlagSet<HardwareErrors> hardwareErrors;
    FlagSet<RuntimeErrors> runtimeErrors;
    FlagSet<ProgramDiagFlags> programErrors;

    // The bits of each error word that somebody maintains.
    FlagSet<HardwareErrors> hardwareMask;
    FlagSet<RuntimeErrors> runtimeMask;
    FlagSet<ProgramDiagFlags> programMask;
    std::uint8_t reserved2[24] = {};
};
static_assert(sizeof(NodeDiagnostic) == 276);

}  // namespace velmora
