#include "runtime/admin/launcher/node_starter.h"

#include <ranges>

#include "core/files/files.h"
#include "core/install/task_kinds.h"
#include "core/text/ini.h"
#include "runtime/admin/common/log_failure.h"
#include "runtime/admin/common/startup_list.h"
#include "runtime/admin/common/task_command.h"

namespace velmora {
namespace {

constexpr std::size_t kMaxAutoruns = 16;

bool RunDetached(const TaskCommand& command) {
    return static_cast<bool>(RunCommand(command, {.ownSession = true}));
}

}  // namespace

std::vector<StartupProject> ReadStartupProjects() {
    const std::filesystem::path path = StartupListPath();
    const std::optional<std::vector<StartupSection>> sections = ReadStartupList(path);
    if (!sections) {
        LogFailure(kLogFatal, "Unable to open list of startup projects \"%s\". Error code %d. %s.\n", path);
        return {};
    }
    if (sections->empty()) LogPrint(kLogFatal, "The list of startup projects empty or not configured properly.\n");

    std::vector<StartupProject> projects;
    for (const StartupSection& section : *sections | std::views::take(kMaxStartupProjects)) {
        projects.push_back({
            .projectServers = section.projectServer,
            .projectGuid = section.projectGuid,
            .nodeId = section.nodeId,
            .projectName = section.projectName,
            .nodeName = section.nodeName,
        });
    }
    return projects;
}

NodeStarter::NodeStarter() {
    const std::string text = SysReadTextFile(TasksFilePath()).value_or("");
    if (const auto command = IniFindValue(text, kTasksSection, std::to_string(kTaskKindAdministrator))) {
        VelSetTaskCmd(kTaskKindAdministrator, *command);
    }
    IniEnumSectionKeys(text, "Autorun", [this](std::string_view name, std::string_view command) {
        if (!command.empty()) autoruns_.push_back({name, command});
        return autoruns_.size() < kMaxAutoruns;
    });
}

bool NodeStarter::Start(const StartupProject& project) const {
    const CommandMacros macros{
        .projectServers = project.projectServers.Str(),
        .projectGuid = project.projectGuid.Str(),
        .projectName = project.projectName.Str(),
        .nodeId = project.nodeId.Str(),
        .nodeName = project.nodeName.Str(),
    };
    for (const Autorun& autorun : autoruns_) {
        const TaskCommand command = ExpandCommand(autorun.command, macros);
        if (!RunDetached(command)) {
            return LogFailure(kLogFatal, "Unable to run \"%s\". Error code %d. %s.\n", command.text);
        }
        LogPrintf(kLogDebug, "Started task \"%s\", command line \"%s\".\n", autorun.name, command.text);
    }

    const TaskCommand command = ExpandCommand(VelGetTaskCmd(kTaskKindAdministrator), macros);
    LogPrintf(kLogDebug, "Starting Runtime administrator, command line \"%s\".\n", command.text);
    if (!RunDetached(command)) {
        return LogFailure(kLogFatal, "Unable to run Runtime administrator \"%s\". Error code %d. %s.\n", command.text);
    }
    LogPrintf(kLogRuntime, "Started Runtime %s - %s.\n", project.projectName, project.nodeName);
    return true;
}

}  // namespace velmora
