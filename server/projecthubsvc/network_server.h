// Announces this computer as a project server on every local network. It answers no queries:
// clients learn of it from the announcements alone.
#pragma once

#include "platform/os/machine.h"
#include "server/interfaces/discovery.h"

namespace velmora {

class TNetworkServer : public TDiscoverySocket {
public:
    // The work of one tick. A socket that an error has closed is opened again.
    void Announce() {
        if (IsOpen() || Open()) Broadcast(MakeServerAnnouncement(MachineName()));
    }
};

}  // namespace velmora
