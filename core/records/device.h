// A device: one level of the tree of lines, controllers, modules and channels under a node.
// The meaning of its hardware type, address and options belongs to the task that serves it.
#pragma once

#include <cstdint>

#include "core/records/point.h"

namespace velmora {

enum class DeviceFlags : std::uint32_t {
    IoDisabled = 0x1,  // F_IO_DISABLED
};
VELMORA_FLAGS(DeviceFlags);

enum class DeviceGroup : std::int32_t {
    None = 0,
    IoDevice = 1,
    DataServer = 2,
};

enum class DeviceIndexType : std::int32_t {
    None = 0,
    Number = 1,  // the address is nIndex
    Text = 2,    // the address is sIndex
};

struct [[gnu::packed]] DeviceRecord {
    std::int32_t deviceNo = 0;  // 0 in a free slot
    std::int32_t deviceId = 0;
    std::int32_t idno = 0;
    FlagSet<DeviceFlags> flags;
    std::int32_t nodeNo = 0;
    std::int32_t parentNo = 0;  // 0 at the top of the tree
    DeviceGroup ieType = {};
    IoType ioType = {};
    TBasicType daType = {};
    std::int32_t hwType = 0;
    DeviceIndexType indexType = {};
    std::int32_t nIndex = 0;
    FixedText<128> sIndex;
    FixedText<256> options;  // ini syntax
    double irMin = 0;
    double irMax = 0;
    ConversionFunc clbFunc = {};
    double kaA = 0;
    double kbA = 0;
    double kcA = 0;
    double kaB = 0;
    double kbB = 0;
    double kcB = 0;
    std::int32_t pointNo = 0;
    FixedText<32> deviceName;
    FixedText<32> hwName;
};
static_assert(sizeof(DeviceRecord) == 568);

}  // namespace velmora
