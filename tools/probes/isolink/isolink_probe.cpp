// isolinkprobe: one ISO 1745 line: stations and the registers that it polls, their values, one tracked register, and
// register writes.
#include <array>
#include <cstring>

#include "drivers/field/isolink/isolink.h"
#include "tools/probes/frame/devices.h"
#include "tools/probes/frame/line.h"

namespace velmora::probe {
namespace {

constexpr SerialLineOptions kStart{.baudRate = 9600,
                                   .dataBits = 7,
                                   .parity = 'E',
                                   .stopBits = 1,
                                   .firstByteTimeout = 500,
                                   .lastByteTimeout = 100,
                                   .retryCount = 3,
                                   .scanDelay = 250};
constexpr int kStations = 100;
constexpr std::size_t kMostRegisters = 100;

struct StationEntry {
    int handle = -1;
    std::vector<IsolinkName> registers;
};

IsolinkName NameOf(std::string_view text) {
    IsolinkName name{};
    std::memcpy(name.data(), text.data(), std::min(text.size(), name.size()));
    return name;
}

class IsolinkProbe {
public:
    void Run() {
        PrintStartMenu();
        options_ = kStart;
        const std::string port = AskSerialLine(options_);
        Line line{IsolinkCreateLine(kProbeOwner, 1, port, options_), port, IsolinkDeleteLine};
        line.Announce();
        line_ = line.Handle();
        line.Run({.changeOptions =
                      [this] {
                          AskSerialFormat(options_, kStart);
                          IsolinkSetLineOptions(line_, options_);
                      },
                  .changeTimeouts =
                      [this] {
                          AskSerialTimeouts(options_, kStart);
                          IsolinkSetLineOptions(line_, options_);
                      },
                  .commands =
                      {
                          {'#', "Disable line", [this] { IsolinkEnableLine(line_, 0); }},
                          {'!', "Enable line", [this] { IsolinkEnableLine(line_, 1); }},
                          {'u', "Add device", [this] { AddDevice(); }},
                          {'U', "Delete device", [this] { DeleteDevice(); }},
                          {'r', "Add register to device", [this] { AddRegister(); }},
                          {'d', "Print device data", [this] { PrintData(); }},
                          {'f', "Track register", [this] { TrackRegister(); }},
                          {'w', "Write register", [this] { WriteRegister(); }},
                      }});
    }

private:
    int AskAddress() { return address_.Ask("device address", 0, kStations - 1); }

    StationEntry& Existing(int address) {
        StationEntry& station = stations_[address];
        if (station.handle < 0) AbortCommand("Device %d does not exists\n", address);
        return station;
    }

    std::string AskRegister() {
        register_ = AskText("register address (XX or XXXXXX)", register_);
        if (register_.size() != 2 && register_.size() != 6) {
            AbortCommand("Invalid register address. Expected 2 or 6 character length\n");
        }
        return register_;
    }

    void AddDevice() {
        const int address = AskAddress();
        const int handle = Checked(IsolinkCreateDevice(line_, address), "Unable to add device. Error code %d\n");
        stations_[address].handle = handle;
        Print("Device %d is added\n", address);
    }

    void DeleteDevice() {
        const int address = AskAddress();
        StationEntry& station = Existing(address);
        IsolinkDeleteDevice(line_, station.handle);
        station = {};
        Print("Device %d is deleted\n", address);
    }

    void AddRegister() {
        const int address = AskAddress();
        StationEntry& station = Existing(address);
        if (station.registers.size() >= kMostRegisters) AbortCommand("Too many device %d registers\n", address);
        const std::string name = AskRegister();
        station.registers.push_back(NameOf(name));
        Checked(IsolinkSetRegs(line_, station.handle, station.registers), "Unable to add register. Error code %d\n");
        Print("Register %s added successfully\n", name);
    }

    void PrintData() {
        const int address = AskAddress();
        StationEntry& station = Existing(address);
        std::array<double, kMostRegisters> values{};
        std::array<std::uint8_t, kMostRegisters> flags{};
        Checked(IsolinkGetDeviceData(line_, station.handle, station.registers, values, flags),
                "Unable to get device data. Error code %d\n");
        Print("\n");
        for (std::size_t i = 0; i < station.registers.size(); ++i) {
            Print("Register %s: %g\t\t%s\n", std::string{station.registers[i].data()}, values[i],
                  flags[i] & kIsolinkValid ? "GOOD" : "BAD");
        }
    }

    void TrackRegister() {
        const int address = AskAddress();
        StationEntry& station = Existing(address);
        const std::array<IsolinkName, 1> tracked{NameOf(AskRegister())};
        Checked(IsolinkSetRegs(line_, station.handle, tracked), "Unable to start tracking. Error code %d\n");
        Track(StrPrintf("device %d register", address), std::chrono::milliseconds{options_.scanDelay}, [&] {
            double value = 0;
            std::uint8_t flags = 0;
            if (IsolinkGetDeviceData(line_, station.handle, tracked, {&value, 1}, {&flags, 1}) < 0) {
                AbortCommand("Unable to get device data. Error code %d\n", _wingeterrno());
            }
            return flags & kIsolinkValid ? StrPrintf("%g", value) : std::string{"?"};
        });
    }

    void WriteRegister() {
        const int address = AskAddress();
        const std::string name = AskRegister();
        const std::string value = AskPlainText("register value");
        int result = 0;
        if (IsolinkWriteReg(line_, address, name, value, {.result = &result}) < 0) {
            AbortCommand("Unable to write register %s value %s. Error code %d\n", name, value, _wingeterrno());
        }
        if (result != 0) Print("Error: %d\n", result);
    }

    SerialLineOptions options_;
    int line_ = -1;
    RememberedNumber address_{11};
    std::string register_ = "00";
    std::array<StationEntry, kStations> stations_{};
};

}  // namespace
}  // namespace velmora::probe

int main() {
    using namespace velmora;
    return probe::RunProbe({IsolinkSetLogProc}, [] { probe::IsolinkProbe{}.Run(); });
}
