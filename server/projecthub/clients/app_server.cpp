#include "server/projecthub/clients/app_server.h"

#include <unistd.h>

#include <algorithm>

#include "platform/base/file_names.h"
#include "platform/base/strings.h"
#include "platform/base/system_info.h"
#include "platform/os/folders.h"
#include "server/projecthub/connection/connection.h"
#include "server/projecthub/connection/drivers.h"
#include "server/projecthub/connection/system_tables.h"
#include "server/projecthub/hub.h"
#include "server/projecthub/projects/project_list.h"
#include "server/projecthub/setup/stamps.h"

namespace velmora {
namespace {

constexpr std::string_view kAgentName = "127.0.0.1\\agent";
constexpr int kHalfBits = 32;

TStringList InfoLines(const ClientInfo& client) {
    return {Format("ClientID=%d", client.id),
            "ClientName=" + client.DisplayName(),
            "ConnectTime=" + FullStamp(client.connectTime),
            "ActiveDatabase=" + client.databaseGuid,
            "DatabaseGUID=" + client.databaseGuid,
            Format("DatabaseType=%d", client.databaseType),
            "UserName=" + client.userName};
}

// Other clients read the connections as lines of an ini text, and the log as lines: a name with a line break in it
// would make lines of its own there, another client's among them.
std::string OneLine(std::string name) {
    std::ranges::replace_if(
        name, [](char c) { return static_cast<unsigned char>(c) < ' '; }, ' ');
    return name;
}

std::int32_t SplitSize(std::int64_t size, Out<std::int32_t> high) {
    high = static_cast<std::int32_t>(size >> kHalfBits);
    return static_cast<std::int32_t>(size);
}

// Nothing when the session's driver cannot open its database.
std::optional<DatabaseIdentity> TryDriver(Hub& hub, const ClientSession& session) {
    const ConnectionLease connection = hub.pool.GetConnection(session);
    try {
        connection->Connect();
        connection->StartTransaction(TransactionMode::ReadOnly);
        const DatabaseIdentity identity = ReadIdentity(connection->Transaction());
        connection->Disconnect();
        return identity;
    } catch (const Exception& error) {
        ServerTrace("<%d> Driver \"%s\" is not compatible with database \"%s. %s", session.clientId,
                    session.address.driverName, session.address.databaseName, error.Message());
        return std::nullopt;
    }
}

// Of the drivers that open the database, the first that knows its extension, or else just the first.
ClientSession FindDriver(Hub& hub, std::int32_t clientId, const std::string& databaseName) {
    CheckDatabaseName(DB_TYPE_TEMPORARY, databaseName);
    const std::string pattern = '*' + ExtractFileExtEx(databaseName, true);
    std::optional<ClientSession> first;
    for (const std::string_view driver : kDriverNames) {
        ClientSession session{.clientId = clientId,
                              .address = {std::string{driver}, databaseName, DefaultDriverParams(driver)}};
        const std::optional<DatabaseIdentity> identity = TryDriver(hub, session);
        if (!identity) continue;
        session.identity = *identity;
        if (ContainsText(DriverFilter(driver), pattern)) return session;
        if (!first) first = session;
    }
    return first.value_or(ClientSession{});
}

}  // namespace

TAppServer::TAppServer(Hub& hub, ClientOrigin origin)
    : hub_{hub}, clientId_{hub.clients.Add()}, database_{hub, clientId_, std::move(origin)} {
    ServerTrace("<%d> Server instance created ", clientId_);
    Announce(ClientChange::Connected);
}

TAppServer::~TAppServer() {
    try {
        CloseDatabase();
    } catch (const std::exception& error) {
        ServerLogCallError(clientId_, "TAppServer.Destroy", error);
    }
    // Nobody else knows the names of its uploads, packages and logs.
    hub_.tempFiles.ClientGone(clientId_);
    for (const std::string& guid : hub_.trialEntries.ClientGone(clientId_)) DropProjectEntry(hub_, clientId_, guid);
    ServerLogFmt(DebugMode() ? "<%d> Server instance destroyed" : "<%d> Подключение удалено"_cp, clientId_);
    hub_.clients.Remove(clientId_);
    Announce(ClientChange::Disconnected);
}

std::string TAppServer::ClientName() {
    return Traced("Get_ClientName", clientName_.empty() ? std::to_string(clientId_) : clientName_);
}

void TAppServer::SetClientName(const std::string& given) {
    const std::string value = OneLine(given);
    ServerLogFmt(DebugMode() ? "<%d> IVelAppServer.Set_ClientName( [in]Value=\"%s\" )"
                             : "<%d> Создано подключение для \"%s\""_cp,
                 clientId_, value);
    if (std::exchange(clientName_, value) == value) return;
    hub_.clients.Change(clientId_, [&](ClientInfo& client) { client.name = value; });
    Announce(ClientChange::Renamed);
}

std::shared_ptr<IVelProjectList> TAppServer::ProjectList() {
    return std::make_shared<TVelProjectList>(hub_, shared_from_this());
}

std::string TAppServer::GetLocation() {
    return Traced("GetLocation", PathText(RunningProgram()));
}

std::string TAppServer::GetLogFileName() {
    return Traced("GetLogFileName", PathText(ServerLogFile()));
}

std::string TAppServer::GetVersionStr(const std::string& key) {
    return Traced("GetVersionStr", GetFileVersionString({}, key));
}

void TAppServer::RegisterCallback(std::int32_t callbackId, const std::shared_ptr<IVelServerCallback>& callback) {
    ServerTrace("<%d> IVelAppServer.RegisterCallback( [in]CallbackID=%d )", clientId_, callbackId);
    hub_.clients.SetCallback(clientId_, callback);
}

void TAppServer::UnregisterCallback(std::int32_t callbackId) {
    ServerTrace("<%d> IVelAppServer.UnregisterCallback( [in]CallbackID=%d )", clientId_, callbackId);
    hub_.clients.SetCallback(clientId_, nullptr);
}

std::shared_ptr<IVelDatabase> TAppServer::ActiveDatabase() {
    return {shared_from_this(), &database_};
}

void TAppServer::OpenDatabase(std::int32_t databaseType, const std::string& driverName, const std::string& databaseName,
                              const std::string& params, std::int32_t attributes, std::string& projectName,
                              std::string& databaseGuid) {
    ServerTrace(
        "<%d> IVelAppServer.OpenDatabase( [in]DatabaseType=%d, [in]DriverName=\"%s\", [in]DatabaseName=\"%s\", "
        "[in]Params=\"%s\", [in]Attributes=0x%0.8x, [var]ProjectName=\"%s\", [var]DatabaseGUID=\"%s\" )",
        clientId_, databaseType, driverName, databaseName, MaskPasswords(params), attributes, projectName,
        databaseGuid);
    const DatabaseListEntry entry = LoggedCall(clientId_, "IVelAppServer.OpenDatabase", [&] {
        return database_.RegisterAndBind({.identity = {.guid = databaseGuid, .type = databaseType},
                                          .projectName = projectName,
                                          .attributes = attributes,
                                          .address = {driverName, databaseName, params}});
    });
    projectName = entry.projectName;
    databaseGuid = entry.identity.guid;
    if (!DebugMode())
        ServerLogFmt("<%d> Открытие %s \"%s\""_cp, clientId_, DatabaseTypeName(databaseType), projectName);
}

void TAppServer::CloseDatabase() {
    ServerTrace("<%d> IVelAppServer.CloseDatabase()", clientId_);
    const DatabaseIdentity closed{database_.DatabaseGUID(), database_.DatabaseType()};
    LoggedCall(clientId_, "IVelAppServer.CloseDatabase", [&] { database_.Unbind(); });
    if (closed.guid.empty()) return;
    if (!DebugMode()) ServerLogFmt("<%d> Закрытие %s"_cp, clientId_, DatabaseTypeName(closed.type));

    TVelDatabaseList& list = hub_.databases;
    const auto lock = list.LockList();
    const std::optional<DatabaseListEntry> entry = list.Find(closed.guid);
    const bool isArchive = entry && entry->identity.type == DB_TYPE_ARCHIVE;
    if (isArchive && !list.IsUsedByOthers(closed.guid, clientId_)) list.Delete(closed.guid);
}

std::string TAppServer::GetProjectsDir() {
    return Traced("GetProjectsDir", PathText(hub_.settings.projectsFolder));
}

std::string TAppServer::GetDriverList() {
    return Traced("GetDriverList", DriverList());
}

std::string TAppServer::GetDriverFilter(const std::string& driverName) {
    return Traced("GetDriverFilter", DriverFilter(driverName));
}

void TAppServer::Broadcast(std::int32_t clientId, std::int32_t msg, std::int32_t wParam, std::int32_t lParam,
                           const std::string& sParam) {
    ServerTrace("<%d> IVelAppServer.Broadcast( [in]ClientID=%d, [in]Msg=%d )", clientId_, clientId, msg);
    LoggedCall(clientId_, "IVelAppServer.Broadcast", [&] {
        hub_.clients.Notify(clientId, {clientId_, msg, wParam, lParam, sParam});
    });
}

std::string TAppServer::GetClientList() {
    TStringList lines;
    for (const ClientInfo& client : hub_.clients.List()) lines.Add(Format("%d=%s", client.id, client.DisplayName()));
    return Traced("GetClientList", lines.CommaText());
}

std::string TAppServer::GetClientInfo(std::int32_t clientId) {
    const std::vector<ClientInfo> clients = hub_.clients.List();
    const auto found = std::ranges::find(clients, clientId, &ClientInfo::id);
    return Traced("GetClientInfo", found == clients.end() ? "" : InfoLines(*found).CommaText());
}

std::int32_t TAppServer::GetClientCount(bool includeAgents) {
    const auto counts = [&](const ClientInfo& client) {
        return includeAgents || !ContainsText(client.name, kAgentName);
    };
    const auto count = static_cast<std::int32_t>(std::ranges::count_if(hub_.clients.List(), counts));
    ServerTrace("<%d> IVelAppServer.GetClientCount( [in]IncludeAgents=%d, [out]ClientCount=%d )", clientId_,
                includeAgents, count);
    return count;
}

std::string TAppServer::GetClientsInfo() {
    TStringList lines;
    for (const ClientInfo& client : hub_.clients.List()) {
        lines.Add(Format("[%d]", client.id));
        lines.AddStrings(InfoLines(client));
    }
    return Traced("GetClientsInfo", lines.CommaText());
}

template <class Work>
auto TAppServer::FileCall(std::string_view member, std::string_view file, const Work& work) const {
    ServerTrace("<%d> TVelAppServer.%s( [in]File=\"%s\" )", clientId_, member, file);
    return LoggedCall(clientId_, Format("TVelAppServer.%s", member), work);
}

std::int32_t TAppServer::FileCreate(const std::string& fileName) {
    return FileCall("FileCreate", fileName, [&] {
        const std::filesystem::path file = hub_.settings.TempFile(fileName);
        std::error_code missing;
        if (std::filesystem::exists(file, missing) && !hub_.tempFiles.Owns(clientId_, file)) {
            errno = EEXIST;
            throw EVelAppServer{Format("Ошибка создания файла \"%s\".\r\n%s"_cp, PathText(file), SystemErrorLines())};
        }
        return CreateOwnFile(file);
    });
}

std::int32_t TAppServer::FileCreateTmp(const std::string& prefix, Out<std::string> fileName) {
    return FileCall("FileCreateTmp", prefix, [&] {
        const std::filesystem::path file = CreateTempFileName(hub_.settings.tempFolder, NamePart(prefix));
        fileName = PathText(file);
        return CreateOwnFile(file);
    });
}

std::int32_t TAppServer::CreateOwnFile(const std::filesystem::path& file) {
    hub_.tempFiles.Adopt(clientId_, file);
    return files_.Create(file);
}

std::int32_t TAppServer::FileOpen(const std::string& fileName) {
    return FileCall("FileOpen", fileName, [&] {
        return files_.Open(hub_.tempFiles.RequireOwn(clientId_, hub_.settings.TempFile(fileName)));
    });
}

std::int32_t TAppServer::FileRead(std::int32_t fileId, Out<Bytes> buffer, std::int32_t bytesToRead) {
    return FileCall("FileRead", std::to_string(fileId), [&] { return files_.Read(fileId, *buffer, bytesToRead); });
}

std::int32_t TAppServer::FileWrite(std::int32_t fileId, const Bytes& buffer, std::int32_t bytesToWrite) {
    FileCall("FileWrite", std::to_string(fileId), [&] {
        const std::int64_t size = files_.SizeAfterWrite(fileId, bytesToWrite);
        if (fileId != -1 && !hub_.tempFiles.Grow(files_.Path(fileId), size, hub_.settings.clientFilesLimit)) {
            errno = EDQUOT;
            throw EVelAppServer{Format("Ошибка записи файла.\r\n%s"_cp, SystemErrorLines())};
        }
        files_.Write(fileId, buffer, bytesToWrite);
    });
    return bytesToWrite;
}

void TAppServer::FileClose(std::int32_t fileId) {
    FileCall("FileClose", std::to_string(fileId), [&] { files_.Close(fileId); });
}

std::int32_t TAppServer::FileSeek(std::int32_t fileId, std::int32_t offset, std::int32_t origin) {
    return FileCall("FileSeek", std::to_string(fileId), [&] { return files_.Seek(fileId, offset, origin); });
}

bool TAppServer::FileDelete(const std::string& fileName) {
    return FileCall("FileDelete", fileName, [&] {
        const std::filesystem::path file = hub_.settings.TempFile(fileName);
        if (!hub_.tempFiles.Owns(clientId_, file)) return false;
        hub_.tempFiles.Forget(file);
        return unlink(file.c_str()) == 0;
    });
}

std::int32_t TAppServer::FileSize(std::int32_t fileId, Out<std::int32_t> sizeHigh) {
    return FileCall("FileSize", std::to_string(fileId), [&] { return SplitSize(files_.Size(fileId), sizeHigh); });
}

bool TAppServer::FileExists(const std::string& fileName, Out<std::int32_t> sizeHigh, Out<std::int32_t> sizeLow) {
    return FileCall("FileExists", fileName, [&] {
        const std::filesystem::path file = hub_.settings.TempFile(fileName);
        std::error_code missing = hub_.tempFiles.Owns(clientId_, file)
                                      ? std::error_code{}
                                      : std::make_error_code(std::errc::no_such_file_or_directory);
        const std::uintmax_t size = missing ? 0 : std::filesystem::file_size(file, missing);
        sizeLow = SplitSize(missing ? 0 : static_cast<std::int64_t>(size), sizeHigh);
        return !missing;
    });
}

std::string TAppServer::GetCompatibleDriver(const std::string& driverName) {
    return Traced("GetCompatibleDriver", CompatibleDriver(driverName));
}

bool TAppServer::GetCompatibilityTest(const std::string& driverName1, const std::string& driverName2) {
    ServerTrace("<%d> IVelAppServer.GetCompatibilityTest( [in]DriverName1=\"%s\", [in]DriverName2=\"%s\" )", clientId_,
                driverName1, driverName2);
    return AreDriversCompatible(driverName1, driverName2);
}

void TAppServer::TestDatabase(const std::string& databaseName, Out<std::string> driverName, Out<std::string> params,
                              Out<std::int32_t> databaseType, Out<std::string> databaseGuid) {
    const ClientSession found =
        LoggedCall(clientId_, "IVelAppServer.TestDatabase", [&] { return FindDriver(hub_, clientId_, databaseName); });
    driverName = Traced("TestDatabase", found.address.driverName);
    params = found.address.params;
    databaseType = found.identity.type;
    databaseGuid = found.identity.guid;
}

void TAppServer::Announce(ClientChange change) const {
    hub_.clients.Notify(kAllClients,
                        {.senderId = clientId_, .msg = CM_CLIENTS_CHANGE, .wParam = static_cast<std::int32_t>(change)});
}

std::string TAppServer::Traced(std::string_view member, std::string result) const {
    ServerTrace("<%d> IVelAppServer.%s( [out]Result=\"%s\" )", clientId_, member, TraceCut(result));
    return result;
}

}  // namespace velmora
