#include "runtime/admin/loader/configuration.h"

#include "core/log/log.h"
#include "core/text/strings.h"
#include "platform/os/cp1251.h"
#include "runtime/admin/dbsave/restore.h"
#include "runtime/admin/dbsave/writer.h"
#include "runtime/admin/loader/project_checks.h"
#include "runtime/admin/loader/retained_points.h"

namespace velmora {

std::vector<std::string> SplitServerList(std::string_view list) {
    constexpr std::string_view kSeparators = ", \t";
    std::vector<std::string> servers;
    while (!(list = StrSkipSeparator(list, kSeparators)).empty()) {
        servers.emplace_back(StrExtractString(list, kSeparators));
        list = StrSkipChars(list, ",");
    }
    return servers;
}

LoadedConfiguration::LoadedConfiguration(RootEntry& root, const ConfTimeouts& timeouts)
    : root_{root}, timeouts_{timeouts}, segments_{root} {}

LoadOutcome LoadedConfiguration::Load(int stop) {
    TraceConfStep("LOAD", "LOAD", "READY");
    loaded_ = false;
    Attempt attempt{.createsSegments = !segments_.IsAttached() && !segments_.Open(), .stop = stop};
    if (attempt.createsSegments) LogPrint(kLogInfo, "SHM is not exists, it will be created\n");

    loaded_ = TryServers(attempt) || (attempt.createsSegments && LoadFromCopy());
    if (loaded_) segments_.ListChanges(history_.reloaded);
    return {.loaded = loaded_, .serverUnreachable = attempt.serverUnreachable, .firstError = attempt.errors.First()};
}

bool LoadedConfiguration::TryServers(Attempt& attempt) {
    for (const std::string& server : SplitServerList(root_.projectServers)) {
        if (TryServer(server, attempt)) return true;
        if (attempt.createsSegments) DropSegments();
    }
    LogPrint(kLogRuntime, "No more project servers\n");
    return false;
}

bool LoadedConfiguration::TryServer(const std::string& server, Attempt& attempt) {
    TraceConfStep("LOAD", "LOAD", "SERVER");
    LogPrintf(kLogDebug, "Next project server is %s\n", server);
    std::optional<ConfConnection> connection;  // outlives the handler, so that the error is logged before the parting
    try {
        LoadFromServer(connection.emplace(server, timeouts_, attempt.stop), attempt);
        return true;
    } catch (const ConfError& error) {
        attempt.serverUnreachable |= !connection;
        attempt.errors.Record(error.what());
        attempt.errors.Record(error.Consequence());
        return false;
    }
}

void LoadedConfiguration::LoadFromServer(ConfChannel& channel, Attempt& attempt) {
    ProjectSession session{channel, queryTexts_, root_.nodeId};
    session.Open(root_.projectGuid);
    const FlagSet<TableFlags> unsupported = CheckProjectDatabase(session, root_.projectGuid, attempt.errors);
    CheckProjectNode(session, root_.nodeId, root_.nodeName);
    TraceConfStep("LOAD", "TRANS", "CONNECT");

    const ConfLimits limits = ReadProjectLimits(session);
    TraceConfStep("LOAD", "TRANS", "GETSIZES");
    if (attempt.createsSegments) {
        if (!segments_.Create(limits)) throw ConfError{"Unable to create shared memory"};
        RestoreDbsave(CopyOwner(), segments_.Conf());  // what it cannot restore comes from the server
        LoadRetainedPoints(root_, segments_.RetentionImage());
    } else {
        CheckSameLimits(LimitsOf(*segments_.Conf().header), limits);
    }

    UpdateConfTables(session, segments_.Conf(), unsupported, history_);
    session.Close();
    TraceConfStep("LOAD", "TRANS", "UPDATE");
}

bool LoadedConfiguration::LoadFromCopy() {
    const std::optional<ConfLimits> limits = ReadDbsaveLimits(CopyOwner());
    if (!limits || !segments_.Create(*limits) || !RestoreDbsave(CopyOwner(), segments_.Conf())) {
        DropSegments();
        return false;
    }
    LoadRetainedPoints(root_, segments_.RetentionImage());
    return true;
}

void LoadedConfiguration::DropSegments() {
    root_.flags.Clear(RootEntryFlags::Ready);
    segments_.Close();
    history_ = {};
}

void LoadedConfiguration::Save() {
    if (!loaded_) {
        LogPrint(kLogWarning, "No configuration loaded, nothing to save\n");
        return;
    }
    // SAVE follows a switch-in. Should the save fail, a later update is still right: it compares contents.
    const bool reloaded = std::exchange(history_.reloaded, false);
    SaveDbsave(CopyOwner(), segments_.Conf(), reloaded ? DbsaveMode::Anew : DbsaveMode::Update);
}

DbsaveOwner LoadedConfiguration::CopyOwner() const {
    return {.folder = ToUtf8(root_.dataDir), .projectGuid = root_.projectGuid.Str(), .nodeId = root_.nodeId};
}

}  // namespace velmora
