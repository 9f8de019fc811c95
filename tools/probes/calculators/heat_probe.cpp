// heatcalcprobe: adds SPT961 calculators to a line and prints what the driver has read of them.
#include <map>

#include "drivers/devices/heatcalc/heatcalc.h"
#include "tools/probes/calculators/calc_prompts.h"

namespace velmora::probe {
namespace {

constexpr PrintColumns kCommonColumns{16, 10};
constexpr PrintColumns kGroupColumns{16, 11};

struct Added {
    int interface = 1;
    int type = 0;  // 0 SPT961, 1 SPT961M, 2 SPT961.1
};

// The value of bit n of a pipe: the two totals lead, then bits 0 to 21, and 24 to 30 stay in place.
int PipeValueOf(int bit) {
    constexpr int kTotals = 22;
    constexpr int kAfterTotals = 24;
    if (bit >= kTotals && bit < kAfterTotals) return bit - kTotals;
    return bit < kTotals ? bit + 2 : bit;
}

struct GroupLine {
    std::string_view label;
    std::string_view code;  // before the number
    std::string_view suffix;
    int bit;
};

constexpr GroupLine kPipeLines[] = {
    {"MTotal", "160t", "", 22},        {"WTotal", "161t", "", 23},        {"PCur", "154t", "", 0},
    {"PPrevHour", "205t", "n01", 1},   {"PPrevDay", "206t", "n01", 2},    {"PPrevMonth", "207t", "n01", 3},
    {"TCur", "156t", "", 4},           {"TPrevHour", "200t", "n01", 5},   {"TPrevDay", "201t", "n01", 6},
    {"TPrevMonth", "202t", "n01", 7},  {"GCur", "157t", "", 8},           {"MCurHour", "210t", "n00", 9},
    {"MCurDay", "211t", "n00", 10},    {"MCurMonth", "212t", "n00", 11},  {"MPrevHour", "210t", "n01", 12},
    {"MPrevDay", "211t", "n01", 13},   {"MPrevMonth", "212t", "n01", 14}, {"QCur", "158t", "", 15},
    {"QCurHour", "215t", "n00", 16},   {"QCurDay", "216t", "n00", 17},    {"QCurMonth", "217t", "n00", 18},
    {"QPrevHour", "215t", "n01", 19},  {"QPrevDay", "216t", "n01", 20},   {"QPrevMonth", "217t", "n01", 21},
    {"VCur", "163t", "n09", 24},       {"VCurHour", "220t", "n00", 25},   {"VCurDay", "221t", "n00", 26},
    {"VCurMonth", "222t", "n00", 27},  {"VPrevHour", "220t", "n01", 28},  {"VPrevDay", "221t", "n01", 29},
    {"VPrevMonth", "222t", "n01", 30},
};

// With the position of the value in SptMainsData::values.
struct MainsLine {
    GroupLine line;
    int value;
};

constexpr MainsLine kMainsLines[] = {
    {{"MCur", "350t", "", 5}, 0},          {{"MPrevHour", "400t", "n01", 6}, 1},  {{"MPrevDay", "401t", "n01", 7}, 2},
    {{"MPrevMonth", "402t", "n01", 8}, 3}, {{"WCur", "351t", "", 1}, 4},          {{"QPrevHour", "405t", "n01", 2}, 5},
    {{"QPrevDay", "406t", "n01", 3}, 6},   {{"QPrevMonth", "407t", "n01", 4}, 7}, {{"dT", "340t", "", 9}, 8},
};

std::string Code(const GroupLine& line, int number) {
    return StrPrintf("%s%02d%s", line.code, number, line.suffix);
}

class HeatProbe {
public:
    explicit HeatProbe(const Line& line) : line_{line} {}

    std::vector<Command> Commands() {
        return {{'u', "Add device", [this] { Add(); }},
                {'U', "Delete device", [this] { Delete(); }},
                {'d', "Print device common data", [this] { PrintCommon(); }},
                {'p', "Print pipe data", [this] { PrintPipe(); }},
                {'m', "Print magistral data", [this] { PrintMains(); }},
                {'g', "Print SPNet gate data", [this] { PrintGate(); }}};
    }

private:
    void Add() {
        const int address = AskCalcAddress(address_);
        const int interface = AskInterface();
        const int type = Ask("device type (1 - SPT961, 2 - SPT961M, 3 - SPT961.1)", 1);
        if (type < 1 || type > 3) AbortCommand("%d is ivalid device type\n", type);
        constexpr std::uint32_t kAll = 0xFFFFFFFF;
        devices_.Add(address, SptCreateDevice(line_.Handle(), address, type - 1, 1, 1, kAll, kAll, kAll, interface));
        added_[address] = {interface, type - 1};
    }

    void Delete() {
        devices_.Delete(AskCalcAddress(address_), [this](int handle) { SptDeleteDevice(line_.Handle(), handle); });
    }

