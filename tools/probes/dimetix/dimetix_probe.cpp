// dimetixprobe: adds distance sensors to a line, prints their readings, tracks a distance and sends the commands.
#include "drivers/devices/dimetix/dimetix.h"
#include "platform/os/bytes.h"
#include "tools/probes/frame/devices.h"
#include "tools/probes/frame/line.h"

namespace velmora::probe {
namespace {

constexpr SerialLineOptions kStartOptions{.baudRate = 19200,
                                          .dataBits = 7,
                                          .parity = 'E',
                                          .stopBits = 1,
                                          .firstByteTimeout = 500,
                                          .lastByteTimeout = 100,
                                          .retryCount = 3,
                                          .scanDelay = 250};

using CommandCall = int (*)(int, int, std::span<std::byte>, int*, int*, const IpcEventRecord*);

std::string_view Goodness(const FlsDeviceData& data, std::uint32_t bit) {
    return (data.quality & bit) != 0 ? "GOOD" : "BAD";
}

class DimetixProbe {
public:
    DimetixProbe(const Line& line, const SerialLineOptions& options) : line_{line}, options_{options} {}

    std::vector<Command> Commands() {
        return {
            {'#', "Disable line", [this] { FlsEnableLine(line_.Handle(), 0); }},
            {'!', "Enable line", [this] { FlsEnableLine(line_.Handle(), 1); }},
            {'u', "Add device", [this] { Add(); }},
            {'U', "Delete device", [this] { Delete(); }},
            {'d', "Print device data", [this] { PrintData(); }},
            {'f', "Track distance (sNf)", [this] { TrackDistance(); }},
            {'c', "STOP/CLEAR (sNc)", [this] { StopClear(AskAddress()); }},
            {'O', "Laser ON (sNo)", [this] { Laser(FlsLaserOn, "Unable to switch laser ON. Error code %d\n"); }},
            {'p', "Laser OFF (sNp)", [this] { Laser(FlsLaserOff, "Unable to switch laser OFF. Error code %d\n"); }}};
    }

private:
    // "Enter device address (0..9) [n]: ", where n is the last answer that fitted.
    int AskAddress(std::string_view invalid = "%d is invalid device address\n") {
        const int offered = address_ >= 0 && address_ < kFlsSensors ? address_ : 0;
        address_ = Ask(StrPrintf("device address (%d..%d)", 0, kFlsSensors - 1), offered);
        if (address_ < 0 || address_ >= kFlsSensors) AbortCommand(PrintfFormat<int>{RuntimeFormat{invalid}}, address_);
        return address_;
    }

    void Add() {
        const int address = AskAddress("%d is ivalid device address\n");
        devices_.Add(address, FlsCreateDevice(line_.Handle(), address));
    }

    void Delete() {
        devices_.Delete(AskAddress(), [this](int handle) { FlsDeleteDevice(line_.Handle(), handle); });
    }

    FlsDeviceData Read(int handle) const {
        FlsDeviceData data{};
        Checked(FlsGetDeviceData(line_.Handle(), handle, WritableBytesOf(data)),
                "Unable to get device data. Error code %d\n");
        return data;
    }

    void PrintData() {
        const FlsDeviceData data = Read(devices_.HandleOf(AskAddress()));
        Print("\n");
        Print("TrackingMode  %d\t\t%s\n", +data.trackingMode, Goodness(data, kFlsTrackingValid));
        Print("Distance      %g\t\t%s\n", +data.distance, Goodness(data, kFlsDistanceValid));
        Print("ErrorCode     %d\t\t%s\n", +data.errorCode, Goodness(data, kFlsErrorCodeValid));
    }

    // Each waits until the sensor has answered. False, with the message printed, when the command failed.
    bool Send(CommandCall call, int address, PrintfFormat<int> failure) {
        code_ = 0;
        if (call(line_.Handle(), address, {}, nullptr, &code_, nullptr) > 0) return true;
        Print(failure, _wingeterrno());
        return false;
    }

    void StopClear(int address) { Send(FlsStopClear, address, "Unable to STOP/CLEAR. Error code %d\n"); }

    void Laser(CommandCall call, PrintfFormat<int> failure) {
        if (Send(call, AskAddress(), failure) && code_ != 0) Print("E%d\n", code_);
    }

    void TrackDistance() {
        const int address = AskAddress();
        const int handle = devices_.HandleOf(address);
        code_ = 0;
        if (FlsStartTracking(line_.Handle(), address, 0, {}, nullptr, &code_, nullptr) <= 0) {
            AbortCommand("Unable to start tracking. Error code %d\n", _wingeterrno());
        }
        Track(StrPrintf("device %d distance", address), std::chrono::milliseconds{options_.scanDelay}, [&] {
            const FlsDeviceData data = Read(handle);
            if ((data.quality & kFlsDistanceValid) != 0) return StrPrintf("%g", +data.distance);
            if ((data.quality & kFlsErrorCodeValid) != 0) return StrPrintf("E%d", +data.errorCode);
            return std::string{"?"};
        });
        StopClear(address);
    }

    const Line& line_;
    const SerialLineOptions& options_;
    DeviceTable devices_;
    int address_ = 0;
    int code_ = 0;
};

void RunDimetixProbe() {
    SerialLineOptions options = kStartOptions;
    const std::string name = AskSerialLine(options);
    Line line{FlsCreateLine(kProbeOwner, kFlsSerialLine, name, options), name, FlsDeleteLine};
    line.Announce();
    DimetixProbe probe{line, options};
    line.Run({.changeOptions =
                  [&] {
                      AskSerialFormat(options, kStartOptions);
                      FlsSetLineOptions(line.Handle(), options);
                  },
              .changeTimeouts =
                  [&] {
                      AskSerialTimeouts(options, kStartOptions);
                      FlsSetLineOptions(line.Handle(), options);
                  },
              .commands = probe.Commands()});
}

}  // namespace
}  // namespace velmora::probe

int main() {
    return velmora::probe::RunProbe({velmora::FlsSetLogProc}, velmora::probe::RunDimetixProbe);
}
