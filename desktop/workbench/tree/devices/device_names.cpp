#include "desktop/workbench/tree/devices/device_names.h"

#include "core/text/printf.h"
#include "platform/base/ini_file.h"

namespace velmora {

bool CarriesRegisterWidth(std::int32_t hwType) {
    switch (static_cast<DeviceHardware>(hwType)) {
        case DeviceHardware::ModbusDevice:
        case DeviceHardware::ModbusAsciiDevice:
        case DeviceHardware::ModbusGateway: return true;
        default: return false;
    }
}

int RegisterAddressWidth(std::int32_t addrMode) {
    constexpr int kNarrowest = 4, kWidest = 6, kUsual = 5;
    return addrMode >= kNarrowest && addrMode <= kWidest ? addrMode : kUsual;
}

bool IsBitRegister(std::int32_t nIndex, int width) {
    std::int32_t scale = 1;
    for (int digit = 1; digit < width; ++digit) scale *= 10;
    constexpr std::int32_t kFirstWordTable = 2;  // coils 0..., discrete inputs 1...
    return nIndex / scale < kFirstWordTable;
}

std::int32_t AddrModeOfOptions(std::string_view options) {
    return TMemIniFile{"[Options]\r\n" + std::string{options}}.ReadInteger("Options", "AddrMode", 0);
}

std::string DeviceAddressText(const DeviceNameParts& device) {
    if (device.registerWidth) return StrPrintf("%0.*d", *device.registerWidth, device.nIndex);
    switch (static_cast<DeviceIndexType>(device.indexType)) {
        case DeviceIndexType::Number: return std::to_string(device.nIndex);
        case DeviceIndexType::Text: return device.sIndex;
        default: return {};
    }
}

std::string DeviceDisplayName(const DeviceNameParts& device) {
    // Registers of one kind share their name and differ by their address, which is therefore always shown.
    if (device.registerWidth) {
        return (device.deviceName.empty() ? device.hwName : device.deviceName) +
               StrPrintf(" (%s)", DeviceAddressText(device));
    }
    if (!device.deviceName.empty()) return device.deviceName;
    switch (static_cast<DeviceIndexType>(device.indexType)) {
        case DeviceIndexType::Number: return device.hwName + StrPrintf(" (%d)", device.nIndex);
        case DeviceIndexType::Text: return device.hwName + StrPrintf(" (%s)", device.sIndex);
        default: return device.hwName;
    }
}

}  // namespace velmora
