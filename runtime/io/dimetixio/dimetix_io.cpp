#include "runtime/io/dimetixio/dimetix_io.h"

#include "platform/os/bytes.h"

namespace velmora::dimetix {
namespace {

constexpr int kHwSensor = 2201;
// A point on the sensor itself is an input or an output by the sensor's access type, with no parameter.
constexpr ChainLevel kSensorLevel{
    .types = {kHwSensor}, .givesDirection = true, .numbers = {0, 9}, .numberName = "device address"};
constexpr ChainLevel kParameterLevel{
    .types = {kHwParameter}, .givesDirection = true, .numbers = {1, 5}, .numberName = "param number"};

enum Parameter { kTrackingMode = 1, kDistance, kErrorCode, kTracking, kStopClear };

ChainMatcher Chains() {
    return {kIoChains, {{kSerialPortLevel, kSensorLevel, Maybe(kParameterLevel)}}};
}

SerialLineOptions ReadOptions(const DeviceRecord& port) {
    const DeviceOptions given{port};
    SerialLineOptions options = ReadSerialOptions(given);
    // Only DataBits counts here, and a digit stays a digit.
    options.dataBits = static_cast<std::int8_t>(given.Integer("DataBits"));
    const char parity = given.Character("Parity");
    options.parity = parity >= 'a' && parity <= 'z' ? static_cast<char>(parity - 'a' + 'A') : parity;
    FlsCheckLineOptions(port.sIndex, kFlsSerialLine, options);
    return options;
}

Reading ReadParameter(const FlsDeviceData& data, int parameter) {
    switch (parameter) {
        case kTrackingMode: return Reading::Of(data.trackingMode, (data.quality & kFlsTrackingValid) != 0);
        case kDistance: return Reading::Of(data.distance, (data.quality & kFlsDistanceValid) != 0);
        case kErrorCode: return Reading::Of(data.errorCode, (data.quality & kFlsErrorCodeValid) != 0);
        default: return Reading{0.0, PointStatus::IoError};
    }
}

std::string_view Goodness(const FlsDeviceData& data, std::uint32_t bit) {
    return (data.quality & bit) != 0 ? "GOOD" : "BAD";
}

}  // namespace

DimetixIo::DimetixIo(const TaskFrame& frame) : LineTask{frame, Chains(), {.family = "FLS", .outputs = true}} {}

SensorAddress DimetixIo::Resolve(DeviceChain& chain) {
    if (!chain.Usable()) return {};
    const DeviceRecord& port = chain.Top();
    const DeviceRecord& sensorRow = chain[kSensorLevel];
    SensorIoLine& line = Lines().AddLine(0, port.sIndex, [&] { return ReadOptions(port); });
    SensorDevice& device = Lines().AddDevice(line, {sensorRow.nIndex}, [&](SensorDevice& made) {
        const DeviceOptions options{sensorRow};
        made.validity.Configure(options);
        made.forceWrite = options.Flag("ForceWrite", true);
        made.forcePending = made.forceWrite;
    });
    const DeviceRecord* parameter = chain.Find(kParameterLevel);
    return {.line = &line, .device = &device, .parameter = parameter ? parameter->nIndex : 0};
}

void DimetixIo::IoReadCycle() {
    Lines().ForEachDevice([this](SensorIoLine& line, SensorDevice& device) { Fetch(line, device); });
    Links().Read([](const Link& link) { return ReadParameter(link.address.device->data, link.address.parameter); },
                 [](const Link& link) {
                     const SensorDevice& device = *link.address.device;
                     return link.direction == IoType::Diagnostic ? device.data.quality != 0 : device.validity.Valid();
                 });
}

void DimetixIo::Fetch(const SensorIoLine& line, SensorDevice& device) {
    // The driver answers for any sensor that it has; the sensor's own answers show in the quality word.
    const bool polled = line.up && device.handle != kNoHandle &&
                        FlsGetDeviceData(line.handle, device.handle, WritableBytesOf(device.data)) >= 0;
    const Validity validity = Lines().IoSetDeviceValidity(line, device, polled);
    if (validity == Validity::Gained && device.forceWrite) device.forcePending = true;
    if (validity == Validity::Lost) device.data.quality = 0;
}

void DimetixIo::IoWriteCycle() {
    Links().TakeOutputs([](const Link& link) { return link.address.device->forcePending; },
                        [](Link& link, double value) { SendCommand(link, value); });
    Lines().ForEachDevice([](SensorIoLine&, SensorDevice& device) { device.forcePending = false; });
}

void DimetixIo::SendCommand(Link& link, double value) {
    const auto& [line, device, parameter] = link.address;
    int outcome = -1;  // no answer
    int sent = -1;
    if (device->validity.Valid() && device->handle != kNoHandle) {
        if (parameter == kStopClear || (parameter == kTracking && value == 0)) {
            sent = FlsStopClear(line->handle, device->address, {}, nullptr, &outcome, nullptr);
        } else if (parameter == kTracking) {
            sent = FlsStartTracking(line->handle, device->address, 0, {}, nullptr, &outcome, nullptr);
        }
    }
    if (sent == -1 || outcome != 0) link.status.Set(PointStatus::IoError);
}

void DimetixIo::DumpLine(const Line& line) const {
    LogPrintf(kLogRuntime, "Line %s: type %s, devices %d, state %s\n", line.name, "SERIAL", line.devices.size(),
              line.StateText());
    DumpPortOptions(line.options);
    DumpPollOptions(line.options);
    for (const SensorDevice& device : line.devices) {
        const FlsDeviceData& data = device.data;  // packed: its fields go out by value
        LogPrintf(kLogRuntime, "  Device %d: state %s\n", device.address, data.quality != 0 ? "ONLINE" : "OFFLINE");
        LogPrintf(kLogRuntime, "    Options: ForceWrite=%d, OfflineFilter=%d\n", device.forceWrite ? 1 : 0,
                  device.validity.Tolerance());
        LogPrintf(kLogRuntime, "    Data: quality 0x%04X\n", +data.quality);
        LogPrintf(kLogRuntime, "      TrackingMode  %d\t\t%s\n", +data.trackingMode, Goodness(data, kFlsTrackingValid));
        LogPrintf(kLogRuntime, "      Distance      %g\t\t%s\n", +data.distance, Goodness(data, kFlsDistanceValid));
        LogPrintf(kLogRuntime, "      ErrorCode     %d\t\t%s\n", +data.errorCode, Goodness(data, kFlsErrorCodeValid));
    }
}

std::string DimetixIo::Describe(const Link& link) const {
    const SensorAddress& address = link.address;
    if (link.direction == IoType::Diagnostic) {
        return StrPrintf("line %s, device %d, value %g", address.line->name, address.device->address, link.LastValue());
    }
    return StrPrintf("line %s, device %d, param %d, value %g", address.line->name, address.device->address,
                     address.parameter, link.LastValue());
}

}  // namespace velmora::dimetix
