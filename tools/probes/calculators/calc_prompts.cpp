#include "tools/probes/calculators/calc_prompts.h"

namespace velmora::probe {

int AskCalcAddress(int& remembered) {
    constexpr int kHighest = 29;
    constexpr int kUnaddressed = 255;
    const int address = Ask(StrPrintf("device address (%d..%d, %d)", 0, kHighest, kUnaddressed), remembered);
    if ((address < 0 || address > kHighest) && address != kUnaddressed) {
        AbortCommand("%d is invalid device address\n", address);
    }
    remembered = address;
    return address;
}

int AskInterface() {
    const int interface = Ask("SPNet interface (1/2)", 1);
    if (interface != 1 && interface != 2) AbortCommand("%d is ivalid SPNet interface\n", interface);
    return interface;
}

int AskSection(std::string_view what, int count) {
    const int number = Ask(StrPrintf("%s number (1..%d)", what, count), 1);
    if (number < 1 || number > count) AbortCommand("%d is invalid %s number\n", number, what);
    return number;
}

void RunCalcProbe(const CalcLineExports& exports, const std::function<void(Line&, CommandMenu&)>& run) {
    RunSerialProbe(exports, kCalcStartOptions, run);
}

void PrintGateData(std::uint32_t valid, int gate, std::int32_t value, std::int16_t address, std::string_view type) {
    constexpr int kLabelWidth = 15;
    constexpr int kCodeWidth = 6;
    const std::string_view code = gate == 1 ? "003" : "004";
    Print("%-*s%-*s%s\t\t%s\n", kLabelWidth, "DeviceID", kCodeWidth, "099", type, HasBit(valid, 1) ? "GOOD" : "BAD");
    const std::string_view good = HasBit(valid, 0) ? "GOOD" : "BAD";
    Print("Specification  %s    %d\t\t%s\n", code, value, good);
    Print("NetAddr        %s    %d\t\t%s\n", code, address, good);
}

void PrintField(PrintColumns columns, std::string_view label, std::string_view code, std::string_view value,
                bool good) {
    Print("%-*s%-*s%s\t\t%s\n", columns.label, label, columns.code, code, value, good ? "GOOD" : "BAD");
}

}  // namespace velmora::probe
