#include "server/projecthub/clients/call_rules.h"

#include "platform/data/errors.h"
#include "platform/firebird/statement.h"
#include "platform/remote/errors.h"
#include "server/projecthub/clients/app_server.h"
#include "server/projecthub/connection/connection.h"
#include "server/projecthub/connection/database_name.h"
#include "server/projecthub/hub.h"
#include "server/projecthub/projects/project_list.h"

namespace velmora {
namespace {

using enum Who;
using enum ActsOn;

constexpr std::string_view kServiceName = "127.0.0.1\\service.";

enum class Found { Nothing, Database, OtherFile };

struct AtAddress {
    Found found = Found::Nothing;
    DatabaseIdentity stored{};
};

// Opens the database, if it can, to read what it stores.
AtAddress LookAt(Hub& hub, const ClientSession& session) {
    if (session.address.databaseName.empty() || !DatabaseExists(session.address.databaseName)) return {};
    const ConnectionLease connection = hub.pool.GetConnection(session);
    try {
        connection->Connect();
        const AtAddress there{Found::Database, connection->StoredIdentity()};
        connection->Disconnect();
        return there;
    } catch (const EDatabaseMissing&) {
        return {};
    } catch (const EIBError&) {
        return {Found::OtherFile, {}};  // a damaged database, or a file that is no database at all
    }
}

bool HasRight(const UserRights& rights, std::int32_t demanded) {
    return (rights.mask1 & kGrantAdministrator) != 0 || (rights.mask1 & demanded) != 0;
}

// The session's rights count on `databaseName` only if they were earned on it.
ClientSession OnDatabase(const ClientSession& session, std::string_view databaseName) {
    ClientSession on = session;
    if (!SameDatabase(session.address.databaseName, databaseName)) on.rights = {};
    return on;
}

class Decision {
public:
    Decision(const TVelDatabase& client, WireReader arguments)
        : client_{client}, hub_{client.Server()}, session_{client.Session()}, in_{arguments} {}

    void Apply(const MemberRule& rule) {
        switch (rule.who) {
            case Free: return;
            case Reachable: return CheckMayReach(client_, Target(rule.actsOn));
            case Login: return CheckLogin(rule.archive);
            case Right: return CheckRight(rule.right, rule.readOnlyToo, rule.archive);
            case OpenDatabase: return CheckOpen();
            case Upload: return CheckUpload();
            case ManageEntry: return CheckManageEntry(in_.Get<std::string>());
            case AddFile: return CheckMayReach(client_, in_.Get<std::string>());
            case AddNew: return CheckAddNew();
            case Lock: return CheckLock(rule.right);
            case Replace: return CheckReplace();
            case Provider: return CheckProvider(rule.member);
            case Notice: return CheckNotice();
        }
    }

private:
    std::string Target(ActsOn actsOn) {
        return actsOn == NamedDatabase ? in_.Get<std::string>() : session_.address.databaseName;
    }

    std::optional<DatabaseListEntry> Listed() const {
        return hub_.databases.FindByDatabaseName(session_.address.databaseName);
    }

    // Of the bound database: what its file stores when that is a project, else what the list holds of it.
    std::int32_t BoundKind() {
        CheckMayReach(client_, session_.address.databaseName);
        const std::optional<DatabaseListEntry> listed = Listed();
        if (listed) return listed->identity.type;
        const AtAddress there = LookAt(hub_, session_);
        return there.found == Found::Database ? there.stored.type : DB_TYPE_TEMPORARY;
    }

    void CheckReadOnly() const {
        const std::optional<DatabaseListEntry> listed = Listed();
        if (listed && listed->identity.type == DB_TYPE_PROJECT && (listed->attributes & DB_ATTRIBUTE_READONLY) != 0) {
            throw ENoLogException{"Проект имеет атрибут \"Только чтение\""_cp};
        }
    }

    void CheckLogin(ArchiveChange archive) { CheckRight(kLoginOnly, /*readOnlyToo=*/false, archive); }

    void CheckRight(std::int32_t right, bool readOnlyToo, ArchiveChange archive = ArchiveChange::Free) {
        const std::int32_t kind = BoundKind();
        if (kind == DB_TYPE_ARCHIVE && archive != ArchiveChange::Free && session_.remote)
            return CheckArchiveOfProject(/*mustBeListed=*/archive == ArchiveChange::OfNamingProject);
        if (kind != DB_TYPE_PROJECT) return;
        if (readOnlyToo) CheckReadOnly();
        if (right == kLoginOnly) return CheckLoggedIn(session_);
        CheckGrants(session_, right);
    }

