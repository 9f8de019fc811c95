// A small stand-in for the project server. Its objects keep the list of clients, pass broadcasts on, and let one client
// at a time open a database; every member that the tests do not need refuses.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "platform/remote/server.h"
#include "server/interfaces/app_server.h"

namespace velmora {

class SampleHub {
public:
    // Serves `points` as the provider POINTS; by default a small table in memory.
    explicit SampleHub(std::shared_ptr<IProvider> points = nullptr);

    RemoteServer& Server() { return server_; }
    void Notify(std::int32_t sender, std::int32_t msg, const std::string& text);

private:
    friend class SampleAppServer;

    struct Client {
        std::string name;
        std::shared_ptr<IVelServerCallback> callback;
    };

    std::shared_ptr<IProvider> points_;
    std::mutex mutex_;
    std::map<std::int32_t, Client> clients_;
    std::int32_t lastClient_ = 0;
    std::int32_t locker_ = 0;
    RemoteServer server_;
};

}  // namespace velmora
