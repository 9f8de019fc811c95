// Reaching an OPC server of this computer by its program ID, through our remote objects: the class file names the
// program that serves it, which is started on demand. Every call has the client's deadline.
#pragma once

#include <memory>

#include "opc/client/opc_client.h"
#include "platform/remote/callback_queue.h"

namespace velmora {

// Callbacks arrive on `callbacks`; `stop` ends every wait.
ServerConnection ConnectLocalServer(const std::string& progId, std::function<void()> onLost,
                                    const std::shared_ptr<CallbackQueue>& callbacks, int stop);

}  // namespace velmora
