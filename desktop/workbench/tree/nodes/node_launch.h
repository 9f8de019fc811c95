// Starting a node's runtime on this computer: the command that starts it, the test whether the node belongs here,
// the runtime autostart list and the desktop entry that starts the node. Names and values are split into words
// before they are put into a command, so no quote or blank in a project or node name can change what runs.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "runtime/admin/common/task_command.h"

namespace velmora {

// What identifies a node of a project, and where it runs; texts in CP1251.
struct NodeLaunchInfo {
    std::string serverName;
    std::string projectGuid;
    std::string projectName;
    std::int32_t nodeId = 0;
    std::string nodeName;
    std::array<std::string, 4> addresses;  // A1, A2, B1, B2
};

// The administrator's command of tasks.cfg, or the built-in one, with the node's macros expanded.
TaskCommand NodeStartCommand(const NodeLaunchInfo& node);

struct NodeAddressCheck {
    bool onThisComputer = true;
    std::string remoteAddress;  // the last address that is not this computer's, for the question
};

// A node belongs here when none of its addresses is another computer's, or one of them is this computer's.
NodeAddressCheck CheckNodeAddresses(const NodeLaunchInfo& node,
                                    const std::function<bool(std::string_view address)>& isLocal);

// The runtime is installed when its administrator lies beside the running program.
bool RuntimeInstalled();
// Whether an administrator of this computer runs the node.
bool NodeRunsHere(std::string_view projectGuid, std::int32_t nodeId);

// Starts the command as a process of its own session, inheriting no descriptor but the standard streams; throws
// Exception with "Ошибка запуска среды исполнения ..." when it cannot be started. The node is not waited for.
void StartNodeProcess(const TaskCommand& command);

// The autostart list of the runtime (project.cfg) and the entry that starts it at the login. Failures throw.
bool NodeInStartup(const NodeLaunchInfo& node, const std::filesystem::path& listFile = {});
void AddNodeToStartup(const NodeLaunchInfo& node, const std::filesystem::path& listFile = {});
void RemoveNodeFromStartup(const NodeLaunchInfo& node, const std::filesystem::path& listFile = {});

// The user's desktop folder: XDG_DESKTOP_DIR, then user-dirs.dirs, then ~/Desktop.
std::filesystem::path UserDesktopFolder();
// "node - project - Велмора-САУ.desktop", with no "/" in it; CP1251.
std::string NodeShortcutFileName(const NodeLaunchInfo& node);
// The desktop entry that runs the command, each word quoted by the entry's rules; UTF-8.
std::string NodeShortcutEntry(const NodeLaunchInfo& node, const TaskCommand& command);
// Writes the entry into the desktop folder and returns its path; throws Exception on failure.
std::filesystem::path CreateNodeShortcut(const NodeLaunchInfo& node, const std::filesystem::path& desktop = {});

}  // namespace velmora
