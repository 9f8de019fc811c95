// A task's record of a driver line and of the devices on it. Both are made anew by each rebuild (line_set.h).
// The handles are atomic because a driver's callbacks look at them while the task opens and closes lines.
#pragma once

#include <atomic>
#include <deque>
#include <map>
#include <string>
#include <string_view>

#include "runtime/io/frame/validity_filter.h"

namespace velmora {

constexpr int kNoHandle = -1;
constexpr std::size_t kMaxLineName = 63;

struct DeviceKey {
    int address = 0;
    int variant = 0;  // where one address may stand for several devices: a gate, a meter type

    friend auto operator<=>(const DeviceKey&, const DeviceKey&) = default;
};

// A task derives its own device from this.
struct LineDevice : DeviceKey {
    std::atomic<int> handle = kNoHandle;
    ValidityFilter validity;

    // Takes over from the same device of the last configuration. Hide it to carry more or less.
    void Inherit(const LineDevice& old) { validity.Continue(old.validity); }
};

// Derive from it for state of the task's own.
template <class LineOptions, class DeviceType = LineDevice, class LineType = int>
struct IoLine {
    using Options = LineOptions;
    using Device = DeviceType;
    using Type = LineType;

    Type type{};
    std::string name;
    Options options{};
    std::atomic<int> handle = kNoHandle;
    bool up = false;             // as of the last LineSet::RefreshStates
    std::deque<Device> devices;  // in the order of the configuration
    std::map<DeviceKey, Device*> devicesByKey;

    Device* FindDevice(DeviceKey key) const {
        const auto found = devicesByKey.find(key);
        return found != devicesByKey.end() ? found->second : nullptr;
    }

    std::string_view StateText() const { return up ? "UP" : "DOWN"; }

    // Like LineDevice::Inherit.
    void Inherit(const IoLine& old) { up = old.up; }
};

// Where the journal's texts differ from task to task. Those of a device take its address and the line's name.
struct LineWording {
    std::string_view lineOpened = "Line %s is opened\n";  // these two may also take the line's type
    std::string_view lineKept = "Line %s already opened\n";
    std::string_view lineClosed = "Line %s is closed\n";
    std::string_view lineRefused = "Unable to open line %s. Error code %d. %s\n";
    std::string_view optionsRefused = "Unable to set line %s options. Error code %d. %s. Line is closed\n";
    std::string_view lineWithheld = "Line %s is not opened\n";
    std::string_view lineWithdrawn = "Line %s is closed\n";
    std::string_view linesInitialized = "I/O lines are initialized\n";
    std::string_view linesClosed = "I/O lines are closed\n";
    std::string_view deviceCreated = "Device %d on line %s is created\n";
    std::string_view deviceKept = "Device %d on line %s already exists\n";
    std::string_view deviceDeleted = "Device %d on line %s is deleted\n";
    std::string_view deviceRefused = "Unable to create device %d on line %s. Error code %d. %s\n";
    std::string_view deviceName = "Device %d";  // for DeviceName::format
};

inline constexpr LineWording kMeterWording{
    .deviceCreated = "Device %03d on line %s is created\n",
    .deviceKept = "Device %03d on line %s already exists\n",
    .deviceDeleted = "Device %03d on line %s is deleted\n",
    .deviceRefused = "Unable to create devece %03d, line %s. Error code %d. %s\n",
    .deviceName = "Device %03d",
};

}  // namespace velmora
