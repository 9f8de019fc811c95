#include "core/ipc/ipc.h"

#include <cstring>
#include <unordered_map>

#include "platform/os/last_error.h"
#include "platform/os/process.h"

namespace velmora {
namespace {

constexpr std::string_view kProductTag = "vel4";
constexpr std::size_t kLongestObjectName = 279;
constexpr std::size_t kLongestGlobalName = 52;

constexpr std::string_view kSectionKind = "shm";
constexpr std::string_view kMutexKind = "mtx";
constexpr std::string_view kEventKind = "evt";

using SizeWord = std::int32_t;

// Objects go by the whole name: cut short, two long names could meet in one object.
std::string FullName(std::string_view baseName, std::string_view kind) {
    return std::string{baseName} + '_' + std::string{kind};
}

int CreationResult(bool existed) {
    return existed ? kIpcExisted : kIpcCreated;
}

SectionAccess AccessOf(int flags) {
    return (flags & kIpcReadOnly) != 0 ? SectionAccess::ReadOnly : SectionAccess::ReadWrite;
}

int FillRecord(NamedSection section, IpcShmRecord& shm) {
    if (!section) return FailWithErrno();
    const std::span<std::byte> memory = section.Memory();
    SizeWord size = 0;
    if (memory.size() >= sizeof size) std::memcpy(&size, memory.data(), sizeof size);
    if (size < 1 || static_cast<std::size_t>(size) > memory.size() - sizeof size) return FailWith(kErrorBadFormat);
    shm = {.data = memory.data() + sizeof size, .size = size, .section = std::move(section)};
    return 0;
}

// An event's record may be copied anywhere, so the events that this process has created are kept here.
class OwnEvents {
public:
    static OwnEvents& Instance() {
        // Never destroyed: other threads may still use their events while the program exits.
        static OwnEvents& events = *new OwnEvents;
        return events;
    }

    void Add(SharedEvent event) {
        const std::int32_t serial = event.Id().serial;
        const std::scoped_lock lock{mutex_};
        events_[serial] = std::make_shared<const SharedEvent>(std::move(event));
    }

    std::shared_ptr<const SharedEvent> Find(EventId id) {
        const std::scoped_lock lock{mutex_};
        const auto found = events_.find(std::int32_t{id.serial});
        return found != events_.end() && found->second->Id() == id ? found->second : nullptr;
    }

