#include "runtime/admin/autostartcli/autostart.h"

#include <algorithm>
#include <cstdlib>

#include "core/errors/errors.h"
#include "core/text/strings.h"
#include "platform/os/cp1251.h"
#include "platform/os/files.h"
#include "runtime/admin/autostartcli/complain.h"
#include "runtime/admin/autostartcli/server_lookup.h"
#include "runtime/admin/common/command_line.h"

namespace velmora {
namespace {

constexpr std::string_view kUsage =
    "Configure Velmora-4 Runtime startup projects.\n"
    "Version 4.0\n"
    "\n"
    "Usage: autostartcli [-c time] [-r time] [-s time] [command server project node]\n"
    "Options:\n"
    "  -c time   Set server connect timeout (msec). Default 10000.\n"
    "  -r time   Set server reply timeout (msec). Default 3000.\n"
    "  -s time   Set send timeout (msec). Default 1000.\n"
    "  command   Command to modify startup projects.\n"
    "  server    Project server IP address.\n"
    "  project   Project name or GUID from specified server.\n"
    "  node      Node name or ID from specified project.\n"
    "Commands:\n"
    "  add       Add project to startup.\n"
    "  delete    Remove project from startup.\n"
    "  clear     Remove all startup projects.\n"
    "  set       Remove all startup projects and add the specified project.\n";

constexpr std::size_t kNodeWordCount = 3;

struct Entry : StartupSection {
    int position = 0;  // from 1; the section's number when the file is written
};

using Entries = std::vector<Entry>;

// A missing file is an empty list, and a section that names no node is no entry.
bool ReadEntries(Entries& entries) {
    const std::optional<std::vector<StartupSection>> sections = ReadStartupList(StartupListPath());
    if (!sections) {
        const std::string reason = LastErrorText();
        return StartupListWasMissing() || Complain("error opening file '%s': %s", StartupListPath(), reason);
    }
    for (const StartupSection& section : *sections) {
        if (section.projectServer.empty() || section.projectGuid.empty() || LeadingNumber(section.nodeId) == 0)
            continue;
        entries.push_back({section, static_cast<int>(entries.size()) + 1});
    }
    return true;
}

bool WriteEntries(const Entries& entries) {
    std::string text{kStartupListHeader};
    for (const Entry& entry : entries) text += "\r\n" + StartupSectionText(entry.position, entry);

    const std::filesystem::path path = StartupListPath();
    EnsureFolder(path.parent_path());
    FileReplacement file{path};
    const bool created = static_cast<bool>(file);
    if (created && WriteToFile(file.Fd(), text) && file.Commit()) return true;
    SetErrorFromErrno();
    return Complain("error %s file '%s': %s", created ? "writing" : "creating", path, LastErrorText());
}

enum class Match { None, Partial, Exact };

Match MatchText(std::string_view text, std::string_view pattern) {
    if (text == pattern) return Match::Exact;
    return text.starts_with(pattern) ? Match::Partial : Match::None;
}

// An entry matches as well as the worst of its three parts.
Match MatchEntry(const Entry& entry, const NodeWords& words) {
    const bool sameNumber = ParseNumber(words.node, 1) == LeadingNumber(entry.nodeId);
    return std::min({
        MatchText(entry.projectServer, words.server),
        std::max(MatchText(entry.projectName, words.project), MatchText(entry.projectGuid, words.project)),
        sameNumber ? Match::Exact : MatchText(entry.nodeName, words.node),
    });
}

bool List() {
    Entries entries;
    if (!ReadEntries(entries)) return false;
    if (entries.empty()) Complain("no startup projects");
    for (const Entry& entry : entries) {
        if (entry.position > 1) LogPrint(kLogStart, "\n");
        LogPrintf(kLogStart, "Project Server: %s\n", entry.projectServer);
        LogPrintf(kLogStart, "Project Name:   %s\n", entry.projectName);
        LogPrintf(kLogStart, "Project GUID:   %s\n", entry.projectGuid);
        LogPrintf(kLogStart, "Node Name:      %s\n", entry.nodeName);
        LogPrintf(kLogStart, "Node ID:        %s\n", entry.nodeId);
    }
    return true;
}

bool Add(const NodeWords& words, const ServerLimits& limits) {
    const std::optional<StartupSection> node = LookUpNode("add", words, limits);
    Entries entries;
    if (!node || !ReadEntries(entries)) return false;

    const auto isSameNode = [&](const Entry& entry) {
        return entry.projectServer.starts_with(node->projectServer) && entry.projectGuid == node->projectGuid &&
               LeadingNumber(entry.nodeId) == LeadingNumber(node->nodeId);
    };
    if (std::ranges::any_of(entries, isSameNode)) {
        return Complain("project is already in the startup (%s)", node->projectName);
    }
    if (entries.size() >= kMaxStartupProjects) return Complain("too many startup projects (%d)", entries.size());
    entries.push_back({*node, static_cast<int>(entries.size()) + 1});
    return WriteEntries(entries);
}

bool Set(const NodeWords& words, const ServerLimits& limits) {
    const std::optional<StartupSection> node = LookUpNode("set", words, limits);
    return node && WriteEntries({{*node, 1}});
}

bool Delete(const NodeWords& words, const ServerLimits& /*limits*/) {
    Entries entries;
    if (!ReadEntries(entries)) return false;
    if (std::error_code ignored; !std::filesystem::exists(StartupListPath(), ignored)) return true;

    // The search ends at an exact match, or at the second partial one.
    auto found = entries.end();
    for (auto entry = entries.begin(); entry != entries.end(); ++entry) {
        const Match match = MatchEntry(*entry, words);
        if (match == Match::Partial && found != entries.end()) return Complain("ambiguous project (%s)", words.project);
        if (match != Match::None) found = entry;
        if (match == Match::Exact) break;
    }
    if (found == entries.end()) return Complain("not a startup project (%s)", words.project);
    entries.erase(found);
    return WriteEntries(entries);
}

struct NodeCommand {
    std::string_view name;
    bool (*run)(const NodeWords& words, const ServerLimits& limits);
};

constexpr NodeCommand kNodeCommands[] = {{"add", Add}, {"delete", Delete}, {"set", Set}};

bool RunCommand(std::string_view name, std::span<const std::string> arguments, const ServerLimits& limits) {
    if (EqualsNoCaseAscii(name, "clear")) return WriteEntries({});
    const NodeCommand* const command =
        std::ranges::find_if(kNodeCommands, [=](const NodeCommand& c) { return EqualsNoCaseAscii(c.name, name); });
    if (command == std::end(kNodeCommands)) return Complain("unknown command (%s)", name);
    if (arguments.size() < kNodeWordCount) return Complain("%s: too few arguments", name);
    if (arguments.size() > kNodeWordCount) return Complain("%s: too many arguments", name);
    const NodeWords words{
        .server = arguments[0],
        .project = StrSkipSeparator(arguments[1], " \t"),
        .node = StrSkipSeparator(arguments[2], " \t"),
    };
    return command->run(words, limits);
}

OptionsResult TakeTimeout(const OptState& state, std::string_view name, int& timeoutMs) {
    const std::optional<int> number = ParseNumber(state.argument, 1);
    if (!number) {
        Complain("bad %s timeout (%s)", name, state.argument);
        return OptionsResult::Refused;
    }
    timeoutMs = *number;
    return OptionsResult::Proceed;
}

OptionsResult TakeOption(int letter, const OptState& state, ServerLimits& limits) {
    if (letter == 'c') return TakeTimeout(state, "server connect", limits.connectMs);
    if (letter == 'r') return TakeTimeout(state, "server reply", limits.replyMs);
    if (letter == 's') return TakeTimeout(state, "send", limits.sendMs);
    if (state.option == '?') return TakeOtherOption(state, kUsage, kLogStart);
    Complain("unknown option (%c)", state.option);
    return OptionsResult::Refused;
}

}  // namespace

int AutostartMain(std::span<const std::string> words, int stop) {
    ServerLimits limits{.stop = stop};
    std::span<const std::string> rest;
    const auto take = [&](int letter, const OptState& state) { return TakeOption(letter, state, limits); };
    const OptionsResult parsed = ScanOptions(words, "c:s:r:", take, &rest);
    if (parsed != OptionsResult::Proceed) return ExitCodeOf(parsed);

    const bool done = rest.empty() ? List() : RunCommand(rest.front(), rest.subspan(1), limits);
    return done ? EXIT_SUCCESS : EXIT_FAILURE;
}

}  // namespace velmora
