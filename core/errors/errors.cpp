#include "core/errors/errors.h"

namespace velmora {
namespace {

struct Translation {
    ErrorNumber number;
    SystemError code;
};

constexpr Translation kTranslations[] = {
    {kENOENT, kErrorFileNotFound},
    {kESRCH, kErrorProcessAborted},
    {kENOEXEC, kErrorBadFormat},
    {kEBADF, kErrorInvalidHandle},
    {kECHILD, kErrorWaitNoChildren},
    {kENOMEM, kErrorNotEnoughMemory},
    {kEACCES, kErrorAccessDenied},
    {kEFAULT, kErrorInvalidAddress},
    {kEBUSY, kErrorBusy},
    {kEEXIST, kErrorFileExists},
    {kENODEV, kErrorBadUnit},
    {kEINVAL, kErrorInvalidParameter},
    {kEMFILE, kErrorTooManyOpenFiles},
    {kENOSPC, kErrorDiskFull},
    {kEPIPE, kErrorBrokenPipe},
    {kEDEADLK, kErrorPossibleDeadlock},
    {kENOSYS, kErrorCallNotImplemented},
    {kENOTEMPTY, kErrorDirNotEmpty},
};

}  // namespace

int _winmaperr(int number) noexcept {
    for (const Translation& translation : kTranslations) {
        if (translation.number == number) return translation.code;
    }
    return kErrorInvalidParameter;
}

void _winseterrno(int number) noexcept {
    SetSystemError(_winmaperr(number));
}

int _wingeterrno() noexcept {
    return GetSystemError();
}

std::string _winstrerr(int code) {
    return SystemErrorText(code);
}

}  // namespace velmora
