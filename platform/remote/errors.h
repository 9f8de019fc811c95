// How a remote call fails. Whatever a method throws reaches its caller as ERemoteError with the same text;
// the two kinds that callers must tell apart have classes of their own.
#pragma once

#include <cstdint>
#include <string>

#include "platform/base/exception.h"

namespace velmora {

inline constexpr auto kRemoteUnexpected = static_cast<std::int32_t>(0x8000FFFF);  // an exception without a code
inline constexpr auto kRemoteNoInterface = static_cast<std::int32_t>(0x80004002);
inline constexpr auto kRemoteMemberNotFound = static_cast<std::int32_t>(0x80020003);
inline constexpr auto kRemoteClassNotAvailable = static_cast<std::int32_t>(0x80040111);
inline constexpr auto kRemoteDisconnected = static_cast<std::int32_t>(0x80010108);

class ERemoteError : public Exception {
public:
    explicit ERemoteError(const std::string& message, std::int32_t code = kRemoteUnexpected)
        : Exception(message), code_(code) {}

    std::int32_t Code() const { return code_; }

private:
    std::int32_t code_;
};

// The database file that the call needs does not exist. A server throws it, and its client catches it.
class EDatabaseNotFound : public ERemoteError {
public:
    using ERemoteError::ERemoteError;
};

// The connection could not be made or is lost for good. A call that was under way may or may not have run.
class ESocketConnectionError : public Exception {
public:
    using Exception::Exception;
};

// The peer broke the wire format, which ends the connection.
class EInvalidPacket : public ESocketConnectionError {
public:
    EInvalidPacket() : ESocketConnectionError("Invalid data packet") {}
};

inline constexpr char kConnectionClosedText[] = "Connection closed";
inline constexpr char kTimedOutText[] = "Connection timed out";

// A call passed its deadline without an answer, which ends the connection.
class ECallTimedOut : public ESocketConnectionError {
public:
    ECallTimedOut() : ESocketConnectionError(kTimedOutText) {}
};

}  // namespace velmora
