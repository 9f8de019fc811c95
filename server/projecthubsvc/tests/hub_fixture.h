// A home of its own in which the class of the project server is served by the sample server, and clients of it.
#pragma once

#include <gmock/gmock.h>

#include "platform/base/format.h"
#include "platform/os/files.h"
#include "platform/os/folders.h"
#include "platform/os/process.h"
#include "platform/remote/activation.h"
#include "platform/remote/connection.h"
#include "server/interfaces/app_server.h"
#include "server/interfaces/socket_settings.h"
#include "tests/support/sandbox.h"
#include "tests/support/wait_until.h"

namespace velmora {

inline constexpr Endpoint kServiceEndpoint{kLoopbackAddress, kDefaultSocketServerPort};

enum class Route { Local, Tcp };

inline bool Listens(Endpoint endpoint) {
    return StreamSocket{}.Connect(endpoint, {kPatience}) == IoStatus::Ok;
}

struct HubClient {
    explicit HubClient(Route route, RemoteOptions options = {})
        : connection(route == Route::Local ? RemoteConnection::OpenLocal(kAppServerProgId, options)
                                           : RemoteConnection::OpenTcp("127.0.0.1", kDefaultSocketServerPort, options)),
          server(connection.Create<IVelAppServer>(kAppServerProgId)) {}

    Process ServerProcess() const { return Process::Open(std::stoi(server->GetLocation())); }

    RemoteConnection connection;
    std::shared_ptr<IVelAppServer> server;
};

class HubHome : public testing::Test {
protected:
    HubHome() { WriteClassFile(); }

    ~HubHome() override {
        const std::filesystem::path socket = RequireClassFile(kAppServerClassId).SocketPath();
        if (StreamSocket{}.ConnectLocal(socket, {kPatience}) == IoStatus::Ok) KillServer();
    }

    void WriteClassFile(bool sockets = true, const std::string& program = "sample_hub") const {
        const std::string path = RunningProgram().replace_filename(program).string();
        Write(home.Path() / "etc/classes/hub.class", Format("[Class]\nClassID=%s\nProgID=%s\nProgram=%s\nSockets=%d\n",
                                                            kAppServerClassId, kAppServerProgId, path, int{sockets}));
    }

    static void WriteSettings(const std::string& lines) { Write(ProjectHubIniPath(), "[SocketServer]\n" + lines); }

    static void Write(const std::filesystem::path& path, const std::string& text) {
        ASSERT_TRUE(EnsureFolder(path.parent_path()) && ReplaceFile(path, text));
    }

    static void KillServer() {
        const Process server = HubClient{Route::Local}.ServerProcess();
        EXPECT_TRUE(server.Kill() && server.WaitForEnd(kPatience));
    }

    ScopedHome home;
};

}  // namespace velmora
