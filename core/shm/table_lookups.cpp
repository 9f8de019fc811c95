#include "core/shm/table_lookups.h"

#include <algorithm>

#include "core/digest/password.h"
#include "core/errors/errors.h"
#include "core/time/date_time.h"
#include "core/time/time_zone.h"

namespace velmora {
namespace {

const DeviceRecord* DeviceAt(std::span<const DeviceRecord> devices, int deviceNo) {
    return deviceNo > 0 && deviceNo < std::ssize(devices) ? &devices[static_cast<std::size_t>(deviceNo)] : nullptr;
}

bool MayLogOnNow(const UserRecord& user) {
    return (user.timeMask >> DtDecodeDateTime(DtGetLocalTime()).hour & 1U) != 0;
}

}  // namespace

int ShmFindUser(std::span<const UserRecord> users, std::string_view name, std::string_view password) {
    if (!users.data()) return Fail(kEINVAL);
    // A deleted user's slot keeps its name and password.
    const auto user = std::ranges::find_if(users, [=](const auto& u) { return u.userNo != 0 && u.userName == name; });
    if (user == users.end() || !PasswdCheck(password, StrToPasswd(user->passwd))) return kLogonRefused;
    if (user->flags.Has(UserFlags::Disabled)) return kLogonDisabled;
    return MayLogOnNow(*user) ? static_cast<int>(user - users.begin()) : kLogonOutsideHours;
}

int ShmGetDeviceAddr(std::span<const DeviceRecord> devices, int deviceNo, std::span<const DeviceRecord*> chain) {
    if (!devices.data() || !chain.data()) return Fail(kEINVAL);
    auto end = chain.begin();
    const DeviceRecord* device = DeviceAt(devices, deviceNo);
    while (device && end != chain.end()) {
        *end++ = device;
        device = DeviceAt(devices, device->parentNo);
    }
    std::reverse(chain.begin(), end);
    std::fill(end, chain.end(), nullptr);
    return static_cast<int>(end - chain.begin());
}

int ShmGetDisabledDevice(std::span<const DeviceRecord> devices, int deviceNo) {
    if (!devices.data()) return Fail(kEINVAL);
    // No true chain is longer than the table, so the limit ends only a loop of parents.
    for (std::size_t step = 0; step < devices.size(); ++step) {
        const DeviceRecord* device = DeviceAt(devices, deviceNo);
        if (!device) break;
        if (device->flags.Has(DeviceFlags::IoDisabled)) return deviceNo;
        deviceNo = device->parentNo;
    }
    return 0;
}

}  // namespace velmora
