#include "platform/os/last_error.h"

#include <algorithm>
#include <cstring>
#include <span>

namespace velmora {
namespace {

constexpr int kNoErrno = 0;

struct KnownError {
    int code;
    int errnoNumber;
    const char* text;
};

constexpr KnownError kSystemErrors[] = {
    {kErrorNone, kNoErrno, "The operation completed successfully"},
    {kErrorFileNotFound, ENOENT, "No such file or object"},
    {kErrorPathNotFound, ENOTDIR, "No such folder"},
    {kErrorTooManyOpenFiles, EMFILE, "Too many open files"},
    {kErrorTooManyOpenFiles, ENFILE, "Too many open files"},
    {kErrorAccessDenied, EACCES, "Access is denied"},
    {kErrorAccessDenied, EPERM, "Access is denied"},
    {kErrorInvalidHandle, EBADF, "Invalid handle"},
    {kErrorNotEnoughMemory, ENOMEM, "Not enough memory"},
    {kErrorBadFormat, ENOEXEC, "Invalid format"},
    {kErrorBadUnit, ENODEV, "No such device"},
    {kErrorSharingViolation, kNoErrno, "The file is in use by another process"},
    {kErrorNotSupported, ENOTSUP, "The request is not supported"},
    {kErrorFileExists, EEXIST, "The file or object already exists"},
    {kErrorInvalidParameter, EINVAL, "Invalid parameter"},
    {kErrorBrokenPipe, EPIPE, "Broken pipe"},
    {kErrorDiskFull, ENOSPC, "Not enough space"},
    {kErrorCallNotImplemented, ENOSYS, "The function is not implemented"},
    {kErrorInvalidName, kNoErrno, "Invalid file or folder name"},
    {kErrorWaitNoChildren, ECHILD, "No child processes"},
    {kErrorDirNotEmpty, ENOTEMPTY, "The folder is not empty"},
    {kErrorBusy, EBUSY, "The resource is busy"},
    {kErrorInvalidAddress, EFAULT, "Invalid address"},
    {kErrorProcessAborted, ESRCH, "The process has ended"},
    {kErrorPossibleDeadlock, EDEADLK, "Possible deadlock"},
    {kErrorTimeout, ETIME, "The operation timed out"},
};

// Only a socket call reports these.
constexpr KnownError kNetworkErrors[] = {
    {kErrorWouldBlock, EWOULDBLOCK, "Operation would block"},
    {10036, EINPROGRESS, "Operation now in progress"},
    {10037, EALREADY, "Operation already in progress"},
    {10038, ENOTSOCK, "Socket operation on nonsocket"},
    {10039, EDESTADDRREQ, "Destination address required"},
    {kErrorMessageTooLong, EMSGSIZE, "Message too long"},
    {10041, EPROTOTYPE, "Protocol wrong type for Socket"},
    {10042, ENOPROTOOPT, "Protocol not available"},
    {10043, EPROTONOSUPPORT, "Protocol not supported"},
    {10044, ESOCKTNOSUPPORT, "Socket not supported"},
    {10046, EPFNOSUPPORT, "Protocol family not supported"},
    {10047, EAFNOSUPPORT, "Address family not supported"},
    {kErrorAddressInUse, EADDRINUSE, "Address already in use"},
    {10049, EADDRNOTAVAIL, "Can't assign requested address"},
    {10050, ENETDOWN, "Network is down"},
    {10051, ENETUNREACH, "Network is unreachable"},
    {10052, ENETRESET, "Network dropped connection on reset"},
    {kErrorConnectionAborted, ECONNABORTED, "Software caused connection abort"},
    {kErrorConnectionReset, ECONNRESET, "Connection reset by peer"},
    {10055, ENOBUFS, "No Buffer space available"},
    {10056, EISCONN, "Socket is already connected"},
    {kErrorNotConnected, ENOTCONN, "Socket is not connected"},
    {10058, ESHUTDOWN, "Can't send after Socket shutdown"},
    {10059, ETOOMANYREFS, "Too many references:can't splice"},
    {kErrorConnectionTimedOut, ETIMEDOUT, "Connection timed out"},
    {kErrorConnectionRefused, ECONNREFUSED, "Connection refused"},
    {10064, EHOSTDOWN, "Host is down"},
    {10065, EHOSTUNREACH, "No route to host"},
    {kErrorHostNotFound, kNoErrno, "Host not found"},
    {11002, kNoErrno, "Non authoritative - host not found"},
    {11003, kNoErrno, "Non recoverable error"},
    {11004, kNoErrno, "Valid name, no data record of requested type"},
};

// Any call reports these; they take a socket code only when a socket call did.
constexpr KnownError kSocketCallErrors[] = {
    {10004, EINTR, "Interrupted system call"},
    {10009, EBADF, "Bad file number"},
    {10013, EACCES, "Permission denied"},
    {10013, EPERM, "Permission denied"},
    {10014, EFAULT, "Bad address"},
    {10022, EINVAL, "Invalid argument"},
    {10024, EMFILE, "Too many open files"},
    {10045, EOPNOTSUPP, "Operation not supported on Socket"},
    {kErrorConnectionReset, EPIPE, "Connection reset by peer"},
    {10062, ELOOP, "Too many levels of symbolic links"},
    {10063, ENAMETOOLONG, "File name is too long"},
};

thread_local int lastError = kErrorNone;

const KnownError* Find(std::span<const KnownError> table, int KnownError::*column, int value) {
    const auto row = std::ranges::find(table, value, column);
    return row == table.end() ? nullptr : &*row;
}

}  // namespace

int GetSystemError() noexcept {
    return lastError;
}

void SetSystemError(int code) noexcept {
    lastError = code;
}

int SystemErrorFromErrno(int number) noexcept {
    if (number >= kErrorHostNotFound) return number;  // A failed name look-up leaves its system code in errno.
    const KnownError* known = Find(kSystemErrors, &KnownError::errnoNumber, number);
    if (!known) known = Find(kNetworkErrors, &KnownError::errnoNumber, number);
    return known ? known->code : kErrorErrnoBase + number;
}

int SocketErrorFromErrno(int number) noexcept {
    const KnownError* known = Find(kSocketCallErrors, &KnownError::errnoNumber, number);
    return known ? known->code : SystemErrorFromErrno(number);
}

std::string SystemErrorText(int code) {
    const std::span<const KnownError> tables[] = {kSystemErrors, kNetworkErrors, kSocketCallErrors};
    for (const auto table : tables) {
        if (const KnownError* known = Find(table, &KnownError::code, code)) return known->text;
    }
    // Unlike strerror, this text is never translated, so it is plain ASCII.
    const char* text = code > kErrorErrnoBase ? strerrordesc_np(code - kErrorErrnoBase) : nullptr;
    return text ? text : "Unknown error " + std::to_string(code);
}

}  // namespace velmora
