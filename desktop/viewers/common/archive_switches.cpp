#include "desktop/viewers/common/archive_switches.h"

#include <algorithm>

#include "platform/base/collation.h"
#include "platform/base/number_text.h"
#include "platform/base/string_list.h"
#include "platform/base/strings.h"

namespace velmora {
namespace {

constexpr std::array<std::string_view, kArchiveSwitchCount> kSwitchNames{
    "ServerName=",  "ProjectGUID=", "ProjectName=", "NodeId=",       "NodeName=", "NodeTcpA1=",
    "ArchiveName=", "ArchiveGUID=", "DriverName=",  "DatabaseName=", "Params="};

bool IsSwitchWord(std::string_view param) {
    return !param.empty() && (param[0] == '/' || param[0] == '-');
}

// The name of `param` when it is one of the eleven switches with or without a value.
std::optional<ArchiveSwitch> SwitchOf(std::string_view param) {
    if (!IsSwitchWord(param)) return std::nullopt;
    const std::string_view rest = param.substr(1);
    for (std::size_t i = 0; i < kSwitchNames.size(); ++i)
        if (StartsText(kSwitchNames[i], rest)) return static_cast<ArchiveSwitch>(i);
    return std::nullopt;
}

}  // namespace

std::string_view ArchiveSwitchName(ArchiveSwitch which) {
    return kSwitchNames[static_cast<std::size_t>(which)];
}

std::optional<std::string> FindArchiveSwitch(std::span<const std::string> params, ArchiveSwitch which) {
    const std::string_view name = ArchiveSwitchName(which);
    for (std::size_t i = 0; i < params.size(); ++i) {
        if (SwitchOf(params[i]) != which) continue;
        std::string value = params[i].substr(1 + name.size());
        const bool nameAlone = value.empty();
        if (nameAlone && i + 1 < params.size() && !SwitchOf(params[i + 1])) value = params[i + 1];
        return value;
    }
    return std::nullopt;
}

ArchiveSwitches ReadArchiveSwitches(std::span<const std::string> params) {
    ArchiveSwitches switches;
    for (std::size_t i = 0; i < kArchiveSwitchCount; ++i)
        switches.values[i] = FindArchiveSwitch(params, static_cast<ArchiveSwitch>(i));
    return switches;
}

bool ArchiveSwitches::NamesArchive() const {
    return std::ranges::all_of(
        std::array{ArchiveSwitch::ServerName, ArchiveSwitch::ProjectGUID, ArchiveSwitch::NodeTcpA1,
                   ArchiveSwitch::ArchiveGUID, ArchiveSwitch::DatabaseName},
        [this](ArchiveSwitch which) { return (*this)[which].has_value(); });
}

ArchiveSource ArchiveSwitches::Source() const {
    const auto text = [this](ArchiveSwitch which) { return (*this)[which].value_or(std::string{}); };
    ArchiveSource source;
    source.serverName = text(ArchiveSwitch::ServerName);
    source.projectGuid = text(ArchiveSwitch::ProjectGUID);
    source.projectName = text(ArchiveSwitch::ProjectName);
    source.nodeId = TryStrToInt(text(ArchiveSwitch::NodeId)).value_or(0);
    source.nodeName = text(ArchiveSwitch::NodeName);
    source.archiveServerName = text(ArchiveSwitch::NodeTcpA1);
    source.archiveName = text(ArchiveSwitch::ArchiveName);
    source.archiveGuid = text(ArchiveSwitch::ArchiveGUID);
    source.driverName = text(ArchiveSwitch::DriverName);
    source.databaseName = text(ArchiveSwitch::DatabaseName);
    source.params = text(ArchiveSwitch::Params);
    return source;
}

bool SameArchive(const ArchiveSource& a, const ArchiveSource& b) {
    return a.serverName == b.serverName && a.projectGuid == b.projectGuid &&
           a.archiveServerName.value_or(std::string{}) == b.archiveServerName.value_or(std::string{}) &&
           a.archiveGuid == b.archiveGuid && a.databaseName == b.databaseName;
}

std::optional<std::size_t> ChooseArchiveWindow(std::span<const ArchiveSource> open, const ArchiveSource& wanted) {
    for (std::size_t i = 0; i < open.size(); ++i)
        if (SameArchive(open[i], wanted)) return i;
    for (std::size_t i = 0; i < open.size(); ++i)
        if (open[i].archiveGuid.empty()) return i;
    return std::nullopt;
}

std::vector<std::string> SavedWindowOrder(std::vector<std::string> names) {
    const auto number = [](const std::string& name) { return TryStrToInt(name).value_or(0); };
    std::ranges::stable_sort(names, [&](const std::string& a, const std::string& b) { return number(a) > number(b); });
    return names;
}

std::string ParamsWithoutPassword(std::string_view params) {
    TStringList lines;
    lines.SetText(params);
    bool dropped = false;
    for (int i = lines.Count() - 1; i >= 0; --i) {
        if (!EqualsNoCase(Trim(lines.Name(i)), "password")) continue;
        lines.Delete(i);
        dropped = true;
    }
    return dropped ? lines.Text() : std::string{params};
}

std::string MakeFileName(std::string_view caption) {
    constexpr std::string_view kReplaced = "\\/[]:|<>+=;,?*\" ";
    constexpr char kNumberSign = '\xB9';  // CP1251
    constexpr char kLongDash = '\x97';
    std::string name;
    name.reserve(caption.size());
    for (const char c : caption) {
        if (kReplaced.find(c) != std::string_view::npos)
            name += '_';
        else if (c == kNumberSign)
            name += '#';
        else if (c == kLongDash)
            name += '-';
        else
            name += c;
    }
    return name;
}

}  // namespace velmora
