// A runtime without an administrator: its root entry and work segment in a home of their own.
// Also what the tests of the shared tables have in common.
#pragma once

#include <gtest/gtest.h>

#include <csignal>
#include <random>
#include <stdexcept>

#include "core/errors/errors.h"
#include "core/log/log.h"
#include "core/shm/segment.h"
#include "tests/support/child_process.h"
#include "tests/support/sandbox.h"

// The call gives `result` and sets the error.
#define EXPECT_FAILS(call, result, error)             \
    do {                                              \
        SetSystemError(kErrorNone);                   \
        EXPECT_EQ((call), (result));                  \
        EXPECT_EQ(_wingeterrno(), _winmaperr(error)); \
    } while (false)

namespace velmora {

inline SegmentHeader SmallWorkHeader() {
    const FlagSet<TableFlags> tables = TableFlags::Tasks | TableFlags::Points | TableFlags::Events;
    return {
        .version = kShmVersion,
        .type = SegmentType::Work,
        .cfgTables = tables,
        .varTables = tables,
        .capacity = {.tasks = 4, .points = 50, .events = 10},
        .cycleSize = 500,
    };
}

class ScratchRuntime {
public:
    static constexpr int kAdmId = 3;

    explicit ScratchRuntime(const SegmentHeader& header = SmallWorkHeader()) {
        LogSetLevel(kLogRuntime);
        Require(IpcCreateMutex(VelGetObjectName(0, kRootObject), 0, rootMutex_));
        Require(IpcCreateShm(VelGetObjectName(0, kRootObject), sizeof(RootSegment), 0, root_));
        Root().version = kShmVersion;
        Root().entries[kRootEntryCount - 1] = {.admId = kAdmId, .flags = RootEntryFlags::Ready};

        Require(IpcCreateShm(VelGetObjectName(kAdmId, kWorkObject), ShmGetSize(header), 0, work_));
        *reinterpret_cast<SegmentHeader*>(work_.data) = header;
        Require(ShmOpen(kAdmId, kShmVersion, {}, shm_));
    }

    RootSegment& Root() { return *reinterpret_cast<RootSegment*>(root_.data); }
    ShmHandle& Shm() { return shm_; }

private:
    static void Require(int result) {
        if (result < 0) throw std::runtime_error{LastErrorText()};
    }

    ScopedHome home_;
    NamedMutex rootMutex_;
    IpcShmRecord root_;
    IpcShmRecord work_;
    ShmHandle shm_;
};

// Starts a process whose `loop` never returns, and kills it at a random moment after it has called `running`.
// False when the process ended by itself, which is how it reports that it saw something wrong.
inline bool KillWhileRunning(const std::function<int(const std::function<void()>& running)>& loop) {
    static std::minstd_rand random{std::random_device{}()};
    const LocalEvent started;
    const ChildProcess child = ChildProcess::Fork([&] { return loop([&] { started.Set(); }); });
    if (WaitAny({started.Fd()}, kPatience) != 0) return false;
    std::this_thread::sleep_for(std::chrono::microseconds{random() % 500});
    return child.Kill() == kSignalExitBase + SIGKILL;
}

}  // namespace velmora
