// The real socket service, which lets clients reach the project server through TCP.
#pragma once

#include "platform/os/io/socket.h"
#include "server/interfaces/socket_settings.h"
#include "tests/support/child_process.h"
#include "tests/support/project/test_project.h"

namespace velmora {

class RunningService {
public:
    RunningService() {
        const Endpoint service{kLoopbackAddress, kDefaultSocketServerPort};
        EXPECT_TRUE(WaitUntil([&] { return StreamSocket{}.Connect(service, {kPatience}) == IoStatus::Ok; }));
    }

    void Kill() const { process_.Kill(); }
    int Id() const { return process_.Id(); }

private:
    ChildProcess process_{{"projecthubsvc"}};
};

// Plays the main loop until the condition holds.
template <class Condition>
[[nodiscard]] bool RunUntil(Condition condition) {
    return WaitUntil([&] {
        CallbackQueue::Main()->RunPending();
        return condition();
    });
}

}  // namespace velmora
