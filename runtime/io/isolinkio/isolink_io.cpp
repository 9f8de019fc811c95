#include "runtime/io/isolinkio/isolink_io.h"

#include <algorithm>
#include <cstring>

namespace velmora::isolink {
namespace {

constexpr int kHwStation = 2301;
constexpr ChainLevel kStationLevel{.types = {kHwStation}, .numbers = {0, 99}, .numberName = "device address"};
constexpr ChainLevel kRegisterLevel{.types = {kHwParameter}, .givesDirection = true};

ChainMatcher Chains() {
    return {{.depth = 3}, {{kSerialPortLevel, kStationLevel}, {kSerialPortLevel, kStationLevel, kRegisterLevel}}};
}

SerialLineOptions ReadOptions(const DeviceRecord& port) {
    SerialLineOptions options = ReadSerialOptions(DeviceOptions{port});
    IsolinkCheckLineOptions(0, 1, options);
    return options;
}

IsolinkName NameOf(std::string_view text) {
    IsolinkName name{};
    std::memcpy(name.data(), text.data(), std::min(text.size(), name.size()));
    return name;
}

}  // namespace

void IsoDriver::SetUpDevice(IsoLine& line, IsoStation& station) {
    if (IsolinkSetRegs(line.handle, station.address, station.inputs) < 0) {
        LogPrintf(kLogError, "Unable to setup registers of device %d, line %s. Error code %d. %s\n", station.address,
                  line.name, _wingeterrno(), LastErrorText());
    }
}

IsolinkIo::IsolinkIo(const TaskFrame& frame) : LineTask{frame, Chains(), {.family = "ISO 1745", .outputs = true}} {}

IsoAddress IsolinkIo::Resolve(DeviceChain& chain) {
    const DeviceRecord* reg = chain.Find(kRegisterLevel);
    const std::string_view name = reg ? std::string_view{reg->sIndex} : std::string_view{};
    if (reg && name.size() != 2 && name.size() != 6) chain.Refuse("%d - invalid register address", reg->nIndex);
    if (!chain.Usable()) return {};
    IsoLine& line = Lines().AddLine(1, chain.Top().sIndex, [&] { return ReadOptions(chain.Top()); });
    const DeviceRecord& stationRow = chain[kStationLevel];
    IsoStation& station = Lines().AddDevice(line, {stationRow.nIndex}, [&](IsoStation& added) {
        const DeviceOptions options{stationRow};
        added.forceWrite = options.Flag("ForceWrite", true);
        added.writeAll = added.forceWrite;
        added.validity.Configure(options);
    });
    IsoAddress address{.line = &line, .station = &station};
    if (reg == nullptr) return address;
    address.name = NameOf(name);
    address.shownName = name;
    if (reg->ioType == IoType::Input && std::ranges::find(station.inputs, address.name) == station.inputs.end()) {
        station.inputs.push_back(address.name);
    }
    if (reg->ioType == IoType::Output &&
        std::ranges::find(station.outputs, address.name, &Output::name) == station.outputs.end()) {
        station.outputs.push_back({.name = address.name});
    }
    return address;
}

// Names are compared whole: "A1" is not the first two letters of "A1B2C3".
void IsolinkIo::Bind(Link& link) {
    IsoAddress& address = link.address;
    if (link.direction == IoType::Diagnostic) return;
    IsoStation& station = *address.station;
    if (link.direction == IoType::Input) {
        const auto found = std::ranges::find(station.inputs, address.name);
        if (found != station.inputs.end()) address.index = static_cast<int>(found - station.inputs.begin());
    } else {
        const auto found = std::ranges::find(station.outputs, address.name, &Output::name);
        if (found != station.outputs.end()) address.index = static_cast<int>(found - station.outputs.begin());
    }
    if (address.index < 0) link.DisableForLackOf("register");
}

// The outputs start from their points' present values, which are taken as seen: without ForceWrite only a later change
// is written.
void IsolinkIo::AfterRebuild() {
    for (Link* link : Links().EnabledOutputs()) {
        double raw = 0;
        ShmGetPointIOValue(*link->runtime, link->io, raw);
        link->address.station->outputs[link->address.index].value = raw;
    }
}

void IsolinkIo::IoReadCycle() {
    Lines().ForEachDevice([&](IsoLine& line, IsoStation& station) {
        station.values.resize(station.inputs.size());
        station.flags.resize(station.inputs.size());
        const bool good =
            line.up && IsolinkGetDeviceState(line.handle, station.address) == 1 &&
            IsolinkGetDeviceData(line.handle, station.address, station.inputs, station.values, station.flags) >= 0;
        const Validity validity = Lines().IoSetDeviceValidity(line, station, good);
        if (validity == Validity::Gained && station.forceWrite) station.writeAll = true;
        if (validity == Validity::Lost) std::ranges::fill(station.flags, 0);
    });
    Links().Read(
        [](const Link& link) {
            const IsoStation& station = *link.address.station;
            const int i = link.address.index;
            return Reading::Of(station.values[i], station.flags[i] & kIsolinkValid);
        },
        [](const Link& link) { return link.address.station->validity.Valid(); });
}

void IsolinkIo::IoWriteCycle() {
    Links().TakeOutputs([](const Link& link) { return link.address.station->writeAll; },
                        [](Link& link, double raw) {
                            Output& output = link.address.station->outputs[link.address.index];
                            output.value = raw;
                            output.outcome = 1;
                        });
    Lines().ForEachDevice([](IsoLine& line, IsoStation& station) {
        WriteOutputs(station, [&](std::string_view name, std::string_view text, int& result) {
            return IsolinkWriteReg(line.handle, station.address, name, text, {.result = &result});
        });
        station.writeAll = false;
    });
    Links().MarkFailedOutputs(
        [](const Link& link) { return link.address.station->outputs[link.address.index].outcome != 0; });
    Lines().ForEachDevice([](IsoLine&, IsoStation& station) {
        for (Output& output : station.outputs) output.outcome = 0;
    });
}

void IsolinkIo::DumpLine(const Line& line) const {
    LogPrintf(kLogRuntime, "Line %s: type %s, devices %d, state %s\n", line.name, "SERIAL",
              static_cast<int>(line.devices.size()), line.StateText());
    DumpPortOptions(line.options);
    DumpPollOptions(line.options);
    for (const IsoStation& station : line.devices) {
        LogPrintf(kLogRuntime, "  Device %d: state %s\n", station.address, station.validity.StateText());
        LogPrintf(kLogRuntime, "    Options: ForceWrite=%d, OfflineFilter=%d\n", station.forceWrite ? 1 : 0,
                  station.validity.Tolerance());
        LogPrintf(kLogRuntime, "    Input registers: count %d\n", static_cast<int>(station.inputs.size()));
        for (std::size_t i = 0; i < station.inputs.size(); ++i) {
            LogPrintf(kLogRuntime, "      Register %s: value %g, quality %s\n", std::string{station.inputs[i].data()},
                      i < station.values.size() ? station.values[i] : 0.0,
                      i < station.flags.size() && (station.flags[i] & kIsolinkValid) ? "GOOD" : "BAD");
        }
        LogPrintf(kLogRuntime, "    Output registers: count %d\n", static_cast<int>(station.outputs.size()));
        for (const Output& output : station.outputs) {
            LogPrintf(kLogRuntime, "      Register %s: value %g\n", std::string{output.name.data()}, output.value);
        }
    }
}

std::string IsolinkIo::Describe(const Link& link) const {
    const IsoAddress& a = link.address;
    if (link.direction == IoType::Diagnostic) {
        return StrPrintf("line %s, device %d, value %g", a.line->name, a.station->address, link.LastValue());
    }
    return StrPrintf("line %s, device %d, register %s, value %g", a.line->name, a.station->address, a.shownName,
                     link.LastValue());
}

}  // namespace velmora::isolink
