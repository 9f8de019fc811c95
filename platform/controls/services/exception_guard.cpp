#include "platform/controls/services/exception_guard.h"

#include <cstdio>
#include <utility>

#include "platform/base/exception.h"
#include "platform/controls/services/main_thread.h"
#include "platform/controls/services/message_box.h"

namespace velmora {
namespace {

TExceptionHandler installedHandler;

void Show(const std::exception& error) noexcept {
    try {
        if (const TExceptionHandler handler = installedHandler) return handler(error);
        ShowMessageBox({.text = error.what(), .icon = TMessageIcon::Error});
    } catch (...) {
        std::fprintf(stderr, "An error could not be shown: %s\n", error.what());
    }
}

}  // namespace

void ReportException(const std::exception_ptr& error) noexcept {
    try {
        std::rethrow_exception(error);
    } catch (const EAbort&) {
        // Silent by design.
    } catch (const std::exception& known) {
        Show(known);
    } catch (...) {
        Show(Exception{"Unknown error"});
    }
}

void ReportExceptionLater(const std::exception_ptr& error) noexcept {
    PostCall([error] { ReportException(error); });
}

TExceptionHandler SetExceptionHandler(TExceptionHandler handler) {
    return std::exchange(installedHandler, std::move(handler));
}

}  // namespace velmora
