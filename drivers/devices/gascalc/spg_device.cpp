#include "drivers/devices/gascalc/spg_device.h"

#include <algorithm>
#include <vector>

#include "platform/os/cp1251.h"
#include "platform/os/numbers.h"

namespace velmora::calc {
namespace {

constexpr int kWord0 = 0;
constexpr int kWord1 = 1;

constexpr int kComposition = 125;
constexpr std::uint32_t kCompositionBit = 0x8;  // of word 1, for all nine elements

// The positions of SpgPipeData::values.
constexpr CalcField kPipeFields[] = {
    {149, kAnyElement, 0x1},
    {150, kAnyElement, 0x2},
    {151, kAnyElement, 0x4},
    {152, kAnyElement, 0x8},
    {153, kAnyElement, 0x10},
    {154, kAnyElement, 0x20},
    {155, kAnyElement, 0x40},
    {156, kAnyElement, 0x80},
    {157, kAnyElement, 0x100},
    {158, kAnyElement, 0x200},
    {159, kAnyElement, 0x400},
    {160, kAnyElement, 0x800},
    {162, kAnyElement, 0x1000},
    {163, kAnyElement, 0x2000},
    {195, 0, 0x10, kWord1},
    {196, 0, 0x20, kWord1},
    {197, 0, 0x40, kWord1},
    {195, 1, 0x4000},
    {196, 1, 0x8000},
    {197, 1, 0x10000},
    {200, 0, 0x80, kWord1},
    {201, 0, 0x100, kWord1},
    {202, 0, 0x200, kWord1},
    {200, 1, 0x20000},
    {201, 1, 0x40000},
    {202, 1, 0x80000},
    {210, 0, 0x400, kWord1},
    {211, 0, 0x800, kWord1},
    {212, 0, 0x1000, kWord1},
    {210, 1, 0x100000},
    {211, 1, 0x200000},
    {212, 1, 0x400000},
    {215, 0, 0x800000},
    {216, 0, 0x1000000},
    {217, 0, 0x2000000},
    {215, 1, 0x4000000},
    {216, 1, 0x8000000},
    {217, 1, 0x10000000},
    {220, 0, 0x20000000},
    {221, 0, 0x40000000},
    {222, 0, 0x80000000},
    {220, 1, 0x1, kWord1},
    {221, 1, 0x2, kWord1},
    {222, 1, 0x4, kWord1},
    {205, kAnyElement, 0x2000, kWord1},
    {206, kAnyElement, 0x4000, kWord1},
    {207, kAnyElement, 0x8000, kWord1},
};
static_assert(std::size(kPipeFields) == std::size(SpgPipeData{}.values));

constexpr CalcField kCountFields[] = {
    {245, kAnyElement, 0x10000, kWord1},
    {246, kAnyElement, 0x20000, kWord1},
    {247, kAnyElement, 0x40000, kWord1},
};

constexpr std::uint32_t kClockBit = kSpgClockBit;

struct CommonRow {
    std::string_view parameter;
    std::uint32_t bit;
    std::string_view firstIndex = {};
};

constexpr CommonRow kCommonRows[] = {
    {"003", kSpgSpecification3Bit},
    {"004", kSpgSpecification4Bit},
    {"099", kSpgDeviceTypeBit},
    {"024", kSpgContractHourBit},
    {"025", kSpgContractDayBit},
    {"060", kClockBit},
    {"061", kClockBit},
    {"060", kClockBit},
    {"061", kClockBit},
};
constexpr CommonRow kCommonIndexedRows[] = {
    {"037", kSpgBaseConditionsBit, "00"}, {"054", kSpgProtectionOnBit, "04"},  {"054", kSpgProtectionOffBit, "05"},
    {"054", kSpgPipeCountBit, "00"},      {"054", kSpgConsumerCountBit, "01"},
};

constexpr int kPipeOrder[] = {150, 151, 152, 153, 154, 155, 156, 157, 158, 159, 160, 162, 163, 215,
                              216, 217, 220, 221, 222, 195, 196, 197, 200, 201, 202, 210, 211, 212};
constexpr int kPipeElementsOrder[] = {195, 196, 197, 200, 201, 202, 205, 206, 207, 210, 211,
                                      212, 215, 216, 217, 220, 221, 222, 245, 246, 247};

bool HasElements(int parameter) {
    return parameter >= 195 && parameter <= 222 && (parameter < 205 || parameter > 207);
}

std::string Two(int number) {
    return StrPrintf("%02d", number);
}

CalcRow PipeRow(int parameter, int pipe, std::uint32_t bit, int word, int element) {
    return {.channel = Two(pipe),
            .parameter = StrPrintf("%03d", parameter),
            .name = CalcRowName(parameter, "т"_cp, pipe, element),
            .kind = RowKind::Pipe,
            .group = pipe,
            .bit = bit,
            .word = word};
}

std::vector<CalcRow> ParameterRows() {
    std::vector<CalcRow> rows;
    for (const CommonRow& row : kCommonRows) {
        rows.push_back({.channel = "00",
                        .parameter = std::string{row.parameter},
                        .name = std::string{row.parameter},
                        .bit = row.bit});
    }
    for (const int parameter : kPipeOrder) {
        int word = 0;
        const std::uint32_t bit = CalcBitOf(kPipeFields, parameter, &word);
        for (int pipe = 1; pipe <= kSpgPipes; ++pipe) {
            rows.push_back(PipeRow(parameter, pipe, bit, word, HasElements(parameter) ? 0 : kAnyElement));
        }
    }
    return rows;
}

CalcRow Indexed(CalcRow row, std::string_view first, std::string_view count) {
    row.firstIndex = first;
    row.count = count;
    return row;
}

std::vector<CalcRow> IndexedRows() {
    std::vector<CalcRow> rows;
    for (const CommonRow& row : kCommonIndexedRows) {
        const int element = row.firstIndex[1] - '0';
        rows.push_back(Indexed({.channel = "00",
                                .parameter = std::string{row.parameter},
                                .name = CalcRowName(std::stoi(std::string{row.parameter}), "", 0, element),
                                .bit = row.bit},
                               row.firstIndex, "01"));
    }
    for (int pipe = 1; pipe <= kSpgPipes; ++pipe) {
        CalcRow composition = PipeRow(kComposition, pipe, kCompositionBit, kWord1, 0);
        rows.push_back(Indexed(composition, "00", "09"));
    }
    for (int pipe = 1; pipe <= kSpgPipes; ++pipe)
        rows.push_back(Indexed(PipeRow(149, pipe, 0x1, kWord0, 9), "09", "01"));
    for (const int parameter : kPipeElementsOrder) {
        int word = 0;
        const int field = CalcFindField(kPipeFields, parameter, 1);
        const bool counted = field < 0;
        const CalcField& found = counted ? kCountFields[parameter - kCountFields[0].parameter] : kPipeFields[field];
        word = found.word;
        for (int pipe = 1; pipe <= kSpgPipes; ++pipe) {
            rows.push_back(Indexed(PipeRow(parameter, pipe, found.bit, word, 1), "01", "01"));
        }
    }
    return rows;
}

const std::vector<CalcRow> kGateRows = {
    {.channel = "00", .parameter = "003", .name = "003", .bit = kSpgGateValueBit},
    {.channel = "00", .parameter = "004", .name = "004", .bit = kSpgGateValueBit},
    {.channel = "00", .parameter = "099", .name = "009", .bit = kSpgGateTypeBit},
};
const std::vector<CalcRow> kParameterRows = ParameterRows();
const std::vector<CalcRow> kIndexedRows = IndexedRows();

const CalcTables kTables{.gate = kGateRows,
                         .parameters = kParameterRows,
                         .indexed = kIndexedRows,
                         .askingGate = "Requesting param %s",
                         .askingParameter = "Requesting param %s",
                         .askingElement = "Requesting param %s"};

// "ddmmyy hhmmss"
bool ReadStamp(std::string_view text, CalcTime& time) {
    int parts[6] = {};
    constexpr std::size_t kAt[] = {0, 2, 4, 7, 9, 11};
    for (int part = 0; part < 6; ++part) {
        const std::optional<int> number = CalcTwoDigits(text, kAt[part]);
        if (!number) return false;
        parts[part] = *number;
    }
    time.day = static_cast<std::uint8_t>(parts[0]);
    time.month = static_cast<std::uint8_t>(parts[1]);
    time.year = static_cast<std::uint8_t>(parts[2]);
    time.hour = static_cast<std::uint8_t>(parts[3]);
    time.minute = static_cast<std::uint8_t>(parts[4]);
    time.second = static_cast<std::uint8_t>(parts[5]);
    return true;
}

}  // namespace

SpgDevice::SpgDevice(LineLog& log, int address, int gate, const SpgMasks& given)
    : CalcDevice{kTables, log, address, gate}, masks{given} {
    masks.common |= kSpgForcedCommonBits;
    data_.gate = gate;
}

CalcDevice::Choice SpgDevice::Choose(const CalcRow& row) const {
    if (row.kind == RowKind::Common) return (masks.common & row.bit) != 0 ? Choice::Ask : Skipped("Param", row);
    if ((masks.pipes & 1U << (row.group - 1)) == 0) return Skipped("Pipe", row);
    return (masks.pipeParams[row.word] & row.bit) != 0 ? Choice::Ask : Skipped("Param", row);
}

void SpgDevice::ClearBit(const CalcRow& row) {
    // Packed members are changed in place, never through a reference.
    if (row.kind == RowKind::Pipe) {
        data_.pipes[row.group - 1].valid[row.word] &= ~row.bit;
    } else {
        data_.valid &= ~row.bit;
    }
}

void SpgDevice::FallSilent() {
    data_.valid &= kSpgGateValueBit | kSpgGateTypeBit;
    for (SpgPipeData& pipe : data_.pipes) pipe.valid[0] = pipe.valid[1] = 0;
}

void SpgDevice::TakeGateValue(const CalcValue& value) {
    constexpr std::int32_t kAddressModulus = 100000;
    constexpr std::int32_t kAddressUnit = 1000;
    const std::optional<std::int32_t> parameter = CalcInteger(value.parameter);
    if (parameter == 3 || parameter == 4) {
        const std::optional<std::int32_t> number = CalcInteger(value.value);
        if (!number) return;
        data_.gateValue = *number;
        data_.gateAddress = static_cast<std::int16_t>(*number % kAddressModulus / kAddressUnit);
        data_.valid |= kSpgGateValueBit;
        Log().Debug("Gate param 00%d value %d", *parameter, *number);
    } else if (parameter == 99) {
        CalcCopyText(data_.gateType, value.value);
        data_.valid |= kSpgGateTypeBit;
        Log().Debug("Gate type %s", CalcTextOf(data_.gateType));
    }
}

void SpgDevice::TakeValue(const CalcValue& value) {
    const std::optional<std::int32_t> parameter = CalcInteger(value.parameter);
    const std::optional<int> channel = CalcTwoDigits(value.channel, 0);
    if (!parameter || !channel || value.channel.size() != 2) return;
    constexpr int kFirstPipeParameter = 100;
    if (*parameter < kFirstPipeParameter) {
        TakeCommon(*parameter, value);
    } else if (*channel >= 1 && *channel <= kSpgPipes) {
        TakePipe(*parameter, data_.pipes[*channel - 1], value);
    }
}

void SpgDevice::TakeCommon(int parameter, const CalcValue& value) {
    if (parameter == 60 || parameter == 61) {
        if (TakeClock(value, data_.clock)) Mark(kClockBit);
        return;
    }
    if (parameter == 99) {
        CalcCopyText(data_.deviceType, value.value);
        Mark(kSpgDeviceTypeBit);
        Log().Debug("Device %d type %s", address, CalcTextOf(data_.deviceType));
        return;
    }
    if (parameter == 54 && (value.element == 4 || value.element == 5)) {
        const bool on = value.element == 4;
        if (ReadStamp(value.value, on ? data_.protectionOn : data_.protectionOff))
            Mark(on ? kSpgProtectionOnBit : kSpgProtectionOffBit);
        return;
    }
    const std::optional<double> number = CalcReal(value.value);
    if (!number) return;
    const auto integer = TruncateClamped<std::int32_t>(*number);
    switch (parameter) {
        case 3:
            data_.specification3 = integer;
            Mark(kSpgSpecification3Bit);
            Log().Debug("Device %d param 003 value %d", address, integer);
            return;
        case 4:
            data_.specification4 = integer;
            Mark(kSpgSpecification4Bit);
            Log().Debug("Device %d param 004 value %d", address, integer);
            return;
        case 24: data_.contractHour = static_cast<std::uint8_t>(integer), Mark(kSpgContractHourBit); return;
        case 25: data_.contractDay = static_cast<std::uint8_t>(integer), Mark(kSpgContractDayBit); return;
        case 37: data_.baseConditions = static_cast<float>(*number), Mark(kSpgBaseConditionsBit); return;
        case 54:
            if (value.element == 0) data_.pipeCount = integer, Mark(kSpgPipeCountBit);
            if (value.element == 1) data_.consumerCount = integer, Mark(kSpgConsumerCountBit);
            return;
        default: return;
    }
}

void SpgDevice::TakePipe(int parameter, SpgPipeData& pipe, const CalcValue& value) {
    const std::optional<double> number = CalcReal(value.value);
    if (!number) return;
    constexpr int kCompositionParts = 9;
    if (parameter == kComposition) {
        if (value.element < 0 || value.element >= kCompositionParts) return;
        pipe.composition[value.element] = static_cast<float>(*number);
        pipe.valid[kWord1] |= kCompositionBit;
        return;
    }
    if (const int at = CalcFindField(kCountFields, parameter, value.element); at >= 0) {
        pipe.counts[at] = TruncateClamped<std::int32_t>(*number);
        pipe.valid[kCountFields[at].word] |= kCountFields[at].bit;
        return;
    }
    const int at = CalcFindField(kPipeFields, parameter, value.element);
    if (at < 0) return;
    pipe.values[at] = static_cast<float>(*number);
    pipe.valid[kPipeFields[at].word] |= kPipeFields[at].bit;
}

}  // namespace velmora::calc
