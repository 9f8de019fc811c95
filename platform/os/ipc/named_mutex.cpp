#include "platform/os/ipc/named_mutex.h"

#include <pthread.h>

#include <atomic>
#include <map>

#include "platform/os/ipc/named_section.h"
#include "platform/os/ipc/object_folder.h"
#include "platform/os/system_call.h"

#if defined(__SANITIZE_THREAD__)
#include <sanitizer/tsan_interface.h>
#endif

namespace velmora {
namespace {

pthread_mutex_t* MutexIn(std::span<std::byte> memory) {
    return reinterpret_cast<pthread_mutex_t*>(memory.data());
}

void InitializeMutex(std::span<std::byte> memory) {
    pthread_mutexattr_t attributes;
    ::pthread_mutexattr_init(&attributes);
    ::pthread_mutexattr_setpshared(&attributes, PTHREAD_PROCESS_SHARED);
    ::pthread_mutexattr_setrobust(&attributes, PTHREAD_MUTEX_ROBUST);
    ::pthread_mutexattr_settype(&attributes, PTHREAD_MUTEX_RECURSIVE);
    ::pthread_mutex_init(MutexIn(memory), &attributes);
    ::pthread_mutexattr_destroy(&attributes);
}

int LockUntil(pthread_mutex_t* mutex, Deadline deadline) {
    if (deadline.IsNever()) return ::pthread_mutex_lock(mutex);
    const std::chrono::nanoseconds moment = deadline.Moment().time_since_epoch();
    const auto seconds = std::chrono::floor<std::chrono::seconds>(moment);
    const timespec until{.tv_sec = seconds.count(), .tv_nsec = (moment - seconds).count()};
#if defined(__SANITIZE_THREAD__)
    // The thread sanitizer does not see this call, so it is told of the lock, or it takes each unlock for a fault.
    __tsan_mutex_pre_lock(mutex, __tsan_mutex_try_lock);
    const int error = ::pthread_mutex_clocklock(mutex, CLOCK_MONOTONIC, &until);
    const bool locked = error == 0 || error == EOWNERDEAD;
    __tsan_mutex_post_lock(mutex, __tsan_mutex_try_lock | (locked ? 0 : __tsan_mutex_try_lock_failed), 0);
    return error;
#else
    return ::pthread_mutex_clocklock(mutex, CLOCK_MONOTONIC, &until);
#endif
}

}  // namespace

// An owned mutex is linked by address into its thread's list of robust mutexes. So a process maps each mutex once,
// however often it opens it, and never unmaps one that it owns.
struct NamedMutex::Mapping {
    explicit Mapping(NamedSection memory) : section{std::move(memory)} {}

    ~Mapping() {
        const ErrnoKeeper keeper;
        while (depth > 0) {
            if (Unlock()) continue;
            section.KeepUntilExit();  // the owner is another thread
            return;
        }
    }

    LockResult Lock(Deadline deadline) {
        pthread_mutex_t* const mutex = MutexIn(section.Memory());
        switch (const int error = LockUntil(mutex, deadline)) {
            case 0: ++depth; return LockResult::Acquired;
            case EOWNERDEAD:
                ::pthread_mutex_consistent(mutex);
                depth = 1;
                return LockResult::OwnerDied;
            case ETIMEDOUT: return FailBecause(error, LockResult::TimedOut);
            default: return FailBecause(error, LockResult::Failed);
        }
    }

    bool Unlock() {
        const int error = ::pthread_mutex_unlock(MutexIn(section.Memory()));
        if (error != 0) return FailBecause(error);
        --depth;
        return true;
    }

    NamedSection section;
    std::atomic<int> depth{0};  // locks that threads of this process have not yet undone
};

NamedMutex NamedMutex::Create(std::string_view name) {
    return Attach(name, true);
}

NamedMutex NamedMutex::Open(std::string_view name) {
    return Attach(name, false);
}

NamedMutex NamedMutex::Attach(std::string_view name, bool create) {
    // Guarded by the creation lock, and never destroyed because other threads may outlive main.
    static auto& mappings = *new std::map<std::string, std::weak_ptr<Mapping>>;

    if (name.empty()) return FailBecause<NamedMutex>(EINVAL);
    const std::filesystem::path path = ObjectPath(ObjectKind::Mutex, name);
    const CreationLock lock = CreationLock::Take();
    if (!lock) return {};

    NamedMutex mutex;
    if (const auto known = mappings.find(path.native()); known != mappings.end()) mutex.mapping_ = known->second.lock();
    mutex.existed_ = mutex.mapping_ != nullptr;
    if (mutex) return mutex;

    constexpr SectionAccess kAccess = SectionAccess::ReadWrite;
    NamedSection section = create ? NamedSection::CreateAt(path, sizeof(pthread_mutex_t), kAccess, InitializeMutex)
                                  : NamedSection::OpenAt(path, kAccess);
    if (!section) return {};
    mutex.existed_ = section.Existed();
    mutex.mapping_ = std::make_shared<Mapping>(std::move(section));
    std::erase_if(mappings, [](const auto& entry) { return entry.second.expired(); });
    mappings[path.native()] = mutex.mapping_;
    return mutex;
}

LockResult NamedMutex::Lock(Deadline deadline) const {
    return mapping_ ? mapping_->Lock(deadline) : FailBecause(EBADF, LockResult::Failed);
}

bool NamedMutex::Unlock() const {
    return mapping_ ? mapping_->Unlock() : FailBecause(EBADF);
}

}  // namespace velmora
