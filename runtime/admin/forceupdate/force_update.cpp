#include "runtime/admin/forceupdate/force_update.h"

#include <cstdlib>

#include "core/shm/segment.h"
#include "runtime/admin/common/command_line.h"
#include "runtime/admin/common/find_administrator.h"
#include "runtime/admin/common/log_failure.h"
#include "runtime/admin/common/user_request.h"
#include "runtime/admin/forceupdate/load_outcome.h"

namespace velmora {
namespace {

constexpr std::string_view kUsage =
    "Force update Velmora-4 Runtime configuration.\n"
    "Version 4.0\n"
    "\n"
    "Usage: forceupdate [-A number]\n"
    "Options:\n"
    "  -A number  Runtime administrator ID. Skip to autodetect.\n";

// The administrator serves the request in its next round, which a cycle or a switch-in may delay.
constexpr std::chrono::seconds kAnswerTime{10};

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
    LoadWatch watch{*admId};
    const RequestResult request = SendUserRequest(*admId, TaskEvt::Usr1, "configuration update", kLogStart);
    if (request == RequestResult::NotDelivered) {
        LogFailure(kLogStart, "Unable to send FORCEUPDATE event. Error code %d. %s.\n");
    }
    if (request != RequestResult::Sent) return EXIT_FAILURE;

    // An update is done when the node has the configuration, not when it has been asked for it.
    const LoadOutcome outcome = watch.Await(kAnswerTime);
    if (outcome.loaded) return EXIT_SUCCESS;
    LogPrintf(kLogStart, "Unable to load configuration. %s\n", outcome.reason);
    return EXIT_FAILURE;
}

}  // namespace velmora
