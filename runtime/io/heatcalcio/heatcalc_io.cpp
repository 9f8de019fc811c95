#include "runtime/io/heatcalcio/heatcalc_io.h"

namespace velmora {
namespace {

enum Group { kCommon = kCalcCommonGroup, kPipe, kMains };

constexpr int kFirstModelType = 66;
constexpr int kPipeGroupHw = 159;
constexpr int kMainsGroupHw = 158;
constexpr int kCommonGroupHw = 161;
constexpr int kOtherGroupTypes[] = {kCommonGroupHw};

constexpr int Common(std::size_t offset) {
    return static_cast<int>(offset);
}

// The value of bit n lies at this offset of a pipe section.
constexpr int PipeValue(int bit) {
    constexpr int kFirstValue = 4;
    constexpr int kSize = 8;
    constexpr int kTotalsBit = 22;  // the totals come first, then bits 0 to 21, then 24 to 30 in place
    const int position = bit >= kTotalsBit && bit < 24 ? bit - kTotalsBit : bit < kTotalsBit ? bit + 2 : bit;
    return kFirstValue + kSize * position;
}

constexpr int MainsValue(int position) {
    constexpr int kFirstValue = 6;
    return kFirstValue + 8 * position;
}

using enum BlockType;

constexpr BlockParameter kParameters[] = {
    {kCommon, 1, 0, Zero, 0, 3, 1, "DeviceID", "099"},
    {kCommon, 2, Common(offsetof(SptDeviceData, correction)), UInt16, 0, 10, 1, "Correction", "022n00"},
    {kCommon, 3, Common(offsetof(SptDeviceData, dstDate)), DeviceDate, 0, 8, 1, "DST Date", "022n01"},
    {kCommon, 4, Common(offsetof(SptDeviceData, dstHour)), UInt16, 0, 9, 1, "DST Hour", "022n02"},
    {kCommon, 5, Common(offsetof(SptDeviceData, dst)), UInt8, 0, 7, 1, "DST", "022n03"},
    {kCommon, 6, Common(offsetof(SptDeviceData, contractHour)), Int8, 0, 4, 1, "ContractHour", "024"},
    {kCommon, 7, Common(offsetof(SptDeviceData, contractDay)), Int8, 0, 5, 1, "ContractDay", "025"},
    {kCommon, 8, Common(offsetof(SptDeviceData, units)), UInt16, 0, 11, 1, "Units", "030"},
    {kCommon, 9, Common(offsetof(SptDeviceData, tcwConst)), Real64, 0, 12, 1, "Tcw Const", "035"},
    {kCommon, 10, Common(offsetof(SptDeviceData, pcwConst)), Real64, 0, 14, 1, "Pcw Const", "036"},
    {kCommon, 11, Common(offsetof(SptDeviceData, pbConst)), Real64, 0, 13, 1, "Pb Const", "037"},
    {kCommon, 12, Common(offsetof(SptDeviceData, tcwConst)), Real64, 0, 12, 1, "Tcw Const", "040"},
    {kCommon, 13, Common(offsetof(SptDeviceData, pbConst)), Real64, 0, 13, 1, "Pb Const", "041"},
    {kCommon, 14, Common(offsetof(SptDeviceData, pcwConst)), Real64, 0, 14, 1, "Pcw Const", "042"},
    {kCommon, 15, Common(offsetof(SptDeviceData, clock)), DeviceTime, 0, 6, 1, "DateTime", "060,061"},
    {kCommon, 16, Common(offsetof(SptDeviceData, airTemperature)), Real64, 0, 17, 1, "T air", "063"},
    {kCommon, 17, Common(offsetof(SptDeviceData, tcw)), Real64, 0, 15, 1, "Tcw", "065"},
    {kCommon, 18, Common(offsetof(SptDeviceData, pcw)), Real64, 0, 16, 1, "Pcw", "066"},

    {kPipe, 1, PipeValue(0), Real64, 0, 0, 1, "PCur", "154t%02d"},
    {kPipe, 2, PipeValue(4), Real64, 0, 4, 1, "TCur", "156t%02d"},
    {kPipe, 3, PipeValue(8), Real64, 0, 8, 1, "GCur", "157t%02d"},
    {kPipe, 4, PipeValue(15), Real64, 0, 15, 1, "QCur", "158t%02d"},
    {kPipe, 5, PipeValue(22), Real64, 0, 22, 1, "MTotal", "160t%02d"},
    {kPipe, 6, PipeValue(23), Real64, 0, 23, 1, "WTotal", "161t%02d"},
    {kPipe, 7, PipeValue(24), Real64, 0, 24, 1, "VCur", "163t%02dn09"},
    {kPipe, 8, PipeValue(5), Real64, 0, 5, 1, "TPrevHour", "200t%02dn01"},
    {kPipe, 9, PipeValue(6), Real64, 0, 6, 1, "TPrevDay", "201t%02dn01"},
    {kPipe, 10, PipeValue(7), Real64, 0, 7, 1, "TPrevMonth", "202t%02dn01"},
    {kPipe, 11, PipeValue(1), Real64, 0, 1, 1, "PPrevHour", "205t%02dn01"},
    {kPipe, 12, PipeValue(2), Real64, 0, 2, 1, "PPrevDay", "206t%02dn01"},
    {kPipe, 13, PipeValue(3), Real64, 0, 3, 1, "PPrevMonth", "207t%02dn01"},
    {kPipe, 14, PipeValue(9), Real64, 0, 9, 1, "MCurHour", "210t%02dn00"},
    {kPipe, 15, PipeValue(12), Real64, 0, 12, 1, "MPrevHour", "210t%02dn01"},
    {kPipe, 16, PipeValue(10), Real64, 0, 10, 1, "MCurDay", "211t%02dn00"},
    {kPipe, 17, PipeValue(13), Real64, 0, 13, 1, "MPrevDay", "211t%02dn01"},
    {kPipe, 18, PipeValue(11), Real64, 0, 11, 1, "MCurMonth", "212t%02dn00"},
    {kPipe, 19, PipeValue(14), Real64, 0, 14, 1, "MPrevMonth", "212t%02dn01"},
    {kPipe, 20, PipeValue(16), Real64, 0, 16, 1, "QCurHour", "215t%02dn00"},
    {kPipe, 21, PipeValue(19), Real64, 0, 19, 1, "QPrevHour", "215t%02dn01"},
    {kPipe, 22, PipeValue(17), Real64, 0, 17, 1, "QCurDay", "216t%02dn00"},
    {kPipe, 23, PipeValue(20), Real64, 0, 20, 1, "QPrevDay", "216t%02dn01"},
    {kPipe, 24, PipeValue(18), Real64, 0, 18, 1, "QCurMonth", "217t%02dn00"},
    {kPipe, 25, PipeValue(21), Real64, 0, 21, 1, "QPrevMonth", "217t%02dn01"},
    {kPipe, 26, PipeValue(25), Real64, 0, 25, 1, "VCurHour", "220t%02dn00"},
    {kPipe, 27, PipeValue(28), Real64, 0, 28, 1, "VPrevHour", "220t%02dn01"},
    {kPipe, 28, PipeValue(26), Real64, 0, 26, 1, "VCurDay", "221t%02dn00"},
    {kPipe, 29, PipeValue(29), Real64, 0, 29, 1, "VPrevDay", "221t%02dn01"},
    {kPipe, 30, PipeValue(27), Real64, 0, 27, 1, "VCurMonth", "222t%02dn00"},
    {kPipe, 31, PipeValue(30), Real64, 0, 30, 1, "VPrevMonth", "222t%02dn01"},

    {kMains, 1, Common(offsetof(SptMainsData, schema)), UInt16, 0, 0, 1, "Schema", "301t%02d"},
    {kMains, 2, MainsValue(8), Real64, 0, 9, 1, "dT", "340t%02d"},
    {kMains, 3, MainsValue(0), Real64, 0, 5, 1, "MCur", "350t%02d"},
    {kMains, 4, MainsValue(4), Real64, 0, 1, 1, "WCur", "351t%02d"},
    {kMains, 5, MainsValue(1), Real64, 0, 6, 1, "MPrevHour", "400t%02dn01"},
    {kMains, 6, MainsValue(2), Real64, 0, 7, 1, "MPrevDay", "401t%02dn01"},
    {kMains, 7, MainsValue(3), Real64, 0, 8, 1, "MPrevMonth", "402t%02dn01"},
    {kMains, 8, MainsValue(5), Real64, 0, 2, 1, "QPrevHour", "405t%02dn01"},
    {kMains, 9, MainsValue(6), Real64, 0, 3, 1, "QPrevDay", "406t%02dn01"},
    {kMains, 10, MainsValue(7), Real64, 0, 4, 1, "QPrevMonth", "407t%02dn01"},
};

constexpr BlockSection kSections[] = {
    {0, 0, 1},
    {Common(offsetof(SptDeviceData, pipes)), sizeof(SptPipeData), kSptPipes},
    {Common(offsetof(SptDeviceData, mains)), sizeof(SptMainsData), kSptMains},
};

// Dump lines that are not point values.
constexpr BlockParameter kDeviceType{kCommon,    0,    Common(offsetof(SptDeviceData, deviceType)), Text16, 0, 3, 1,
                                     "DeviceID", "099"};
constexpr BlockParameter kSpecification{
    kCommon, 0, Common(offsetof(SptDeviceData, specification)), Int32, 0, 2, 1, "Specification", "003"};

constexpr int kCommonDump[] = {15, 6, 7, 5, 3, 4, 2};
constexpr int kModel0Dump[] = {13, 12, 14};
constexpr int kModel12Dump[] = {9, 10, 11, 16};
constexpr int kCommonDumpEnd[] = {17, 18, 8};
constexpr int kPipeDump[] = {5,  6, 1,  11, 12, 13, 2,  8,  9, 10, 3,  14, 16, 18, 15, 17,
                             19, 4, 20, 22, 24, 21, 23, 25, 7, 26, 28, 30, 27, 29, 31};
constexpr int kMainsDump[] = {1, 3, 5, 6, 7, 4, 8, 9, 10, 2};
constexpr int kLabelWidth = 16;

constexpr CalcGroup kGroups[] = {
    {.hwType = kCommonGroupHw, .parameters = {1, 18}},
    {.hwType = kPipeGroupHw,
     .sections = {1, kSptPipes},
     .sectionName = "pipe number",
     .parameters = {1, 31},
     .selectionMask = kSptPipeMask},
    {.hwType = kMainsGroupHw,
     .sections = {1, kSptMains},
     .sectionName = "magistral number",
     .parameters = {1, 10},
     .selectionMask = kSptMainsMask},
};

int MaskOf(int group, int word) {
    if (word != 0) return -1;
    return group == kPipe ? kSptPipeParamMask : group == kMains ? kSptMainsParamMask : kSptCommonMask;
}

int ModelOf(int hwType) {
    return hwType - kFirstModelType;
}

constexpr ChainLevel kMeterLevel{.types = {kFirstModelType, kFirstModelType + 2}};
constexpr ChainLevel kRemoteMeterLevel{.types = {kFirstModelType, kFirstModelType + 2}};

const CalcProgram kProgram{
    .meter = kMeterLevel,
    .remoteMeter = kRemoteMeterLevel,
    .group = {.types = {kMainsGroupHw, kPipeGroupHw}, .otherTypes = kOtherGroupTypes},
    .groups = kGroups,
    .maskOf = MaskOf,
    .modelOf = ModelOf,
    .blockSize = sizeof(SptDeviceData),
    .commonMask = kSptCommonMask,
};

const BlockMeter kMeter{kParameters, kSections};

}  // namespace

int SptExports::CreateDevice(int line, const MeterIoDevice& device) {
    const auto& masks = device.masks;
    return SptCreateDevice(line, device.address, device.model, masks[kSptPipeMask], masks[kSptMainsMask],
                           masks[kSptCommonMask], masks[kSptPipeParamMask], masks[kSptMainsParamMask], device.variant);
}

void SptExports::SetMasks(int line, const MeterIoDevice& device) {
    const auto& masks = device.masks;
    SptSetDeviceCommonParamMask(line, device.handle, masks[kSptCommonMask]);
    SptSetDevicePipeParamMask(line, device.handle, masks[kSptPipeParamMask]);
    SptSetDevicePipeMask(line, device.handle, masks[kSptPipeMask]);
    SptSetDeviceMagParamMask(line, device.handle, masks[kSptMainsParamMask]);
    SptSetDeviceMagMask(line, device.handle, masks[kSptMainsMask]);
}

HeatcalcIo::HeatcalcIo(const TaskFrame& frame) : CalcIo{frame, kProgram, kMeter, true} {}

void HeatcalcIo::DumpDevices(const Line& line) const {
    DumpGates(line, offsetof(SptDeviceData, gateValue), offsetof(SptDeviceData, gateAddress),
              offsetof(SptDeviceData, gateType));
    for (const MeterIoDevice& device : line.devices) {
        const auto& masks = device.masks;
        LogPrintf(kLogRuntime, "  Device %03d: SPNet gate %d, pipes 0x%04X, magistrals 0x%04X, state %s\n",
                  device.address, device.variant, masks[kSptPipeMask], masks[kSptMainsMask],
                  DeviceHealthy(device) ? "ONLINE" : "OFFLINE");
        LogPrintf(kLogRuntime, "    Options: OfflineFilter=%d, TZ=\"%s\"\n", device.validity.Tolerance(),
                  device.zoneText);
        LogPrintf(kLogRuntime, "    Common Data: scan params 0x%08X, quality 0x%08X\n", masks[kSptCommonMask],
                  Meter().Quality(device.data, kCommon, 1));
        Meter().DumpLine(device.data, kDeviceType, 1, kLabelWidth);
        Meter().DumpLine(device.data, kSpecification, 1, kLabelWidth);
        DumpParameters(device, kCommon, 1, kCommonDump, kLabelWidth);
        DumpParameters(device, kCommon, 1, device.model == 0 ? std::span<const int>{kModel0Dump} : kModel12Dump,
                       kLabelWidth);
        DumpParameters(device, kCommon, 1, kCommonDumpEnd, kLabelWidth);
        for (int pipe = 1; pipe <= kSptPipes; ++pipe) {
            if ((masks[kSptPipeMask] >> (pipe - 1) & 1) == 0) continue;
            LogPrintf(kLogRuntime, "    Pipe %d Data: scan params 0x%08X, quality 0x%08X\n", pipe,
                      masks[kSptPipeParamMask], Meter().Quality(device.data, kPipe, pipe));
            DumpParameters(device, kPipe, pipe, kPipeDump, kLabelWidth);
        }
        for (int mains = 1; mains <= kSptMains; ++mains) {
            if ((masks[kSptMainsMask] >> (mains - 1) & 1) == 0) continue;
            LogPrintf(kLogRuntime, "    Magistral %d Data: scan params 0x%08X, quality 0x%08X\n", mains,
                      masks[kSptMainsParamMask], Meter().Quality(device.data, kMains, mains));
            DumpParameters(device, kMains, mains, kMainsDump, kLabelWidth);
        }
    }
}

}  // namespace velmora
