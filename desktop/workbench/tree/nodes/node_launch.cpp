#include "desktop/workbench/tree/nodes/node_launch.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "core/files/files.h"
#include "core/install/folders.h"
#include "core/install/task_kinds.h"
#include "core/records/root_segment.h"
#include "core/shm/segment.h"
#include "core/text/ini.h"
#include "core/text/printf.h"
#include "core/text/strings.h"
#include "platform/base/exception.h"
#include "platform/os/cp1251.h"
#include "platform/os/files.h"
#include "platform/os/folders.h"
#include "runtime/admin/startup/startup_ini_file.h"

namespace velmora {
namespace {

constexpr int kRootVersion = 448;
constexpr std::string_view kAdministratorProgram = "runtimeadmin";
constexpr std::string_view kLauncherProgram = "velmora";
constexpr std::string_view kProductName = "Велмора-САУ"_cp;
constexpr std::string_view kShortcutComment = "Запустить среду исполнения Велмора-САУ 4.0"_cp;

// A desktop entry unescapes a value twice: as a string, and then as a command line word.
std::string QuotedForDesktopEntry(std::string_view word) {
    std::string quoted = StrReplace(word, "\\", R"(\\\\)", true);
    for (const std::string_view special : {"\"", "`", "$"}) {
        quoted = StrReplace(quoted, special, std::string{R"(\\)"} + std::string{special}, true);
    }
    return '"' + StrReplace(quoted, "%", "%%", true) + '"';
}

// A desktop entry's string value: no line break may end the line early.
std::string DesktopEntryString(std::string_view text) {
    std::string value = StrReplace(text, "\\", R"(\\)", true);
    value = StrReplace(value, "\n", R"(\n)", true);
    return StrReplace(value, "\r", R"(\r)", true);
}

// "$HOME/Desktop" as user-dirs.dirs writes it.
std::optional<std::filesystem::path> DesktopFromUserDirs(const std::filesystem::path& home) {
    const char* configHome = std::getenv("XDG_CONFIG_HOME");
    const std::filesystem::path config =
        configHome != nullptr && *configHome != '\0' ? std::filesystem::path{configHome} : home / ".config";
    const std::optional<std::string> text = SysReadTextFile(config / "user-dirs.dirs");
    if (!text) return std::nullopt;
    for (std::string_view rest = *text; !rest.empty();) {
        const std::size_t end = rest.find('\n');
        std::string_view line = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
        constexpr std::string_view kKey = "XDG_DESKTOP_DIR=";
        if (!line.starts_with(kKey)) continue;
        line.remove_prefix(kKey.size());
        if (line.size() >= 2 && line.front() == '"' && line.back() == '"') line = line.substr(1, line.size() - 2);
        constexpr std::string_view kHome = "$HOME";
        if (line.starts_with(kHome)) return home / std::filesystem::path{line.substr(kHome.size())}.relative_path();
        if (line.starts_with('/')) return std::filesystem::path{line};
    }
    return std::nullopt;
}

std::string ShortcutTitle(const NodeLaunchInfo& node) {
    return node.nodeName + " - " + node.projectName + " - " + std::string{kProductName};
}

}  // namespace

TaskCommand NodeStartCommand(const NodeLaunchInfo& node) {
    std::string command = VelGetTaskCmd(kTaskKindAdministrator);
    if (const std::optional<std::string> tasks = SysReadTextFile(TasksFilePath())) {
        command = IniReadString(*tasks, kTasksSection, std::to_string(kTaskKindAdministrator), command);
    }
    const CommandMacros macros{.projectServers = node.serverName,
                               .projectGuid = node.projectGuid,
                               .projectName = node.projectName,
                               .nodeId = std::to_string(node.nodeId),
                               .nodeName = node.nodeName};
    return ExpandCommand(command, macros);
}

NodeAddressCheck CheckNodeAddresses(const NodeLaunchInfo& node,
                                    const std::function<bool(std::string_view address)>& isLocal) {
    NodeAddressCheck check;
    bool anyLocal = false, anyRemote = false;
    for (const std::string& address : node.addresses) {
        if (address.empty()) continue;
        if (isLocal(address)) {
            anyLocal = true;
        } else {
            anyRemote = true;
            check.remoteAddress = address;
        }
    }
    check.onThisComputer = !anyRemote || anyLocal;
    return check;
}

bool RuntimeInstalled() {
    std::error_code error;
    return std::filesystem::exists(RunningProgram().parent_path() / kAdministratorProgram, error);
}

bool NodeRunsHere(std::string_view projectGuid, std::int32_t nodeId) {
    bool running = false;
    ShmEnumRoot(kRootVersion, [&](const RootEntry& entry) {
        running = entry.projectGuid.View() == projectGuid && entry.nodeId == nodeId;
        return !running;
    });
    return running;
}

void StartNodeProcess(const TaskCommand& command) {
    // A session of its own: the node runs on when the workbench or its terminal ends.
    const Process process = Process::Spawn(command.words, {.ownSession = true});
    if (process) return;
    const int error = errno;
    throw Exception{StrPrintf("Ошибка запуска среды исполнения %s.\rКод ошибки %d.\r%s"_cp, command.text, error,
                              FromUtf8(std::strerror(error)))};
}

bool NodeInStartup(const NodeLaunchInfo& node, const std::filesystem::path& listFile) {
    try {
        return TStartupIniFile{listFile}.IndexOf(node.projectGuid, node.nodeId) >= 0;
    } catch (const std::exception&) {
        return false;
    }
}

void AddNodeToStartup(const NodeLaunchInfo& node, const std::filesystem::path& listFile) {
    TStartupIniFile list{listFile};
    list.Add(node.serverName, node.projectGuid, node.projectName, node.nodeName, node.nodeId);
    list.SetAutoRun(true);
    list.SaveFile();
    list.SaveRegistry(SettingsRoot::User);
}

void RemoveNodeFromStartup(const NodeLaunchInfo& node, const std::filesystem::path& listFile) {
    TStartupIniFile list{listFile};
    list.Remove(node.projectGuid, node.nodeId);
    list.SetAutoRun(list.Count() > 0);
    list.SaveFile();
    list.SaveRegistry(SettingsRoot::User);
}

std::filesystem::path UserDesktopFolder() {
    if (const char* desktop = std::getenv("XDG_DESKTOP_DIR"); desktop != nullptr && *desktop != '\0') return desktop;
    const char* homeText = std::getenv("HOME");
    const std::filesystem::path home = homeText != nullptr ? homeText : "";
    if (const std::optional<std::filesystem::path> listed = DesktopFromUserDirs(home)) return *listed;
    return home / "Desktop";
}

std::string NodeShortcutFileName(const NodeLaunchInfo& node) {
    return StrReplace(ShortcutTitle(node), "/", "_", true) + ".desktop";
}

std::string NodeShortcutEntry(const NodeLaunchInfo& node, const TaskCommand& command) {
    std::string exec;
    for (const std::string& word : command.words) {
        if (!exec.empty()) exec += ' ';
        exec += QuotedForDesktopEntry(word);
    }
    const std::filesystem::path program{command.words.empty() ? std::string{} : command.words.front()};
    const std::filesystem::path icon = VelGetSpecialDir(SpecialDir::Bin) / kLauncherProgram;
    std::string entry = "[Desktop Entry]\nType=Application\nVersion=1.0\n";
    entry += "Name=" + DesktopEntryString(ToUtf8(ShortcutTitle(node))) + "\n";
    entry += "Comment=" + DesktopEntryString(ToUtf8(kShortcutComment)) + "\n";
    entry += "Exec=" + exec + "\n";
    if (program.has_parent_path()) entry += "Path=" + DesktopEntryString(program.parent_path().string()) + "\n";
    entry += "Icon=" + DesktopEntryString(icon.string()) + "\nTerminal=false\n";
    return entry;
}

std::filesystem::path CreateNodeShortcut(const NodeLaunchInfo& node, const std::filesystem::path& desktop) {
    const std::filesystem::path folder = desktop.empty() ? UserDesktopFolder() : desktop;
    const std::filesystem::path file = folder / ToUtf8(NodeShortcutFileName(node));
    if (!EnsureFolder(folder) || !ReplaceFile(file, NodeShortcutEntry(node, NodeStartCommand(node)))) {
        throw Exception{FromUtf8(std::strerror(errno))};
    }
    // Desktops start only entries that their owner may run.
    std::error_code ignored;
    std::filesystem::permissions(file, std::filesystem::perms::owner_exec, std::filesystem::perm_options::add, ignored);
    return file;
}

}  // namespace velmora
