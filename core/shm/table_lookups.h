// Lookups in the configuration tables that several programs share: a user's logon, and the way from a device up to
// the top of its tree. A table that the segment lacks gives -1 with EINVAL.
#pragma once

#include <span>
#include <string_view>

#include "core/records/device.h"
#include "core/records/project.h"
#include "platform/os/export.h"

namespace velmora {

constexpr int kLogonRefused = -2;  // an unknown name or a wrong password
constexpr int kLogonDisabled = -3;
constexpr int kLogonOutsideHours = -4;

// The index of the user's record, or one of the refusals. The password text is checked as it is given.
VELMORA_API int ShmFindUser(std::span<const UserRecord> users, std::string_view name, std::string_view password);

// Fills `chain` from the top-most device that fits down to the given one, then with nulls; returns the depth.
VELMORA_API int ShmGetDeviceAddr(std::span<const DeviceRecord> devices, int deviceNo,
                                 std::span<const DeviceRecord*> chain);

// The number of the nearest disabled device on the way up, the given one included; 0 when there is none.
VELMORA_API int ShmGetDisabledDevice(std::span<const DeviceRecord> devices, int deviceNo);

}  // namespace velmora
