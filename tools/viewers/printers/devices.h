// Prints the records of devices and nodes as blocks.
#pragma once

#include "core/records/device.h"
#include "core/records/node.h"
#include "tools/viewers/frame/selection.h"

namespace velmora {

inline constexpr TableTexts kDeviceTexts{
    .missing = "%s SHM hasn't Devices Area.\n",
    .notFound = "Device \"%s\" not found.\n",
    .found = "Found %d device(s).\n",
    .none = "No devices found.\n",
};

inline constexpr TableTexts kNodeTexts{
    .missing = "%s SHM hasn't required Nodes Area.\n",
    .notFound = "Node \"%s\" not found.\n",
    .found = "Found %d node(s).\n",
    .none = "No nodes found.\n",
};

void PrintDevice(int number, const DeviceRecord& device, const Style& style);
void PrintNode(int number, const NodeRecord& node, const Style& style);

}  // namespace velmora
