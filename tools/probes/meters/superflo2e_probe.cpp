// superflo2eprobe: adds SuperFlo IIE flow computers to a line and prints their records as their model lays them out.
#include <array>
#include <map>

#include "drivers/devices/superflo2e/superflo2e.h"
#include "drivers/devices/superflo2e/superflo2e_fields.h"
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

using namespace superflo2e;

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
            PrintRecord(record, kRu3Calculated, 25, good);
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