    void CheckOpen() {
        const auto type = in_.Get<std::int32_t>();
        in_.Get<std::string>();  // the driver
        const auto name = in_.Get<std::string>();
        CheckMayReach(client_, name);
        if (!hub_.databases.FindByDatabaseName(name) && type == DB_TYPE_PROJECT) CheckMayAddEntry(client_, false);
    }

    // The kind goes by the list: a client's own word about its binding makes nothing an archive.
    void CheckUpload() const {
        if (!session_.userName.empty()) return;
        const std::optional<DatabaseListEntry> listed = Listed();
        if (listed && listed->identity.type == DB_TYPE_ARCHIVE) return;
        // A project without its database yet, or without one any more, has nobody to log in as.
        if (listed && listed->identity.type == DB_TYPE_PROJECT && !DatabaseExists(listed->address.databaseName)) return;
        RefuseGrants(session_);
    }

    void CheckManageEntry(const std::string& guid) const {
        const std::optional<DatabaseListEntry> entry = hub_.databases.Find(guid);
        if (!entry) return;  // the member says what is missing
        const bool isCreator = client_.HoldsCreatorLock() && entry->lock.lockerId == session_.clientId;
        if (isCreator || !DatabaseExists(entry->address.databaseName)) return;
        CheckGrants(OnDatabase(session_, entry->address.databaseName), kGrantManageProject);
    }

    void CheckAddNew() {
        in_.Get<std::string>();  // the driver
        in_.Get<std::string>();  // the database
        in_.Get<std::string>();  // the parameters
        CheckMayAddEntry(client_, in_.Get<bool>());
    }

    // What is locked is the listed entry, so its type and file count, not what the client calls them.
    void CheckLock(std::int32_t right) const {
        const std::optional<DatabaseListEntry> listed = hub_.databases.Find(session_.identity.guid);
        if (!listed || listed->identity.type != DB_TYPE_PROJECT || !DatabaseExists(listed->address.databaseName))
            return;
        CheckGrants(OnDatabase(session_, listed->address.databaseName), right);
    }

    void CheckReplace();
    void CheckArchiveOfProject(bool mustBeListed) const;

    void CheckProvider(MemberId member) {
        const auto name = in_.Get<std::string>();
        const ProviderRule* rule = FindProviderRule(name);
        if (!rule) throw EDataSetError{"Provider not exported: " + name};
        const std::int32_t demanded = member == 7 ? rule->apply : rule->use;
        if (demanded == 0 || demanded == kNever) return CheckMayReach(client_, session_.address.databaseName);
        CheckRight(demanded, true);
    }

    void CheckNotice() {
        in_.Get<std::int32_t>();  // the client addressed
        const auto msg = in_.Get<std::int32_t>();
        in_.Get<std::int32_t>();
        in_.Get<std::int32_t>();
        const auto sParam = in_.Get<std::string>();
        // A number that is no notice of the server's is what a client takes for a word of its own about its
        // connection: "connection lost" to a wizard that follows a job, and the like.
        const NoticeRule* rule = FindNoticeRule(msg);
        if (!rule) RefuseGrants(session_);
        switch (rule->who) {
            case NoticeWho::Free: return;
            case NoticeWho::ServerOnly: return RefuseGrants(session_);
            case NoticeWho::ServiceOfThisComputer:
                // The notice on which the service lets the server go.
                if (session_.remote || !ClientName().starts_with(kServiceName)) RefuseGrants(session_);
                return;
            case NoticeWho::MarkOfProject: {
                const std::optional<DatabaseListEntry> listed = hub_.databases.Find(sParam);
                if (!listed || listed->identity.type != DB_TYPE_PROJECT) return;  // marks nobody's project
                CheckGrants(OnDatabase(session_, listed->address.databaseName), kGrantEditConfiguration);
                return;
            }
        }
    }

    std::string ClientName() const {
        for (const ClientInfo& client : hub_.clients.List()) {
            if (client.id == session_.clientId) return client.name;
        }
        return {};
    }