    void Remove(EventId id) {
        const std::scoped_lock lock{mutex_};
        events_.erase(std::int32_t{id.serial});
    }

private:
    std::mutex mutex_;
    std::unordered_map<std::int32_t, std::shared_ptr<const SharedEvent>> events_;
};

}  // namespace

std::string VelGetObjectName(int administrator, std::string_view shortName) {
    const std::size_t lastBackslash = shortName.rfind('\\');
    const std::size_t prefixLength = lastBackslash == std::string_view::npos ? 0 : lastBackslash + 1;

    std::string name{shortName.substr(0, prefixLength)};
    name += kProductTag;
    if (administrator > 0) name += "_adm" + std::to_string(administrator);
    name += '_';
    name += shortName.substr(prefixLength);
    return name.substr(0, kLongestObjectName);
}

std::string IpcMakeGlobalName(std::string_view baseName, std::string_view kind) {
    return FullName(baseName, kind).substr(0, kLongestGlobalName);
}

std::filesystem::perms IpcSecurityAttr() {
    return kObjectPermissions;
}

CreationLock IpcGlobalLock(int timeoutMs) {
    CreationLock lock = CreationLock::Take(Deadline::FromTimeout(timeoutMs));
    if (!lock) SetSystemError(errno == ETIMEDOUT ? kErrorTimeout : SystemErrorFromErrno(errno));
    return lock;
}

int IpcGlobalUnlock(CreationLock& lock) {
    lock = {};
    return 0;
}

int IpcInitLock(IpcLockHandle& lock) {
    lock.reset(new (std::nothrow) std::recursive_mutex);
    return lock ? 0 : FailWith(kErrorNotEnoughMemory);
}

void IpcDeleteLock(IpcLockHandle& lock) {
    lock.reset();
}

void IpcLock(const IpcLockHandle& lock) {
    if (lock) lock->lock();
}

void IpcUnlock(const IpcLockHandle& lock) {
    if (lock) lock->unlock();
}

int IpcTryLock(const IpcLockHandle& lock) {
    return lock && lock->try_lock() ? 1 : 0;
}

int IpcCreateShm(std::string_view baseName, int size, int flags, IpcShmRecord& shm) {
    if (baseName.empty() || size < 1) return FailWith(kErrorInvalidParameter);
    const SizeWord word = size;
    const auto writeSizeWord = [&](std::span<std::byte> memory) { std::memcpy(memory.data(), &word, sizeof word); };
    const std::size_t total = sizeof word + static_cast<std::size_t>(size);
    NamedSection section =
        NamedSection::Create(FullName(baseName, kSectionKind), total, AccessOf(flags), writeSizeWord);
    return FillRecord(std::move(section), shm) == 0 ? CreationResult(shm.section.Existed()) : -1;
}

int IpcOpenShm(std::string_view baseName, int flags, IpcShmRecord& shm) {
    if (baseName.empty()) return FailWith(kErrorInvalidParameter);
    return FillRecord(NamedSection::Open(FullName(baseName, kSectionKind), AccessOf(flags)), shm);
}

int IpcCloseShm(IpcShmRecord& shm) {
    shm = {};
    return 0;
}

int IpcCreateMutex(std::string_view baseName, int /*flags*/, NamedMutex& mutex) {
    if (baseName.empty()) return FailWith(kErrorInvalidParameter);
    mutex = NamedMutex::Create(FullName(baseName, kMutexKind));
    return mutex ? CreationResult(mutex.Existed()) : FailWithErrno();
}

int IpcOpenMutex(std::string_view baseName, NamedMutex& mutex) {
    if (baseName.empty()) return FailWith(kErrorInvalidParameter);
    mutex = NamedMutex::Open(FullName(baseName, kMutexKind));
    return mutex ? 0 : FailWithErrno();
}

int IpcCloseMutex(NamedMutex& mutex) {
    mutex = {};
    return 0;
}

int IpcLockMutex(const NamedMutex& mutex, int timeoutMs) {
    const LockResult result = mutex.Lock(Deadline::FromTimeout(timeoutMs));
    if (IsAcquired(result)) return 0;
    return result == LockResult::TimedOut ? FailWith(kErrorTimeout) : FailWithErrno();
}

int IpcUnlockMutex(const NamedMutex& mutex) {
    return mutex.Unlock() ? 0 : FailWithErrno();
}

int IpcCreateEvent(std::string_view baseName, int flags, IpcEventRecord& event) {
    const EventReset reset = (flags & kIpcManualReset) != 0 ? EventReset::Manual : EventReset::Automatic;
    SharedEvent created = SharedEvent::Create(reset, baseName.empty() ? "" : FullName(baseName, kEventKind));
    if (!created) return FailWithErrno();
    event = created.Id();
    const int result = CreationResult(created.Existed());
    OwnEvents::Instance().Add(std::move(created));
    return result;
}

int IpcSetEvent(const IpcEventRecord& event) {
    const EventId id = event;  // another process may be rewriting the record
    if (id.pid < 1) return FailWith(kErrorInvalidParameter);
    const std::shared_ptr<const SharedEvent> own = OwnEvents::Instance().Find(id);
    return (own ? own->Set() : SignalEvent(id)) ? 0 : FailWithErrno();
}

int IpcWaitEvent(const IpcEventRecord& event, int timeoutMs) {
    const EventId id = event;
    if (id.pid < 1) return FailWith(kErrorInvalidParameter);
    const Deadline deadline = Deadline::FromTimeout(timeoutMs);
    const std::shared_ptr<const SharedEvent> own = OwnEvents::Instance().Find(id);
    switch (own ? own->Wait(deadline) : WaitForEvent(id, deadline)) {
        case IoStatus::Ok: return 1;
        case IoStatus::Timeout: return 0;
        default: return FailWithErrno();
    }
}

int IpcCloseEvent(IpcEventRecord& event) {
    if (event.pid != CurrentProcessId()) return 0;
    // Held here, so that closing it does not keep the other threads from their events.
    const std::shared_ptr<const SharedEvent> own = OwnEvents::Instance().Find(event);
    if (own) OwnEvents::Instance().Remove(event);
    event = {};
    return 0;
}

int IpcEventDescriptor(const IpcEventRecord& event) {
    const std::shared_ptr<const SharedEvent> own = OwnEvents::Instance().Find(event);
    return own ? own->Fd() : kNoDescriptor;
}

}  // namespace velmora