    // Asks for the device and reads its block.
    std::pair<int, SptDeviceData> Read(const std::function<void()>& more = {}) {
        const int address = AskCalcAddress(address_);
        const int handle = devices_.HandleOf(address);
        if (more) more();
        SptDeviceData data{};
        Checked(SptGetDeviceData(line_.Handle(), handle, WritableBytesOf(data)),
                "Unable to get device data. Error code %d\n");
        Print("\n");
        return {address, data};
    }

    void PrintCommon() {
        const auto [address, data] = Read();
        const auto field = [&](std::string_view label, std::string_view code, std::string_view value, int bit) {
            PrintField(kCommonColumns, label, code, value, HasBit(data.valid, bit));
        };
        const calc::CalcTime& clock = data.clock;
        field("DeviceID", "099", calc::CalcTextOf(data.deviceType), 3);
        field("Specification", "003", StrPrintf("%d", Copy(data.specification)), 2);
        field("Date", "060,061",
              DeviceTimeText({.year = clock.year,
                              .month = clock.month,
                              .day = clock.day,
                              .hour = clock.hour,
                              .minute = clock.minute,
                              .second = clock.second}),
              6);
        field("ContractHour", "024", StrPrintf("%d", Copy(data.contractHour)), 4);
        field("ContractDay", "025", StrPrintf("%d", Copy(data.contractDay)), 5);
        field("DST", "022n03", StrPrintf("%d", Copy(data.dst)), 7);
        field("DST Date", "022n01",
              DeviceTimeText({.year = data.dstDate[2], .month = data.dstDate[1], .day = data.dstDate[0]}), 8);
        field("DST Hour", "022n02", StrPrintf("%d", Copy(data.dstHour)), 9);
        field("Correction", "022n00", StrPrintf("%d", Copy(data.correction)), 10);
        if (added_[address].type == 0) {
            field("Pb Const", "041", StrPrintf("%f", Copy(data.pbConst)), 13);
            field("Tcw Const", "040", StrPrintf("%f", Copy(data.tcwConst)), 12);
            field("Pcw Const", "042", StrPrintf("%f", Copy(data.pcwConst)), 14);
        } else {
            field("Tcw Const", "035", StrPrintf("%f", Copy(data.tcwConst)), 12);
            field("Pcw Const", "036", StrPrintf("%f", Copy(data.pcwConst)), 14);
            field("Pb Const", "037", StrPrintf("%f", Copy(data.pbConst)), 13);
            field("T air", "063", StrPrintf("%f", Copy(data.airTemperature)), 17);
        }
        field("Tcw", "065", StrPrintf("%f", Copy(data.tcw)), 15);
        field("Pcw", "066", StrPrintf("%f", Copy(data.pcw)), 16);
        field("Units", "030", StrPrintf("%d", Copy(data.units)), 11);
    }

    void PrintPipe() {
        int pipe = 0;
        const auto [address, data] = Read([&] { pipe = AskSection("pipe", kSptPipes); });
        const SptPipeData& section = data.pipes[pipe - 1];
        for (const GroupLine& line : kPipeLines) {
            PrintField(kGroupColumns, line.label, Code(line, pipe),
                       StrPrintf("%f", Copy(section.values[PipeValueOf(line.bit)])),
                       HasBit(Copy(section.valid), line.bit));
        }
    }

    void PrintMains() {
        int mains = 0;
        const auto [address, data] = Read([&] { mains = AskSection("magistral", kSptMains); });
        const SptMainsData& section = data.mains[mains - 1];
        PrintField(kGroupColumns, "Schema", StrPrintf("301t%02d", mains), StrPrintf("%d", Copy(section.schema)),
                   HasBit(Copy(section.valid), 0));
        for (const MainsLine& line : kMainsLines) {
            PrintField(kGroupColumns, line.line.label, Code(line.line, mains),
                       StrPrintf("%f", Copy(section.values[line.value])), HasBit(Copy(section.valid), line.line.bit));
        }
    }

    void PrintGate() {
        const auto data = Read();
        PrintGateData(data.second.valid, data.second.gate, data.second.gateValue, data.second.gateAddress,
                      calc::CalcTextOf(data.second.gateType));
    }

    const Line& line_;
    DeviceTable devices_;
    std::map<int, Added> added_;
    int address_ = 1;
};

void RunHeatProbe() {
    RunCalcProbe({SptCreateLine, SptSetLineOptions, SptDeleteLine}, [](Line& line, CommandMenu& menu) {
        HeatProbe probe{line};
        menu.commands = probe.Commands();
        line.Run(menu);
    });
}

}  // namespace
}  // namespace velmora::probe

int main() {
    return velmora::probe::RunProbe({velmora::SptSetLogProc}, velmora::probe::RunHeatProbe);
}
