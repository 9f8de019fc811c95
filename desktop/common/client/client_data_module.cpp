#include "desktop/common/client/client_data_module.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <exception>
#include <utility>

#include "core/text/strings.h"
#include "platform/base/exception_handler.h"
#include "platform/base/format.h"
#include "platform/base/scope_exit.h"
#include "platform/base/system_info.h"
#include "platform/base/wait_cursor.h"
#include "platform/os/cp1251.h"
#include "platform/os/files.h"
#include "platform/os/folders.h"
#include "platform/os/last_error.h"
#include "platform/os/system_call.h"
#include "platform/remote/errors.h"
#include "platform/remote/net/hosts.h"
#include "server/interfaces/socket_settings.h"

namespace velmora {
namespace {

constexpr std::size_t kUploadBlockSize = 0x10000;

// The exception being handled, of the same kind but with a text before its own.
[[noreturn]] void RethrowAfter(const std::string& prefix) {
    try {
        throw;
    } catch (const ESocketConnectionError& error) {
        throw ESocketConnectionError{prefix + error.what()};
    } catch (const ERemoteError& error) {
        throw ERemoteError{prefix + error.what(), error.Code()};
    } catch (const std::exception& error) {
        throw Exception{prefix + error.what()};
    }
}

template <class Get>
auto ObtainInterface(std::string_view name, Get get) {
    try {
        return get();
    } catch (const std::exception&) {
        RethrowAfter(Format("Не удается получить интерейс \"%s\" сервера проектов. "_cp, name));
    }
}

[[noreturn]] void ThrowWriteError(int code) {
    throw EInOutError{Format("Ошибка записи файла.\rКод ошибки %d.\r%s"_cp, code, GetErrorText(code))};
}

[[noreturn]] void ThrowReadError() {
    const int code = SystemErrorFromErrno(errno);
    throw EInOutError{Format("Ошибка чтения файла.\rКод ошибки %d.\r%s"_cp, code, GetErrorText(code))};
}

// Empty at the end of the file.
Bytes ReadBlock(const Descriptor& file) {
    Bytes block(kUploadBlockSize);
    const ssize_t count = Uninterrupted([&] { return ::read(file.Fd(), block.data(), block.size()); });
    if (count < 0) ThrowReadError();
    block.resize(static_cast<std::size_t>(count));
    return block;
}

std::int64_t FileSizeOf(const Descriptor& file) {
    struct stat status {};
    return ::fstat(file.Fd(), &status) == 0 ? static_cast<std::int64_t>(status.st_size) : 0;
}

}  // namespace

TVelClientDataModule::TVelClientDataModule(RemoteOptions options)
    : ClientName(Format("%s\\%s.%d", GetComputerNameStr(), FromUtf8(RunningProgram().stem().string()), ::getpid())),
      options_(std::move(options)) {
    options_.onLost = [this, onLost = std::move(options_.onLost)] {
        Disconnect();
        if (onLost) onLost();
    };
}

void TVelClientDataModule::SetServerHost(const std::string& host) {
    if (route_ && host == host_) return;
    Disconnect();
    const SocketServerSettings settings = ReadSocketServerSettings();
    const bool local = host.empty() || (settings.localAccess && (IsLocalHostName(host) || IsLocalAddress(host)));
    host_ = host;
    route_ = Route{.local = local, .port = settings.port};
}

void TVelClientDataModule::Connect(std::string_view requiredServerVersion) {
    if (!route_) throw Exception{"Не задано имя сервера проектов"_cp};
    const WaitCursor busy;
    try {
        Reach();
        if (!requiredServerVersion.empty()) CheckServerVersion(requiredServerVersion);
    } catch (...) {
        Disconnect();
        throw;
    }
}

// A connection that has lain idle may have died unnoticed, and a server reached just now may be leaving for lack of
// clients: either failure proves nothing, and the connection is opened once more. A host that could not be reached
// at all, or that leaves the probe unanswered, is told at once, since dialling it again only doubles the wait for one
// that does not answer.
void TVelClientDataModule::Reach() {
    const auto fail = [this] { RethrowAfter(Format("Ошибка соединения с сервером проектов \"%s\".\r"_cp, host_)); };
    bool unreached = false;
    try {
        if (!server_) {
            unreached = true;
            RemoteConnection connection = Dial();
            unreached = false;
            OpenConnection(std::move(connection));
        }
        GetAppServer()->GetState();
        return;
    } catch (const ECallTimedOut&) {
        Disconnect();
        fail();
    } catch (const std::exception&) {
        Disconnect();
        if (unreached) fail();
    }
    try {
        OpenConnection(Dial());
    } catch (const std::exception&) {
        fail();
    }
}

void TVelClientDataModule::CheckServerVersion(std::string_view required) {
    const std::string version = server_->GetVersionStr("FileVersion");
    if (StrCompareVersions(version, required) <= 0) return;
    throw Exception{Format("Сервер проектов имеет устаревшую версию (версия сервера %s, требуется %s или выше)"_cp,
                           version, required)};
}

RemoteConnection TVelClientDataModule::Dial() {
    if (!route_) throw Exception{"Не задано имя сервера проектов"_cp};
    const LocalServer local = StartsLocalServer ? LocalServer::StartOnDemand : LocalServer::RunningOnly;
    if (route_->local) return RemoteConnection::OpenLocal(kAppServerClassId, options_, local);
    // A setting that is no port must not wrap round to one that is.
    const auto port = std::in_range<std::uint16_t>(route_->port) ? static_cast<std::uint16_t>(route_->port) : 0;
    try {
        RemoteConnection connection =
            RemoteConnection::OpenTcp(ConnectHostName(host_), static_cast<std::uint16_t>(port), options_);
        route_->serviceAnswered = true;
        return connection;
    } catch (const ESocketConnectionError&) {
        // Without the service nothing answers on this computer's port. The server of this computer is then reached
        // through its local socket, as with LocalAccess, which a desktop client starts when none runs and a task of a
        // node finds running or not at all; failing that, the port's own error is the one to tell. A service that has
        // answered and then went away is a loss to report, not a reason to start a server beside it.
        if (route_->serviceAnswered || (!IsLocalHostName(host_) && !IsLocalAddress(host_))) throw;
        const std::exception_ptr refused = std::current_exception();
        try {
            return RemoteConnection::OpenLocal(kAppServerClassId, options_, local);
        } catch (const std::exception&) {
            std::rethrow_exception(refused);
        }
    }
}

void TVelClientDataModule::OpenConnection(RemoteConnection connection) {
    auto server = connection.Create<IVelAppServer>(kAppServerClassId);
    if (!ClientName.empty()) server->SetClientName(ClientName);
    connection_ = std::move(connection);
    server_ = std::move(server);
    if (AfterConnect) AfterConnect();
}

void TVelClientDataModule::Disconnect() {
    if (!server_) return;
    CloseDataSets();
    if (BeforeDisconnect) RunIgnoringExceptions(BeforeDisconnect);
    connection_.Close();
    database_.reset();
    projects_.reset();
    server_.reset();
}

std::shared_ptr<IVelAppServer> TVelClientDataModule::GetAppServer() {
    if (!server_) OpenConnection(Dial());
    if (!server_) throw ESocketConnectionError{kConnectionClosedText};  // by AfterConnect
    return server_;
}

std::shared_ptr<IVelProjectList> TVelClientDataModule::GetProjectListIntf() {
    if (!projects_) projects_ = ObtainInterface("IVelProjectList", [this] { return GetAppServer()->ProjectList(); });
    return projects_;
}

std::shared_ptr<IVelDatabase> TVelClientDataModule::GetDatabase() {
    if (!database_) database_ = ObtainInterface("IVelDatabase", [this] { return GetAppServer()->ActiveDatabase(); });
    return database_;
}

TClientDataSet2& TVelClientDataModule::AddDataSet(const std::string& providerName) {
    TClientDataSet2& dataSet = *dataSets_.emplace_back(std::make_unique<TClientDataSet2>());
    dataSet.Name = providerName;
    dataSet.ProviderName = providerName;
    dataSet.RemoteServer = [this] { return GetDatabase(); };
    return dataSet;
}

void TVelClientDataModule::CloseDataSets() {
    for (std::size_t i = 0; i < dataSets_.size(); ++i) RunIgnoringExceptions([&] { dataSets_[i]->Close(); });
}

void TVelClientDataModule::CloseProject() {
    if (!IsConnected()) return;
    CloseDataSets();
    RunIgnoringExceptions([this] { GetProjectListIntf()->Close(); });
}

void TVelClientDataModule::CloseArchive() {
    if (!IsConnected()) return;
    CloseDataSets();
    RunIgnoringExceptions([this] { GetAppServer()->CloseDatabase(); });
}

TStringList TVelClientDataModule::GetProjectNames(std::int32_t attributes) {
    Connect();
    TStringList projects;
    projects.SetCommaText(GetProjectListIntf()->GetProjectList(attributes));
    return projects;
}

void TVelClientDataModule::OpenDatabase(std::int32_t databaseType, const std::string& driverName,
                                        const std::string& databaseName, const std::string& params,
                                        std::int32_t attributes, std::string& projectName, std::string& databaseGuid) {
    GetAppServer()->OpenDatabase(databaseType, driverName, databaseName, params, attributes, projectName, databaseGuid);
}

std::string TVelClientDataModule::UploadFile(const std::filesystem::path& localFile, const std::string& prefix) {
    const Descriptor file = OpenLockedFile(localFile, FileAccess::Read, FileLock::Shared);
    if (!file) ThrowReadError();
    return UploadFile(file, prefix);
}

std::string TVelClientDataModule::UploadFile(const Descriptor& file, const std::string& prefix) {
    const auto server = GetAppServer();
    std::string serverFile;
    const std::int32_t fileId = server->FileCreateTmp(prefix, serverFile);
    try {
        const std::int64_t size = FileSizeOf(file);
        std::int64_t done = 0;
        for (;;) {
            const Bytes block = ReadBlock(file);
            if (!block.empty()) server->FileWrite(fileId, block, static_cast<std::int32_t>(block.size()));
            done += static_cast<std::int64_t>(block.size());
            ReportProgress(DB_PROGRESS_UPLOAD, done, size);
            if (block.empty()) break;
        }
    } catch (const std::exception&) {
        // The caller never learns the name, so nobody else could remove the fragment.
        RunIgnoringExceptions([&] { server->FileClose(fileId); });
        DeleteServerFile(serverFile);
        throw;
    }
    server->FileClose(fileId);
    return serverFile;
}

void TVelClientDataModule::DownloadFile(const std::string& serverFile, const std::filesystem::path& localFile,
                                        const DownloadPlace& place) {
    FileReplacement copy{localFile, place.mode};
    if (!copy) ThrowWriteError(SystemErrorFromErrno(errno));
    const auto server = GetAppServer();
    const std::int32_t fileId = server->FileOpen(serverFile);
    const ScopeExit closeServerFile{[&] { RunIgnoringExceptions([&] { server->FileClose(fileId); }); }};
    std::int32_t sizeHigh = 0;
    const std::uint32_t sizeLow = static_cast<std::uint32_t>(server->FileSize(fileId, sizeHigh));
    const std::int64_t size = (static_cast<std::int64_t>(sizeHigh) << 32) | sizeLow;
    std::int64_t done = 0;
    for (;;) {
        Bytes block;
        const std::int32_t count = server->FileRead(fileId, block, static_cast<std::int32_t>(kUploadBlockSize));
        if (count > 0) {
            if (static_cast<std::size_t>(count) > block.size()) ThrowWriteError(EIO);
            if (!WriteToFile(copy.Fd(), std::span{block}.first(static_cast<std::size_t>(count)))) {
                ThrowWriteError(SystemErrorFromErrno(errno));
            }
            done += count;
        }
        ReportProgress(DB_PROGRESS_DOWNLOAD, done, size);
        if (count <= 0) break;
    }
    if (!copy.Commit(place.previous)) ThrowWriteError(SystemErrorFromErrno(errno));
}

// In 64 bits, so that a file beyond 4 GB stays within 0 to 100; a file that grows while it is sent, such as a log
// still being written, shows 100 for what lies beyond the size it had at the start.
void TVelClientDataModule::ReportProgress(VELDBPROGRESS direction, std::int64_t done, std::int64_t total) const {
    if (total > 0 && OnTransferProgress) {
        OnTransferProgress(direction, static_cast<int>(std::min<std::int64_t>(done * 100 / total, 100)));
    }
}

void TVelClientDataModule::DeleteServerFile(const std::string& fileName) {
    RunIgnoringExceptions([&] { GetAppServer()->FileDelete(fileName); });
}

}  // namespace velmora
