#include "runtime/admin/common/task_command.h"

#include <algorithm>

#include "core/errors/errors.h"
#include "core/files/files.h"
#include "core/install/folders.h"
#include "core/install/task_kinds.h"
#include "core/log/log.h"
#include "core/text/ini.h"
#include "platform/os/cp1251.h"
#include "runtime/admin/common/command_line.h"
#include "runtime/admin/common/config_file.h"

namespace velmora {
namespace {

// Expands the pieces of one command, in UTF-8 so that the installation may lie in a folder of any name.
class MacroExpander {
public:
    explicit MacroExpander(const CommandMacros& macros)
        : unused_{
              {"$(BIN_DIR)", VelGetSpecialDir(SpecialDir::Bin).string()},
              {"$(PRJ_SERVER)", ToUtf8(macros.projectServers)},
              {"$(PRJ_GUID)", ToUtf8(macros.projectGuid)},
              {"$(PRJ_NAME)", ToUtf8(macros.projectName)},
              {"$(NODE_ID)", ToUtf8(macros.nodeId)},
              {"$(NODE_NAME)", ToUtf8(macros.nodeName)},
          } {
        if (macros.admId) unused_.push_back({"$(ADM_ID)", std::to_string(*macros.admId)});
    }

    std::string Expand(std::string_view text) {
        std::string expanded;
        while (!text.empty()) {
            const auto macro = std::ranges::find_if(unused_, [&](const Macro& m) { return text.starts_with(m.name); });
            if (macro == unused_.end()) {
                expanded += text.front();
                text.remove_prefix(1);
            } else {
                expanded += macro->value;
                text.remove_prefix(macro->name.size());
                unused_.erase(macro);
            }
        }
        return expanded;
    }

private:
    struct Macro {
        std::string_view name;
        std::string value;
    };

    std::vector<Macro> unused_;
};

}  // namespace

TaskCommand ExpandCommand(std::string_view command, const CommandMacros& macros) {
    const std::string line = ToUtf8(command);
    TaskCommand expanded{.words = SplitCommandLine(line), .text = FromUtf8(MacroExpander{macros}.Expand(line))};
    MacroExpander expander{macros};
    for (std::string& word : expanded.words) word = expander.Expand(word);
    return expanded;
}

Process RunCommand(const TaskCommand& command, const SpawnOptions& options) {
    Process process = Process::Spawn(command.words, options);
    if (!process) SetErrorFromErrno();
    return process;
}

std::filesystem::path TasksFilePath() {
    return VelGetSpecialDir(SpecialDir::Etc) / "tasks.cfg";
}

void ApplyTaskOverrides() {
    const std::filesystem::path path = TasksFilePath();
    LogPrintf(kLogDebug, "Loading configuration file \"%s\" file\n", path);
    const std::optional<std::string> text = ReadOptionalConfigFile(path);
    if (!text) return;
    IniEnumSectionKeys(*text, kTasksSection, [](std::string_view key, std::string_view command) {
        const int kind = LeadingNumber(key);
        if (VelSetTaskCmd(kind, command) == 0) {
            LogPrintf(kLogRuntime, "Task ID %d command line is redefined to \"%s\"\n", kind, VelGetTaskCmd(kind));
        }
        return true;
    });
}

}  // namespace velmora
