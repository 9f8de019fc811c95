#include "server/projecthub/clients/vel_database.h"

#include <algorithm>

#include "platform/base/exception_handler.h"
#include "platform/remote/errors.h"
#include "server/projecthub/archive/archive_load.h"
#include "server/projecthub/clients/call_rules.h"
#include "server/projecthub/connection/connection.h"
#include "server/projecthub/connection/database_name.h"
#include "server/projecthub/connection/system_tables.h"
#include "server/projecthub/hub.h"
#include "server/projecthub/jobs/jobs.h"
#include "server/projecthub/module/vel_connection.h"
#include "server/projecthub/projects/project_list.h"
#include "server/sql/script_resources.h"

namespace velmora {
namespace {

constexpr std::int32_t kLoggedIn = 1;
constexpr std::int32_t kLoggedOut = 0;

// In double quotes, with a quote of its own doubled and a control character, a line break among them, as a blank.
std::string QuotedText(std::string_view text) {
    std::string quoted = "\"";
    for (const char c : text) {
        if (c == '"') quoted += '"';
        quoted += static_cast<unsigned char>(c) < ' ' ? ' ' : c;
    }
    return quoted + '"';
}

}  // namespace

// Ends what it has begun: without Commit, by a rollback.
class TVelDatabase::TemporaryUse {
public:
    explicit TemporaryUse(TVelDatabase& database) : database_{database}, ownsConnection_{!database.Connected()} {
        database_.OpenConnection();
        try {
            ownsTransaction_ = !Connection().InTransaction();
            if (ownsTransaction_) Connection().StartTransaction();
        } catch (...) {
            End();
            throw;
        }
    }
    TemporaryUse(const TemporaryUse&) = delete;
    TemporaryUse& operator=(const TemporaryUse&) = delete;
    ~TemporaryUse() { End(); }

    TVelConnectionIB& Connection() const { return *database_.connection_; }

    // False when the transaction is the client's, and so goes on.
    bool Commit() const {
        if (ownsTransaction_) Connection().Commit();
        return ownsTransaction_;
    }

private:
    void End() const {
        try {
            if (ownsTransaction_ && Connection().InTransaction()) Connection().Rollback();
        } catch (const Exception&) {
            Connection().Disconnect();
        }
        if (ownsConnection_) database_.connection_.reset();
    }

