// gascalcprobe: adds SPG761 calculators to a line and prints what the driver has read of them.
#include "drivers/devices/gascalc/gascalc.h"
#include "tools/probes/calculators/calc_prompts.h"

namespace velmora::probe {
namespace {

constexpr PrintColumns kCommonColumns{16, 10};
constexpr PrintColumns kPipeColumns{19, 11};

enum class Kind { Value, Part, Count };

// A pipe value: its place in SpgPipeData, and its bit in validity word 1 or 2.
struct PipeLine {
    std::string_view label;
    std::string_view code;  // before the number
    std::string_view suffix;
    int word;
    int bit;
    Kind kind;
    int index;
};

constexpr PipeLine kPipeLines[] = {
    {"DiffPress", "150t", "", 1, 1, Kind::Value, 1},
    {"DiffPress1", "151t", "", 1, 2, Kind::Value, 2},
    {"DiffPress2", "152t", "", 1, 3, Kind::Value, 3},
    {"DiffPress3", "153t", "", 1, 4, Kind::Value, 4},
    {"MeasuredPress", "154t", "", 1, 5, Kind::Value, 5},
    {"AbsolutePress", "155t", "", 1, 6, Kind::Value, 6},
    {"MeasuredTemp", "156t", "", 1, 7, Kind::Value, 7},
    {"MassFlow", "157t", "", 1, 8, Kind::Value, 8},
    {"CompressRatio", "149t", "n09", 1, 0, Kind::Value, 0},
    {"MassTotal", "160t", "", 1, 11, Kind::Value, 11},
    {"WorkFlow", "158t", "", 1, 9, Kind::Value, 9},
    {"StandFlow", "159t", "", 1, 10, Kind::Value, 10},
    {"WorkFlowTotal", "163t", "", 1, 13, Kind::Value, 13},
    {"StandFlowTotal", "162t", "", 1, 12, Kind::Value, 12},
    {"rCH4", "125t", "n00", 2, 3, Kind::Part, 0},
    {"rC2H6", "125t", "n01", 2, 3, Kind::Part, 1},
    {"rC3H8", "125t", "n02", 2, 3, Kind::Part, 2},
    {"rH-C4H10", "125t", "n03", 2, 3, Kind::Part, 3},
    {"rU-C4H10", "125t", "n04", 2, 3, Kind::Part, 4},
    {"rN2", "125t", "n05", 2, 3, Kind::Part, 5},
    {"rCO2", "125t", "n06", 2, 3, Kind::Part, 6},
    {"rH2S", "125t", "n07", 2, 3, Kind::Part, 7},
    {"pc", "125t", "n08", 2, 3, Kind::Part, 8},
    {"DiffPressCurHour", "195t", "n00", 2, 4, Kind::Value, 14},
    {"DiffPressCurDay", "196t", "n00", 2, 5, Kind::Value, 15},
    {"DiffPressCurMonth", "197t", "n00", 2, 6, Kind::Value, 16},
    {"DiffPressPrevHour", "195t", "n01", 1, 14, Kind::Value, 17},
    {"DiffPressPrevDay", "196t", "n01", 1, 15, Kind::Value, 18},
    {"DiffPressPrevMonth", "197t", "n01", 1, 16, Kind::Value, 19},
    {"TempCurHour", "200t", "n00", 2, 7, Kind::Value, 20},
    {"TempCurDay", "201t", "n00", 2, 8, Kind::Value, 21},
    {"TempCurMonth", "202t", "n00", 2, 9, Kind::Value, 22},
    {"TempPrevHour", "200t", "n01", 1, 17, Kind::Value, 23},
    {"TempPrevDay", "201t", "n01", 1, 18, Kind::Value, 24},
    {"TempPrevMonth", "202t", "n01", 1, 19, Kind::Value, 25},
    {"AbsPressPrevHour", "205t", "n01", 2, 13, Kind::Value, 44},
    {"AbsPressPrevDay", "206t", "n01", 2, 14, Kind::Value, 45},
    {"AbsPressPrevMonth", "207t", "n01", 2, 15, Kind::Value, 46},
    {"MassCurHour", "210t", "n00", 2, 10, Kind::Value, 26},
    {"MassCurDay", "211t", "n00", 2, 11, Kind::Value, 27},
    {"MassCurMonth", "212t", "n00", 2, 12, Kind::Value, 28},
    {"MassPrevHour", "210t", "n01", 1, 20, Kind::Value, 29},
    {"MassPrevDay", "211t", "n01", 1, 21, Kind::Value, 30},
    {"MassPrevMonth", "212t", "n01", 1, 22, Kind::Value, 31},
    {"StandFlowCurHour", "215t", "n00", 1, 23, Kind::Value, 32},
    {"StandFlowCurDay", "216t", "n00", 1, 24, Kind::Value, 33},
    {"StandFlowCurMonth", "217t", "n00", 1, 25, Kind::Value, 34},
    {"WorkFlowCurHour", "220t", "n00", 1, 29, Kind::Value, 38},
    {"WorkFlowCurDay", "221t", "n00", 1, 30, Kind::Value, 39},
    {"WorkFlowCurMonth", "222t", "n00", 1, 31, Kind::Value, 40},
    {"StandFlowPrevHour", "215t", "n01", 1, 26, Kind::Value, 35},
    {"StandFlowPrevDay", "216t", "n01", 1, 27, Kind::Value, 36},
    {"StandFlowPrevMonth", "217t", "n01", 1, 28, Kind::Value, 37},
    {"WorkFlowPrevHour", "220t", "n01", 2, 0, Kind::Value, 41},
    {"WorkFlowPrevDay", "221t", "n01", 2, 1, Kind::Value, 42},
    {"WorkFlowPrevMonth", "222t", "n01", 2, 2, Kind::Value, 43},
    {"NsPrevHour", "245t", "", 2, 16, Kind::Count, 0},
    {"NsPrevDay", "246t", "", 2, 17, Kind::Count, 1},
    {"NsPrevMonth", "247t", "", 2, 18, Kind::Count, 2},
};

std::string ValueText(const SpgPipeData& pipe, const PipeLine& line) {
    switch (line.kind) {
        case Kind::Part: return StrPrintf("%f", Copy(pipe.composition[line.index]));
        case Kind::Count: return StrPrintf("%d", Copy(pipe.counts[line.index]));
        case Kind::Value: break;
    }
    return StrPrintf("%f", Copy(pipe.values[line.index]));
}

std::string TimeText(const calc::CalcTime& time) {
    return DeviceTimeText({.year = time.year,
                           .month = time.month,
                           .day = time.day,
                           .hour = time.hour,
                           .minute = time.minute,
                           .second = time.second});
}

class GasProbe {
public:
    explicit GasProbe(const Line& line) : line_{line} {}

