#include "runtime/admin/administrator/administrator.h"

#include <cstdlib>

#include "core/install/folders.h"
#include "core/log/journal.h"
#include "platform/os/stop_signals.h"
#include "runtime/admin/administrator/node_folders.h"
#include "runtime/admin/administrator/node_runtime.h"
#include "runtime/admin/administrator/root_claim.h"
#include "runtime/admin/common/log_failure.h"

namespace velmora {
namespace {

std::string ReportTitle(const AdminSettings& settings) {
    if (settings.projectName.Empty()) return std::string{kAdministratorName};
    return StrPrintf("%s - %s - Velmora-4", settings.projectName, settings.nodeName);
}

bool CreateJournal(const AdminSettings& settings, int admId, JournalHandle& journal) {
    if (LogShmCreate(LogJournalName(admId), settings.journalLength, journal) < 0) {
        return LogFailure(kLogFatal, "Unable to create log of %d entries. Error code %d. %s.\n",
                          settings.journalLength);
    }
    LogSetDevice(LogDeviceType::AdminJournal, admId);
    LogSetDevice2(LogDeviceType::TextCallback, StandardErrorReport(ReportTitle(settings)));
    LogPrintf(kLogStart, "Velmora-4 Runtime for Linux x86-64, version 4.0.27, build %s %s\n", __DATE__, __TIME__);
    LogPrintf(kLogStart, "Task %s started, version %s\n", kAdministratorName, kAdministratorVersion);
    LogPrintf(kLogRuntime, "Install Dir: %s\n", VelGetSpecialDir(SpecialDir::Install));
    return true;
}

bool RunNode(const AdminSettings& settings, const RootClaim& claim) {
    RootEntry& entry = claim.Entry();
    if (!PrepareNodeFolders(entry)) return false;
    NoteNodeStart(entry);
    ApplyTaskOverrides();
    const bool ran = claim.CheckUnique() && NodeRuntime{settings, entry, ReportTitle(settings)}.Run();
    NoteNodeStop(entry);
    return ran;
}

bool Administer(const AdminSettings& settings) {
    LogInstallExceptionFilter();
    WatchStopSignals();
    SetThreadPriority(ThreadPriority::AboveNormal);

    JournalHandle journal;  // outlives the claim
    RootClaim claim;
    if (!claim.Claim(settings) || !CreateJournal(settings, claim.Entry().admId, journal)) return false;
    const bool ran = RunNode(settings, claim);
    LogPrintf(kLogStart, "Task %s stopped\n", kAdministratorName);
    LogSetDevice(LogDeviceType::None);
    return ran;
}

}  // namespace

int AdministratorMain(std::span<const std::string> words) {
    AdminSettings settings;
    LogInit(kLogRuntime, LogFormat::TextOnly);
    LogSetDevice(LogDeviceType::TextCallback, StandardErrorReport(ReportTitle(settings)));
    const OptionsResult options = ParseAdminOptions(words, settings);
    if (options != OptionsResult::Proceed) return ExitCodeOf(options);

    LogSetLevel(settings.logLevel);
    LogSetDevice(LogDeviceType::TextCallback, StandardErrorReport(ReportTitle(settings)));
    return Administer(settings) ? EXIT_SUCCESS : EXIT_FAILURE;
}

}  // namespace velmora
