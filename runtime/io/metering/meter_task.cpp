#include "runtime/io/metering/meter_task.h"

namespace velmora {

void MeterIoDevice::Configure(const DeviceRecord& row, std::size_t blockSize) {
    constexpr std::size_t kLongestZone = 59;
    const DeviceOptions options{row};
    validity.Configure(options);
    const std::string text = options.Text("TZ").substr(0, kLongestZone);
    zone = text.empty() ? std::nullopt : TzStrToTimeZone(text);
    zoneText = zone ? TzTimeZoneToStr(*zone) : std::string{};
    data.assign(blockSize, std::byte{0});
}

void MeterIoDevice::Inherit(const MeterIoDevice& old) {
    validity.ContinueCountdown(old.validity);
    createdModel = old.createdModel;
    createdPassword = old.createdPassword;
    if (old.data.size() == data.size()) data = old.data;
}

}  // namespace velmora
