// A task's lines and devices, and their driver objects across reloads: what keeps its identity stays open.
// A rebuild is BeginRebuild, AddLine and AddDevice for every row, then Reconcile. Only Reconcile, RefreshStates and
// Close call the driver, which may be calling back at that moment: hold no lock of the task around those.
#pragma once

#include <utility>

#include "core/errors/errors.h"
#include "runtime/io/frame/io_line.h"
#include "runtime/io/frame/missing_part.h"

namespace velmora {

// `Driver` is a struct of static members, most of them the driver's own exports:
//   Line                                      an IoLine
//   kWording                                  a LineWording
//   kLineNameLength                           optional: how much of a name counts, where it is not kMaxLineName
//   CreateLine(admId, type, name, options), SetLineOptions(line, options), DeleteLine(line), GetLineState(line)
//   CreateDevice(Line&, Device&)              gives the handle; absent when lines have no devices
//   DeleteDevice(line, device)
//   Omits(Device&)                            optional: true for a device that the driver is not to have
//   SetUpDevice(Line&, Device&)               optional: what to poll or serve, for new and kept devices alike
//   kSetsUpRefusedDevices                     optional: true to call SetUpDevice for a device that the driver
//                                             refused as well
//   Withholds(Line&)                          optional: true for a line that must not be open, whose reason the
//                                             wording's lineWithheld and lineWithdrawn give
template <class Driver>
class LineSet {
public:
    using Line = typename Driver::Line;
    using Device = typename Line::Device;

    // References to lines and devices stay good until the Reconcile of the next rebuild.
    void BeginRebuild() { previous_ = std::exchange(current_, {}); }

    // Finds or adds a line. `readOptions()` is called only for a new one. Both may throw MissingPart.
    template <class OptionsReader>
    Line& AddLine(typename Line::Type type, std::string_view name, OptionsReader readOptions) {
        name = name.substr(0, kNameLength);
        if (Line* known = current_.Find(type, name)) return *known;
        const auto create = [&]() -> Line& { return NewLine(type, name, readOptions()); };
        return CreatePart("line", create, "Not enough memory to create line %s\n", name);
    }

    // Finds or adds a device. `configure(Device&)` is called only for a new one.
    template <class Configurer>
    Device& AddDevice(Line& line, DeviceKey key, Configurer configure) {
        if (Device* known = line.FindDevice(key)) return *known;
        const auto create = [&]() -> Device& { return NewDevice(line, key, configure); };
        return CreatePart("device", create, "Not enough memory to create device %d on line %s\n", key.address,
                          line.name);
    }

    void Reconcile(int admId) {
        for (Line& old : previous_.lines) {
            if (current_.Find(old.type, old.name)) continue;
            CloseLine(old);
            LogPrintf(kLogInfo, RuntimeFormat{Driver::kWording.lineClosed}, old.name);
        }
        for (Line& line : current_.lines) {
            if constexpr (requires { Driver::Withholds(line); }) {
                if (Driver::Withholds(line)) {
                    Withhold(line);
                    continue;
                }
            }
            const bool open = line.handle == kNoHandle ? OpenLine(admId, line) : KeepLine(line);
            if constexpr (kHasDevices) {
                if (open) ReconcileDevices(line);
            }
        }
        previous_ = {};
        LogPrint(kLogInfo, Driver::kWording.linesInitialized);
    }

    void RefreshStates() {
        for (Line& line : current_.lines) line.up = line.handle != kNoHandle && Driver::GetLineState(line.handle) == 1;
    }

    // Gives the device's validity filter this cycle's poll result.
    static Validity IoSetDeviceValidity(const Line& line, Device& device, bool goodPoll) {
        return device.validity.Take(goodPoll, {line.name, Driver::kWording.deviceName, device.address});
    }

    void Close() {
        for (Line& line : current_.lines) CloseLine(line);
    }

    auto begin() { return current_.lines.begin(); }
    auto end() { return current_.lines.end(); }
    int LineCount() const { return static_cast<int>(current_.lines.size()); }

    int DeviceCount() const {
        std::size_t count = 0;
        for (const Line& line : current_.lines) count += line.devices.size();
        return static_cast<int>(count);
    }

    // Calls visit(Line&, Device&).
    template <class Visitor>
    void ForEachDevice(Visitor visit) {
        for (Line& line : current_.lines) {
            for (Device& device : line.devices) visit(line, device);
        }
    }