    TVelDatabase& database_;
    const bool ownsConnection_;
    bool ownsTransaction_ = false;
};

template <class Work>
auto TVelDatabase::Call(std::string_view member, const Work& work) {
    ServerTrace("<%d> TVelDatabase.%s()", session_.clientId, member);
    return LoggedCall(session_.clientId, Format("TVelDatabase.%s", member), work);
}

template <class Work>
auto TVelDatabase::Transacted(std::string_view member, const Work& work) {
    return Call(member, [&] {
        const TemporaryUse use{*this};
        auto result = work(use.Connection());
        use.Commit();
        return result;
    });
}

template <class Start>
std::int32_t TVelDatabase::StartReplacing(std::string_view member, const Start& start) {
    return Call(member, [&] {
        ConnectionLease connection = NewConnection();
        // What is made is what the list holds at the name, a project or an archive, whatever the client calls it.
        if (const std::optional<DatabaseListEntry> listed = hub_.databases.FindByDatabaseName(DatabaseName())) {
            ClientSession made = connection->Session();
            made.identity = listed->identity;
            connection->SetSession(made);
        }
        const std::int32_t cancelId = start(*connection);
        connection_ = std::move(connection);
        return cancelId;
    });
}

TVelDatabase::TVelDatabase(Hub& hub, std::int32_t clientId, ClientOrigin origin)
    : hub_{hub}, session_{.clientId = clientId, .clientAddress = std::move(origin.address), .remote = origin.remote} {
    ServerTrace("<%d> TVelDatabase.Create()", clientId);
}

TVelDatabase::~TVelDatabase() {
    Disconnect(true);
    ServerTrace("<%d> TVelDatabase.Destroy()", session_.clientId);
}

void TVelDatabase::Bind(const DatabaseListEntry& entry) {
    hub_.databases.NoteOpening(entry.identity, session_.clientId);  // a refusal leaves the old binding as it is
    if (entry.identity.guid != DatabaseGUID() || entry.address.databaseName != DatabaseName()) Unbind();
    if (entry.address.driverName != DriverName() || entry.address.params != session_.address.params) Disconnect(false);
    Attach(entry);
}

DatabaseListEntry TVelDatabase::RegisterAndBind(const DatabaseListEntry& wanted) {
    // Archives come and go with their users; a project joins the list only as an added one does. What a database
    // that is there is, its file tells, not the client.
    const bool listed = hub_.databases.FindByDatabaseName(wanted.address.databaseName).has_value();
    DatabaseListEntry kind = wanted;
    if (!listed) {
        ClientSession probe{.clientId = ClientID(), .remote = session_.remote, .address = wanted.address};
        const std::optional<DatabaseIdentity> stored = StoredIdentity(hub_, probe);
        if (stored && (stored->type == DB_TYPE_PROJECT || stored->type == DB_TYPE_ARCHIVE))
            kind.identity.type = stored->type;
    }
    if (kind.identity.type == DB_TYPE_PROJECT && !listed) CheckMayAddEntry(*this, false);
    if (!SameDatabase(wanted.address.databaseName, DatabaseName())) Unbind();
    // One step, or another client that closes this archive could take its entry away before we count as a user.
    const auto lock = hub_.databases.LockList();
    DatabaseListEntry entry = hub_.databases.RegisterDatabase(kind);
    Attach(entry);
    return entry;
}

void TVelDatabase::Attach(const DatabaseListEntry& entry) {
    const auto lock = hub_.databases.LockList();
    hub_.databases.NoteOpening(entry.identity, session_.clientId);
    session_.identity = entry.identity;
    session_.address = entry.address;
    Publish();
    Announce(CM_DATABASE_OPEN);
    ServerTrace("DatabaseList: OpenDatabase( [in]DatabaseGUID=\"%s\", [in]ClientID=%d )", DatabaseGUID(), ClientID());
}

void TVelDatabase::Unbind() {
    LeaveDatabase();
    const std::string guid = std::exchange(session_.identity, {}).guid;
    session_.address = {};
    Publish();
    if (guid.empty()) return;
    hub_.clients.Notify(kAllClients, {.senderId = ClientID(), .msg = CM_DATABASE_CLOSE, .sParam = guid});
    ServerTrace("DatabaseList: CloseDatabase( [in]DatabaseGUID=\"%s\", [in]ClientID=%d )", guid, ClientID());
}

// Nothing that was gained on one database may count on the next.
void TVelDatabase::LeaveDatabase() {
    Disconnect(true);
    session_.rights = {};
    session_.passwordProof.clear();
    session_.userName.clear();
    UnlockDatabase();
}

void TVelDatabase::LockAsCreator() {
    TakeLock("Создание проекта"_cp, Lock::Creator);
}

SqlTransaction& TVelDatabase::Snapshot() {
    OpenConnection();
    if (!connection_->InTransaction()) connection_->StartTransaction(TransactionMode::ReadOnly);
    return connection_->Transaction();
}

void TVelDatabase::SetDatabaseGUID(const std::string& value) {
    if (value != DatabaseGUID()) UnlockDatabase();
    session_.identity.guid = value;
    Publish();
}

void TVelDatabase::SetDatabaseType(std::int32_t value) {
    session_.identity.type = value;
    Publish();
}

void TVelDatabase::SetDriverName(const std::string& value) {
    if (value != DriverName()) LeaveDatabase();
    session_.address.driverName = value;
}

void TVelDatabase::SetDatabaseName(const std::string& value) {
    if (value != DatabaseName()) LeaveDatabase();
    session_.address.databaseName = value;
}

void TVelDatabase::SetParams(const std::string& value) {
    session_.address.params = value;
}

// The user name is that of the login: a client cannot name itself as somebody else.
void TVelDatabase::SetUserName(const std::string& value) {
    ServerTrace("<%d> TVelDatabase.Set_UserName( [in]UserName=\"%s\" )", ClientID(), value);
}

void TVelDatabase::SetConfigID(std::int32_t value) {
    session_.configId = value;
    Publish();
}

std::int32_t TVelDatabase::CreateDatabase(const std::string& adminPwd, const std::string& options,
                                          Out<std::string> logFile) {
    return StartReplacing("CreateDatabase", [&](TVelConnectionIB& connection) {
        const StartedJob job = StartCreation(connection, adminPwd);
        connection.Trace("TVelConnectionIB.CreateDatabase( [in]Options=\"%s\", [out]LogFile=\"%s\", [out]CancelID=%d )",
                         options, job.logFile, job.cancelId);
        logFile = job.logFile;
        return job.cancelId;
    });
}

std::int32_t TVelDatabase::Update(const std::string& toVersion, Out<std::string> logFile) {
    return Call("Update", [&] {
        TVelConnectionIB& connection = OpenCurrent();
        const StartedJob job = StartUpdate(connection, toVersion);
        connection.Trace(
            "TVelConnectionIB.UpdateDatabase( [in]ToVersion=\"%s\", [out]LogFile=\"%s\", [out]CancelID=%d )", toVersion,
            job.logFile, job.cancelId);
        logFile = job.logFile;
        return job.cancelId;
    });
}

std::int32_t TVelDatabase::Backup(const std::string& comment, Out<std::string> zipFile, Out<std::string> logFile) {
    return Call("Backup", [&] {
        TVelConnectionIB& connection = OpenCurrent();
        const StartedJob job = StartBackup(connection, comment);
        connection.Trace("TVelConnectionIB.Backup( [out]ZipFile=\"%s\", [out]LogFile=\"%s\", [out]CancelID=%d )",
                         job.packageFile, job.logFile, job.cancelId);
        zipFile = job.packageFile;
        logFile = job.logFile;
        return job.cancelId;
    });
}

std::int32_t TVelDatabase::Restore(const std::string& comment, const std::string& options, const std::string& zipFile,
                                   Out<std::string> logFile) {
    return StartReplacing("Restore", [&](TVelConnectionIB& connection) {
        // Another client's upload or package is not there for this one.
        const std::filesystem::path package = hub_.tempFiles.RequireOwn(ClientID(), hub_.settings.TempFile(zipFile));
        const StartedJob job = StartRestore(connection, comment, package);
        connection.Trace(
            "TVelConnectionIB.Restore( [in]ZipFile=\"%s\", [in]Options=\"%s\", [out]LogFile=\"%s\", [out]CancelID=%d )",
            zipFile, options, job.logFile, job.cancelId);
        logFile = job.logFile;
        return job.cancelId;
    });
}

std::int32_t TVelDatabase::Cancel(std::int32_t cancelId) {
    if (!connection_) return 0;
    const std::int32_t running = connection_->Job().ReleaseJob(cancelId);
    connection_->Trace("TVelConnectionIB.Cancel( [in]CancelID=%d, [out]Result=%d )", cancelId, running);
    return running;
}

void TVelDatabase::Connect() {
    if (!Connected()) Call("Connect", [&] { OpenConnection(); });
}

void TVelDatabase::Disconnect(bool force) {
    if (connection_ && force) connection_->Disconnect();
    connection_.reset();
    loadBegun_ = false;
}

void TVelDatabase::StartTransaction() {
    Call("StartTransaction", [&] { Current().StartTransaction(); });
}

void TVelDatabase::Commit() {
    Call("Commit", [&] { Current().Commit(); });
}

void TVelDatabase::Rollback() {
    Call("Rollback", [&] { Current().Rollback(); });
}

std::string TVelDatabase::GetVersion(const std::string& tableName) {
    return Transacted("GetVersion", [&](TVelConnectionIB& connection) { return connection.GetVersion(tableName); });
}

std::string TVelDatabase::SetVersion(const std::string& tableName, const std::string& newVersion) {
    return Transacted("SetVersion",
                      [&](TVelConnectionIB& connection) { return connection.SetVersion(tableName, newVersion); });
}

std::string TVelDatabase::GetAvailableUpdates(Out<std::string> currentVersion) {
    Call("GetAvailableUpdates", [&] { OpenCurrent(); });
    currentVersion = GetVersion(kSchemaVersionKey);
    TStringList versions;
    const auto type = static_cast<VELDBTYPE>(connection_->Identity().type);
    for (const UpdateStep& step : UpdateChain(type, *currentVersion)) versions.Add(step.toVersion);
    connection_->Trace("TVelConnectionIB.GetAvailableUpdates( [out]Versions=\"%s\" )", versions.CommaText());
    return versions.CommaText();
}

void TVelDatabase::LockDatabase(const std::string& reason) {
    TakeLock(reason, Lock::Plain);
}

void TVelDatabase::TakeLock(const std::string& reason, Lock kind) {
    if (Locked()) return;
    Call("LockDatabase", [&] {
        RequireAddress();
        hub_.databases.LockDatabase(session_.identity, ClientID(), reason);
    });
    lock_ = kind;
    if (!DebugMode()) ServerLogFmt("<%d> Блокировка базы данных, причина: %s"_cp, ClientID(), reason);
}

void TVelDatabase::UnlockDatabase() {
    const Lock held = std::exchange(lock_, Lock::None);
    if (held == Lock::None) return;
    Call("UnlockDatabase", [&] { hub_.databases.UnlockDatabase(DatabaseGUID(), ClientID()); });
    ServerLogFmt("<%d> Снятие блокировки с базы данных"_cp, ClientID());
    if (held == Lock::Creator && session_.remote) DropUnmadeProject();
}

// A client from elsewhere that added a project and left without making its database leaves no entry behind: whatever
// else lies at the file, a database of another project or none at all, stays as it was and unlisted.
void TVelDatabase::DropUnmadeProject() {
    if (InProgress() != 0 || HoldsOwnDatabase()) return;
    const std::optional<DatabaseListEntry> entry = hub_.databases.FindByDatabaseName(DatabaseName());
    if (entry && entry->identity.guid == DatabaseGUID()) DropProjectEntry(hub_, ClientID(), entry->identity.guid);
}

bool TVelDatabase::HoldsOwnDatabase() const {
    if (!DatabaseExists(session_.address.databaseName)) return false;
    try {
        const ConnectionLease connection = hub_.pool.GetConnection(session_);
        connection->Connect();
        const bool own = connection->Identity().guid == session_.identity.guid;
        connection->Disconnect();
        return own;
    } catch (const EDatabaseMissing&) {
        return false;
    } catch (const EIBError&) {
        return false;
    }
}

bool TVelDatabase::Connected() {
    return connection_ && connection_->Connected();
}

bool TVelDatabase::InTransaction() {
    return connection_ && connection_->InTransaction();
}

std::int32_t TVelDatabase::InProgress() {
    return connection_ ? connection_->Job().InProgress() : 0;
}

// A client adds to a project's journal only when logged in, and every row that it adds names who added it.
std::int32_t TVelDatabase::ReportEvent(double /*dateTime*/, std::int32_t category, const std::string& message,
                                       const std::string& data) {
    return Transacted("ReportEvent", [&](TVelConnectionIB& connection) {
        const std::string& author = session_.JournalName();
        const bool named = message.starts_with(author + ' ');
        return connection.ReportEvent(category, named ? message : Format("%s: %s", author, message), data);
    });
}

std::int32_t TVelDatabase::GetChangeCount(double fromDate) {
    return Transacted("GetChangeCount",
                      [&](TVelConnectionIB& connection) { return connection.GetChangeCount(fromDate); });
}

void TVelDatabase::Login(const std::string& userName, const std::string& password) {
    ServerTrace("<%d> TVelDatabase.Login( [in]UserName=\"%s\", [in]Password=\"************\" )", ClientID(), userName);
    // A user is the name on one project, wherever the attempts come from.
    ClientSession named = session_;
    named.userName = userName;
    LoginThrottle::Attempt attempt =
        hub_.logins.Begin(session_.clientAddress, DatabaseName() + '\n' + named.ShortUserName());
    try {
        LoggedCall(ClientID(), "TVelDatabase.Login", [&] {
            if (attempt.Locked()) throw ENoLogException{"Неверное имя пользователя или пароль"_cp};
            const TemporaryUse use{*this};
            TVelConnectionIB& connection = use.Connection();
            if (!connection.IsProject()) {
                throw EVelDatabase{"Для выполнения данной операции требуется более новая версия среды разработки"_cp};
            }
            connection.Login(userName, password);
            session_.rights = connection.Session().rights;
            session_.passwordProof = connection.Session().passwordProof;
            session_.userName = userName;
            if (hub_.databases.FindByDatabaseName(DatabaseName())) {
                session_.projectLogin = {.databaseName = DatabaseName(), .rights = session_.rights};
            }
        });
    } catch (const ENoLogException&) {
        const bool wasLocked = attempt.Locked();
        const bool lockedNow = attempt.Failed();
        JournalFailedLogin(userName, wasLocked, lockedNow);
        throw;
    }
    attempt.Succeeded();
    if (const std::optional<DatabaseListEntry> project = hub_.databases.FindByDatabaseName(DatabaseName())) {
        hub_.trialEntries.Confirm(project->identity.guid);
    }
    Publish();
    Announce(CM_DATABASE_LOGIN, kLoggedIn);
}

// In the server's log and in the project's own journal, which the failed login has left as it was.
void TVelDatabase::JournalFailedLogin(const std::string& userName, bool wasLocked, bool lockedNow) {
    const std::optional<DatabaseListEntry> project = hub_.databases.FindByDatabaseName(DatabaseName());
    const std::string projectName = project ? project->projectName : DatabaseName();
    const std::string& address = session_.clientAddress;
    const LoginLimits& limits = hub_.logins.Limits();
    // The name is whatever was tried: as it stands it could close the quotes and name another address.
    const std::string name = QuotedText(userName);
    const std::string failure = Format("Неудачная попытка входа пользователя %s с адреса %s"_cp, name, address) +
                                (wasLocked ? " (учетная запись временно заблокирована)"_cp : "");
    const std::string lock =
        Format("Учетная запись пользователя %s заблокирована на %d мин. после %d неудачных попыток входа подряд"_cp,
               name, static_cast<int>(limits.lockTime.count()), limits.lockFailures);
    ServerLogFmt("<%d> %s в проект \"%s\""_cp, ClientID(), failure, projectName);
    if (lockedNow)
        ServerLogFmt("<%d> %s, последняя с адреса %s, в проекте \"%s\""_cp, ClientID(), lock, address, projectName);
    // What a locked user is refused checks nothing: only its lock goes to the journal, however often it is tried.
    if (wasLocked || !project || project->identity.type != DB_TYPE_PROJECT || !DatabaseExists(DatabaseName())) return;
    const std::string data = Format("USER_NAME=%s;ADDRESS=\"%s\"", name, address);
    try {
        const ConnectionLease connection = hub_.pool.GetConnection(session_);
        connection->Connect();
        connection->StartTransaction();
        connection->ReportEvent(ECAT_NONE, failure, data);
        if (lockedNow) connection->ReportEvent(ECAT_NONE, lock, data);
        connection->Commit();
    } catch (const Exception& error) {
        ServerLogFmt("<%d> Ошибка при вызове %s. %s"_cp, ClientID(), "TVelDatabase.Login", error.Message());
    }
}

void TVelDatabase::Logout() {
    ServerTrace("<%d> TVelDatabase.Logout( [in]UserName=\"%s\" )", ClientID(), UserName());
    session_.rights = {};
    session_.projectLogin = {};
    session_.passwordProof.clear();
    session_.userName.clear();
    Publish();
    Announce(CM_DATABASE_LOGIN, kLoggedOut);
}

// Tells the nodes of the project that the client is logged in on, which it may apply to, under the user's own name.
std::string TVelDatabase::Forceupdate() {
    return Call("Forceupdate", [&] {
        const std::string guid = SessionProject().identity.guid;
        const std::string notice = Format("%s применил изменения конфигурации"_cp, session_.JournalName());
        TStringList nodes;
        nodes.SetLines(hub_.watchers.TellChanged(guid, notice));
        ServerTrace("TConfServer.WMForceupdate( [in]ProjectGUID=\"%s\", [in]Message=\"%s\", [out]ClientList=\"%s\" )",
                    guid, notice, TraceCut(nodes.CommaText()));
        return nodes.CommaText();
    });
}

std::int32_t TVelDatabase::BeginLoad(std::int32_t flags) {
    Call("BeginLoad", [&] { Current().Trace("TVelConnectionIB.BeginLoad( Flags=0x%0.8x )", flags); });
    loadBegun_ = true;
    return 0;
}

std::int32_t TVelDatabase::EndLoad(std::int32_t flags) {
    Call("EndLoad", [&] { Current().Trace("TVelConnectionIB.EndLoad( Flags=0x%0.8x )", flags); });
    return 0;
}

std::int32_t TVelDatabase::LoadFile(const std::string& fileName, std::int32_t fileType, std::int32_t fileVersion,
                                    std::string& fileError, std::int32_t& errCount) {
    const LoadResult result = Call("LoadFile", [&] {
        const std::filesystem::path file = hub_.tempFiles.RequireOwn(ClientID(), hub_.settings.TempFile(fileName));
        const LoadRequest request{file, fileType, fileVersion, loadBegun_};
        return LoadArchiveFile(OpenCurrent(), request);
    });
    fileError = result.refusal;
    errCount = result.unreadable;
    return result.records;
}

ApplyResult TVelDatabase::AS_ApplyUpdates(const std::string& providerName, const ChangePacket& changes) {
    return Call("AS_ApplyUpdates", [&] {
        const TemporaryUse use{*this};
        ApplyResult result = use.Connection().Module().AS_ApplyUpdates(providerName, changes);
        if (!result.error && use.Commit()) Announce(CM_TABLE_CHANGE);
        return result;
    });
}

DataPacket TVelDatabase::AS_GetRecords(const std::string& providerName, const RecordRequest& request) {
    return Transacted("AS_GetRecords", [&](TVelConnectionIB& connection) {
        return connection.Module().AS_GetRecords(providerName, request);
    });
}

Variant TVelDatabase::AS_DataRequest(const std::string& providerName, const Variant& data) {
    return Transacted("AS_DataRequest", [&](TVelConnectionIB& connection) {
        return connection.Module().AS_DataRequest(providerName, data);
    });
}

std::vector<std::string> TVelDatabase::AS_GetProviderNames() {
    return TVelConnectionIB{hub_}.Module().AS_GetProviderNames();
}

Params TVelDatabase::AS_GetParams(const std::string& providerName) {
    Call("AS_GetParams", [&] { OpenCurrent(); });
    return Transacted("AS_GetParams",
                      [&](TVelConnectionIB& connection) { return connection.Module().AS_GetParams(providerName); });
}

DataPacket TVelDatabase::AS_RowRequest(const std::string& providerName, const DataPacket& row) {
    return Transacted("AS_RowRequest", [&](TVelConnectionIB& connection) {
        return connection.Module().AS_RowRequest(providerName, row);
    });
}

Params TVelDatabase::AS_Execute(const std::string& providerName, const RecordRequest& request) {
    return Transacted("AS_Execute", [&](TVelConnectionIB& connection) {
        return connection.Module().AS_Execute(providerName, request);
    });
}

// Passes the session on to those who keep a copy: the other clients and the borrowed connection.
void TVelDatabase::Publish() {
    hub_.clients.Change(ClientID(), [&](ClientInfo& client) {
        client.databaseGuid = session_.identity.guid;
        client.databaseType = session_.identity.type;
        client.userName = session_.ShortUserName();
        client.address = session_.clientAddress;
    });
    if (!connection_) return;
    ClientSession session = session_;
    session.address = connection_->Session().address;  // new parameters count from the next connection on
    connection_->SetSession(session);
}

void TVelDatabase::Announce(VELSERVERMESSAGE message, std::int32_t wParam) {
    hub_.clients.Notify(kAllClients,
                        {.senderId = ClientID(), .msg = message, .wParam = wParam, .sParam = DatabaseGUID()});
}

DatabaseListEntry TVelDatabase::SessionProject() const {
    const std::optional<DatabaseListEntry> entry = hub_.databases.FindByDatabaseName(session_.address.databaseName);
    if (!entry || entry->identity.type != DB_TYPE_PROJECT) throw EVelDatabase{"Проект не открыт"_cp};
    return *entry;
}

void TVelDatabase::RequireAddress() const {
    const DatabaseAddress& address = session_.address;
    if (address.driverName.empty() || address.databaseName.empty()) throw EVelDatabase{"Проект не открыт"_cp};
}

ConnectionLease TVelDatabase::NewConnection() {
    if (connection_) throw EVelDatabase{"Соединение с базой данных установлено"_cp};
    RequireAddress();
    return hub_.pool.GetConnection(session_);
}

TVelConnectionIB& TVelDatabase::Current() {
    if (!connection_) throw EVelDatabase{"Нет соединения с базой данных"_cp};
    if (InProgress() != 0) throw EVelDatabase{"Выполняется другая операция с базой данных"_cp};
    return *connection_;
}

// A job that has replaced the database leaves its connection closed.
TVelConnectionIB& TVelDatabase::OpenCurrent() {
    TVelConnectionIB& connection = Current();
    OpenConnection();
    return connection;
}

void TVelDatabase::OpenConnection() {
    if (!connection_) connection_ = NewConnection();
    TVelConnectionIB& connection = Current();
    try {
        connection.Connect();
    } catch (const Exception& error) {
        const std::string message = "Ошибка открытия базы данных.\r"_cp + error.Message();
        connection_.reset();
        if (dynamic_cast<const EDatabaseMissing*>(&error)) throw EDatabaseNotFound{message};
        throw EVelDatabase{message};
    }
}

}  // namespace velmora
