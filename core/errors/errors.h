// How the runtime, the drivers and the tools report a failure: -1 and a code in the thread's last-error slot.
// Code names an error by its number (kEINVAL); the slot holds its translation (kErrorInvalidParameter).
#pragma once

#include <string>

#include "platform/os/export.h"
#include "platform/os/last_error.h"

namespace velmora {

// POSIX-style numbers. They are not libc's: the last three differ from Linux.
enum ErrorNumber : int {
    kENOENT = 2,
    kESRCH = 3,
    kENOEXEC = 8,
    kEBADF = 9,
    kECHILD = 10,
    kENOMEM = 12,
    kEACCES = 13,
    kEFAULT = 14,
    kEBUSY = 16,
    kEEXIST = 17,
    kENODEV = 19,
    kEINVAL = 22,
    kEMFILE = 24,
    kENOSPC = 28,
    kEPIPE = 32,
    kEDEADLK = 36,
    kENOSYS = 40,
    kENOTEMPTY = 41,
};

// The system code of an error number; kErrorInvalidParameter for a number that is not listed.
VELMORA_API int _winmaperr(int number) noexcept;
VELMORA_API void _winseterrno(int number) noexcept;
// The system code of the last failure: compare it with `_winmaperr(kEBUSY)` or `kErrorBusy`, never with `kEBUSY`.
VELMORA_API int _wingeterrno() noexcept;
VELMORA_API std::string _winstrerr(int code);

// Store the error and give -1: `return Fail(kEINVAL);`
inline int Fail(ErrorNumber number) noexcept {
    return FailWith(_winmaperr(number));
}

// With _wingeterrno(), the two arguments of "Error code %d. %s.".
inline std::string LastErrorText() {
    return _winstrerr(_wingeterrno());
}

}  // namespace velmora
