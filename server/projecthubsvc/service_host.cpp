#include "server/projecthubsvc/service_host.h"

#include <algorithm>

#include "platform/base/format.h"
#include "platform/base/system_info.h"
#include "platform/os/cp1251.h"
#include "platform/os/process.h"

namespace velmora {
namespace {

constexpr std::int32_t kCallbackId = 1;

class VelServerCallback final : public IVelServerCallback {
public:
    explicit VelServerCallback(std::function<void()> onShutdownRequest)
        : onShutdownRequest_(std::move(onShutdownRequest)) {}

    void OnMessage(std::int32_t, std::int32_t msg, std::int32_t, std::int32_t, const std::string&) override {
        if (msg == CM_SHUTDOWN_REQUEST) onShutdownRequest_();
    }

private:
    std::function<void()> onShutdownRequest_;
};

}  // namespace

TServiceHost::TServiceHost(ServiceOptions options)
    : options_(std::move(options)), remoteAccess_(ReadSocketServerSettings().remoteAccess) {
    socketServer_.emplace(remoteAccess_ ? kAnyAddress : kLoopbackAddress, options_.idleLimit);
    socketServer_->SetPortAndOpen(ReadSocketServerSettings().port);
    if (remoteAccess_) networkServer_.Open();

    options_.log(ServiceEvent::Started, Format("Служба сервера проектов Велмора-САУ запущена. Версия %s."_cp,
                                               GetFileVersionString({}, "FileVersion")));
    if (remoteAccess_) {
        options_.log(ServiceEvent::RemoteAccess, "Удаленный доступ к серверу проектов Велмора-САУ разрешен."_cp);
    } else {
        options_.log(ServiceEvent::RemoteAccess, "Удаленный доступ к серверу проектов Велмора-САУ запрещен."_cp);
    }
}

TServiceHost::~TServiceHost() {
    socketServer_.reset();
    networkServer_.Close();
    Disconnect();
    options_.log(ServiceEvent::Stopped, "Служба сервера проектов Велмора-САУ остановлена."_cp);
}

void TServiceHost::Run() {
    enum { kStop, kCallbacks, kDatagram, kCheckRequest };
    Deadline nextCheck = options_.checkPeriod;
    Deadline nextAnnouncement = remoteAccess_ ? Deadline{options_.announcePeriod} : kForever;
    for (;;) {
        const Deadline nextTick = std::min(nextCheck, nextAnnouncement);
        const int ready =
            WaitAny({options_.stop, callbacks_->Fd(), networkServer_.Fd(), checkRequested_.Fd()}, nextTick);
        if (ready == kStop) return;
        if (ready == kCallbacks) Guarded([this] { callbacks_->RunPending(); });
        if (ready == kDatagram) networkServer_.HandleReadable();
        if (nextAnnouncement.Passed()) {
            Guarded([this] { networkServer_.Announce(); });
            nextAnnouncement = options_.announcePeriod;
        }
        std::vector<std::function<void()>> requests;
        if (ready == kCheckRequest && checkRequested_.Take()) {
            const std::scoped_lock lock{requestsMutex_};
            requests.swap(checkRequests_);
        }
        if (!requests.empty() || nextCheck.Passed()) {
            Guarded([this] { Check(); });
            nextCheck = options_.checkPeriod;  // counted from its end, so that checks never pile up
        }
        for (const std::function<void()>& done : requests) done();
    }
}

void TServiceHost::RequestCheck(std::function<void()> done) {
    {
        const std::scoped_lock lock{requestsMutex_};
        checkRequests_.push_back(std::move(done));
    }
    checkRequested_.Set();
}

void TServiceHost::Check() {
    socketServer_->SetPortAndOpen(ReadSocketServerSettings().port);
    CheckServer();
}

void TServiceHost::CheckServer() {
    bool reached = connected_;
    try {
        if (!connected_) {
            // A server that is slow to answer under a loaded machine is not a failed one: the check waits for its
            // state as long as for any other call, and the short bound of a client's probe is not for it.
            connection_ = RemoteConnection::OpenLocal(
                kAppServerClassId,
                {.probeTimeout = kDefaultCallTimeout, .stop = options_.stop, .callbacks = callbacks_});
            server_ = connection_.Create<IVelAppServer>(kAppServerClassId);
            reached = true;
            AfterConnect();
        }
        server_->GetState();
    } catch (const std::exception& error) {
        callbacks_->RunPending();  // a server that asked to be let go before it ended has not failed
        const bool letGo = reached && !connected_;
        Disconnect();
        if (letGo || Stopping() || (failureLogged_ && !reached)) return;
        failureLogged_ = true;
        options_.log(ServiceEvent::ServerFailed, Format("Сбой сервера проектов Велмора-САУ.\r%s."_cp, error.what()));
    }
}

void TServiceHost::AfterConnect() {
    connected_ = true;
    ++connectCount_;
    server_->SetClientName("127.0.0.1\\service." + std::to_string(CurrentProcessId()));
    server_->RegisterCallback(kCallbackId, std::make_shared<VelServerCallback>([this] { Disconnect(); }));
    if (std::exchange(failureLogged_, false)) {
        options_.log(ServiceEvent::ServerRestarted, "Сервер проектов Велмора-САУ перезапущен после сбоя."_cp);
    }
}

void TServiceHost::Disconnect() {
    connected_ = false;
    server_.reset();
    connection_.Close();
}

ServiceStatus TServiceHost::Status() const {
    const int connects = connectCount_;
    return {.serverRunning = connected_,
            .restarts = connects > 0 ? std::optional{connects - 1} : std::nullopt,
            .remoteAccess = remoteAccess_,
            .clients = socketServer_->Clients()};
}

void TServiceHost::Guarded(const std::function<void()>& work) const {
    try {
        work();
    } catch (const ESocketConnectionError&) {
        // The next check reports a lost server.
    } catch (const std::exception& error) {
        options_.log(ServiceEvent::ServerFailed, error.what());
    }
}

bool TServiceHost::Stopping() const {
    return WaitAny({options_.stop}, kNoWait) == 0;
}

}  // namespace velmora
