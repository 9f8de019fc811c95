// The names of a runtime's objects, and the locks, sections, mutexes and events through which its processes meet.
// Unless said otherwise a failure gives -1 and sets the error code. Time-outs are milliseconds; negative is no limit.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "platform/os/ipc/named_mutex.h"
#include "platform/os/ipc/named_section.h"
#include "platform/os/ipc/object_folder.h"
#include "platform/os/ipc/shared_event.h"

namespace velmora {

// "vel4_adm3_work" for administrator 3 and "vel4_root" for none. A prefix up to the last '\' stays in front.
VELMORA_API std::string VelGetObjectName(int administrator, std::string_view shortName);

// The base name, '_' and the kind, cut to 52 characters.
VELMORA_API std::string IpcMakeGlobalName(std::string_view baseName, std::string_view kind);

// Who may open the objects: their owner and its group.
VELMORA_API std::filesystem::perms IpcSecurityAttr();

// The lock under which objects are created and opened; empty on failure or time-out.
VELMORA_API CreationLock IpcGlobalLock(int timeoutMs);
VELMORA_API int IpcGlobalUnlock(CreationLock& lock);

// A lock between the threads of one process. Entering and leaving one that is not initialised does nothing.
using IpcLockHandle = std::unique_ptr<std::recursive_mutex>;

VELMORA_API int IpcInitLock(IpcLockHandle& lock);
VELMORA_API void IpcDeleteLock(IpcLockHandle& lock);
VELMORA_API void IpcLock(const IpcLockHandle& lock);
VELMORA_API void IpcUnlock(const IpcLockHandle& lock);
VELMORA_API int IpcTryLock(const IpcLockHandle& lock);  // 1 taken, 0 busy

// Results of the creating functions.
inline constexpr int kIpcCreated = 0;
inline constexpr int kIpcExisted = 1;

inline constexpr int kIpcReadOnly = 1;  // flag of a section

// An open section, which closes with the record. The data follow a 32-bit size word, so they are aligned to 4 only.
struct IpcShmRecord {
    std::byte* data = nullptr;
    std::int32_t size = 0;  // as its creator asked for
    NamedSection section;
};

VELMORA_API int IpcCreateShm(std::string_view baseName, int size, int flags, IpcShmRecord& shm);
VELMORA_API int IpcOpenShm(std::string_view baseName, int flags, IpcShmRecord& shm);
VELMORA_API int IpcCloseShm(IpcShmRecord& shm);

// A mutex is never owned at first, whatever the flags. A dead owner's mutex counts as acquired; a caller that must
// know of the death uses NamedMutexGuard.
VELMORA_API int IpcCreateMutex(std::string_view baseName, int flags, NamedMutex& mutex);
VELMORA_API int IpcOpenMutex(std::string_view baseName, NamedMutex& mutex);
VELMORA_API int IpcCloseMutex(NamedMutex& mutex);
VELMORA_API int IpcLockMutex(const NamedMutex& mutex, int timeoutMs);
VELMORA_API int IpcUnlockMutex(const NamedMutex& mutex);

inline constexpr int kIpcManualReset = 1;  // flag of an event

// {serial, pid}: may lie in shared memory, and works from any process while the creator lives.
using IpcEventRecord = EventId;

VELMORA_API int IpcCreateEvent(std::string_view baseName, int flags, IpcEventRecord& event);  // no name: unnamed
VELMORA_API int IpcSetEvent(const IpcEventRecord& event);
VELMORA_API int IpcWaitEvent(const IpcEventRecord& event, int timeoutMs);  // 1 signalled, 0 time-out
VELMORA_API int IpcCloseEvent(IpcEventRecord& event);                      // does nothing outside the creator

// For WaitAny, in the creating process; kNoDescriptor elsewhere. IpcWaitEvent(event, 0) then takes the signal.
VELMORA_API int IpcEventDescriptor(const IpcEventRecord& event);

}  // namespace velmora
