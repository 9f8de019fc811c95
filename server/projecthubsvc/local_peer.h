// Whether a TCP client is a user of this computer who may reach the project server's local socket in any case.
// Such a client is passed on as one of the local socket: a loopback address alone proves nothing, since any user of
// the computer, or a program forwarding another computer's traffic, can connect from it.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <optional>

#include "platform/os/io/socket.h"

namespace velmora {

// The owner of the other end of a TCP connection whose both ends are sockets of this computer and this network
// namespace, as the kernel tells; none for a client of another computer, or when the kernel does not tell.
std::optional<uid_t> LocalPeerUser(const StreamSocket& client);

// True when the user may connect to the Unix socket at `path`: its owner, a member of its group, or root.
bool MayConnectTo(uid_t user, const std::filesystem::path& path);

}  // namespace velmora
