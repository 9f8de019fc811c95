#include "runtime/admin/administrator/node_folders.h"

#include "core/files/files.h"
#include "core/files/paths.h"
#include "core/format/formats.h"
#include "core/install/folders.h"
#include "core/time/date_time.h"
#include "core/time/time_zone.h"
#include "platform/os/cp1251.h"
#include "platform/os/files.h"
#include "platform/os/settings_store.h"
#include "runtime/admin/common/log_failure.h"

namespace velmora {
namespace {

constexpr std::string_view kNullGuid = "{00000000-0000-0000-0000-000000000000}";

void NameFolders(RootEntry& entry) {
    const std::string_view project = entry.projectGuid.Empty() ? kNullGuid : entry.projectGuid.View();
    const std::string node = StrPrintf("node.%d", entry.nodeId);
    const auto folderIn = [&](SpecialDir parent) {
        return FromUtf8((StrMakePath(VelGetSpecialDir(parent), ToUtf8(project)) / node).string());
    };
    entry.dataDir = folderIn(SpecialDir::LocalSettingsData);
    entry.logDir = folderIn(SpecialDir::LocalData);
    entry.registryKey = StrPrintf("%s\\Runtime\\%s\\%s", kProductSettingsKey, project, node);
}

std::vector<std::string> IdentityLines(const RootEntry& entry) {
    return {
        StrPrintf("Project Server: %s", entry.projectServers),
        StrPrintf("Project GUID: %s", entry.projectGuid),
        StrPrintf("Project Name: %s", entry.projectName),
        StrPrintf("Node ID: %d", entry.nodeId),
        StrPrintf("Node Name: %s", entry.nodeName),
    };
}

// These files only inform, so a failure is passed over.
void WriteLines(const std::filesystem::path& path, FileAccess access, const std::vector<std::string>& lines) {
    const Descriptor file = OpenFile(path, access);
    if (!file) return;
    for (const std::string& line : lines) WriteToFile(file.Fd(), line + "\r\n");
}

// In the computer's own zone: the process has the project's by the time it stops.
std::string ComputerTimeText() {
    TzRecord zone;
    TzGetSystemTimeZone(zone);
    return FmtDateTimeToStr("ddddd tt", DtUtcTimeToTzTime(DtGetUtcTime(), zone));
}

void AppendToStartupLog(const RootEntry& entry, const std::string& line) {
    WriteLines(NodeDataFolder(entry) / "startup.log", FileAccess::Append, {line});
}

}  // namespace

bool PrepareNodeFolders(RootEntry& entry) {
    NameFolders(entry);
    const std::vector<std::string> identity = IdentityLines(entry);
    for (const std::string& line : identity) LogPrintf(kLogRuntime, "%s\n", line);
    LogPrintf(kLogRuntime, "Data Dir: %s\n", entry.dataDir);
    LogPrintf(kLogRuntime, "Log Dir: %s\n", entry.logDir);
    LogPrintf(kLogRuntime, "Reg Key: %s\n", entry.registryKey);

    if (SysMakeDirectory(NodeDataFolder(entry)) < 0) {
        return LogFailure(kLogFatal, "Unable to create DATA directory \"%s\". Error code %d. %s.\n", entry.dataDir);
    }
    if (SysMakeDirectory(ToUtf8(entry.logDir)) < 0) {
        return LogFailure(kLogFatal, "Unable to create LOG directory \"%s\". Error code %d. %s.\n", entry.logDir);
    }
    WriteLines(NodeDataFolder(entry) / "dir.txt", FileAccess::Overwrite, identity);
    return true;
}

std::filesystem::path NodeDataFolder(const RootEntry& entry) {
    return ToUtf8(entry.dataDir);
}

void NoteNodeStart(const RootEntry& entry) {
    AppendToStartupLog(entry, StrPrintf("Start date: %s", ComputerTimeText()));
}

void NoteNodeStop(const RootEntry& entry) {
    AppendToStartupLog(entry, StrPrintf(" Stop date: %s", ComputerTimeText()));
}

}  // namespace velmora
