#include "runtime/io/superflo2eio/superflo2e_io.h"

#include <array>
#include <cstring>

#include "core/digest/crc.h"
#include "drivers/devices/superflo2e/superflo2e_fields.h"

namespace velmora {
namespace {

constexpr int kRu3 = 32;
constexpr int kRu5 = 53;
constexpr int kRunHw = 155;
constexpr int kFunctionHw = 171;
constexpr int kOtherComputerTypes[] = {kRu3, kRu5};

enum Function { kIdentity = 1, kStatic = 2, kCalculated = 4 };
// The groups of the block: a model's function, the RU5's after the RU3's.
constexpr int kRu5Groups = 8;

constexpr int GroupOf(int model, int function) {
    return model == kRu5 ? kRu5Groups + function : function;
}

// A section starts at its record's flag byte; the data follow one byte later, three in a run record.
constexpr BlockSection kIdentitySection{kSuperflo2eIdentity.flagAt, 0, 1};
constexpr BlockSection kStaticSection{Superflo2eStatic(1).flagAt,
                                      Superflo2eStatic(2).flagAt - Superflo2eStatic(1).flagAt, kSuperflo2eRuns};
constexpr BlockSection kCalculatedSection{
    Superflo2eCalculated(1).flagAt, Superflo2eCalculated(2).flagAt - Superflo2eCalculated(1).flagAt, kSuperflo2eRuns};

constexpr BlockSection kSections[] = {
    {}, kIdentitySection, kStaticSection, {}, kCalculatedSection, {}, {}, {},
    {}, kIdentitySection, kStaticSection, {}, kCalculatedSection,
};

constexpr int kIdentityData = kSuperflo2eIdentity.dataAt - kSuperflo2eIdentity.flagAt;
constexpr int kRunData = Superflo2eStatic(1).dataAt - Superflo2eStatic(1).flagAt;

using enum BlockType;

constexpr BlockParameter Id(int model, int number, int offset, BlockType type, std::string_view label) {
    return {GroupOf(model, kIdentity), number, kIdentityData + offset, type, 0, 0, 1, label};
}

constexpr BlockParameter Run(int model, int function, int number, int offset, BlockType type, std::string_view label) {
    return {GroupOf(model, function), number, kRunData + offset, type, 0, 0, 1, label};
}

#define VELMORA_IDENTITY(model)                                                               \
    Id(model, 1, 0, Int8, "Number Of Runs"), Id(model, 2, 17, Int8, "Run 1 MeterType"),       \
        Id(model, 3, 34, Int8, "Run 2 MeterType"), Id(model, 4, 51, Int8, "Run 3 MeterType"), \
        Id(model, 5, 52, DeviceTimeMdy, "Date Time"), Id(model, 6, 58, Int8, "ContractHour")

// The value n of the RU3's calculated data lies at 4n - 3.
#define VELMORA_RU3_VALUE(number, label) Run(kRu3, kCalculated, number, 4 * (number)-3, Real32, label)

constexpr BlockParameter kParameters[] = {
    VELMORA_IDENTITY(kRu3),
    VELMORA_IDENTITY(kRu5),
    Run(kRu3, kStatic, 1, 17, Real32, "Gas Density"),
    Run(kRu3, kStatic, 2, 25, Real32, "Mole Percent N2"),
    Run(kRu3, kStatic, 3, 21, Real32, "Mole Percent CO2"),
    Run(kRu3, kStatic, 4, 29, Real32, "Pipe Inside Diameter"),
    Run(kRu3, kStatic, 5, 33, Real32, "Orifice Diameter"),
    Run(kRu3, kStatic, 6, 37, Real32, "Atmospheric Pressure"),
    Run(kRu3, kStatic, 7, 41, Real32, "Low DP Cutoff"),
    Run(kRu3, kStatic, 8, 45, Real32, "Span Correction Factor"),
    Run(kRu3, kStatic, 9, 49, Real32, "Low Cell Span Correction Factor"),
    Run(kRu3, kStatic, 10, 53, Real32, "High Cell Span Correction Factor"),
    Run(kRu3, kStatic, 11, 57, Real32, "DP Switching Level"),
    Run(kRu3, kStatic, 12, 61, Int8, "Tap Location"),
    Run(kRu5, kStatic, 1, 17, Real32, "Gas Density"),
    Run(kRu5, kStatic, 2, 25, Real32, "Mole Percent N2"),
    Run(kRu5, kStatic, 3, 21, Real32, "Mole Percent CO2"),
    Run(kRu5, kStatic, 4, 29, Real32, "Atmospheric Pressure"),
    Run(kRu5, kStatic, 5, 33, Real32, "Low Flow Cutoff"),
    Run(kRu5, kStatic, 6, 37, Real32, "No Flow Factor"),
    Run(kRu5, kStatic, 7, 41, Real32, "A"),
    Run(kRu5, kStatic, 8, 45, Real32, "Specific Energy"),
    Run(kRu5, kStatic, 9, 49, Int8, "Scaling factor"),
    Run(kRu5, kStatic, 10, 50, Int8, "Corrections Status"),
    VELMORA_RU3_VALUE(1, "Differential Pressure"),
    VELMORA_RU3_VALUE(2, "Static Pressure"),
    VELMORA_RU3_VALUE(3, "Temperature"),
    VELMORA_RU3_VALUE(4, "Energy"),
    VELMORA_RU3_VALUE(5, "Instantaneous Flow Rate"),
    VELMORA_RU3_VALUE(6, "Today Flow Total"),
    VELMORA_RU3_VALUE(7, "Yesterday Flow Total"),
    VELMORA_RU3_VALUE(8, "Total Accumulated Flow"),
    VELMORA_RU3_VALUE(9, "Rounding Factor"),
    VELMORA_RU3_VALUE(10, "Roughness Factor"),
    VELMORA_RU3_VALUE(11, "Orifice Factor"),
    VELMORA_RU3_VALUE(12, "epsilon"),
    VELMORA_RU3_VALUE(13, "Kt"),
    VELMORA_RU3_VALUE(14, "K"),
    VELMORA_RU3_VALUE(15, "KRe"),
    VELMORA_RU3_VALUE(16, "Re"),
    VELMORA_RU3_VALUE(17, "Hsh"),
    VELMORA_RU3_VALUE(18, "Beta"),
    VELMORA_RU3_VALUE(19, "Zc"),
    VELMORA_RU3_VALUE(20, "Kshb"),
    VELMORA_RU3_VALUE(21, "Dt"),
    VELMORA_RU3_VALUE(22, "Dd"),
    VELMORA_RU3_VALUE(23, "Kapa"),
    VELMORA_RU3_VALUE(24, "P_pk"),
    VELMORA_RU3_VALUE(25, "T_pk"),
    VELMORA_RU3_VALUE(26, "Mu"),
    VELMORA_RU3_VALUE(27, "Ro"),
    VELMORA_RU3_VALUE(28, "Hsl"),
    VELMORA_RU3_VALUE(29, "Ta"),
    VELMORA_RU3_VALUE(30, "Kd"),
    VELMORA_RU3_VALUE(31, "Qcb"),
    VELMORA_RU3_VALUE(32, "Pa"),
    Run(kRu3, kCalculated, 33, 4 * 24 - 3, Real32, "P_pk"),
    Run(kRu3, kCalculated, 34, 4 * 25 - 3, Real32, "T_pk"),
    Run(kRu3, kCalculated, 35, 4 * 29 - 3, Real32, "Ta"),
    Run(kRu3, kCalculated, 36, 4 * 32 - 3, Real32, "Pa"),
    Run(kRu5, kCalculated, 1, 1, Real32, "Actual Delta Volume"),
    Run(kRu5, kCalculated, 2, 5, Real32, "Static Pressure"),
    Run(kRu5, kCalculated, 3, 9, Real32, "Temperature"),
    Run(kRu5, kCalculated, 4, 13, Real32, "Instantaneous Flow Rate"),
    Run(kRu5, kCalculated, 5, 17, PackedBcd8, "Today Flow Total"),
    Run(kRu5, kCalculated, 6, 25, Real32, "A"),
    Run(kRu5, kCalculated, 7, 29, Real32, "Actual Flow Rate"),
    Run(kRu5, kCalculated, 8, 33, Real32, "K"),
    Run(kRu5, kCalculated, 9, 37, Real32, "Hs"),
    Run(kRu5, kCalculated, 10, 41, Real32, "Standard Delta Volume"),
    Run(kRu5, kCalculated, 11, 45, Real32, "Today Total Energy"),
    Run(kRu5, kCalculated, 12, 49, Real32, "Frequency"),
    Run(kRu5, kCalculated, 13, 53, Real32, "Zc"),
    Run(kRu5, kCalculated, 14, 57, PackedBcd8, "Total Accumulated Flow"),
    Run(kRu5, kCalculated, 15, 65, PackedBcd8, "Today Flow Total"),
    Run(kRu5, kCalculated, 16, 73, PackedBcd8, "Yesterday Flow Total"),
    Run(kRu5, kCalculated, 17, 81, Real32, "Hsl"),
    Run(kRu5, kCalculated, 18, 85, Real32, "Hsh"),
    Run(kRu5, kCalculated, 19, 89, Int8, "No Flow Status"),
};

#undef VELMORA_IDENTITY
#undef VELMORA_RU3_VALUE

const BlockMeter kMeter{kParameters, kSections};

constexpr ChainLevel kFlowComputer{.types = {kRu3, kRu3}, .otherTypes = kOtherComputerTypes};
constexpr ChainLevel kRun{.types = {kRunHw}};
constexpr ChainLevel kFunction{.types = {kFunctionHw}};
constexpr ChainLevel kParameter{.types = {kHwParameter}, .givesDirection = true};

ChainMatcher Chains() {
    return {kIoChains,
            {{kSerialPortLevel, kFlowComputer},
             {kSerialPortLevel, kFlowComputer, kFunction, kParameter},
             {kSerialPortLevel, kFlowComputer, kRun, kFunction, kParameter}}};
}

int FlagAt(ByteView data, int at) {
    return std::to_integer<int>(data[at]);
}

// The driver takes a run record as whole once it holds as many bytes as an RU5's answer, CRC included; an RU3's
// field past them came only if the RU3's own CRC closes the record where the RU3 puts it.
struct RunRecord {
    Superflo2eLayout layout;
    int shortCrcAt;  // where an RU5's answer ends in its CRC
    int longCrcAt;   // and an RU3's
};

bool Ru3FieldCame(ByteView block, const RunRecord& record, int at, int width, int address, int function) {
    if (at + width <= record.shortCrcAt) return true;
    constexpr std::size_t kHeadSize = 4;  // sync, address, length, function
    constexpr std::size_t kCrcSize = 2;
    const std::size_t body = static_cast<std::size_t>(record.longCrcAt);
    const std::array<std::byte, kHeadSize> head{std::byte{0x55}, static_cast<std::byte>(address),
                                                static_cast<std::byte>(kHeadSize + body + kCrcSize),
                                                static_cast<std::byte>(function)};
    const ByteView data = block.subspan(record.layout.dataAt, body + kCrcSize);
    const unsigned crc = Crc16Update(Crc16(head), data.first(body));
    return crc == (std::to_integer<unsigned>(data[body]) | std::to_integer<unsigned>(data[body + 1]) << 8);
}

std::string_view ModelName(int model) {
    return model == kRu3 ? "RU3" : model == kRu5 ? "RU5" : "?";
}

}  // namespace

Superflo2eIo::Superflo2eIo(const TaskFrame& frame) : MeterTask{frame, Chains(), "SUPERFLO2E", kMeter} {}

MeterAddress Superflo2eIo::Resolve(DeviceChain& chain) {
    const DeviceRecord& computer = chain[kFlowComputer];
    const DeviceRecord* runRow = chain.Find(kRun);
    const DeviceRecord* functionRow = chain.Find(kFunction);
    const DeviceRecord* parameterRow = chain.Find(kParameter);
    chain.Require(computer.nIndex, {1, 255}, "device address");
    const int run = runRow ? runRow->nIndex : 0;
    const int function = functionRow ? functionRow->nIndex : 0;
    if (parameterRow) {
        const int number = parameterRow->nIndex;
        if (!runRow) {
            chain.Require(function, {kIdentity, kIdentity}, "func number");
            chain.Require(number, {1, 6}, "param number");
        } else {
            chain.Require(run, {1, kSuperflo2eRuns}, "run number");
            if (function != kStatic && function != kCalculated) chain.Require(function, {2, 2}, "func number");
            chain.Require(number, {1, function == kStatic ? 12 : 36}, "param number");
        }
    }
    if (!chain.Usable()) return {};

    Line& line = AddLine(chain.Top());
    Device& device = Lines().AddDevice(line, {computer.nIndex, 0}, [&](Device& added) {
        added.Configure(computer, kSuperflo2eDataSize);
        added.model = computer.hwType;
        added.masks[0] = 1;
    });
    MeterAddress found{.line = &line, .device = &device};
    if (!parameterRow) return found;
    // Bits 0, 1 and 2 ask for functions 1, 2 and 4.
    device.masks[0] |= function == kCalculated ? 0x4U : static_cast<std::uint32_t>(function);
    if (run > 0) device.masks[1] |= 1U << (run - 1);
    found.group = function;
    found.run = run;
    found.number = parameterRow->nIndex;
    found.section = function == kIdentity ? 1 : run;
    // The link's own record tells the model.
    found.parameter = Meter().Find(GroupOf(computer.hwType, function), found.number);
    return found;
}

Reading Superflo2eIo::Read(const MeterAddress& address) const {
    Reading reading = MeterTask<Superflo2eExports>::Read(address);
    if (reading.status != PointStatusWord{} || address.device->model != kRu3 || address.run == 0) return reading;
    const bool calculated = address.group == kCalculated;
    const RunRecord record = calculated ? RunRecord{Superflo2eCalculated(address.run), 96, 135}
                                        : RunRecord{Superflo2eStatic(address.run), 57, 68};
    const int width = address.parameter->type == Int8 ? 1 : 4;
    if (!Ru3FieldCame(address.device->data, record, address.parameter->offset - kRunData, width,
                      address.device->address, address.group)) {
        reading.status = PointStatus::IoError;
    }
    return reading;
}

void Superflo2eIo::Invalidate(Bytes& data) const {
    data[kSuperflo2eIdentity.flagAt] = std::byte{0};
    for (int run = 1; run <= kSuperflo2eRuns; ++run) {
        data[Superflo2eStatic(run).flagAt] = std::byte{0};
        data[Superflo2eCalculated(run).flagAt] = std::byte{0};
    }
}

bool Superflo2eIo::IsHealthy(const MeterAddress& address) const {
    return FlagAt(address.device->data, kSuperflo2eIdentity.flagAt) != 0;
}

void Superflo2eIo::DumpDevices(const Line& line) const {
    using namespace superflo2e;
    for (const MeterIoDevice& device : line.devices) {
        const ByteView data = device.data;
        const auto record = [&](Superflo2eLayout layout, std::span<const RecordField> fields, std::string_view title,
                                int width) {
            const int flag = FlagAt(data, layout.flagAt);
            LogPrintf(kLogRuntime, "%s: quality %d\n", title, flag);
            for (const RecordField& field : fields) {
                LogPrintf(kLogRuntime, "      %-*s%s\t\t%s\n", width, field.label,
                          FieldText(data.subspan(layout.dataAt, layout.size), field), flag != 0 ? "GOOD" : "BAD");
            }
        };
        const bool ru3 = device.model == kRu3;
        LogPrintf(kLogRuntime, "  Device %03d: type %s, runs 0x%08X, data 0x%08X, state %s\n", device.address,
                  ModelName(device.model), device.masks[1], device.masks[0],
                  FlagAt(data, kSuperflo2eIdentity.flagAt) != 0 ? "ONLINE" : "OFFLINE");
        LogPrintf(kLogRuntime, "    Options: OfflineFilter=%d, TZ=\"%s\"\n", device.validity.Tolerance(),
                  device.zoneText);
        record(kSuperflo2eIdentity, kIdentityFields, "    SuperFlo ID", 20);
        for (int run = 1; run <= kSuperflo2eRuns; ++run) {
            if ((device.masks[1] >> (run - 1) & 1) == 0) continue;
            if ((device.masks[0] & 0x2) != 0) {
                record(Superflo2eStatic(run), ru3 ? std::span<const RecordField>{kRu3Static} : kRu5Static,
                       StrPrintf("    Run %d Static Data", run), ru3 ? 33 : 23);
            }
            if ((device.masks[0] & 0x4) != 0) {
                record(Superflo2eCalculated(run), ru3 ? std::span<const RecordField>{kRu3Calculated} : kRu5Calculated,
                       StrPrintf("    Run %d Calculated Data", run), ru3 ? 24 : 25);
            }
        }
    }
}

}  // namespace velmora
