#include "runtime/io/superflo21io/superflo21_io.h"

#include <cstring>

#include "drivers/devices/superflo21/superflo21_fields.h"

namespace velmora {
namespace {

constexpr int kFlowComputerHw = 52;
constexpr int kRunHw = 155;
constexpr int kFunctionHw = 171;
constexpr int kFunctions = 7;
constexpr int kHighestParameter = 13;
// The task's copy has room after the block, so that the last record's 16-bit flag reads as a word of 4 bytes.
constexpr std::size_t kCopySize = kSuperflo21DataSize + 2;

enum Function { kSystemTime = 1, kFlowData, kGasOptions, kOrificeOptions, kRunOptions, kPrevHour, kPrevDay };

// A section is one record, counted from its flag: the fields lie before it.
constexpr BlockSection Section(Superflo21Layout first, Superflo21Layout second) {
    return {first.flagAt, second.flagAt - first.flagAt, kSuperflo21Runs};
}

constexpr BlockSection kSections[] = {
    {},
    {kSuperflo21SystemTime.flagAt, 0, 1},
    Section(Superflo21FlowData(1), Superflo21FlowData(2)),
    Section(Superflo21GasOptions(1), Superflo21GasOptions(2)),
    Section(Superflo21OrificeOptions(1), Superflo21OrificeOptions(2)),
    Section(Superflo21RunOptions(1), Superflo21RunOptions(2)),
    Section(Superflo21PrevHour(1), Superflo21PrevHour(2)),
    Section(Superflo21PrevDay(1), Superflo21PrevDay(2)),
};

// The field at `offset` of a record whose data are `size` bytes.
constexpr BlockParameter Field(int function, int number, int offset, BlockType type, std::string_view label, int size) {
    return {function, number, offset - size, type, 0, 0, 1, label};
}

using enum BlockType;

constexpr int kTimeSize = 24;
constexpr int kFlowSize = 80;
constexpr int kGasSize = 26;
constexpr int kOrificeSize = 38;
constexpr int kRunSize = 40;
constexpr int kArchiveSize = 40;

#define VELMORA_ARCHIVE_FIELDS(function)                                                                             \
    Field(function, 1, 0, Int16, "BaseIndex", kArchiveSize), Field(function, 2, 2, Int16, "RunIndex", kArchiveSize), \
        Field(function, 3, 4, UnixTime, "RecTime", kArchiveSize),                                                    \
        Field(function, 4, 8, Int32, "FlowTime", kArchiveSize),                                                      \
        Field(function, 5, 12, Real32, "AbsPress", kArchiveSize),                                                    \
        Field(function, 6, 16, Real32, "Tempreture", kArchiveSize),                                                  \
        Field(function, 7, 20, Real32, "DiffPress", kArchiveSize),                                                   \
        Field(function, 8, 24, Real64, "Volume", kArchiveSize),                                                      \
        Field(function, 9, 32, Real64, "Energy", kArchiveSize),                                                      \
        Field(function, 10, 20, Real32, "DiffPress", kArchiveSize),                                                  \
        Field(function, 11, 20, Real32, "DiffPress", kArchiveSize)

// In the order of the dump; several numbers may name one field.
constexpr BlockParameter kParameters[] = {
    Field(kSystemTime, 1, 0, UnixTime, "UniversalTime", kTimeSize),
    Field(kSystemTime, 2, 4, Int32, "TimeZone", kTimeSize),
    Field(kSystemTime, 3, 8, Int16, "Daylight", kTimeSize),
    Field(kSystemTime, 4, 10, Int32, "ContractTime", kTimeSize),
    Field(kSystemTime, 5, 14, Int16, "CurrRTCError", kTimeSize),
    Field(kSystemTime, 6, 16, Int16, "TotalRTCError", kTimeSize),
    Field(kFlowData, 1, 0, Int16, "SysIndex", kFlowSize),
    Field(kFlowData, 2, 2, Int16, "SysFlags", kFlowSize),
    Field(kFlowData, 3, 4, UnixTime, "SysTime", kFlowSize),
    Field(kFlowData, 4, 8, Real64, "AtmPress", kFlowSize),
    Field(kFlowData, 5, 16, Real64, "GuagePress", kFlowSize),
    Field(kFlowData, 6, 24, Real64, "AbsPress", kFlowSize),
    Field(kFlowData, 7, 32, Real64, "DiffPress", kFlowSize),
    Field(kFlowData, 8, 40, Real64, "Tempreture", kFlowSize),
    Field(kFlowData, 9, 48, Real64, "FlowRate", kFlowSize),
    Field(kFlowData, 10, 56, Real64, "Power", kFlowSize),
    Field(kFlowData, 11, 64, Real64, "Volume", kFlowSize),
    Field(kFlowData, 12, 72, Real64, "Energy", kFlowSize),
    Field(kFlowData, 13, 32, Real64, "DiffPress", kFlowSize),
    Field(kGasOptions, 1, 0, Int16, "SysIndex", kGasSize),
    Field(kGasOptions, 2, 2, Int16, "SysFlags", kGasSize),
    Field(kGasOptions, 3, 4, Real32, "Density", kGasSize),
    Field(kGasOptions, 4, 8, Real32, "Caloricity", kGasSize),
    Field(kGasOptions, 5, 12, Real32, "N2", kGasSize),
    Field(kGasOptions, 6, 16, Real32, "CO2", kGasSize),
    Field(kGasOptions, 7, 20, UnixTime, "SysTime", kGasSize),
    Field(kOrificeOptions, 1, 0, Int16, "SysIndex", kOrificeSize),
    Field(kOrificeOptions, 2, 2, Int16, "SysFlags", kOrificeSize),
    Field(kOrificeOptions, 3, 4, Real32, "PipeDiam", kOrificeSize),
    Field(kOrificeOptions, 4, 8, Real32, "PipeTempco", kOrificeSize),
    Field(kOrificeOptions, 5, 12, Real32, "PipeRsh", kOrificeSize),
    Field(kOrificeOptions, 6, 16, Real32, "OrifDiam", kOrificeSize),
    Field(kOrificeOptions, 7, 20, Real32, "OrifTempco", kOrificeSize),
    Field(kOrificeOptions, 8, 24, Real32, "OrifEdge", kOrificeSize),
    Field(kOrificeOptions, 9, 28, Int32, "TapType", kOrificeSize),
    Field(kOrificeOptions, 10, 32, UnixTime, "SysTime", kOrificeSize),
    Field(kRunOptions, 1, 0, Int16, "RunIndex", kRunSize),
    Field(kRunOptions, 2, 2, Int16, "SysFlags", kRunSize),
    Field(kRunOptions, 4, 36, Int16, "FluidType", kRunSize),
    Field(kRunOptions, 5, 38, Int16, "RunType", kRunSize),
    VELMORA_ARCHIVE_FIELDS(kPrevHour),
    VELMORA_ARCHIVE_FIELDS(kPrevDay),
};

#undef VELMORA_ARCHIVE_FIELDS

const BlockMeter kMeter{kParameters, kSections};

constexpr ChainLevel kFlowComputer{.types = {kFlowComputerHw}};
constexpr ChainLevel kRun{.types = {kRunHw}};
constexpr ChainLevel kFunction{.types = {kFunctionHw}};
constexpr ChainLevel kParameter{.types = {kHwParameter}, .givesDirection = true};

ChainMatcher Chains() {
    return {kIoChains,
            {{kSerialPortLevel, kFlowComputer},
             {kSerialPortLevel, kFlowComputer, kFunction, kParameter},
             {kSerialPortLevel, kFlowComputer, kRun, kFunction, kParameter}}};
}

std::int16_t FlagAt(ByteView data, int at) {
    std::int16_t flag = 0;
    std::memcpy(&flag, data.data() + at, sizeof flag);
    return flag;
}

constexpr std::string_view kRecordNames[] = {
    "", "System Time", "Flow Data", "Gas Options", "Orifice Options", "Run Options", "Prev Hour Data", "Prev Day Data"};

}  // namespace

Superflo21Io::Superflo21Io(const TaskFrame& frame) : MeterTask{frame, Chains(), "SUPERFLO21", kMeter} {}

MeterAddress Superflo21Io::Resolve(DeviceChain& chain) {
    const DeviceRecord& computer = chain[kFlowComputer];
    const DeviceRecord* runRow = chain.Find(kRun);
    const DeviceRecord* functionRow = chain.Find(kFunction);
    const DeviceRecord* parameterRow = chain.Find(kParameter);
    chain.Require(computer.nIndex, {0, 254}, "device address");
    const int run = runRow ? runRow->nIndex : 0;
    const int function = functionRow ? functionRow->nIndex : 0;
    if (parameterRow) {
        chain.Require(function, {1, kFunctions}, "function number");
        chain.Require(run, {0, kSuperflo21Runs}, "run number");
        if (function > kSystemTime && run == 0) chain.Require(run, {1, kSuperflo21Runs}, "run number");
        chain.Require(parameterRow->nIndex, {1, kHighestParameter}, "param number");
    }
    if (!chain.Usable()) return {};

    Line& line = AddLine(chain.Top());
    Device& device = Lines().AddDevice(line, {computer.nIndex, 0}, [&](Device& added) {
        added.Configure(computer, kCopySize);
        added.masks[0] = 1;
    });
    MeterAddress found{.line = &line, .device = &device};
    if (!parameterRow) return found;
    device.masks[0] |= 1U << (function - 1);
    if (run > 0) device.masks[1] |= 1U << (run - 1);
    found.group = function;
    found.run = run;
    found.number = parameterRow->nIndex;
    found.section = function == kSystemTime ? 1 : run;
    found.parameter = Meter().Find(function, found.number);
    return found;
}

void Superflo21Io::Invalidate(Bytes& data) const {
    for (int function = kSystemTime; function <= kPrevDay; ++function) {
        const BlockSection& section = kSections[function];
        for (int run = 0; run < section.count; ++run) {
            std::memset(data.data() + section.first + section.stride * run, 0, sizeof(std::int16_t));
        }
    }
}

bool Superflo21Io::IsHealthy(const MeterAddress& address) const {
    return FlagAt(address.device->data, kSuperflo21SystemTime.flagAt) != 0;
}

void Superflo21Io::DumpDevices(const Line& line) const {
    constexpr int kLabelWidth = 15;
    using namespace superflo21;
    constexpr std::span<const RecordField> kFields[] = {
        {}, kSystemTimeFields, kFlowFields, kGasFields, kOrificeFields, kRunFields, kArchiveFields, kArchiveFields};
    constexpr Superflo21Layout (*kLayouts[])(int) = {nullptr,
                                                     nullptr,
                                                     Superflo21FlowData,
                                                     Superflo21GasOptions,
                                                     Superflo21OrificeOptions,
                                                     Superflo21RunOptions,
                                                     Superflo21PrevHour,
                                                     Superflo21PrevDay};
    for (const MeterIoDevice& device : line.devices) {
        const ByteView data = device.data;
        const auto record = [&](int function, int run, std::string_view title) {
            const Superflo21Layout layout = function == kSystemTime ? kSuperflo21SystemTime : kLayouts[function](run);
            const int flag = FlagAt(data, layout.flagAt);
            const char* const good = flag != 0 ? "GOOD" : "BAD";
            LogPrintf(kLogRuntime, "%s: quality %d\n", title, flag);
            for (const RecordField& field : kFields[function]) {
                LogPrintf(kLogRuntime, "      %-*s%s\t\t%s\n", kLabelWidth, field.label,
                          FieldText(data.subspan(layout.dataAt, layout.size), field), good);
            }
            LogPrintf(kLogRuntime, "      %-*s%d\t\t%s\n", kLabelWidth, "Quality", flag, good);
        };
        LogPrintf(kLogRuntime, "  Device %03d: runs 0x%08X, data 0x%08X, state %s\n", device.address, device.masks[1],
                  device.masks[0], FlagAt(data, kSuperflo21SystemTime.flagAt) != 0 ? "ONLINE" : "OFFLINE");
        LogPrintf(kLogRuntime, "    Options: OfflineFilter=%d\n", device.validity.Tolerance());
        record(kSystemTime, 0, "    System Time");
        for (int run = 1; run <= kSuperflo21Runs; ++run) {
            if ((device.masks[1] >> (run - 1) & 1) == 0) continue;
            for (int function = kFlowData; function <= kPrevDay; ++function) {
                if ((device.masks[0] >> (function - 1) & 1) == 0) continue;
                record(function, run, StrPrintf("    Run %d %s", run, kRecordNames[function]));
            }
        }
    }
}

}  // namespace velmora
