// The calling thread's last-error slot and the system codes that it holds.
// A function that fails returns -1 (or nothing) and leaves its code here; read it right after the failing call.
#pragma once

#include <cerrno>
#include <string>

#include "platform/os/export.h"

namespace velmora {

// These numbers are printed in journals and compared by callers: they never change.
enum SystemError : int {
    kErrorNone = 0,
    kErrorFileNotFound = 2,
    kErrorPathNotFound = 3,
    kErrorTooManyOpenFiles = 4,
    kErrorAccessDenied = 5,
    kErrorInvalidHandle = 6,
    kErrorNotEnoughMemory = 8,
    kErrorBadFormat = 11,
    kErrorBadUnit = 20,
    kErrorSharingViolation = 32,
    kErrorNotSupported = 50,
    kErrorFileExists = 80,
    kErrorInvalidParameter = 87,
    kErrorBrokenPipe = 109,
    kErrorDiskFull = 112,
    kErrorCallNotImplemented = 120,
    kErrorInvalidName = 123,
    kErrorWaitNoChildren = 128,
    kErrorDirNotEmpty = 145,
    kErrorBusy = 170,
    kErrorInvalidAddress = 487,
    kErrorProcessAborted = 1067,
    kErrorPossibleDeadlock = 1131,
    kErrorInvalidThreadId = 1444,
    kErrorTimeout = 1460,

    kErrorWouldBlock = 10035,
    kErrorMessageTooLong = 10040,
    kErrorAddressInUse = 10048,
    kErrorConnectionAborted = 10053,
    kErrorConnectionReset = 10054,
    kErrorNotConnected = 10057,
    kErrorConnectionTimedOut = 10060,
    kErrorConnectionRefused = 10061,
    kErrorHostNotFound = 11001,
};

// An errno that has no system code of the same meaning is stored as this base plus its number.
inline constexpr int kErrorErrnoBase = 20000;

VELMORA_API int GetSystemError() noexcept;
VELMORA_API void SetSystemError(int code) noexcept;

VELMORA_API int SystemErrorFromErrno(int number) noexcept;
// For a failed socket call, where EACCES, EINVAL, EMFILE and the like have socket codes of their own.
VELMORA_API int SocketErrorFromErrno(int number) noexcept;

// Without a final dot; "Unknown error N" for a code that has no text.
VELMORA_API std::string SystemErrorText(int code);

inline void SetErrorFromErrno(int number = errno) noexcept {
    SetSystemError(SystemErrorFromErrno(number));
}

// Store the code and give -1: `return FailWith(kErrorTimeout);`
inline int FailWith(int systemError) noexcept {
    SetSystemError(systemError);
    return -1;
}

inline int FailWithErrno(int number = errno) noexcept {
    return FailWith(SystemErrorFromErrno(number));
}

}  // namespace velmora
