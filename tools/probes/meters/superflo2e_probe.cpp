// superflo2eprobe: adds SuperFlo IIE flow computers to a line and prints their records as their model lays them out.
#include <array>
#include <map>

#include "drivers/devices/superflo2e/superflo2e.h"
#include "tools/probes/frame/line.h"
#include "tools/probes/meters/record_print.h"

namespace velmora::probe {
namespace {

constexpr SerialLineOptions kStartOptions{.baudRate = 38400,
                                          .dataBits = 8,
                                          .parity = 'N',
                                          .stopBits = 1,
                                          .firstByteTimeout = 200,
                                          .lastByteTimeout = 100,
                                          .retryCount = 3,
                                          .scanDelay = 250};
constexpr std::uint32_t kAll = 0xFFFF;
constexpr int kRu3 = 1;

using enum FieldKind;

// A record's clock and CRC, after its fields from `at` on.
#define VELMORA_CLOCK(at)                                                                               \
    {"Month", (at), Int8}, {"Day", (at) + 1, Int8}, {"Year", (at) + 2, Int8}, {"Hour", (at) + 3, Int8}, \
        {"Minute", (at) + 4, Int8}, {"Second", (at) + 5, Int8}, {                                       \
        "CRC16", (at) + 6, Crc16                                                                        \
    }

constexpr RecordField kIdentityFields[] = {
    {"Number Of Runs", 0, Int8},
    {"Run 1 Name", 1, Text16},
    {"Run 1 MeterType", 17, Int8},
    {"Run 2 Name", 18, Text16},
    {"Run 2 MeterType", 34, Int8},
    {"Run 3 Name", 35, Text16},
    {"Run 3 MeterType", 51, Int8},
    {"Month", 52, Int8},
    {"Day", 53, Int8},
    {"Year", 54, Int8},
    {"Hour", 55, Int8},
    {"Minute", 56, Int8},
    {"Second", 57, Int8},
    {"ContractHour", 58, Int8},
    {"CRC16", 59, Crc16},
};
constexpr RecordField kRu3Static[] = {
    {"Run Number", 0, Int8},
    {"Run Name", 1, Text16},
    {"Gas Density", 17, Real32},
    {"Mole Percent CO2", 21, Real32},
    {"Mole Percent N2", 25, Real32},
    {"Pipe Inside Diameter", 29, Real32},
    {"Orifice Diameter", 33, Real32},
    {"Atmospheric Pressure", 37, Real32},
    {"Low DP Cutoff", 41, Real32},
    {"Span Correction Factor", 45, Real32},
    {"Low Cell Span Correction Factor", 49, Real32},
    {"High Cell Span Correction Factor", 53, Real32},
    {"DP Switching Level", 57, Real32},
    {"Tap Location", 61, Int8},
    VELMORA_CLOCK(62),
};
constexpr RecordField kRu5Static[] = {
    {"Run Number", 0, Int8},
    {"Run Name", 1, Text16},
    {"Gas Density", 17, Real32},
    {"Mole Percent CO2", 21, Real32},
    {"Mole Percent N2", 25, Real32},
    {"Atmospheric Pressure", 29, Real32},
    {"Low Flow Cutoff", 33, Real32},
    {"No Flow Factor", 37, Real32},
    {"A", 41, Real32},
    {"Specific Energy", 45, Real32},
    {"Scaling factor", 49, Int8},
    {"Corrections Status", 50, Int8},
    VELMORA_CLOCK(51),
};
constexpr std::string_view kRu3Values[] = {"Differential Pressure",
                                           "Static Pressure",
                                           "Temperature",
                                           "Energy",
                                           "Instantaneous Flow Rate",
                                           "Today Flow Total",
                                           "Yesterday Flow Total",
                                           "Total Accumulated Flow",
                                           "Rounding Factor",
                                           "Roughness Factor",
                                           "Orifice Factor",
                                           "epsilon",
                                           "Kt",
                                           "K",
                                           "KRe",
                                           "Re",
                                           "Hsh",
                                           "Beta",
                                           "Zc",
                                           "Kshb",
                                           "Dt",
                                           "Dd",
                                           "Kapa",
                                           "P_pk",
                                           "T_pk",
                                           "Mu",
                                           "Ro",
                                           "Hsl",
                                           "Ta",
                                           "Kd",
                                           "Qcb",
                                           "Pa"};
constexpr RecordField kRu5Calculated[] = {
    {"Run Number", 0, Int8},
    {"Actual Delta Volume", 1, Real32},
    {"Static Pressure", 5, Real32},
    {"Temperature", 9, Real32},
    {"Instantaneous Flow Rate", 13, Real32},
    {"Today Flow Total", 17, PackedBcd8},
    {"A", 25, Real32},
    {"Actual Flow Rate", 29, Real32},
    {"K", 33, Real32},
    {"Hs", 37, Real32},
    {"Standard Delta Volume", 41, Real32},
    {"Today Total Energy", 45, Real32},
    {"Frequency", 49, Real32},
    {"Zc", 53, Real32},
    {"Total Accumulated Flow", 57, PackedBcd8},
    {"Today Flow Total", 65, PackedBcd8},
    {"Yesterday Flow Total", 73, PackedBcd8},
    {"Hsl", 81, Real32},
    {"Hsh", 85, Real32},
    {"No Flow Status", 89, Int8},
    VELMORA_CLOCK(90),
};

#undef VELMORA_CLOCK

std::vector<RecordField> Ru3Calculated() {
    std::vector<RecordField> fields{{"Run Number", 0, Int8}};
    int at = 1;
    for (const std::string_view label : kRu3Values) {
        fields.push_back({label, at, Real32});
        at += 4;
    }
    for (const char* label : {"Month", "Day", "Year", "Hour", "Minute", "Second"})
        fields.push_back({label, at++, Int8});
    fields.push_back({"CRC16", at, Crc16});
    return fields;
}

class Superflo2eProbe {
public:
    explicit Superflo2eProbe(const Line& line) : line_{line} {}

