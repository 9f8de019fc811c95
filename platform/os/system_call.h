// Small tools for calling the kernel and passing its errno on.
// They are for the sources of platform/os.
#pragma once

#include <cerrno>

namespace velmora {

// Repeats a call that a signal has interrupted.
template <typename Call>
auto Uninterrupted(Call call) {
    auto result = call();
    while (result < 0 && errno == EINTR) result = call();
    return result;
}

// Sets errno and gives the result that stands for a failure.
template <typename Result = bool>
Result FailBecause(int error, Result result = {}) {
    errno = error;
    return result;
}

// Keeps the cleaning up after a failure from hiding its reason.
class ErrnoKeeper {
public:
    ErrnoKeeper() = default;
    ErrnoKeeper(const ErrnoKeeper&) = delete;
    ErrnoKeeper& operator=(const ErrnoKeeper&) = delete;
    ~ErrnoKeeper() { errno = saved_; }

private:
    int saved_ = errno;
};

}  // namespace velmora
