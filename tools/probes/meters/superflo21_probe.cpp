// superflo21probe: adds SuperFlo 21B flow computers to a line and prints the records the driver has read of them.
#include <array>

#include "drivers/devices/superflo21/superflo21.h"
#include "drivers/devices/superflo21/superflo21_fields.h"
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
constexpr int kLabelWidth = 15;
constexpr std::uint32_t kAll = 0xFFFF;

using namespace superflo21;

class Superflo21Probe {
public:
    explicit Superflo21Probe(const Line& line) : line_{line} {}

    std::vector<Command> Commands() {
        const auto run = [this](Superflo21Layout (*layout)(int), std::span<const RecordField> fields) {
            return [this, layout, fields] {
                const auto [data, address] = Read();
                const int number = AskRun();
                Print(data, layout(number), fields);
            };
        };
        return {{'u', "Add device", [this] { Add(); }},
                {'U', "Delete device", [this] { Delete(); }},
                {'s', "Print device system time",
                 [this] { Print(Read().first, kSuperflo21SystemTime, kSystemTimeFields); }},
                {'f', "Print run flow data", run(Superflo21FlowData, kFlowFields)},
                {'g', "Print run gas options", run(Superflo21GasOptions, kGasFields)},
                {'i', "Print run orifice options", run(Superflo21OrificeOptions, kOrificeFields)},
                {'r', "Print run options", run(Superflo21RunOptions, kRunFields)},
                {'h', "Print run prev hour data", run(Superflo21PrevHour, kArchiveFields)},
                {'d', "Print run prev day data", run(Superflo21PrevDay, kArchiveFields)}};
    }

private:
    int AskAddress() { return address_.Ask("device address", 0, 254); }

    static int AskRun() {
        const int run = Ask(StrPrintf("run number (1..%d)", kSuperflo21Runs), 1);
        if (run < 1 || run > kSuperflo21Runs) AbortCommand("%d is invalid run number\n", run);
        return run;
    }

    void Add() {
        const int address = AskAddress();
        devices_.Add(address, Superflo21CreateDevice(line_.Handle(), address, kAll, kAll));
    }

    void Delete() {
        devices_.Delete(AskAddress(), [this](int handle) { Superflo21DeleteDevice(line_.Handle(), handle); });
    }

    std::pair<std::array<std::byte, kSuperflo21DataSize>, int> Read() {
        const int address = AskAddress();
        std::array<std::byte, kSuperflo21DataSize> data{};
        Checked(Superflo21GetDeviceData(line_.Handle(), devices_.HandleOf(address), data),
                "Unable to get device data. Error code %d\n");
        return {data, address};
    }

    static void Print(ByteView block, Superflo21Layout layout, std::span<const RecordField> fields) {
        const auto quality = LoadAt<std::int16_t>(block, layout.flagAt);
        probe::Print("\n");
        PrintRecord(block.subspan(layout.dataAt, layout.size), fields, kLabelWidth, quality != 0);
        PrintValue("Quality", kLabelWidth, StrPrintf("%d", quality), quality != 0);
    }

    const Line& line_;
    DeviceTable devices_;
    RememberedNumber address_{1};
};

}  // namespace
}  // namespace velmora::probe

int main() {
    using namespace velmora::probe;
    return RunProbe({velmora::Superflo21SetLogProc}, [] {
        RunSerialProbe(
            {velmora::Superflo21CreateLine, velmora::Superflo21SetLineOptions, velmora::Superflo21DeleteLine},
            kStartOptions, [](Line& line, CommandMenu& menu) {
                Superflo21Probe probe{line};
                menu.commands = probe.Commands();
                line.Run(menu);
            });
    });
}
