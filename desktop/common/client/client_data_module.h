// A desktop program's connection to a project server, with the data sets that read through it.
// It belongs to one thread. Closing or losing the connection closes the data sets, and closing never throws.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "desktop/common/client/client_data_set2.h"
#include "platform/base/string_list.h"
#include "platform/os/descriptor.h"
#include "platform/remote/connection.h"
#include "server/interfaces/app_server.h"

namespace velmora {

class TVelClientDataModule {
public:
    // On any thread but the main one, the options must name a callback queue of that thread.
    explicit TVelClientDataModule(RemoteOptions options = {});
    TVelClientDataModule(const TVelClientDataModule&) = delete;
    TVelClientDataModule& operator=(const TVelClientDataModule&) = delete;
    virtual ~TVelClientDataModule() = default;

    std::string ClientName;  // as the server lists it; at first computer\program.process
    std::function<void()> AfterConnect, BeforeDisconnect;
    // A desktop client starts this computer's server when its local socket is to be taken, with local access or when
    // nothing answers on the port. A task of a node reaches only a server that runs, and reports it missing otherwise.
    bool StartsLocalServer = true;

    // An empty host means the local socket, and so does this computer when the settings allow local access.
    // Another host ends the present connection.
    void SetServerHost(const std::string& host);
    const std::string& ServerHost() const { return host_; }
    bool UsesLocalSocket() const { return route_ && route_->local; }

    // Also checks that an open connection is alive, and opens it anew if not. A failure leaves it closed.
    void Connect(std::string_view requiredServerVersion = {});
    void Disconnect();
    bool IsConnected() const { return connection_.IsConnected(); }

    // These connect on demand.
    std::shared_ptr<IVelAppServer> GetAppServer();
    std::shared_ptr<IVelProjectList> GetProjectListIntf();
    std::shared_ptr<IVelDatabase> GetDatabase();

    // A closed data set over a provider of the open database, which lives as long as the module.
    TClientDataSet2& AddDataSet(const std::string& providerName);
    void CloseDataSets();
    void CloseProject();
    void CloseArchive();

    // GUID=name of each project that the VELDBATTRIBUTES select.
    TStringList GetProjectNames(std::int32_t attributes);
    void OpenDatabase(std::int32_t databaseType, const std::string& driverName, const std::string& databaseName,
                      const std::string& params, std::int32_t attributes, std::string& projectName,
                      std::string& databaseGuid);

    // After each block of a transfer: DB_PROGRESS_UPLOAD or DB_PROGRESS_DOWNLOAD, and the per cent moved so far.
    // Not called for an empty file. What it throws ends the transfer.
    std::function<void(VELDBPROGRESS direction, int percent)> OnTransferProgress;

    // Gives the name of the copy in the server's temporary folder.
    std::string UploadFile(const std::filesystem::path& localFile, const std::string& prefix);
    std::string UploadFile(const Descriptor& file, const std::string& prefix);  // from where it stands
    void DeleteServerFile(const std::string& fileName);
    // How a downloaded copy takes the local file's place.
    struct DownloadPlace {
        std::optional<mode_t> mode;      // else that of the file it replaces
        std::filesystem::path previous;  // where the file it replaces stays; empty: that file goes
    };
    // The copy is written beside the local file and takes its name only once complete; a failure leaves the local
    // file as it was.
    void DownloadFile(const std::string& serverFile, const std::filesystem::path& localFile,
                      const DownloadPlace& place = {});

private:
    struct Route {
        bool local = false;
        int port = 0;
        bool serviceAnswered = false;  // the port has answered once since the host was set
    };

    void OpenConnection(RemoteConnection connection);
    RemoteConnection Dial();
    void Reach();
    void CheckServerVersion(std::string_view required);
    void ReportProgress(VELDBPROGRESS direction, std::int64_t done, std::int64_t total) const;

    RemoteOptions options_;
    std::string host_;
    std::optional<Route> route_;
    RemoteConnection connection_;
    std::shared_ptr<IVelAppServer> server_;  // from opening until Disconnect, even when the connection is lost
    std::shared_ptr<IVelProjectList> projects_;
    std::shared_ptr<IVelDatabase> database_;
    std::vector<std::unique_ptr<TClientDataSet2>> dataSets_;
};

}  // namespace velmora
