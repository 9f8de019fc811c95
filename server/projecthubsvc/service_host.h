// The work of the service: it keeps the project server running, lets TCP clients reach it and announces it on the LAN.
// It starts when it is made and stops when it is destroyed. Its methods belong to the thread that runs it, except
// Status(); a program with windows runs it on a thread of its own and shows that status.
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/os/wait.h"
#include "platform/remote/connection.h"
#include "server/interfaces/app_server.h"
#include "server/interfaces/socket_settings.h"
#include "server/projecthubsvc/event_log.h"
#include "server/projecthubsvc/network_server.h"
#include "server/projecthubsvc/socket_server.h"

namespace velmora {

struct ServiceOptions {
    std::chrono::milliseconds checkPeriod = std::chrono::seconds{10};
    std::chrono::milliseconds announcePeriod = kDiscoveryPeriod;
    std::chrono::milliseconds idleLimit = std::chrono::hours{12};
    ServiceEventLog log = WriteServiceEvent;
    int stop = kNoDescriptor;  // once readable, it ends Run and any check under way
};

struct ServiceStatus {
    bool serverRunning = false;
    std::optional<int> restarts;  // none before the first connection
    bool remoteAccess = false;
    std::vector<SocketClient> clients;
};

class TServiceHost {
public:
    explicit TServiceHost(ServiceOptions options);
    ~TServiceHost();

    // Checks and announces, each for the first time one period from now, until told to stop.
    void Run();
    // Takes up a changed port, starts the server if it does not run, and asks how it is.
    void Check();
    // From any thread: the thread that runs Run checks at once and then calls done; done is dropped uncalled when the
    // service stops first.
    void RequestCheck(std::function<void()> done);
    ServiceStatus Status() const;

private:
    void CheckServer();
    void AfterConnect();
    void Disconnect();
    void Guarded(const std::function<void()>& work) const;
    bool Stopping() const;

    const ServiceOptions options_;
    const bool remoteAccess_;
    std::optional<TSocketServer> socketServer_;
    TNetworkServer networkServer_;  // stays closed without remote access

    std::shared_ptr<CallbackQueue> callbacks_ = std::make_shared<CallbackQueue>();
    RemoteConnection connection_;
    std::shared_ptr<IVelAppServer> server_;
    std::atomic<bool> connected_ = false;
    std::atomic<int> connectCount_ = 0;
    bool failureLogged_ = false;  // and not yet followed by a restart

    std::mutex requestsMutex_;
    std::vector<std::function<void()>> checkRequests_;
    LocalEvent checkRequested_;
};

}  // namespace velmora
