// What the meter and flow-computer tasks share: a serial line a port, a meter a driver device by address and variant
// (a gate, a meter type), poll masks built from the parameter rows that exist, and a read cycle that copies each
// meter's block and reads every point from that copy through a BlockMeter. A program derives from MeterTask and
// gives its chains, its BlockMeter and what it does with a lost device; see runtime/io/heatcalcio.
#pragma once

#include <array>
#include <optional>

#include "runtime/io/frame/line_task.h"
#include "runtime/io/metering/block_meter.h"

namespace velmora {

constexpr int kMeterLineType = 1;  // serial
constexpr int kMaxMeterMasks = 6;

// The task's copy of a meter. Its masks are the program's, ORed together from the rows of one rebuild.
struct MeterIoDevice : LineDevice {
    std::array<std::uint32_t, kMaxMeterMasks> masks{};
    int model = 0;          // what the driver device is made with and cannot change later
    int createdModel = -1;  // what it was made with
    std::string password;   // the same for a meter's password
    std::string createdPassword;
    std::optional<TzRecord> zone;
    std::string zoneText;  // as the dump shows it: written back from the zone, empty without one
    Bytes data;            // the last copy of the driver's block; its quality words say what the last poll read

    // OfflineFilter and TZ; the block is zeroed to `blockSize`.
    void Configure(const DeviceRecord& row, std::size_t blockSize);

    // Across a reload: the driver device, the countdown and the data, but not the validity, so that the next good
    // fetch is journaled again.
    void Inherit(const MeterIoDevice& old);
};

struct MeterIoLine : IoLine<SerialLineOptions, MeterIoDevice> {
    // The last fetched device on gate 1 and 2, where the program has gates.
    std::array<const MeterIoDevice*, 2> gateDevices{};
};

// Where a point's value lies: its line, its meter (null for a link to the line's gate itself), the parameter (null for
// a number that the program does not define) and the number of its section.
struct MeterAddress {
    MeterIoLine* line = nullptr;
    MeterIoDevice* device = nullptr;
    const BlockParameter* parameter = nullptr;
    int section = 1;
    int group = 0;  // as configured, for the dump
    int number = 0;
    int tariff = 0;
    int run = 0;
};

// The program's driver: `Exports` gives CreateLine, SetLineOptions, DeleteLine, GetLineState, DeleteDevice,
// GetDeviceData, CheckLineOptions, and CreateDevice(line handle, const MeterIoDevice&) and SetMasks(line handle,
// const MeterIoDevice&) over the driver's own calls, and may give a LineWording kWording of its own and
// IsGoodFetch(result of GetDeviceData).
template <class Exports>
struct MeterDriver {
    using Line = MeterIoLine;
    static constexpr LineWording kWording = [] {
        if constexpr (requires { Exports::kWording; }) return Exports::kWording;
        return kMeterWording;
    }();

    static constexpr auto CreateLine = Exports::CreateLine;
    static constexpr auto SetLineOptions = Exports::SetLineOptions;
    static constexpr auto DeleteLine = Exports::DeleteLine;
    static constexpr auto GetLineState = Exports::GetLineState;
    static constexpr auto DeleteDevice = Exports::DeleteDevice;

    static int CreateDevice(const Line& line, MeterIoDevice& device) {
        const int handle = Exports::CreateDevice(line.handle, device);
        if (handle >= 0) {
            device.createdModel = device.model;
            device.createdPassword = device.password;
        }
        return handle;
    }

    // A kept device whose model or password changed is made anew; the line stays open.
    static void SetUpDevice(const Line& line, MeterIoDevice& device) {
        if (device.createdModel != device.model || device.createdPassword != device.password) {
            Exports::DeleteDevice(line.handle, device.handle);
            device.handle = kNoHandle;
            const int handle = CreateDevice(line, device);
            if (handle < 0) {
                LogPrintf(kLogError, RuntimeFormat{kWording.deviceRefused}, device.address, line.name, _wingeterrno(),
                          LastErrorText());
                return;
            }
            device.handle = handle;
            LogPrintf(kLogInfo, RuntimeFormat{kWording.deviceCreated}, device.address, line.name);
        }
        Exports::SetMasks(line.handle, device);
    }
};

template <class Exports>
class MeterTask : public LineTask<MeterDriver<Exports>, MeterAddress> {
public:
    using Base = LineTask<MeterDriver<Exports>, MeterAddress>;
    using Line = MeterIoLine;
    using Device = MeterIoDevice;
    using Link = typename Base::Link;

