// Copying, pasting, duplicating and moving devices of a node, on the server module's data sets. A payload holds
// each copied device and its descendants, parents before children, and the project's point names, so that a paste
// into another project finds the output and input points by name. The device items call these and report.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "desktop/workbench/server/server_module.h"

namespace velmora {

// "Device" for I/O devices, "Server" for servers and export.
TransferKind DeviceTransferKind(std::int32_t ieType);

// Where devices go: a device list of a node (parent 0) or a device.
struct DeviceTarget {
    std::int32_t nodeId = 0;
    std::int32_t parentId = 0;  // the ItemId of the list or device
    std::int32_t ieType = 1;
    std::string displayName;                                  // for the refusal
    std::function<bool(std::int32_t addrId)> catalogAllowed;  // IsCatalogAllowed of the target
};

// Failures after the paste itself, which leave the paste in place: the item reports each as it stands.
using DeviceTransferReport = std::function<void(std::string_view pattern, const std::exception& error)>;

// The payload of the devices at the bookmarks of CFG_DEVICES and of all their descendants.
FieldLines CopyDevicesToList(TVelServerModule& module, std::span<const TBookmark> devices, std::int32_t ieType);

// Creates the payload's devices under the target inside one transaction; the number pasted, 0 for an empty
// payload. Throws when the paste fails as a whole.
int PasteDevices(TVelServerModule& module, const FieldLines& lines, const DeviceTarget& target,
                 const DeviceTransferReport& report);

// Copies the device and its descendants beside it, with its points when asked; the new device's ID, or 0 when the
// copy is not to be seen. Everything or nothing is written.
std::int32_t DuplicateDevice(TVelServerModule& module, std::int32_t deviceId, bool withPoints);

// Moves devices under another parent, possibly of another node; descendants and linked points follow the node.
void MoveDevice(TVelServerModule& module, std::int32_t deviceId, std::int32_t nodeId, std::int32_t parentId);
void MoveDevices(TVelServerModule& module, std::span<const TBookmark> devices, std::int32_t nodeId,
                 std::int32_t parentId);

}  // namespace velmora
