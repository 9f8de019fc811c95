#include "runtime/admin/common/find_administrator.h"

#include "core/shm/segment.h"
#include "runtime/admin/common/command_line.h"
#include "runtime/admin/common/log_failure.h"

namespace velmora {

std::optional<int> FindAdministrator(int wanted, AdministratorStage stage) {
    std::optional<int> found;
    const int running = ShmEnumRoot(kShmVersion, [&](const RootEntry& entry) {
        const bool suits = wanted == kAnyAdministrator || entry.admId == wanted;
        const bool farEnough = stage == AdministratorStage::Running || entry.flags.Has(RootEntryFlags::Ready);
        if (!found && suits && farEnough) found = int{entry.admId};
        return true;
    });
    if (running < 0) {
        LogFailure(kLogStart, "Unable to open Root SHM. Error code %d. %s.\n");
    } else if (running == 0 || (!found && wanted == kAnyAdministrator)) {
        LogPrintf(kLogStart, "%s Runtime is not running.\n", kProductName);
    } else if (!found) {
        LogPrintf(kLogStart, "Runtime with administrator ID %d is not running.\n", wanted);
    } else if (running > 1 && wanted == kAnyAdministrator) {
        LogPrintf(kLogStart, "Found %d Runtime administrators, using first with ID %d\n", running, *found);
    }
    return found;
}

}  // namespace velmora