    // For callbacks; null for a line that is gone.
    Line* FindByHandle(int handle) {
        for (Line& line : current_.lines) {
            if (line.handle == handle) return &line;
        }
        return nullptr;
    }

private:
    static constexpr bool kHasDevices = requires(Line & line, Device& device) { Driver::CreateDevice(line, device); };
    static constexpr std::size_t kNameLength = [] {
        if constexpr (requires { Driver::kLineNameLength; }) {
            return std::size_t{Driver::kLineNameLength};
        } else {
            return kMaxLineName;
        }
    }();
    static constexpr bool kSetsUpRefused = [] {
        if constexpr (requires { Driver::kSetsUpRefusedDevices; }) {
            return bool{Driver::kSetsUpRefusedDevices};
        } else {
            return false;
        }
    }();

    struct Generation {
        std::deque<Line> lines;
        std::map<std::pair<typename Line::Type, std::string_view>, Line*> byName;

        Line* Find(typename Line::Type type, std::string_view name) const {
            const auto found = byName.find({type, name});
            return found != byName.end() ? found->second : nullptr;
        }
    };

    Line& NewLine(typename Line::Type type, std::string_view name, const typename Line::Options& options) {
        Line& line = current_.lines.emplace_back();
        line.type = type;
        line.name = name;
        line.options = options;
        current_.byName[{type, line.name}] = &line;
        if (const Line* old = previous_.Find(type, name)) {
            line.handle = old->handle.load();
            line.Inherit(*old);
        }
        return line;
    }

    template <class Configurer>
    Device& NewDevice(Line& line, DeviceKey key, Configurer& configure) {
        Device& device = line.devices.emplace_back();
        static_cast<DeviceKey&>(device) = key;
        line.devicesByKey[key] = &device;
        configure(device);

        const Line* oldLine = previous_.Find(line.type, line.name);
        const Device* old = oldLine ? oldLine->FindDevice(key) : nullptr;
        if (old && old->handle != kNoHandle) {
            device.handle = old->handle.load();
            device.Inherit(*old);
        }
        return device;
    }

    static bool OpenLine(int admId, Line& line) {
        const int handle = Driver::CreateLine(admId, line.type, line.name, line.options);
        if (handle < 0) {
            LogPrintf(kLogError, RuntimeFormat{Driver::kWording.lineRefused}, line.name, _wingeterrno(),
                      LastErrorText());
            return false;
        }
        line.handle = handle;
        LogPrintf(kLogInfo, RuntimeFormat{Driver::kWording.lineOpened}, line.name, line.type);
        return true;
    }

    static bool KeepLine(Line& line) {
        LogPrintf(kLogInfo, RuntimeFormat{Driver::kWording.lineKept}, line.name, line.type);
        if (Driver::SetLineOptions(line.handle, line.options) >= 0) return true;
        LogPrintf(kLogError, RuntimeFormat{Driver::kWording.optionsRefused}, line.name, _wingeterrno(),
                  LastErrorText());
        CloseLine(line);
        return false;
    }

    static void Withhold(Line& line) {
        const bool open = line.handle != kNoHandle;
        CloseLine(line);
        LogPrintf(kLogInfo, RuntimeFormat{open ? Driver::kWording.lineWithdrawn : Driver::kWording.lineWithheld},
                  line.name);
    }

    static void CloseLine(Line& line) {
        if (const int handle = line.handle.exchange(kNoHandle); handle != kNoHandle) Driver::DeleteLine(handle);
        for (Device& device : line.devices) device.handle = kNoHandle;
    }

    void ReconcileDevices(Line& line) {
        if (const Line* old = previous_.Find(line.type, line.name)) DeleteDroppedDevices(*old, line);
        for (Device& device : line.devices) {
            if (device.handle != kNoHandle) {
                Report(Driver::kWording.deviceKept, line, device);
            } else if (!CreateDevice(line, device) && !kSetsUpRefused) {
                continue;
            }
            if constexpr (requires { Driver::SetUpDevice(line, device); }) Driver::SetUpDevice(line, device);
        }
    }

    static void DeleteDroppedDevices(const Line& old, const Line& line) {
        for (const Device& device : old.devices) {
            if (device.handle == kNoHandle || line.FindDevice(device)) continue;
            Driver::DeleteDevice(line.handle, device.handle);
            Report(Driver::kWording.deviceDeleted, line, device);
        }
    }

    static bool CreateDevice(Line& line, Device& device) {
        if constexpr (requires { Driver::Omits(device); }) {
            if (Driver::Omits(device)) return false;
        }
        const int handle = Driver::CreateDevice(line, device);
        if (handle < 0) {
            LogPrintf(kLogError, RuntimeFormat{Driver::kWording.deviceRefused}, device.address, line.name,
                      _wingeterrno(), LastErrorText());
            return false;
        }
        device.handle = handle;
        Report(Driver::kWording.deviceCreated, line, device);
        return true;
    }

    static void Report(std::string_view format, const Line& line, const Device& device) {
        LogPrintf(kLogInfo, RuntimeFormat{format}, device.address, line.name);
    }

    Generation current_;
    Generation previous_;
};

}  // namespace velmora