    std::vector<Command> Commands() {
        return {{'u', "Add device", [this] { Add(); }},
                {'U', "Delete device", [this] { Delete(); }},
                {'d', "Print device common data", [this] { PrintCommon(); }},
                {'s', "Print run static data", [this] { PrintRun(false); }},
                {'c', "Print run calculated data", [this] { PrintRun(true); }}};
    }

private:
    // An invalid answer leaves the remembered address as it was.
    int AskAddress() {
        const int address = Ask(StrPrintf("device address (%d..%d)", 1, 255), address_);
        if (address < 1 || address > 255) AbortCommand("%d is invalid device address\n", address);
        address_ = address;
        return address;
    }

    void Add() {
        const int address = AskAddress();
        const int type = Ask("device type (1 - RU3, 2 - RU5)", 1);
        if (type != 1 && type != 2) AbortCommand("%d is invalid device type\n", type);
        devices_.Add(address, Superflo2eCreateDevice(line_.Handle(), address, kAll, kAll));
        types_[address] = type;
    }

    void Delete() {
        devices_.Delete(AskAddress(), [this](int handle) { Superflo2eDeleteDevice(line_.Handle(), handle); });
    }

    std::pair<std::array<std::byte, kSuperflo2eDataSize>, int> Read(bool withRun, int& run) {
        const int address = AskAddress();
        const int handle = devices_.HandleOf(address);
        if (withRun) {
            run = Ask(StrPrintf("run number (1..%d)", kSuperflo2eRuns), 1);
            if (run < 1 || run > kSuperflo2eRuns) AbortCommand("%d is invalid run number\n", run);
        }
        std::array<std::byte, kSuperflo2eDataSize> data{};
        Checked(Superflo2eGetDeviceData(line_.Handle(), handle, data), "Unable to get device data. Error code %d\n");
        return {data, types_[address]};
    }

    void PrintCommon() {
        int run = 0;
        const auto [data, type] = Read(false, run);
        constexpr int kWidth = 17;
        Print("\n");
        Print("SuperFlo Type    %s\n", type == kRu3 ? "RU3" : "RU5");
        const ByteView block = data;
        PrintRecord(block.subspan(kSuperflo2eIdentity.dataAt, kSuperflo2eIdentity.size), kIdentityFields, kWidth,
                    data[kSuperflo2eIdentity.flagAt] != std::byte{0});
    }

    void PrintRun(bool calculated) {
        int run = 0;
        const auto [data, type] = Read(true, run);
        const Superflo2eLayout layout = calculated ? Superflo2eCalculated(run) : Superflo2eStatic(run);
        const ByteView record = ByteView{data}.subspan(layout.dataAt, layout.size);
        const bool good = data[layout.flagAt] != std::byte{0};
        Print("\n");
        if (!calculated) {
            if (type == kRu3) {
                PrintRecord(record, kRu3Static, 33, good);
            } else {
                PrintRecord(record, kRu5Static, 22, good);
            }
        } else if (type == kRu3) {
            PrintRecord(record, Ru3Calculated(), 25, good);
        } else {
            PrintRecord(record, kRu5Calculated, 25, good);
        }
    }

    const Line& line_;
    DeviceTable devices_;
    std::map<int, int> types_;
    int address_ = 1;
};

}  // namespace
}  // namespace velmora::probe

int main() {
    using namespace velmora::probe;
    return RunProbe({velmora::Superflo2eSetLogProc}, [] {
        RunSerialProbe(
            {velmora::Superflo2eCreateLine, velmora::Superflo2eSetLineOptions, velmora::Superflo2eDeleteLine},
            kStartOptions, [](Line& line, CommandMenu& menu) {
                Superflo2eProbe probe{line};
                menu.commands = probe.Commands();
                line.Run(menu);
            });
    });
}
