// How a device is named in the tree and how its register address reads: the rules that the device items, their grid
// and the paste of devices share. No data set is read here.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace velmora {

// Catalogue hardware types that carry rules of their own.
enum class DeviceHardware : std::int32_t {
    ModbusDevice = 13,
    ModbusAsciiDevice = 14,
    ModbusGateway = 19,
    FlowComputerA = 66,
    RegisterGroup = 1006,
    Register = 1100,
    FlowComputerB = 2000,
    Rs485Interface = 2080,
};

// The kinds of a device's address.
enum class DeviceIndexType : std::int32_t { None = 0, Number = 1, Text = 2 };

// Whether devices of this type carry the width of the register addresses below them (AddrMode).
bool CarriesRegisterWidth(std::int32_t hwType);
// The width that AddrMode gives: 4, 5 or 6 digits, else 5.
int RegisterAddressWidth(std::int32_t addrMode);
// A register whose address begins with 0 or 1 holds single bits.
bool IsBitRegister(std::int32_t nIndex, int width);
// The value of "AddrMode" in an OPTIONS text; 0 when absent or no number.
std::int32_t AddrModeOfOptions(std::string_view options);

struct DeviceNameParts {
    std::string deviceName;
    std::string hwName;
    std::int32_t indexType = 0;
    std::int32_t nIndex = 0;
    std::string sIndex;
    std::optional<int> registerWidth;  // for a register-addressed device
};

// The register address zero-padded to its width, or what the in-place editor starts with.
std::string DeviceAddressText(const DeviceNameParts& device);
// The name, or the hardware name with the address in brackets; a register always with its address.
std::string DeviceDisplayName(const DeviceNameParts& device);

}  // namespace velmora
