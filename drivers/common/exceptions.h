// Drivers report by result and error code. What the standard library throws, when memory, threads or descriptors run
// out, is turned into that form at the edge of an export and at the top of a thread.
#pragma once

#include <new>
#include <system_error>
#include <type_traits>

#include "core/errors/errors.h"

namespace velmora {

// An action that returns nothing has succeeded, which is 0.
template <class Action, class... Args>
int ResultOf(const Action& action, Args&... args) {
    if constexpr (std::is_void_v<std::invoke_result_t<Action, Args&...>>) {
        action(args...);
        return 0;
    } else {
        return action(args...);
    }
}

// The result of `action()`, or -1 with the error code of what it threw.
template <class Action>
int FailOnException(const Action& action) {
    try {
        return ResultOf(action);
    } catch (const std::bad_alloc&) {
        return Fail(kENOMEM);
    } catch (const std::system_error& error) {
        return FailWithErrno(error.code().value());
    } catch (const std::exception&) {
        return Fail(kEINVAL);
    }
}

}  // namespace velmora