    // `family` is the word in "Not enough memory to allocate 5 SPG points".
    MeterTask(const TaskFrame& frame, ChainMatcher chains, std::string_view family, const BlockMeter& meter,
              bool diagnosticNamesDevice = true)
        : Base{frame, std::move(chains), {.family = family}},
          meter_{meter},
          diagnosticNamesDevice_{diagnosticNamesDevice} {}

protected:
    // The parts of a lost device's block that no longer hold: its quality words.
    virtual void Invalidate(Bytes& data) const = 0;
    // The value of a diagnostic point; `device` is null for a gate's own point.
    virtual bool IsHealthy(const MeterAddress& address) const = 0;
    virtual void DumpDevices(const Line& line) const = 0;

    const BlockMeter& Meter() const { return meter_; }

    Line& AddLine(const DeviceRecord& port) {
        return this->Lines().AddLine(kMeterLineType, port.sIndex, [&] {
            SerialLineOptions options = ReadSerialOptions(DeviceOptions{port});
            Exports::CheckLineOptions(port.sIndex, options);
            return options;
        });
    }

    void IoReadCycle() override {
        this->Lines().ForEachDevice([this](Line& line, Device& device) { Fetch(line, device); });
        this->Links().Read([this](const Link& link) { return Read(link.address); },
                           [this](const Link& link) { return IsHealthy(link.address); });
    }

    void DumpLine(const Line& line) const override {
        LogPrintf(kLogRuntime, "Line %s: type %s, devices %d, state %s\n", line.name, "SERIAL", line.devices.size(),
                  line.StateText());
        DumpPortOptions(line.options);
        DumpPollOptions(line.options);
        DumpDevices(line);
    }

    std::string Describe(const Link& link) const override {
        const MeterAddress& address = link.address;
        const int deviceAddress = address.device ? address.device->address : 0;
        if (link.direction == IoType::Diagnostic && !diagnosticNamesDevice_) {
            return StrPrintf("line %s, value %g", address.line->name, link.LastValue());
        }
        if (link.direction == IoType::Diagnostic) {
            return StrPrintf("line %s, device %03d, value %g", address.line->name, deviceAddress, link.LastValue());
        }
        return StrPrintf("line %s, device %03d, param %d, value %g", address.line->name, deviceAddress,
                         address.parameter ? address.parameter->number : address.number, link.LastValue());
    }

    // "line ..., device 005, run 2, func 3, param 7, value 1.5", for the programs whose values lie in runs.
    std::string DescribeRunValue(const Link& link) const {
        const MeterAddress& address = link.address;
        const int deviceAddress = address.device ? address.device->address : 0;
        if (link.direction == IoType::Diagnostic) return MeterTask::Describe(link);
        return StrPrintf("line %s, device %03d, run %d, func %d, param %d, value %g", address.line->name, deviceAddress,
                         address.run, address.group, address.number, link.LastValue());
    }

protected:
    // A driver may tell a copy of an offline device's block by its result.
    static bool IsGoodFetch(int result) {
        if constexpr (requires { Exports::IsGoodFetch(result); }) return Exports::IsGoodFetch(result);
        return result >= 0;
    }

    // A program whose values are not all fields of the block reads them itself.
    virtual Reading Read(const MeterAddress& address) const {
        if (!address.parameter || !address.device) return {0.0, PointStatus::IoError};
        const auto [value, good] =
            meter_.Read(address.device->data, *address.parameter, address.section, address.device->zone);
        return good ? Reading{value} : Reading{value, PointStatus::IoError};
    }

private:
    void Fetch(Line& line, Device& device) {
        const bool fetched = line.up && device.handle != kNoHandle &&
                             IsGoodFetch(Exports::GetDeviceData(line.handle, device.handle, device.data));
        if (this->Lines().IoSetDeviceValidity(line, device, fetched) == Validity::Lost) Invalidate(device.data);
        if (fetched && (device.variant == 1 || device.variant == 2)) line.gateDevices[device.variant - 1] = &device;
    }

    const BlockMeter& meter_;
    const bool diagnosticNamesDevice_;
};

}  // namespace velmora
