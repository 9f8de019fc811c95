// A named mutex between processes: recursive, owned by a thread, and never lost with an owner that dies.
// It exists while some process holds it open. A failure gives an empty object and leaves its reason in errno.
#pragma once

#include <memory>
#include <string_view>

#include "platform/os/wait.h"

namespace velmora {

enum class LockResult {
    Acquired,
    OwnerDied,  // acquired too, but what the mutex guards may be half changed
    TimedOut,
    Failed,
};

constexpr bool IsAcquired(LockResult result) {
    return result == LockResult::Acquired || result == LockResult::OwnerDied;
}

class VELMORA_API NamedMutex {
public:
    static NamedMutex Create(std::string_view name);  // opens it when it exists; never owned at first
    static NamedMutex Open(std::string_view name);

    explicit operator bool() const { return mapping_ != nullptr; }
    bool Existed() const { return existed_; }

    LockResult Lock(Deadline deadline = kForever) const;
    bool Unlock() const;  // false when the calling thread is not the owner

private:
    struct Mapping;

    static NamedMutex Attach(std::string_view name, bool create);

    std::shared_ptr<Mapping> mapping_;
    bool existed_ = false;
};

// Owns a mutex for a scope. Test it before touching what the mutex guards.
class [[nodiscard]] NamedMutexGuard {
public:
    explicit NamedMutexGuard(const NamedMutex& mutex, Deadline deadline = kForever)
        : mutex_{mutex}, result_{mutex.Lock(deadline)} {}
    NamedMutexGuard(const NamedMutexGuard&) = delete;
    NamedMutexGuard& operator=(const NamedMutexGuard&) = delete;
    ~NamedMutexGuard() {
        if (IsAcquired(result_)) mutex_.Unlock();
    }

    explicit operator bool() const { return IsAcquired(result_); }
    bool OwnerDied() const { return result_ == LockResult::OwnerDied; }
    LockResult Result() const { return result_; }

private:
    const NamedMutex& mutex_;
    LockResult result_;
};

}  // namespace velmora
