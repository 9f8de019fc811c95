#include "runtime/admin/forceupdate/force_update.h"

#include <cstdlib>

#include "runtime/admin/common/command_line.h"
#include "runtime/admin/common/log_failure.h"
#include "runtime/admin/common/user_request.h"
#include "runtime/core/shm/segment.h"

namespace velmora {
namespace {

constexpr int kAnyAdministrator = 0;

constexpr std::string_view kUsage =
    "Force update Velmora-4 Runtime configuration.\n"
    "Version 4.0\n"
    "\n"
    "Usage: forceupdate [-A number]\n"
    "Options:\n"
    "  -A number  Runtime administrator ID. Skip to autodetect.\n";

// Only a node that has its configuration can be told to renew it.
std::optional<int> FindReadyAdministrator(int wanted) {
    std::optional<int> found;
    const int running = ShmEnumRoot(kShmVersion, [&](const RootEntry& entry) {
        const bool suits = wanted == kAnyAdministrator || entry.admId == wanted;
        if (!found && suits && entry.flags.Has(RootEntryFlags::Ready)) found = int{entry.admId};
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

}  // namespace

int ForceUpdateMain(std::span<const std::string> words) {
    int wanted = kAnyAdministrator;
    const OptionsResult parsed = ScanOptions(words, "A:", [&](int letter, const OptState& state) {
        if (letter == 'A') return TakeNumber(state, wanted, 1, kMaxOptionNumber, kLogStart);
        return TakeOtherOption(state, kUsage, kLogStart, kLogStart);
    });
    if (parsed != OptionsResult::Proceed) return ExitCodeOf(parsed);

    const std::optional<int> admId = FindReadyAdministrator(wanted);
    if (!admId) return EXIT_FAILURE;
    const RequestResult request = SendUserRequest(*admId, TaskEvt::Usr1, "configuration update", kLogStart);
    if (request == RequestResult::NotDelivered) {
        LogFailure(kLogStart, "Unable to send FORCEUPDATE event. Error code %d. %s.\n");
    }
    return request == RequestResult::Sent ? EXIT_SUCCESS : EXIT_FAILURE;
}

}  // namespace velmora
