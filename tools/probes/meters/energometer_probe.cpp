// energometerprobe: adds CE303 meters to a line by any address and prints what the driver has read of them.
#include <array>
#include <climits>
#include <cstring>

#include "drivers/devices/energometer/energometer.h"
#include "platform/os/bytes.h"
#include "tools/probes/frame/devices.h"
#include "tools/probes/frame/line.h"
#include "tools/probes/meters/meter_password.h"

namespace velmora::probe {
namespace {

constexpr SerialLineOptions kStartOptions{.baudRate = 9600,
                                          .dataBits = 7,
                                          .parity = 'E',
                                          .stopBits = 1,
                                          .firstByteTimeout = 3500,
                                          .lastByteTimeout = 200,
                                          .retryCount = 3,
                                          .scanDelay = 4000};
constexpr int kCe303 = 4;
constexpr int kHighestShown = 999999999;
constexpr int kLongestPassword = 15;
constexpr int kLabelWidth = 14;

// Addresses run too high for a table by address: a list of 256 entries, -1 marking a free one.
class MeterList {
public:
    MeterList() { entries_.fill({-1, -1}); }

    // The entry of `address`, or null.
    const std::pair<int, int>* Find(int address) const {
        for (const auto& entry : entries_) {
            if (entry.first == address) return &entry;
        }
        return nullptr;
    }

    // The last free entry, or null.
    std::pair<int, int>* Free() {
        std::pair<int, int>* found = nullptr;
        for (auto& entry : entries_) {
            if (entry.first < 0) found = &entry;
        }
        return found;
    }

    void Forget(int address) {
        for (auto& entry : entries_) {
            if (entry.first == address) entry = {-1, -1};
        }
    }

private:
    std::array<std::pair<int, int>, 256> entries_;
};

class EnergometerProbe {
public:
    explicit EnergometerProbe(const Line& line) : line_{line} {}

    std::vector<Command> Commands() {
        return {{'u', "Add device", [this] { Add(); }},
                {'U', "Delete device", [this] { Delete(); }},
                {'d', "Print device data", [this] { PrintData(); }},
                password_.Change()};
    }

private:
    static int AskAddress(std::string_view refusal) {
        const int address = Ask(StrPrintf("device address (0..%d)", kHighestShown), 0);
        if (address < 0) AbortCommand(RuntimeFormat{refusal}, address);
        return address;
    }

    void Add() {
        const int address = AskAddress("%d is ivalid device address\n");
        if (meters_.Find(address)) AbortCommand("Device %d already exists\n", address);
        std::pair<int, int>* entry = meters_.Free();
        if (!entry) AbortCommand("Too many devices\n");
        constexpr std::uint32_t kAll = 0xFFFFFFFF;
        const std::array<std::uint32_t, kEnergometerMaskWords> masks{kAll, kAll, kAll};
        const int handle =
            Checked(EnergometerCreateDevice(line_.Handle(), kCe303, address, password_.Value().c_str(), masks.data()),
                    "Unable to add device. Error code %d\n");
        *entry = {address, handle};
        Print("Device %d is added\n", address);
    }

    int HandleOf(int address) const {
        const std::pair<int, int>* entry = meters_.Find(address);
        if (!entry) AbortCommand("Device %d does not exists\n", address);
        return entry->second;
    }

    void Delete() {
        const int address = AskAddress("%d is invalid device address\n");
        EnergometerDeleteDevice(line_.Handle(), HandleOf(address));
        meters_.Forget(address);
        Print("Device %d is deleted\n", address);
    }

    void PrintData() {
        const int handle = HandleOf(AskAddress("%d is invalid device address\n"));
        EnergometerDeviceData data{};
        Checked(EnergometerGetDeviceData(line_.Handle(), handle, WritableBytesOf(data)),
                "Unable to get device data. Error code %d\n");
        Print("\n");
        for (const EnergometerParameter& parameter : kEnergometerParameters) {
            const std::string values = EnergometerValuesText(BytesOf(data), parameter);
            PrintValue(parameter.label, kLabelWidth, values, (data.valid[parameter.word] & parameter.bit) != 0);
        }
    }

    const Line& line_;
    MeterList meters_;
    MeterPassword password_{"402913", kLongestPassword};
};

}  // namespace
}  // namespace velmora::probe

int main() {
    using namespace velmora::probe;
    return RunProbe({velmora::EnergometerSetLogProc}, [] {
        RunSerialProbe(
            {velmora::EnergometerCreateLine, velmora::EnergometerSetLineOptions, velmora::EnergometerDeleteLine},
            kStartOptions, [](Line& line, CommandMenu& menu) {
                EnergometerProbe probe{line};
                menu.commands = probe.Commands();
                line.Run(menu);
            });
    });
}
