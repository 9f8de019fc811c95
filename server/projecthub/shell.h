// The life of the project server: its start, its periodic chores on the main thread, and its orderly end.
// One that was started on demand also ends when its last client has gone.
#pragma once

#include <memory>
#include <mutex>

#include "platform/os/wait.h"
#include "platform/remote/server.h"
#include "server/interfaces/app_server.h"
#include "server/projecthub/conf/conf_server.h"
#include "server/projecthub/hub.h"

namespace velmora {

class Shell {
public:
    Shell(HubSettings settings, bool onDemand);

    // Until `stop` becomes readable. Throws when the server cannot start.
    void Run(int stop);

private:
    void LogStart() const;
    void RemoveAbandonedRestores() const;
    void Serve(int stop);
    std::shared_ptr<IVelAppServer> Admit();
    bool LeaveIfIdle();
    void EndDatabases();
    void ShutDown();

    const bool onDemand_;
    LocalEvent lastClientGone_;
    std::mutex admission_;  // a client is either admitted before the server leaves, or finds it gone
    bool leftIdle_ = false;
    Hub hub_;
    TConfServer confServer_{hub_};
    RemoteServer objects_;
};

}  // namespace velmora
