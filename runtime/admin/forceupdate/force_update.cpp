#include "runtime/admin/forceupdate/force_update.h"

#include <cstdlib>

#include "core/shm/segment.h"
#include "runtime/admin/common/command_line.h"
#include "runtime/admin/common/find_administrator.h"
#include "runtime/admin/common/log_failure.h"
#include "runtime/admin/common/user_request.h"

namespace velmora {
namespace {

constexpr std::string_view kUsage =
    "Force update Velmora-4 Runtime configuration.\n"
    "Version 4.0\n"
    "\n"
    "Usage: forceupdate [-A number]\n"
    "Options:\n"
    "  -A number  Runtime administrator ID. Skip to autodetect.\n";

}  // namespace

int ForceUpdateMain(std::span<const std::string> words) {
    int wanted = kAnyAdministrator;
    const OptionsResult parsed = ScanOptions(words, "A:", [&](int letter, const OptState& state) {
        if (letter == 'A') return TakeNumber(state, wanted, 1, kMaxOptionNumber, kLogStart);
        return TakeOtherOption(state, kUsage, kLogStart, kLogStart);
    });
    if (parsed != OptionsResult::Proceed) return ExitCodeOf(parsed);

    // Only a node that has its configuration can be told to renew it.
    const std::optional<int> admId = FindAdministrator(wanted, AdministratorStage::Ready);
    if (!admId) return EXIT_FAILURE;
    const RequestResult request = SendUserRequest(*admId, TaskEvt::Usr1, "configuration update", kLogStart);
    if (request == RequestResult::NotDelivered) {
        LogFailure(kLogStart, "Unable to send FORCEUPDATE event. Error code %d. %s.\n");
    }
    return request == RequestResult::Sent ? EXIT_SUCCESS : EXIT_FAILURE;
}

}  // namespace velmora
