#include "drivers/devices/heatcalc/spt_device.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/os/cp1251.h"
#include "platform/os/numbers.h"

namespace velmora::calc {
namespace {

// The values of SptPipeData in their order; a pipe row asks with the bit of element 0 or of its single value.
constexpr CalcField kPipeFields[] = {
    {160, kAnyElement, 0x400000},
    {161, kAnyElement, 0x800000},
    {154, kAnyElement, 0x1},
    {205, kAnyElement, 0x2},
    {206, kAnyElement, 0x4},
    {207, kAnyElement, 0x8},
    {156, kAnyElement, 0x10},
    {200, kAnyElement, 0x20},
    {201, kAnyElement, 0x40},
    {202, kAnyElement, 0x80},
    {157, kAnyElement, 0x100},
    {210, 0, 0x200},
    {211, 0, 0x400},
    {212, 0, 0x800},
    {210, 1, 0x1000},
    {211, 1, 0x2000},
    {212, 1, 0x4000},
    {158, kAnyElement, 0x8000},
    {215, 0, 0x10000},
    {216, 0, 0x20000},
    {217, 0, 0x40000},
    {215, 1, 0x80000},
    {216, 1, 0x100000},
    {217, 1, 0x200000},
    {163, kAnyElement, 0x1000000},
    {220, 0, 0x2000000},
    {221, 0, 0x4000000},
    {222, 0, 0x8000000},
    {220, 1, 0x10000000},
    {221, 1, 0x20000000},
    {222, 1, 0x40000000},
};
static_assert(std::size(kPipeFields) == std::size(SptPipeData{}.values));

constexpr int kSchema = 301;
constexpr std::uint32_t kSchemaBit = 0x1;
constexpr CalcField kMainsFields[] = {
    {350, kAnyElement, 0x20},  {400, kAnyElement, 0x40}, {401, kAnyElement, 0x80},
    {402, kAnyElement, 0x100}, {351, kAnyElement, 0x2},  {405, kAnyElement, 0x4},
    {406, kAnyElement, 0x8},   {407, kAnyElement, 0x10}, {340, kAnyElement, 0x200},
};
static_assert(std::size(kMainsFields) == std::size(SptMainsData{}.values));

constexpr std::uint32_t kEveryModel = 0;
constexpr std::uint32_t kModel0 = 0x1;
constexpr std::uint32_t kModels1And2 = 0x6;
constexpr std::uint32_t kModel2 = 0x4;
constexpr int kFirstModel2Pipe = 6;
constexpr int kFirstModel2Mains = 3;

struct CommonRow {
    std::string_view channel;
    std::string_view parameter;
    std::uint32_t bit;
    std::uint32_t models = kEveryModel;
};

constexpr std::uint32_t kClockBit = kSptClockBit;

constexpr CommonRow kCommonRows[] = {
    {"00", "003", kSptSpecificationBit},
    {"00", "099", kSptDeviceTypeBit},
    {"03", "022", kSptDstBit},
    {"01", "022", kSptDstDateBit},
    {"02", "022", kSptDstHourBit},
    {"00", "022", kSptCorrectionBit},
    {"00", "025", kSptContractDayBit},
    {"00", "024", kSptContractHourBit},
    {"00", "060", kClockBit},
    {"00", "061", kClockBit},
    {"00", "060", kClockBit},
    {"00", "061", kClockBit},
    {"00", "030", kSptUnitsBit},
    {"00", "040", kSptTcwConstBit, kModel0},
    {"00", "041", kSptPbConstBit, kModel0},
    {"00", "042", kSptPcwConstBit, kModel0},
    {"01", "035", kSptTcwConstBit, kModels1And2},
    {"01", "036", kSptPcwConstBit, kModels1And2},
    {"01", "037", kSptPbConstBit, kModels1And2},
    {"00", "066", kSptPcwBit},
    {"00", "065", kSptTcwBit},
    {"00", "063", kSptAirTemperatureBit, kModels1And2},
};

constexpr int kMainsOrder[] = {301, 351, 405, 406, 407, 350, 400, 401, 402, 340};
constexpr int kPipeOrder[] = {154, 205, 206, 207, 156, 200, 201, 202, 157, 210, 211,
                              212, 158, 215, 216, 217, 160, 161, 163, 220, 221, 222};
constexpr int kIndexedOrder[] = {210, 211, 212, 215, 216, 217, 220, 221, 222};

bool HasElements(int parameter) {
    return std::ranges::find(kIndexedOrder, parameter) != std::end(kIndexedOrder);
}

bool MainsHasElement(int parameter) {
    return (parameter >= 400 && parameter <= 402) || (parameter >= 405 && parameter <= 407);
}

std::string Two(int number) {
    return StrPrintf("%02d", number);
}

CalcRow GroupRow(RowKind kind, int parameter, int group, std::uint32_t bit, int firstModel2) {
    const bool pipe = kind == RowKind::Pipe;
    const bool element = pipe ? HasElements(parameter) : MainsHasElement(parameter);
    return {.channel = Two(group),
            .parameter = StrPrintf("%03d", parameter),
            .name = CalcRowName(parameter, pipe ? "т"_cp : "п"_cp, group, element ? (pipe ? 0 : 1) : kAnyElement),
            .kind = kind,
            .group = group,
            .bit = bit,
            .models = group >= firstModel2 ? kModel2 : kEveryModel};
}

std::vector<CalcRow> ParameterRows() {
    std::vector<CalcRow> rows;
    for (const CommonRow& row : kCommonRows) {
        std::string name{row.parameter};
        if (row.parameter == "022") name += "н"_cp + std::string{row.channel};
        rows.push_back({.channel = std::string{row.channel},
                        .parameter = std::string{row.parameter},
                        .name = name,
                        .bit = row.bit,
                        .models = row.models});
    }
    for (const int parameter : kMainsOrder) {
        const std::uint32_t bit = parameter == kSchema ? kSchemaBit : CalcBitOf(kMainsFields, parameter);
        for (int mains = 1; mains <= kSptMains; ++mains) {
            rows.push_back(GroupRow(RowKind::Mains, parameter, mains, bit, kFirstModel2Mains));
        }
    }
    for (const int parameter : kPipeOrder) {
        for (int pipe = 1; pipe <= kSptPipes; ++pipe) {
            rows.push_back(
                GroupRow(RowKind::Pipe, parameter, pipe, CalcBitOf(kPipeFields, parameter), kFirstModel2Pipe));
        }
    }
    return rows;
}

std::vector<CalcRow> IndexedRows() {
    std::vector<CalcRow> rows;
    for (const int parameter : kIndexedOrder) {
        const std::uint32_t bit = kPipeFields[CalcFindField(kPipeFields, parameter, 1)].bit;
        for (int pipe = 1; pipe <= kSptPipes; ++pipe) {
            CalcRow row = GroupRow(RowKind::Pipe, parameter, pipe, bit, kFirstModel2Pipe);
            row.name = CalcRowName(parameter, "т"_cp, pipe, 1);
            row.firstIndex = "01";
            row.count = "01";
            rows.push_back(std::move(row));
        }
    }
    return rows;
}

const std::vector<CalcRow> kGateRows = {
    {.channel = "00", .parameter = "003", .name = "003", .bit = kSptGateValueBit},
    {.channel = "00", .parameter = "004", .name = "004", .bit = kSptGateValueBit},
    {.channel = "00", .parameter = "099", .name = "009", .bit = kSptGateTypeBit},
};
const std::vector<CalcRow> kParameterRows = ParameterRows();
const std::vector<CalcRow> kIndexedRows = IndexedRows();

const CalcTables kTables{.gate = kGateRows,
                         .parameters = kParameterRows,
                         .indexed = kIndexedRows,
                         .askingGate = "Reqesting param %s",
                         .askingParameter = "Reqesting param %s",
                         .askingElement = "Requesting param %s"};

double Single(double value) {
    return static_cast<float>(value);
}

}  // namespace

SptDevice::SptDevice(LineLog& log, int address, int model, int gate, const SptMasks& given)
    : CalcDevice{kTables, log, address, gate}, masks{given}, model_{model} {
    masks.common |= kSptForcedCommonBits;
    data_.gate = gate;
}

CalcDevice::Choice SptDevice::Choose(const CalcRow& row) const {
    constexpr int kModelBits = 32;
    const bool modelFits = model_ >= 0 && model_ < kModelBits && (row.models & (1U << model_)) != 0;
    if (row.models != kEveryModel && !modelFits) {
        Skipped("Param", row);
        return Choice::Pass;
    }
    if (row.kind == RowKind::Common) return (masks.common & row.bit) != 0 ? Choice::Ask : Skipped("Param", row);
    const std::uint32_t groupBit = 1U << (row.group - 1);
    switch (row.kind) {
        case RowKind::Common: break;
        case RowKind::Pipe:
            if ((masks.pipes & groupBit) == 0) return Skipped("Pipe", row);
            return (masks.pipeParams & row.bit) != 0 ? Choice::Ask : Skipped("Param", row);
        case RowKind::Mains:
            if ((masks.mains & groupBit) == 0) return Skipped("Magistral", row);
            return (masks.mainsParams & row.bit) != 0 ? Choice::Ask : Skipped("Param", row);
    }
    return Choice::Pass;
}

// Packed members are changed in place, never through a reference.
void SptDevice::ClearBit(const CalcRow& row) {
    switch (row.kind) {
        case RowKind::Pipe: data_.pipes[row.group - 1].valid &= ~row.bit; return;
        case RowKind::Mains: data_.mains[row.group - 1].valid &= ~row.bit; return;
        case RowKind::Common: data_.valid &= ~row.bit; return;
    }
}

void SptDevice::FallSilent() {
    data_.valid &= kSptGateValueBit | kSptGateTypeBit;
    for (SptPipeData& pipe : data_.pipes) pipe.valid = 0;
    for (SptMainsData& mains : data_.mains) mains.valid = 0;
}

void SptDevice::TakeGateValue(const CalcValue& value) {
    constexpr std::int32_t kAddressModulus = 100000;
    constexpr std::int32_t kAddressUnit = 1000;
    if (value.parameter == "003" || value.parameter == "004") {
        const std::optional<std::int32_t> number = CalcInteger(value.value);
        if (!number) return;
        data_.gateValue = *number;
        data_.gateAddress = static_cast<std::int16_t>(*number % kAddressModulus / kAddressUnit);
        data_.valid |= kSptGateValueBit;
        Log().Debug("Gate param 003 value %d", *number);
    } else if (value.parameter == "099") {
        CalcCopyText(data_.gateType, value.value);
        data_.valid |= kSptGateTypeBit;
        Log().Debug("Gate type %s", CalcTextOf(data_.gateType));
    }
}

void SptDevice::TakeValue(const CalcValue& value) {
    const std::optional<std::int32_t> parameter = CalcInteger(value.parameter);
    const std::optional<int> channel = CalcTwoDigits(value.channel, 0);
    if (!parameter || !channel || value.channel.size() != 2) return;

    constexpr int kFirstPipeParameter = 150;
    constexpr int kFirstMainsParameter = 300;
    if (*parameter < kFirstPipeParameter) {
        TakeCommon(*parameter, *channel, value);
        return;
    }
    const bool pipe = *parameter < kFirstMainsParameter;
    if (*channel < 1 || *channel > (pipe ? kSptPipes : kSptMains)) return;  // no such section to write

    const std::optional<double> number = CalcReal(value.value);
    if (!number) return;
    if (pipe) {
        const int at = CalcFindField(kPipeFields, *parameter, value.element);
        if (at < 0) return;
        SptPipeData& section = data_.pipes[*channel - 1];
        section.values[at] = Single(*number);
        section.valid |= kPipeFields[at].bit;
        return;
    }
    SptMainsData& section = data_.mains[*channel - 1];
    if (*parameter == kSchema) {
        section.schema = static_cast<std::int16_t>(TruncateClamped<std::int32_t>(*number));
        section.valid |= kSchemaBit;
        return;
    }
    const int at = CalcFindField(kMainsFields, *parameter, value.element);
    if (at < 0) return;
    section.values[at] = Single(*number);
    section.valid |= kMainsFields[at].bit;
}

void SptDevice::TakeCommon(int parameter, int channel, const CalcValue& value) {
    if (parameter == 60 || parameter == 61) {
        if (TakeClock(value, data_.clock)) Mark(kClockBit);
        return;
    }
    if (parameter == 99) {
        CalcCopyText(data_.deviceType, value.value);
        Mark(kSptDeviceTypeBit);
        Log().Debug("Device %d type %s", address, CalcTextOf(data_.deviceType));
        return;
    }
    if (parameter == 22 && channel == 1) {
        constexpr int kCentury = 2000;
        const auto day = CalcTwoDigits(value.value, 0);
        const auto month = CalcTwoDigits(value.value, 3);
        const auto year = CalcTwoDigits(value.value, 6);
        if (!day || !month || !year) return;
        data_.dstDate[0] = static_cast<std::int16_t>(*day);
        data_.dstDate[1] = static_cast<std::int16_t>(*month);
        data_.dstDate[2] = static_cast<std::int16_t>(*year + kCentury);
        Mark(kSptDstDateBit);
        return;
    }
    const std::optional<double> number = CalcReal(value.value);
    if (!number) return;
    const auto integer = TruncateClamped<std::int32_t>(*number);
    const bool model0 = model_ == 0;
    switch (parameter) {
        case 3:
            data_.specification = integer;
            Mark(kSptSpecificationBit);
            Log().Debug("Device %d param 003 value %d", address, integer);
            return;
        case 22:
            if (channel == 0) {
                data_.correction = static_cast<std::int16_t>(integer);
                Mark(kSptCorrectionBit);
            } else if (channel == 2) {
                data_.dstHour = static_cast<std::int16_t>(integer);
                Mark(kSptDstHourBit);
            } else if (channel == 3) {
                data_.dst = static_cast<std::uint8_t>(integer);
                Mark(kSptDstBit);
            }
            return;
        case 24: data_.contractHour = static_cast<std::uint8_t>(integer), Mark(kSptContractHourBit); return;
        case 25: data_.contractDay = static_cast<std::uint8_t>(integer), Mark(kSptContractDayBit); return;
        case 30: data_.units = static_cast<std::int16_t>(integer), Mark(kSptUnitsBit); return;
        case 35:
            if (!model0) data_.tcwConst = *number, Mark(kSptTcwConstBit);
            return;
        case 36:
            if (!model0) data_.pcwConst = *number, Mark(kSptPcwConstBit);
            return;
        case 37:
            if (!model0) data_.pbConst = *number, Mark(kSptPbConstBit);
            return;
        case 40:
            if (model0) data_.tcwConst = *number, Mark(kSptTcwConstBit);
            return;
        case 41:
            if (model0) data_.pbConst = *number, Mark(kSptPbConstBit);
            return;
        case 42:
            if (model0) data_.pcwConst = *number, Mark(kSptPcwConstBit);
            return;
        case 63: data_.airTemperature = *number, Mark(kSptAirTemperatureBit); return;
        case 65: data_.tcw = *number, Mark(kSptTcwBit); return;
        case 66: data_.pcw = *number, Mark(kSptPcwBit); return;
        default: return;
    }
}

}  // namespace velmora::calc
