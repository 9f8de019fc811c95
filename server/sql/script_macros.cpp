#include "server/sql/script_macros.h"

#include <algorithm>
#include <charconv>
#include <filesystem>

#include "core/text/strings.h"
#include "platform/base/format.h"
#include "platform/os/cp1251.h"
#include "server/interfaces/constants.h"

namespace velmora {
namespace {

constexpr std::string_view kLineBreakMacro = "\\n";

constexpr std::pair<std::string_view, int> kLimitsOfNewProject[] = {
    {"COUNT_SNAPSHOTS", 65535}, {"COUNT_DEVICES", 1000},   {"COUNT_NODES", 32},        {"COUNT_POINTS", 100},
    {"COUNT_TASKS", 512},       {"COUNT_PROGRAMS", 1000},  {"COUNT_SCHEMES", 1000},    {"COUNT_MEDIA", 1000},
    {"COUNT_AGGRS", 1000},      {"COUNT_ARCHIVES", 64},    {"COUNT_USERS", 100},       {"COUNT_GROUPS", 10},
    {"COUNT_EVENTS", 100},      {"COUNT_CONDITIONS", 500}, {"SIZE_PROGRAMS", 2 << 20}, {"SIZE_SCHEMES", 2 << 20},
    {"SIZE_MEDIA", 4 << 20},
};

constexpr std::pair<std::string_view, VELDBTABLE> kTableNumbers[] = {
    {"TABLE_CFG_CONFIGS", TABLE_CFG_CONFIGS},
    {"TABLE_CFG_POINTS", TABLE_CFG_POINTS},
    {"TABLE_CFG_NODES", TABLE_CFG_NODES},
    {"TABLE_CFG_DEVICES", TABLE_CFG_DEVICES},
    {"TABLE_CFG_TASKS", TABLE_CFG_TASKS},
    {"TABLE_CFG_TIME_ZONE", TABLE_CFG_TIME_ZONE},
    {"TABLE_CFG_STATUS_BITS", TABLE_CFG_STATUS_BITS},
    {"TABLE_CFG_PROGRAMS", TABLE_CFG_PROGRAMS},
    {"TABLE_CFG_SCHEMES", TABLE_CFG_SCHEMES},
    {"TABLE_CFG_MEDIA", TABLE_CFG_MEDIA},
    {"TABLE_CFG_AGGRS", TABLE_CFG_AGGRS},
    {"TABLE_CFG_ARCHIVES", TABLE_CFG_ARCHIVES},
    {"TABLE_CFG_USERS", TABLE_CFG_USERS},
    {"TABLE_CFG_GROUPS", TABLE_CFG_GROUPS},
    {"TABLE_CFG_GRANTS", TABLE_CFG_GRANTS},
    {"TABLE_CFG_SEVERITY", TABLE_CFG_SEVERITY},
    {"TABLE_CFG_EVENTS", TABLE_CFG_EVENTS},
    {"TABLE_CFG_CONDITIONS", TABLE_CFG_CONDITIONS},
    {"TABLE_SYS_EVENT_LOG", TABLE_SYS_EVENT_LOG},
    {"TABLE_SIZE_PROGRAMS", TABLE_SIZE_PROGRAMS},
    {"TABLE_SIZE_SCHEMES", TABLE_SIZE_SCHEMES},
    {"TABLE_SIZE_MEDIA", TABLE_SIZE_MEDIA},
};

bool IsPlainIdentifier(std::string_view text) {
    const auto isPlain = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'; };
    return !text.empty() && std::ranges::all_of(ToUpperAscii(text), isPlain);
}

// The path of "host:path" or of a plain path, with another extension.
std::string FileBeside(std::string_view database, std::string_view extension) {
    const std::size_t colon = database.find(':');
    if (!database.starts_with('/') && colon != std::string_view::npos) database.remove_prefix(colon + 1);
    return std::filesystem::path{database}.replace_extension(extension).native();
}

}  // namespace

void ScriptMacros::SetText(std::string_view name, std::string_view text, Case match) {
    std::string& value = match == Case::Any ? anyCase_[ToUpperAscii(name)] : exact_[std::string{name}];
    value = StrReplace(text, "'", "''", true);
}

void ScriptMacros::SetNumber(std::string_view name, double number, Case match) {
    constexpr int kDigits = 15;
    char text[32];
    const auto end = std::to_chars(std::begin(text), std::end(text), number, std::chars_format::general, kDigits).ptr;
    SetText(name, {text, end}, match);
}

std::string ScriptMacros::Expand(std::string_view statement) const {
    std::string result;
    while (!statement.empty()) {
        const std::size_t end = statement.starts_with('%') ? statement.find('%', 1) : std::string_view::npos;
        const std::string* value = end == std::string_view::npos ? nullptr : Find(statement.substr(1, end - 1));
        if (value) {
            result += *value;
            statement.remove_prefix(end + 1);
        } else if (statement.starts_with(kLineBreakMacro)) {
            result += "\r\n";
            statement.remove_prefix(kLineBreakMacro.size());
        } else {
            result += statement.front();
            statement.remove_prefix(1);
        }
    }
    return result;
}

const std::string* ScriptMacros::Find(std::string_view name) const {
    if (const auto found = exact_.find(std::string{name}); found != exact_.end()) return &found->second;
    const auto found = anyCase_.find(ToUpperAscii(name));
    return found == anyCase_.end() ? nullptr : &found->second;
}

ScriptMacros DatabaseMacros(const ScriptValues& values) {
    using enum ScriptMacros::Case;
    const ConnectionOptions& connection = values.connection;
    if (!IsPlainIdentifier(connection.charSet)) {
        throw Exception{Format("Недопустимое имя кодировки \"%s\""_cp, connection.charSet)};
    }

    ScriptMacros macros;
    macros.SetText("DatabaseName", connection.database, Any);
    macros.SetText("UserName", connection.userName, Any);
    macros.SetText("Password", connection.password, Any);
    macros.SetText("CharSet", connection.charSet, Any);
    macros.SetText("ScriptUserName", values.userName, Any);
    macros.SetText("AdminPwd", values.adminPassword, Any);
    macros.SetText("GuestPwd", values.guestPassword, Any);
    macros.SetText("DATABASE_GUID", values.databaseGuid);
    macros.SetText("SERVER_NAME", values.serverName);
    macros.SetText("PointExt", FileBeside(connection.database, ".pnt"));
    macros.SetText("EventExt", FileBeside(connection.database, ".evt"));
    for (const auto& [name, limit] : kLimitsOfNewProject) macros.SetNumber(name, limit, Any);
    for (const auto& [name, table] : kTableNumbers) macros.SetNumber(name, static_cast<int>(table));
    return macros;
}

}  // namespace velmora
