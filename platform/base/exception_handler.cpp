#include "platform/base/exception_handler.h"

#include <cstdio>

#include "platform/base/exception.h"
#include "platform/base/strings.h"
#include "platform/os/cp1251.h"

namespace velmora {
namespace {

thread_local ExceptionHook exceptionHook;

}  // namespace

void SetExceptionHook(ExceptionHook hook) {
    exceptionHook = std::move(hook);
}

void HandleException(const std::exception& error) {
    if (dynamic_cast<const EAbort*>(&error)) return;
    if (exceptionHook) return exceptionHook(error);
    std::fprintf(stderr, "%s\n", ToUtf8(ReplaceLineBreaks(error.what())).c_str());
}

}  // namespace velmora
