#include "runtime/io/gascalcio/gascalc_io.h"

namespace velmora {
namespace {

enum Group { kCommon = kCalcCommonGroup, kPipe };

constexpr int kMeterHw = 2000;
constexpr int kCommonGroupHw = 2001;
constexpr int kPipeGroupHw = 2002;
constexpr int kA = 0;
constexpr int kB = 1;

constexpr int Common(std::size_t offset) {
    return static_cast<int>(offset);
}

// SpgPipeData::values[n], composition[n] and counts[n].
constexpr int Value(int n) {
    return Common(offsetof(SpgPipeData, values)) + 4 * n;
}
constexpr int Part(int n) {
    return Common(offsetof(SpgPipeData, composition)) + 4 * n;
}
constexpr int Count(int n) {
    return Common(offsetof(SpgPipeData, counts)) + 4 * n;
}

using enum BlockType;

constexpr BlockParameter kParameters[] = {
    {kCommon, 1, Common(offsetof(SpgDeviceData, gateAddress)), Int16, 0, 0, 1, "NetAddr", "003"},
    {kCommon, 2, 0, Zero, 0, 4, 1, "DeviceID", "099"},
    {kCommon, 3, Common(offsetof(SpgDeviceData, contractHour)), Int8, 0, 5, 1, "ContractHour", "024"},
    {kCommon, 4, Common(offsetof(SpgDeviceData, contractDay)), Int8, 0, 6, 1, "ContractDay", "025"},
    {kCommon, 5, Common(offsetof(SpgDeviceData, clock)), DeviceTime, 0, 7, 1, "DateTime", "060,061"},
    {kCommon, 6, Common(offsetof(SpgDeviceData, baseConditions)), Real32, 0, 8, 1, "Pbk", "037n00"},
    {kCommon, 7, Common(offsetof(SpgDeviceData, protectionOn)), DeviceTime, 0, 9, 1, "TimeProtectON", "054n04"},
    {kCommon, 8, Common(offsetof(SpgDeviceData, protectionOff)), DeviceTime, 0, 10, 1, "TimeProtectOFF", "054n05"},
    {kCommon, 9, Common(offsetof(SpgDeviceData, pipeCount)), Int32, 0, 11, 1, "NsPipe", "054n00"},
    {kCommon, 10, Common(offsetof(SpgDeviceData, consumerCount)), Int32, 0, 12, 1, "NsConsumer", "054n01"},

    {kPipe, 1, Value(0), Real32, kA, 0, 1, "CompressRatio", "149t%02dn09"},
    {kPipe, 2, Value(1), Real32, kA, 1, 1, "DiffPress", "150t%02d"},
    {kPipe, 3, Value(5), Real32, kA, 5, 1, "MeasuredPress", "154t%02d"},
    {kPipe, 4, Value(6), Real32, kA, 6, 1, "AbsolutePress", "155t%02d"},
    {kPipe, 5, Value(7), Real32, kA, 7, 1, "MeasuredTemp", "156t%02d"},
    {kPipe, 6, Value(9), Real32, kA, 9, 1, "WorkFlow", "158t%02d"},
    {kPipe, 7, Value(10), Real32, kA, 10, 1, "StandFlow", "159t%02d"},
    {kPipe, 8, Value(11), Real32, kA, 11, 1, "MassTotal", "160t%02d"},
    {kPipe, 9, Value(12), Real32, kA, 12, 1, "StandFlowTotal", "162t%02d"},
    {kPipe, 10, Value(13), Real32, kA, 13, 1, "WorkFlowTotal", "163t%02d"},
    {kPipe, 11, Value(35), Real32, kA, 26, 1, "StandFlowPrevHour", "215t%02dn01"},
    {kPipe, 12, Value(36), Real32, kA, 27, 1, "StandFlowPrevDay", "216t%02dn01"},
    {kPipe, 13, Value(41), Real32, kB, 0, 1, "WorkFlowPrevHour", "220t%02dn01"},
    {kPipe, 14, Value(42), Real32, kB, 1, 1, "WorkFlowPrevDay", "221t%02dn01"},
    {kPipe, 15, Value(2), Real32, kA, 2, 1, "DiffPress1", "151t%02d"},
    {kPipe, 16, Value(3), Real32, kA, 3, 1, "DiffPress2", "152t%02d"},
    {kPipe, 17, Value(4), Real32, kA, 4, 1, "DiffPress3", "153t%02d"},
    {kPipe, 18, Value(8), Real32, kA, 8, 1, "MassFlow", "157t%02d"},
    {kPipe, 19, Value(37), Real32, kA, 28, 1, "StandFlowPrevMonth", "217t%02dn01"},
    {kPipe, 20, Value(43), Real32, kB, 2, 1, "WorkFlowPrevMonth", "222t%02dn01"},
    {kPipe, 21, Value(17), Real32, kA, 14, 1, "DiffPressPrevHour", "195t%02dn01"},
    {kPipe, 22, Value(18), Real32, kA, 15, 1, "DiffPressPrevDay", "196t%02dn01"},
    {kPipe, 23, Value(19), Real32, kA, 16, 1, "DiffPressPrevMonth", "197t%02dn01"},
    {kPipe, 24, Value(23), Real32, kA, 17, 1, "TempPrevHour", "200t%02dn01"},
    {kPipe, 25, Value(24), Real32, kA, 18, 1, "TempPrevDay", "201t%02dn01"},
    {kPipe, 26, Value(25), Real32, kA, 19, 1, "TempPrevMonth", "202t%02dn01"},
    {kPipe, 27, Value(29), Real32, kA, 20, 1, "MassPrevHour", "210t%02dn01"},
    {kPipe, 28, Value(30), Real32, kA, 21, 1, "MassPrevDay", "211t%02dn01"},
    {kPipe, 29, Value(31), Real32, kA, 22, 1, "MassPrevMonth", "212t%02dn01"},
    {kPipe, 30, 0, Zero, kA, -1, 1, "none", "none"},
    {kPipe, 31, Part(0), Real32, kB, 3, 1, "rCH4", "125t%02dn00"},
    {kPipe, 32, Part(1), Real32, kB, 3, 1, "rC2H6", "125t%02dn01"},
    {kPipe, 33, Part(2), Real32, kB, 3, 1, "rC3H8", "125t%02dn02"},
    {kPipe, 34, Part(3), Real32, kB, 3, 1, "rH-C4H10", "125t%02dn03"},
    {kPipe, 35, Part(4), Real32, kB, 3, 1, "rU-C4H10", "125t%02dn04"},
    {kPipe, 36, Part(5), Real32, kB, 3, 1, "rN2", "125t%02dn05"},
    {kPipe, 37, Part(6), Real32, kB, 3, 1, "rCO2", "125t%02dn06"},
    {kPipe, 38, Part(7), Real32, kB, 3, 1, "rH2S", "125t%02dn07"},
    {kPipe, 39, Part(8), Real32, kB, 3, 1, "pc", "125t%02dn08"},
    {kPipe, 40, Value(14), Real32, kB, 4, 1, "DiffPressCurHour", "195t%02dn00"},
    {kPipe, 41, Value(15), Real32, kB, 5, 1, "DiffPressCurDay", "196t%02dn00"},
    {kPipe, 42, Value(16), Real32, kB, 6, 1, "DiffPressCurMonth", "197t%02dn00"},
    {kPipe, 43, Value(20), Real32, kB, 7, 1, "TempCurHour", "200t%02dn00"},
    {kPipe, 44, Value(21), Real32, kB, 8, 1, "TempCurDay", "201t%02dn00"},
    {kPipe, 45, Value(22), Real32, kB, 9, 1, "TempCurMonth", "202t%02dn00"},
    {kPipe, 46, Value(26), Real32, kB, 10, 1, "MassCurHour", "210t%02dn00"},
    {kPipe, 47, Value(27), Real32, kB, 11, 1, "MassCurDay", "211t%02dn00"},
    {kPipe, 48, Value(28), Real32, kB, 12, 1, "MassCurMonth", "212t%02dn00"},
    {kPipe, 49, Value(32), Real32, kA, 23, 1, "StandFlowCurHour", "215t%02dn00"},
    {kPipe, 50, Value(33), Real32, kA, 24, 1, "StandFlowCurDay", "216t%02dn00"},
    {kPipe, 51, Value(34), Real32, kA, 25, 1, "StandFlowCurMonth", "217t%02dn00"},
    {kPipe, 52, Value(38), Real32, kA, 29, 1, "WorkFlowCurHour", "220t%02dn00"},
    {kPipe, 53, Value(39), Real32, kA, 30, 1, "WorkFlowCurDay", "221t%02dn00"},
    {kPipe, 54, Value(40), Real32, kA, 31, 1, "WorkFlowCurMonth", "222t%02dn00"},
    {kPipe, 55, Count(0), Int32, kB, 16, 1, "NsPrevHour", "245t%02d"},
    {kPipe, 56, Count(1), Int32, kB, 17, 1, "NsPrevDay", "246t%02d"},
    {kPipe, 57, Count(2), Int32, kB, 18, 1, "NsPrevMonth", "247t%02d"},
    {kPipe, 58, Value(44), Real32, kB, 13, 1, "AbsPressPrevHour", "205t%02dn01"},
    {kPipe, 59, Value(45), Real32, kB, 14, 1, "AbsPressPrevDay", "206t%02dn01"},
    {kPipe, 60, Value(46), Real32, kB, 15, 1, "AbsPressPrevMonth", "207t%02dn01"},
};

constexpr BlockSection kSections[] = {
    {0, 0, 1},
    {Common(offsetof(SpgDeviceData, pipes)), sizeof(SpgPipeData), kSpgPipes},
};

// Dump lines that are not point values.
constexpr BlockParameter kDeviceType{kCommon,    0,    Common(offsetof(SpgDeviceData, deviceType)), Text16, 0, 4, 1,
                                     "DeviceID", "099"};
constexpr BlockParameter kSpecification3{
    kCommon, 0, Common(offsetof(SpgDeviceData, specification3)), Int32, 0, 2, 1, "Specification", "003"};
constexpr BlockParameter kSpecification4{
    kCommon, 0, Common(offsetof(SpgDeviceData, specification4)), Int32, 0, 3, 1, "Specification", "004"};

constexpr int kCommonDump[] = {5, 3, 4, 6, 7, 8, 9, 10};
constexpr int kPipeDump[] = {2,  15, 16, 17, 3,  4,  5,  18, 1,  8,  6,  7,  10, 9,  31, 32, 33, 34, 35, 36,
                             37, 38, 39, 40, 41, 42, 21, 22, 23, 43, 44, 45, 24, 25, 26, 58, 59, 60, 46, 47,
                             48, 27, 28, 29, 49, 50, 51, 52, 53, 54, 11, 12, 19, 13, 14, 20, 55, 56, 57};
constexpr int kLabelWidth = 19;

constexpr CalcGroup kGroups[] = {
    {.hwType = kCommonGroupHw, .parameters = {1, 10}},
    {.hwType = kPipeGroupHw,
     .sections = {1, kSpgPipes},
     .sectionName = "pipe number",
     .parameters = {1, 60},
     .selectionMask = kSpgPipeMask},
};

int MaskOf(int group, int word) {
    if (group == kCommon) return word == 0 ? kSpgCommonMask : -1;
    return word == kA ? kSpgPipeMaskA : kSpgPipeMaskB;
}

constexpr ChainLevel kMeterLevel{.types = {kMeterHw}};
constexpr ChainLevel kRemoteMeterLevel{.types = {kMeterHw}};

const CalcProgram kProgram{
    .meter = kMeterLevel,
    .remoteMeter = kRemoteMeterLevel,
    .group = {.types = {kCommonGroupHw, kPipeGroupHw}},
    .groups = kGroups,
    .maskOf = MaskOf,
    .modelOf = nullptr,
    .blockSize = sizeof(SpgDeviceData),
    .commonMask = kSpgCommonMask,
};

const BlockMeter kMeter{kParameters, kSections};

}  // namespace

int SpgExports::CreateDevice(int line, const MeterIoDevice& device) {
    const auto& masks = device.masks;
    return SpgCreateDevice(line, device.address, masks[kSpgPipeMask], masks[kSpgCommonMask],
                           {masks[kSpgPipeMaskA], masks[kSpgPipeMaskB]}, device.variant);
}

void SpgExports::SetMasks(int line, const MeterIoDevice& device) {
    const auto& masks = device.masks;
    SpgSetDeviceCommonParamMask(line, device.handle, masks[kSpgCommonMask]);
    SpgSetDevicePipeParamMask(line, device.handle, {masks[kSpgPipeMaskA], masks[kSpgPipeMaskB]});
    SpgSetDevicePipeMask(line, device.handle, masks[kSpgPipeMask]);
}

GascalcIo::GascalcIo(const TaskFrame& frame) : CalcIo{frame, kProgram, kMeter, false} {}

void GascalcIo::DumpDevices(const Line& line) const {
    DumpGates(line, offsetof(SpgDeviceData, gateValue), offsetof(SpgDeviceData, gateAddress),
              offsetof(SpgDeviceData, gateType));
    for (const MeterIoDevice& device : line.devices) {
        const auto& masks = device.masks;
        LogPrintf(kLogRuntime, "  Device %03d: SPNet gate %d, pipes 0x%04X, state %s\n", device.address, device.variant,
                  masks[kSpgPipeMask], DeviceHealthy(device) ? "ONLINE" : "OFFLINE");
        LogPrintf(kLogRuntime, "    Options: OfflineFilter=%d, TZ=\"%s\"\n", device.validity.Tolerance(),
                  device.zoneText);
        LogPrintf(kLogRuntime, "    Common Data: scan params 0x%08X, quality 0x%08X\n", masks[kSpgCommonMask],
                  Meter().Quality(device.data, kCommon, 1));
        for (const BlockParameter* parameter : {&kDeviceType, &kSpecification3, &kSpecification4}) {
            Meter().DumpLine(device.data, *parameter, 1, kLabelWidth);
        }
        DumpParameters(device, kCommon, 1, kCommonDump, kLabelWidth);
        for (int pipe = 1; pipe <= kSpgPipes; ++pipe) {
            if ((masks[kSpgPipeMask] >> (pipe - 1) & 1) == 0) continue;
            LogPrintf(kLogRuntime, "    Pipe %d Data: scan params 0x%08X 0x%08X, quality 0x%08X 0x%08X\n", pipe,
                      masks[kSpgPipeMaskA], masks[kSpgPipeMaskB], Meter().Quality(device.data, kPipe, pipe, kA),
                      Meter().Quality(device.data, kPipe, pipe, kB));
            DumpParameters(device, kPipe, pipe, kPipeDump, kLabelWidth);
        }
    }
}

}  // namespace velmora
