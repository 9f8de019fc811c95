// Where an exception goes that has no caller to catch it, such as one of a notification's receiver.
// The user interface installs a hook that shows a message box; without one the text goes to standard error.
#pragma once

#include <exception>
#include <functional>

namespace velmora {

using ExceptionHook = std::function<void(const std::exception& error)>;

// The hook is the installing thread's alone, and must not throw.
void SetExceptionHook(ExceptionHook hook);
// EAbort is passed over in silence.
void HandleException(const std::exception& error);

template <class Action>
void RunHandlingExceptions(Action&& action) {
    try {
        action();
    } catch (const std::exception& error) {
        HandleException(error);
    }
}

// For a closing step whose failure leaves nothing to do and nothing to tell.
template <class Action>
void RunIgnoringExceptions(Action&& action) noexcept {
    try {
        action();
    } catch (const std::exception&) {
        return;
    }
}

}  // namespace velmora
