// Carries one TCP client's packets to the project server's local socket and back, without decoding them.
// It checks the client's envelopes and holds one buffer each way, so a side that stops reading holds up only its peer.
#pragma once

#include <chrono>

#include "platform/os/io/socket.h"

namespace velmora {

// Returns when either side ends, the client has been silent for `idleLimit`, or `stop` becomes readable.
// The server is started, if need be, when the client first speaks. A bad envelope throws EInvalidPacket.
void RelayClient(const StreamSocket& client, std::chrono::milliseconds idleLimit, int stop);

}  // namespace velmora
