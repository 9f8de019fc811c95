#include "server/projecthub/clients/call_rules.h"

#include <unordered_map>

#include "platform/base/format.h"
#include "server/interfaces/app_server.h"
#include "server/interfaces/database.h"
#include "server/interfaces/project_list.h"
#include "server/projecthub/connection/session.h"

namespace velmora {
namespace {

using enum RemoteInterface;
using enum Who;
using enum ActsOn;

constexpr MemberRule kMemberRules[] = {
    {AppServer, 301, "ProjectList", Free, Own},
    {AppServer, 302, "ClientName", Free, Own},
    {AppServer, 302 + kPropertyPut, "ClientName put", Free, Own},
    {AppServer, 303, "ClientID", Free, Own},
    {AppServer, 304, "FileSize", Free, Own},
    {AppServer, 305, "GetLocation", Free, Server},
    {AppServer, 306, "GetLogFileName", Free, Server},
    {AppServer, 307, "GetState", Free, Server},
    {AppServer, 308, "GetVersionStr", Free, Server},
    {AppServer, 309, "RegisterCallback", Free, Own},
    {AppServer, 310, "UnregisterCallback", Free, Own},
    {AppServer, 311, "ActiveDatabase", Free, Own},
    {AppServer, 312, "OpenDatabase", OpenDatabase, OpenedDatabase},
    {AppServer, 313, "CloseDatabase", Free, Own},
    {AppServer, 314, "GetProjectsDir", Free, Server},
    {AppServer, 315, "GetDriverList", Free, Server},
    {AppServer, 316, "GetDriverFilter", Free, Server},
    {AppServer, 317, "Broadcast", Notice, NoticeTarget},
    {AppServer, 318, "GetClientList", Free, Server},
    {AppServer, 319, "GetClientInfo", Free, Server},
    {AppServer, 320, "GetClientCount", Free, Server},
    {AppServer, 321, "GetClientsInfo", Free, Server},
    {AppServer, 322, "FileCreate", Upload, Bound},
    {AppServer, 323, "FileCreateTmp", Upload, Bound},
    {AppServer, 324, "FileOpen", Free, Own},
    {AppServer, 325, "FileRead", Free, Own},
    {AppServer, 326, "FileWrite", Free, Own},
    {AppServer, 327, "FileClose", Free, Own},
    {AppServer, 328, "FileSeek", Free, Own},
    {AppServer, 329, "FileDelete", Free, Own},
    {AppServer, 330, "FileExists", Free, Own},
    {AppServer, 331, "GetCompatibleDriver", Free, Server},
    {AppServer, 332, "GetCompatibilityTest", Free, Server},
    {AppServer, 333, "TestDatabase", Reachable, NamedDatabase},
    // The application server and the project list carry no providers.
    {AppServer, 7, "AS_ApplyUpdates", Free, Own},
    {AppServer, 8, "AS_GetRecords", Free, Own},
    {AppServer, 9, "AS_DataRequest", Free, Own},
    {AppServer, 10, "AS_GetProviderNames", Free, Own},
    {AppServer, 11, "AS_GetParams", Free, Own},
    {AppServer, 12, "AS_RowRequest", Free, Own},
    {AppServer, 13, "AS_Execute", Free, Own},

    {ProjectList, 302, "Server", Free, Own},
    {ProjectList, 302 + kPropertyPut, "Server put", Free, Own},
    {ProjectList, 301, "GetProjectList", Free, Server},
    {ProjectList, 311, "GetProjectInfo", Free, Server},
    {ProjectList, 312, "SetProjectInfo", ManageEntry, NamedProject},
    {ProjectList, 303, "Open", Free, Own},
    {ProjectList, 305, "Close", Free, Own},
    {ProjectList, 304, "AddFile", AddFile, NamedDatabase},
    {ProjectList, 306, "Remove", ManageEntry, NamedProject},
    {ProjectList, 307, "Rename", ManageEntry, NamedProject},
    {ProjectList, 308, "AddNew", AddNew, NewProject},
    {ProjectList, 7, "AS_ApplyUpdates", Free, Own},
    {ProjectList, 8, "AS_GetRecords", Free, Own},
    {ProjectList, 9, "AS_DataRequest", Free, Own},
    {ProjectList, 10, "AS_GetProviderNames", Free, Own},
    {ProjectList, 11, "AS_GetParams", Free, Own},
    {ProjectList, 12, "AS_RowRequest", Free, Own},
    {ProjectList, 13, "AS_Execute", Free, Own},

    {Database, 321, "ModuleID", Free, Own},
    {Database, 315, "ClientID", Free, Own},
    {Database, 315 + kPropertyPut, "ClientID put", Free, Own},
    {Database, 322, "DatabaseGUID", Free, Own},
    {Database, 322 + kPropertyPut, "DatabaseGUID put", Free, Own},
    {Database, 306, "DatabaseType", Free, Own},
    {Database, 306 + kPropertyPut, "DatabaseType put", Free, Own},
    {Database, 313, "DriverName", Free, Own},
    {Database, 313 + kPropertyPut, "DriverName put", Free, Own},
    {Database, 320, "DatabaseName", Free, Own},
    {Database, 320 + kPropertyPut, "DatabaseName put", Free, Own},
    {Database, 317, "Params", Free, Own},
    {Database, 317 + kPropertyPut, "Params put", Free, Own},
    {Database, 301, "CreateDatabase", Replace, Bound},
    {Database, 302, "Backup", Right, Bound, kGrantManageProject},
    {Database, 303, "Restore", Replace, Bound},
    {Database, 304, "Update", Right, Bound, kGrantManageProject, true, ArchiveChange::OfNamingProject},
    {Database, 305, "Cancel", Free, Own},
    {Database, 318, "Connect", Reachable, Bound},
    {Database, 319, "Disconnect", Free, Own},
    {Database, 308, "StartTransaction", Free, Own},
    {Database, 309, "Commit", Free, Own},
    {Database, 310, "Rollback", Free, Own},
    {Database, 311, "GetVersion", Reachable, Bound},
    {Database, 312, "GetAvailableUpdates", Reachable, Bound},
    {Database, 314, "LockDatabase", Lock, Bound, kGrantManageProject | kGrantEditConfiguration},
    {Database, 316, "UnlockDatabase", Free, Own},
    {Database, 323, "Connected", Free, Own},
    {Database, 323 + kPropertyPut, "Connected put", Reachable, Bound},
    {Database, 324, "InTransaction", Free, Own},
    {Database, 325, "Locked", Free, Own},
    {Database, 326, "InProgress", Free, Own},
    {Database, 327, "ReportEvent", Login, Bound, 0, false, ArchiveChange::OfProject},
    {Database, 307, "GetChangeCount", Reachable, Bound},
    {Database, 328, "UserName", Free, Own},
    {Database, 328 + kPropertyPut, "UserName put", Free, Own},
    {Database, 329, "Login", Reachable, Bound},
    {Database, 330, "Logout", Free, Own},
    {Database, 331, "Forceupdate", Right, Bound, kGrantEditConfiguration},
    {Database, 332, "SetVersion", Right, Bound, kGrantManageProject, true, ArchiveChange::OfProject},
    {Database, 333, "ConfigID", Free, Own},
    {Database, 333 + kPropertyPut, "ConfigID put", Free, Own},
    {Database, 334, "BeginLoad", Reachable, Bound},
    {Database, 335, "EndLoad", Reachable, Bound},
    {Database, 336, "LoadFile", Reachable, Bound},
    {Database, 337, "UserGrantMask1", Free, Own},
    {Database, 337 + kPropertyPut, "UserGrantMask1 put", Free, Own},
    {Database, 338, "UserGrantMask2", Free, Own},
    {Database, 338 + kPropertyPut, "UserGrantMask2 put", Free, Own},
    {Database, 339, "UserGrantLevel", Free, Own},
    {Database, 339 + kPropertyPut, "UserGrantLevel put", Free, Own},
    {Database, 7, "AS_ApplyUpdates", Provider, Bound},
    {Database, 8, "AS_GetRecords", Provider, Bound},
    {Database, 9, "AS_DataRequest", Reachable, Bound},
    {Database, 10, "AS_GetProviderNames", Free, Server},
    {Database, 11, "AS_GetParams", Reachable, Bound},
    {Database, 12, "AS_RowRequest", Reachable, Bound},
    {Database, 13, "AS_Execute", Provider, Bound},
};

constexpr ProviderRule kProviderRules[] = {
    {"CFG_NODES", kGrantEditConfiguration, 0},
    {"CFG_TASKS", kGrantEditConfiguration, 0},
    {"CFG_DEVICES", kGrantEditConfiguration, 0},
    {"CFG_POINTS", kGrantEditConfiguration, 0},
    {"CFG_TIME_ZONE", kGrantEditConfiguration, 0},
    {"CFG_STATUS_BITS", kGrantEditConfiguration, 0},
    {"CFG_PROGRAMS", kGrantEditConfiguration, 0},
    {"CFG_PROGRAM_NODE", kGrantEditConfiguration, 0},
    {"CFG_SCHEMES", kGrantEditConfiguration, 0},
    {"CFG_SCHEME_NODE", kGrantEditConfiguration, 0},
    {"CFG_MEDIA", kGrantEditConfiguration, 0},
    {"CFG_AGGRS", kGrantEditConfiguration, 0},
    {"CFG_ARCHIVES", kGrantEditArchives, 0},
    {"CFG_USERS", kGrantAdministrator, 0},
    {"CFG_GROUPS", kGrantAdministrator, 0},
    {"CFG_USER_GROUP", kGrantAdministrator, 0},
    {"CFG_GRANTS", kGrantAdministrator, 0},
    {"CFG_SEVERITY", kGrantEditConfiguration, 0},
    {"CFG_EVENTS", kGrantEditConfiguration, 0},
    {"CFG_CONDITIONS", kGrantEditConfiguration, 0},
    {"CFG_USERS_A", kNever, 0},
    // The catalogue is the project's own: what the workbench offers and checks against.
    {"INF_NODES", kGrantEditConfiguration, 0},
    {"INF_TASKS", kGrantEditConfiguration, 0},
    {"INF_TASK_NODES", kGrantEditConfiguration, 0},
    {"INF_DEVICES", kGrantEditConfiguration, 0},
    {"INF_DEVICE_TREE", kGrantEditConfiguration, 0},
    {"INF_EU_FORMATS", kGrantEditConfiguration, 0},
    {"INF_EU_UNITS", kGrantEditConfiguration, 0},
    {"SYS_EVENT_LOG", kNever, 0},
    {"SYS_IDNO_MAX", kNever, 0},
    {"SYS_MAX_ROWS", kGrantManageProject, 0},
    {"SYS_VERSION_INFO", kGrantManageProject, 0},
    {"SQL_COMMAND", kNever, 0},
    {"PROC_CFG_APPLY", kNever, kGrantEditConfiguration},
    {"PROC_APPLY_DIFF", kNever, 0},
    // A number handed out is gone for good: it takes the right to add what it numbers.
    {"PROC_NEW_NODE_ID", kNever, kGrantEditConfiguration},
    {"PROC_NEW_TASK_ID", kNever, kGrantEditConfiguration},
    {"PROC_NEW_DEVICE_ID", kNever, kGrantEditConfiguration},
    {"PROC_NEW_POINT_ID", kNever, kGrantEditConfiguration},
    {"PROC_NEW_PROGRAM_ID", kNever, kGrantEditConfiguration},
    {"PROC_NEW_SCHEME_ID", kNever, kGrantEditConfiguration},
    {"PROC_NEW_MEDIA_ID", kNever, kGrantEditConfiguration},
    {"PROC_NEW_AGGR_ID", kNever, kGrantEditConfiguration},
    {"PROC_NEW_ARCHIVE_ID", kNever, kGrantEditArchives},
    {"PROC_NEW_USER_ID", kNever, kGrantAdministrator},
    {"PROC_NEW_GROUP_ID", kNever, kGrantAdministrator},
    {"PROC_NEW_EVENT_ID2", kNever, kGrantEditConfiguration},
    {"PROC_NEW_CONDITION_ID", kNever, kGrantEditConfiguration},
    {"PROC_NEW_EVENT_ID", kNever, kLoginOnly},
    {"ARC_POINTS", kNever, 0},
    {"ARC_EVENTS", kNever, 0},
    {"ARC_REPORTS", kNever, 0},
    {"ARC_TABLES", kNever, 0},
    {"ARC_CURSOR", kNever, 0},
};

constexpr NoticeRule kNoticeRules[] = {
    {CM_SHUTDOWN_REQUEST, "CM_SHUTDOWN_REQUEST", NoticeWho::ServiceOfThisComputer},
    {CM_CLIENTS_CHANGE, "CM_CLIENTS_CHANGE", NoticeWho::Free},
    {CM_PROJECTS_CHANGE, "CM_PROJECTS_CHANGE", NoticeWho::Free},
    {CM_DATABASE_OPEN, "CM_DATABASE_OPEN", NoticeWho::Free},
    {CM_DATABASE_CLOSE, "CM_DATABASE_CLOSE", NoticeWho::Free},
    {CM_TABLE_CHANGE, "CM_TABLE_CHANGE", NoticeWho::MarkOfProject},
    {CM_PROGRESS_STATE, "CM_PROGRESS_STATE", NoticeWho::ServerOnly},
    {CM_CONFIG_APPLY, "CM_CONFIG_APPLY", NoticeWho::MarkOfProject},
    {CM_ARCHIVES_CHANGE, "CM_ARCHIVES_CHANGE", NoticeWho::Free},
    {CM_DATABASE_LOGIN, "CM_DATABASE_LOGIN", NoticeWho::Free},
};

constexpr std::uint64_t Key(RemoteInterface interface, MemberId member) {
    return std::uint64_t{static_cast<std::uint32_t>(interface)} << 32 | member;
}

std::string_view BaseWhoText(const MemberRule& rule) {
    switch (rule.who) {
        case Free: return "free";
        case Reachable: return "free where it may be reached";
        case Login: return "a login, on a project";
        case Right:
            if (rule.right == kGrantEditConfiguration) return "right 2, on a project";
            return rule.readOnlyToo ? "right 1, on a project not read-only" : "right 1, on a project";
        case OpenDatabase: return "a listed one, or one in the folders; a project there takes right 1 on the open one";
        case Upload: return "a login, an archive open, or a project open whose database is not there";
        case ManageEntry: return "right 1 on it, but while its database is not there, and for its maker";
        case AddFile: return "a file in the folders or a listed one; the entry stays only with right 1 or a login";
        case AddNew: return "right 1 on the open project, but with `AddLocked`";
        case Lock: return "right 1 or 2, but while it has no database, and for its maker";
        case Replace: return "see below";
        case Provider: return "the provider's row";
        case Notice: return "the notice's row";
    }
    return {};
}

std::string WhoText(const MemberRule& rule) {
    std::string text{BaseWhoText(rule)};
    switch (rule.archive) {
        case ArchiveChange::Free: break;
        case ArchiveChange::OfNamingProject: text += "; on an archive, right 4 on a project that names it"; break;
        case ArchiveChange::OfProject: text += "; on an archive, right 4 on a listed project"; break;
    }
    return text;
}

std::string_view ActsOnText(ActsOn actsOn) {
    switch (actsOn) {
        case Server: return "the server";
        case Own: return "the client's own objects";
        case Bound: return "the database bound";
        case NamedDatabase: return "the file named";
        case OpenedDatabase: return "the database named";
        case NamedProject: return "the listed project named";
        case NewProject: return "the project added";
        case NoticeTarget: return "the notice, and the project that `SParam` names";
    }
    return {};
}

std::string DemandText(std::int32_t demanded) {
    switch (demanded) {
        case 0: return "free";
        case kNever: return "read-only";
        case kLoginOnly: return "a login";
        case kGrantAdministrator: return "the administrator";
        default: return Format("right %d", demanded);
    }
}

std::string_view NoticeText(NoticeWho who) {
    switch (who) {
        case NoticeWho::Free: return "free";
        case NoticeWho::ServerOnly: return "only the server, to the client that runs the job";
        case NoticeWho::ServiceOfThisComputer: return "only the server's service on this computer";
        case NoticeWho::MarkOfProject: return "right 2 on the listed project that `SParam` names";
    }
    return {};
}

}  // namespace

std::span<const MemberRule> MemberRules() {
    return kMemberRules;
}

std::span<const ProviderRule> ProviderRules() {
    return kProviderRules;
}

std::span<const NoticeRule> NoticeRules() {
    return kNoticeRules;
}

const MemberRule* FindMemberRule(RemoteInterface interface, MemberId member) {
    static const auto* const byKey = [] {
        auto* rules = new std::unordered_map<std::uint64_t, const MemberRule*>;
        for (const MemberRule& rule : kMemberRules) rules->emplace(Key(rule.interface, rule.member), &rule);
        return rules;
    }();
    const auto found = byKey->find(Key(interface, member));
    return found == byKey->end() ? nullptr : found->second;
}

const ProviderRule* FindProviderRule(std::string_view name) {
    const auto found = std::ranges::find(kProviderRules, name, &ProviderRule::name);
    return found == std::end(kProviderRules) ? nullptr : found;
}

const NoticeRule* FindNoticeRule(std::int32_t msg) {
    const auto found = std::ranges::find(kNoticeRules, msg, &NoticeRule::msg);
    return found == std::end(kNoticeRules) ? nullptr : found;
}

std::optional<RemoteInterface> InterfaceOf(const InterfaceInfo& interface) {
    if (&interface == &IVelAppServer::Interface()) return AppServer;
    if (&interface == &IVelProjectList::Interface()) return ProjectList;
    if (&interface == &IVelDatabase::Interface()) return Database;
    return std::nullopt;
}

std::string RulesReference() {
    std::string text;
    constexpr std::pair<RemoteInterface, std::string_view> kInterfaces[] = {
        {AppServer, "IVelAppServer"}, {ProjectList, "IVelProjectList"}, {Database, "IVelDatabase"}};
    for (const auto& [interface, name] : kInterfaces) {
        text += Format("`%s`:\n\n| Member | | Who | Acts on |\n|---|---|---|---|\n", name);
        for (const MemberRule& rule : kMemberRules) {
            if (rule.interface != interface) continue;
            const bool put = rule.member >= kPropertyPut;
            text += Format("| %d%s | `%s` | %s | %s |\n", rule.member & (kPropertyPut - 1), put ? " put" : "",
                           rule.name.substr(0, rule.name.find(' ')), WhoText(rule), ActsOnText(rule.actsOn));
        }
        text += "\n";
    }
    text +=
        "The providers, for `AS_ApplyUpdates` (a change) and for `AS_GetRecords` and `AS_Execute` (a use):\n\n"
        "| Provider | Change | Use |\n|---|---|---|\n";
    for (const ProviderRule& rule : kProviderRules) {
        text += Format("| `%s` | %s | %s |\n", rule.name, DemandText(rule.apply), DemandText(rule.use));
    }
    text += "\nThe notices of `Broadcast`; any other number is refused:\n\n| Msg | | Who |\n|---|---|---|\n";
    for (const NoticeRule& rule : kNoticeRules) {
        text += Format("| %d | `%s` | %s |\n", rule.msg, rule.name, NoticeText(rule.who));
    }
    return text;
}

}  // namespace velmora
