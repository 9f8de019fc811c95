// The texts of socket errors, by the numbers that SocketErrorFromErrno gives (platform/os/last_error.h).
#pragma once

#include <cerrno>
#include <string>

namespace velmora {

std::string WinSockErrorText(int code);

// Throws ESocketConnectionError with the text of this errno.
[[noreturn]] void ThrowSocketError(int number = errno);

}  // namespace velmora
