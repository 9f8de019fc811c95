// pschmeterprobe: adds PSCh-3TA meters to a line and prints what the driver has read of them.
#include <array>

#include "drivers/devices/pschmeter/pschmeter.h"
#include "tools/probes/frame/line.h"
#include "tools/probes/meters/meter_password.h"
#include "tools/probes/meters/record_print.h"

namespace velmora::probe {
namespace {

constexpr SerialLineOptions kStartOptions{.baudRate = 9600,
                                          .dataBits = 8,
                                          .parity = 'N',
                                          .stopBits = 1,
                                          .firstByteTimeout = 500,
                                          .lastByteTimeout = 100,
                                          .retryCount = 3,
                                          .scanDelay = 250};
constexpr int kPsch07 = 2;
constexpr int kLabelWidth = 14;
constexpr int kLongestPassword = 7;

enum class Shown { Time, Real32, Real64, Text12, Text2, Number, Character };

struct MeterLine {
    std::string_view label;
    int offset;
    Shown shown;
    int bit;
};

constexpr MeterLine kLines[] = {
    {"DateTime", 4, Shown::Time, 0},           {"PowerLimit", 12, Shown::Real32, 1},
    {"EnergyLimit", 16, Shown::Real32, 2},     {"Tariff1", 20, Shown::Real64, 3},
    {"Tariff2", 28, Shown::Real64, 4},         {"Tariff3", 36, Shown::Real64, 5},
    {"Tariff4", 44, Shown::Real64, 6},         {"Overload1", 52, Shown::Real64, 7},
    {"Overload2", 60, Shown::Real64, 8},       {"Overload3", 68, Shown::Real64, 9},
    {"Overload4", 76, Shown::Real64, 10},      {"DeviceID", 84, Shown::Text12, 11},
    {"DeviceVer", 100, Shown::Text2, 14},      {"ConsumerType", 98, Shown::Number, 12},
    {"LoadControl", 99, Shown::Character, 13}, {"DstSwitch", 104, Shown::Character, 15},
    {"DstStatus", 105, Shown::Character, 16},  {"OneTariff1", 106, Shown::Character, 17},
    {"OneTariff4", 107, Shown::Character, 18}, {"CaseOpenTime", 108, Shown::Time, 19},
    {"PowerOnTime", 116, Shown::Time, 20},     {"PowerOffTime", 124, Shown::Time, 21},
    {"TimeCorrect", 132, Shown::Time, 22},     {"Power", 140, Shown::Real32, 23},
    {"Power30", 144, Shown::Real32, 24},       {"Energy30", 148, Shown::Real32, 25},
};

std::string TextOf(ByteView data, const MeterLine& line) {
    const int at = line.offset;
    switch (line.shown) {
        case Shown::Time: {
            const auto byte = [&](int index) { return LoadAt<std::uint8_t>(data, at + index); };
            return DeviceTimeText({.year = byte(6),
                                   .month = byte(5),
                                   .day = byte(4),
                                   .hour = byte(1),
                                   .minute = byte(2),
                                   .second = byte(3)});
        }
        case Shown::Real32: return StrPrintf("%g", LoadAt<float>(data, at));
        case Shown::Real64: return StrPrintf("%g", LoadAt<double>(data, at));
        case Shown::Text12: return FieldText(data, {line.label, at, FieldKind::Text16}).substr(0, 12);
        case Shown::Text2: return FieldText(data, {line.label, at, FieldKind::Text16}).substr(0, 2);
        case Shown::Number: return StrPrintf("%d", LoadAt<std::int8_t>(data, at));
        case Shown::Character: {
            const char code = LoadAt<char>(data, at);
            return std::string(1, code == 0 ? '?' : code);
        }
    }
    return {};
}

class PschProbe {
public:
    explicit PschProbe(const Line& line) : line_{line} {}

    std::vector<Command> Commands() {
        return {{'u', "Add device", [this] { Add(); }},
                {'U', "Delete device", [this] { Delete(); }},
                {'d', "Print device data", [this] { PrintData(); }},
                password_.Change()};
    }

private:
    int AskAddress() { return address_.Ask("device address", 0, kPschHighestAddress); }

    void Add() {
        const int address = AskAddress();
        devices_.Add(address,
                     PschCreateDevice(line_.Handle(), kPsch07, address, password_.Value().c_str(), 0xFFFFFFFF));
    }

    void Delete() {
        devices_.Delete(AskAddress(), [this](int handle) { PschDeleteDevice(line_.Handle(), handle); });
    }

    void PrintData() {
        const int handle = devices_.HandleOf(AskAddress());
        std::array<std::byte, kPschDataSize> data{};
        Checked(PschGetDeviceData(line_.Handle(), handle, data), "Unable to get device data. Error code %d\n");
        const auto valid = LoadAt<std::uint32_t>(data, 0);
        Print("\n");
        for (const MeterLine& line : kLines)
            PrintValue(line.label, kLabelWidth, TextOf(data, line), (valid >> line.bit & 1) != 0);
    }

    const Line& line_;
    DeviceTable devices_;
    RememberedNumber address_{1};
    MeterPassword password_{"93641", kLongestPassword};
};

}  // namespace
}  // namespace velmora::probe

int main() {
    using namespace velmora::probe;
    return RunProbe({velmora::PschSetLogProc}, [] {
        RunSerialProbe({velmora::PschCreateLine, velmora::PschSetLineOptions, velmora::PschDeleteLine}, kStartOptions,
                       [](Line& line, CommandMenu& menu) {
                           PschProbe probe{line};
                           menu.commands = probe.Commands();
                           line.Run(menu);
                       });
    });
}
