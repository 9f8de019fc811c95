// Who may call what at the project server: one row for every member of every interface that a client reaches, for
// every provider behind the data-set calls and for every notice that a client may send. The dispatch asks AdmitCall
// before a member runs, and a member without a row is refused. The rules go by what the server holds, the database
// list and what the files store, never by what a client has put into its own binding.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/remote/interface.h"
#include "server/projecthub/projects/database_entry.h"

namespace velmora {

struct Hub;
class TVelDatabase;

enum class RemoteInterface { AppServer, ProjectList, Database };

// Who may call a member. Rights count only on the database that they were earned on, and only where it is a project:
// an archive is read and loaded by anybody.
enum class Who {
    Free,
    Reachable,     // free, where the database may be reached
    Login,         // a login on the project
    Right,         // the right of the row on the project
    OpenDatabase,  // a listed database, or an archive; a project that is not listed joins as with AddNew
    Upload,        // a login, an archive open, or a project open that has no database yet
    ManageEntry,   // right 1 on that project, but while its database is not there, and for the client that made it
    AddFile,       // right 1 on the open project, or the entry goes with the client unless somebody logs in
    AddNew,        // right 1 on the open project, but for the creation of a project by the client that adds it
    Lock,          // right 1 or 2, but while the project has no database, and for its creator
    Replace,       // makes or replaces the database file: see ReplaceRule
    Provider,      // the provider's row
    Notice,        // the notice's row
};

// What a right of the row asks of a client of another computer on an archive: nothing, since an archive is read and
// loaded by anybody; or, where the member changes the file, the right to edit the archives on a listed project, one
// that names the archive among its own, or any where the member marks a new archive before its project names it.
enum class ArchiveChange { Free, OfNamingProject, OfProject };

// What a member acts on, and where its arguments name it.
enum class ActsOn {
    Server,          // facts about the server
    Own,             // the client's own objects, binding, connection, notices or files
    Bound,           // the database that the client's database object is bound to
    NamedDatabase,   // the database file that the first text argument names
    OpenedDatabase,  // the database that the arguments of OpenDatabase name
    NamedProject,    // the listed project whose GUID is the first argument
    NewProject,      // the project that AddNew adds
    NoticeTarget,    // the notice that Broadcast sends, and the project that it names
};

struct MemberRule {
    RemoteInterface interface;
    MemberId member;
    std::string_view name;
    Who who;
    ActsOn actsOn;
    std::int32_t right = 0;                       // for Who::Right and Who::Lock
    bool readOnlyToo = false;                     // Who::Right also refuses a project marked read-only
    ArchiveChange archive = ArchiveChange::Free;  // Who::Right and Who::Login on an archive, from another computer
};

// The data-set calls: a change packet for the provider takes `apply`; reading or executing it takes `use`, where it
// changes something (a number handed out is gone for good). 0 demands nothing; kLoginOnly a login.
struct ProviderRule {
    std::string_view name;
    std::int32_t apply;
    std::int32_t use;
};

inline constexpr std::int32_t kLoginOnly = -1;
inline constexpr std::int32_t kNever = -2;  // the provider refuses it by itself

// Broadcast's notices. A number that has no row here is refused.
enum class NoticeWho { Free, ServerOnly, ServiceOfThisComputer, MarkOfProject };

struct NoticeRule {
    std::int32_t msg;
    std::string_view name;
    NoticeWho who;
};

std::span<const MemberRule> MemberRules();
std::span<const ProviderRule> ProviderRules();
std::span<const NoticeRule> NoticeRules();
const MemberRule* FindMemberRule(RemoteInterface interface, MemberId member);
const ProviderRule* FindProviderRule(std::string_view name);
const NoticeRule* FindNoticeRule(std::int32_t msg);
std::optional<RemoteInterface> InterfaceOf(const InterfaceInfo& interface);

// The dispatch's question, for the client whose object it is. Throws ENoLogException, or ERemoteError for a member
// that the table does not name.
void AdmitCall(RemoteObject& object, const InterfaceInfo& interface, MemberId member, WireReader arguments);

// The rules that the members themselves ask for what they find out only as they run. All throw ENoLogException.
// A database that is neither listed nor lies in the server's folders is not reached by a client of another computer;
// the refusal is the same whether the file is there or not.
void CheckMayReach(const TVelDatabase& client, const std::string& databaseName);
// Adding an entry to the list, for a client that has no right to do so.
bool AddsOnTrial(const TVelDatabase& client);
void CheckMayAddEntry(const TVelDatabase& client, bool addLocked);
// The kind of database that lies at the address, as its file stores it; nothing when no database is there.
std::optional<DatabaseIdentity> StoredIdentity(Hub& hub, const ClientSession& session);

// The tables of the reference page, as the page has them.
std::string RulesReference();

}  // namespace velmora
