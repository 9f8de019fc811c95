#include "platform/controls/services/exception_guard.h"

#include <cstdio>

#include "platform/base/exception.h"
#include "platform/base/exception_handler.h"
#include "platform/controls/services/main_thread.h"
#include "platform/controls/services/message_box.h"
#include "platform/os/cp1251.h"

namespace velmora {

void ReportException(const std::exception_ptr& error) noexcept {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& known) {
        HandleException(known);
    } catch (...) {
        HandleException(Exception{"Unknown error"});
    }
}

void ReportExceptionLater(const std::exception_ptr& error) noexcept {
    PostCall([error] { ReportException(error); });
}

void ShowException(const std::exception& error) noexcept {
    try {
        ShowMessageBox({.text = error.what(), .icon = TMessageIcon::Error});
    } catch (...) {
        std::fprintf(stderr, "An error could not be shown: %s\n", ToUtf8(error.what()).c_str());
    }
}

}  // namespace velmora