    std::vector<Command> Commands() {
        return {{'u', "Add device", [this] { Add(); }},
                {'U', "Delete device", [this] { Delete(); }},
                {'d', "Print device common data", [this] { PrintCommon(); }},
                {'p', "Print pipe data", [this] { PrintPipe(); }},
                {'g', "Print SPNet gate data", [this] { PrintGate(); }}};
    }

private:
    void Add() {
        const int address = AskCalcAddress(address_);
        const int interface = AskInterface();
        constexpr std::uint32_t kAll = 0xFFFFFFFF;
        constexpr std::uint32_t kEveryPipe = 0xFFFF;
        devices_.Add(address, SpgCreateDevice(line_.Handle(), address, kEveryPipe, kAll, {kAll, kAll}, interface));
    }

    void Delete() {
        devices_.Delete(AskCalcAddress(address_), [this](int handle) { SpgDeleteDevice(line_.Handle(), handle); });
    }

    SpgDeviceData Read(const std::function<void()>& more = {}) {
        const int handle = devices_.HandleOf(AskCalcAddress(address_));
        if (more) more();
        SpgDeviceData data{};
        Checked(SpgGetDeviceData(line_.Handle(), handle, WritableBytesOf(data)),
                "Unable to get device data. Error code %d\n");
        Print("\n");
        return data;
    }

    void PrintCommon() {
        const SpgDeviceData data = Read();
        const auto field = [&](std::string_view label, std::string_view code, std::string_view value, int bit) {
            PrintField(kCommonColumns, label, code, value, HasBit(data.valid, bit));
        };
        field("DeviceID", "099", calc::CalcTextOf(data.deviceType), 4);
        field("Specification", "003", StrPrintf("%d", Copy(data.specification3)), 2);
        field("Specification", "004", StrPrintf("%d", Copy(data.specification4)), 3);
        field("DateTime", "060,061", TimeText(data.clock), 7);
        field("ContractHour", "024", StrPrintf("%d", Copy(data.contractHour)), 5);
        field("ContractDay", "025", StrPrintf("%d", Copy(data.contractDay)), 6);
        field("Pbk", "037n00", StrPrintf("%f", Copy(data.baseConditions)), 8);
        field("TimeProtectON", "054n04", TimeText(data.protectionOn), 9);
        field("TimeProtectOFF", "054n05", TimeText(data.protectionOff), 10);
        field("NsPipe", "054n00", StrPrintf("%d", Copy(data.pipeCount)), 11);
        field("NsConsumer", "054n01", StrPrintf("%d", Copy(data.consumerCount)), 12);
    }

    void PrintPipe() {
        int pipe = 0;
        const SpgDeviceData data = Read([&] { pipe = AskSection("pipe", kSpgPipes); });
        const SpgPipeData& section = data.pipes[pipe - 1];
        for (const PipeLine& line : kPipeLines) {
            PrintField(kPipeColumns, line.label, StrPrintf("%s%02d%s", line.code, pipe, line.suffix),
                       ValueText(section, line), HasBit(Copy(section.valid[line.word - 1]), line.bit));
        }
    }

    void PrintGate() {
        const auto data = Read();
        PrintGateData(data.valid, data.gate, data.gateValue, data.gateAddress, calc::CalcTextOf(data.gateType));
    }

    const Line& line_;
    DeviceTable devices_;
    int address_ = 1;
};

void RunGasProbe() {
    RunCalcProbe({SpgCreateLine, SpgSetLineOptions, SpgDeleteLine}, [](Line& line, CommandMenu& menu) {
        GasProbe probe{line};
        menu.commands = probe.Commands();
        line.Run(menu);
    });
}

}  // namespace
}  // namespace velmora::probe

int main() {
    return velmora::probe::RunProbe({velmora::SpgSetLogProc}, velmora::probe::RunGasProbe);
}
