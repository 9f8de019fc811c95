// What a client implements to hear from the project server. The server's call only queues the message and never
// fails; in the client it runs on the connection's callback queue, in the order of sending.
#pragma once

#include <cstdint>
#include <string>

#include "platform/remote/remote_object.h"
#include "server/interfaces/constants.h"

namespace velmora {

class IVelServerCallback : public virtual RemoteObject {
public:
    static const InterfaceInfo& Interface();

    // `msg` is a VELSERVERMESSAGE, and the sender is a client's number, or 0 for the server itself.
    virtual void OnMessage(std::int32_t senderId, std::int32_t msg, std::int32_t wParam, std::int32_t lParam,
                           const std::string& sParam) = 0;
};

}  // namespace velmora