    const TVelDatabase& client_;
    Hub& hub_;
    const ClientSession& session_;
    WireReader in_;
};

// Replacing a database takes the right to manage it: a project's own right, or for an archive the right on a project
// whose archive it is; a client of this computer that has just added a project may replace its file without one, and
// replaces an archive or a file that is no database as the server's user could. Where there is none, a client of
// another computer has one made only for the new project that it has just added, or for an archive that it has open
// with that right, and only in the folders where the server keeps databases.
void Decision::CheckReplace() {
    const std::string& name = session_.address.databaseName;
    if (name.empty()) return;  // the member says that nothing is open
    CheckMayReach(client_, name);
    CheckReadOnly();
    const std::optional<DatabaseListEntry> listed = Listed();
    const AtAddress there = LookAt(hub_, session_);
    if (there.found != Found::Nothing) {
        const bool project = (there.found == Found::Database && there.stored.type == DB_TYPE_PROJECT) ||
                             (listed && listed->identity.type == DB_TYPE_PROJECT);
        const bool archive = (there.found == Found::Database && there.stored.type == DB_TYPE_ARCHIVE) ||
                             (listed && listed->identity.type == DB_TYPE_ARCHIVE);
        if (project) {
            if (!client_.HoldsCreatorLock() || session_.remote) CheckGrants(session_, kGrantManageProject);
            return;
        }
        if (!session_.remote) return;
        if (!archive) RefuseGrants(session_);  // a file that is no database stays as it is
        return CheckArchiveOfProject(/*mustBeListed=*/true);
    }
    if (!session_.remote) return;
    const bool forEntry = listed && listed->identity.guid == session_.identity.guid &&
                          (client_.HoldsCreatorLock() || listed->identity.type == DB_TYPE_ARCHIVE);
    if (!forEntry || !LiesInOneOf(hub_.settings.databaseFolders, name)) RefuseGrants(session_);
    if (listed->identity.type == DB_TYPE_ARCHIVE) CheckArchiveOfProject(/*mustBeListed=*/false);
}

// The client logged in, with the right to edit the archives, on a listed project that names the archive among its
// own, before it opened the archive. A new archive is made before its project names it.
void Decision::CheckArchiveOfProject(bool mustBeListed) const {
    const ProjectLogin& login = session_.projectLogin;
    if (login.databaseName.empty() || !HasRight(login.rights, kGrantEditArchives)) RefuseGrants(session_);
    const std::optional<DatabaseListEntry> project = hub_.databases.FindByDatabaseName(login.databaseName);
    if (!project || project->identity.type != DB_TYPE_PROJECT) RefuseGrants(session_);
    if (!mustBeListed) return;
    ClientSession reader{.clientId = session_.clientId, .remote = session_.remote, .address = project->address};
    bool named = false;
    try {
        const ConnectionLease connection = hub_.pool.GetConnection(reader);
        connection->Connect();
        SqlTransaction reading{connection->Transaction().Connection(), TransactionMode::ReadOnly};
        SqlStatement archives{reading, "SELECT DATABASE_NAME FROM CFG_ARCHIVES WHERE CONFIG_ID IN (0, 1)"};
        archives.Execute();
        while (!named && archives.Fetch())
            named = SameDatabase(archives.Value("DATABASE_NAME").AsText(), session_.address.databaseName);
    } catch (const Exception&) {
        named = false;
    }
    if (!named) RefuseGrants(session_);
}

const TVelDatabase& ClientOf(RemoteObject& object) {
    if (const auto* database = dynamic_cast<const TVelDatabase*>(&object)) return *database;
    if (auto* app = dynamic_cast<TAppServer*>(&object)) return app->Database();
    if (auto* list = dynamic_cast<TVelProjectList*>(&object)) return list->Owner().Database();
    throw ERemoteError("Member not found", kRemoteMemberNotFound);
}

}  // namespace

void AdmitCall(RemoteObject& object, const InterfaceInfo& interface, MemberId member, WireReader arguments) {
    const std::optional<RemoteInterface> which = InterfaceOf(interface);
    const MemberRule* rule = which ? FindMemberRule(*which, member) : nullptr;
    if (!rule) throw ERemoteError("Member not found", kRemoteMemberNotFound);
    Decision{ClientOf(object), arguments}.Apply(*rule);
}

void CheckMayReach(const TVelDatabase& client, const std::string& databaseName) {
    const ClientSession& session = client.Session();
    if (!session.remote || databaseName.empty()) return;
    Hub& hub = client.Server();
    if (hub.databases.FindByDatabaseName(databaseName) || LiesInOneOf(hub.settings.databaseFolders, databaseName))
        return;
    RefuseGrants(session);
}

bool AddsOnTrial(const TVelDatabase& client) {
    return client.Session().remote && !HasRight(client.Session().rights, kGrantManageProject);
}

// Nobody can log in on an entry before it is there: the right to manage the project that the client is logged in on
// counts for it. The creation of a project needs none, since its entry goes with its creator unless it makes it.
void CheckMayAddEntry(const TVelDatabase& client, bool addLocked) {
    if (!client.Session().remote || addLocked) return;
    CheckGrants(client.Session(), kGrantManageProject);
}

std::optional<DatabaseIdentity> StoredIdentity(Hub& hub, const ClientSession& session) {
    const AtAddress there = LookAt(hub, session);
    return there.found == Found::Database ? std::optional{there.stored} : std::nullopt;
}

}  // namespace velmora
