// The machine-wide section that lists the running administrators and their system tasks.
// Entries are claimed and released under the mutex of the same name.
#pragma once

#include <cstdint>

#include "core/records/task.h"

namespace velmora {

// The layout version of the root, work and conf segments.
constexpr std::int32_t kShmVersion = 448;

constexpr int kRootEntryCount = 32;
constexpr int kRootTaskRecords = 16;

enum class RootEntryFlags : std::uint32_t {
    Ready = 0x1,       // the work segment is complete
    TaskFailed = 0x2,  // the administrator has left a task of the node stopped (TaskFlags::Failed)
};
VELMORA_FLAGS(RootEntryFlags);

// Where retained points are kept.
enum class DboperType : std::int32_t {
    Detect = -1,
    None = 0,
    Sram = 1,
    File = 2,
    Shm = 3,
};

struct [[gnu::packed]] RootEntry {
    std::int32_t slot = 0;
    std::int32_t admId = 0;  // 0 in a slot that is not used
    std::int32_t processId = 0;
    std::int32_t threadId = 0;
    std::int32_t reserved = 0;
    FlagSet<RootEntryFlags> flags;
    std::int32_t workSize = 0;
    std::int32_t confSize = 0;
    DboperType dboperType = {};
    std::int32_t dboperSize = 0;
    std::int32_t dboperPeriod = 0;  // in work cycles
    FixedText<128> projectServers;
    FixedText<40> projectGuid;
    std::int32_t nodeId = 0;
    FixedText<32> projectName;
    FixedText<32> nodeName;
    FixedText<280> dataDir;
    FixedText<280> logDir;
    FixedText<280> registryKey;
    TaskRecord tasks[kRootTaskRecords];
    TaskRuntime taskRuntime[kRootTaskRecords];
};
static_assert(sizeof(RootEntry) == 17504);

struct [[gnu::packed]] RootSegment {
    std::int32_t version = 0;
    std::int32_t reserved = 0;
    std::int32_t lastAdmId = 0;
    RootEntry entries[kRootEntryCount];
};
static_assert(sizeof(RootSegment) == 560140);

}  // namespace velmora
