#include "core/ipc/ipc.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <future>

#include "platform/os/last_error.h"
#include "tests/support/child_process.h"
#include "tests/support/sandbox.h"

namespace velmora {
namespace {

constexpr int kPatienceMs = std::chrono::milliseconds{kPatience}.count();

// The code that a call failed with, or kErrorNone.
int ErrorOf(int result) {
    return result == -1 ? GetSystemError() : kErrorNone;
}

int AnnounceAndHang() {
    std::puts("ready");
    std::fflush(stdout);
    while (true) ::pause();
}

IpcEventRecord& EventIn(const IpcShmRecord& shm) {
    return *reinterpret_cast<IpcEventRecord*>(shm.data);
}

// Holds a section with the record of its event in it, and owns a mutex, all named "held".
ChildProcess StartHolder() {
    ChildProcess holder = ChildProcess::Fork([] {
        IpcShmRecord shm;
        NamedMutex mutex;
        if (IpcCreateShm("held", sizeof(IpcEventRecord), 0, shm) != kIpcCreated) return 1;
        if (IpcCreateEvent({}, 0, EventIn(shm)) != kIpcCreated) return 1;
        if (IpcCreateMutex("held", 0, mutex) != kIpcCreated || IpcLockMutex(mutex, -1) != 0) return 1;
        return AnnounceAndHang();
    });
    EXPECT_TRUE(holder.WaitForOutput("ready"));
    return holder;
}

class Ipc : public testing::Test {
protected:
    ScopedHome home;
    IpcShmRecord shm;
    NamedMutex mutex;
    IpcEventRecord event{};
};

TEST_F(Ipc, NamesCarryTheTagAndTheAdministrator) {
    EXPECT_EQ(VelGetObjectName(0, "root"), "vel4_root");
    EXPECT_EQ(VelGetObjectName(3, "work"), "vel4_adm3_work");
    EXPECT_EQ(VelGetObjectName(3, "Session\\1\\work"), "Session\\1\\vel4_adm3_work");
    EXPECT_EQ(VelGetObjectName(1, std::string(1000, 'x')).size(), 279U);
    EXPECT_EQ(IpcMakeGlobalName("vel4_adm3_work", "shm"), "vel4_adm3_work_shm");
    EXPECT_EQ(IpcMakeGlobalName(std::string(51, 'x'), "shm"), std::string(51, 'x') + "_");
}

TEST_F(Ipc, KilledHolderReleasesTheMutexAndItsEventStopsWorking) {
    const ChildProcess holder = StartHolder();
    ASSERT_EQ(IpcOpenShm("held", 0, shm), 0);
    ASSERT_EQ(IpcOpenMutex("held", mutex), 0);
    EXPECT_EQ(ErrorOf(IpcLockMutex(mutex, 10)), kErrorTimeout);
    EXPECT_EQ(ErrorOf(IpcUnlockMutex(mutex)), kErrorAccessDenied);
    EXPECT_EQ(IpcSetEvent(EventIn(shm)), 0);

    holder.Kill();
    EXPECT_EQ(IpcLockMutex(mutex, kPatienceMs), 0);
    EXPECT_EQ(IpcUnlockMutex(mutex), 0);
    EXPECT_EQ(ErrorOf(IpcSetEvent(EventIn(shm))), kErrorProcessAborted) << "through the cached descriptor";
    EXPECT_EQ(ErrorOf(IpcSetEvent(EventIn(shm))), kErrorProcessAborted) << "through a fresh one";
    EXPECT_EQ(ErrorOf(IpcWaitEvent(EventIn(shm), 0)), kErrorProcessAborted);

    IpcShmRecord second;
    EXPECT_EQ(IpcOpenShm("held", 0, second), 0) << "we are a holder too";
    IpcCloseShm(second);
    IpcCloseShm(shm);
    IpcCloseMutex(mutex);
    EXPECT_EQ(ErrorOf(IpcOpenShm("held", 0, shm)), kErrorFileNotFound);
    EXPECT_EQ(ErrorOf(IpcOpenMutex("held", mutex)), kErrorFileNotFound);
}

TEST_F(Ipc, ObjectsOfAKilledLastHolderAreAbsentAndComeBackFresh) {
    StartHolder().Kill();
    EXPECT_EQ(ErrorOf(IpcOpenMutex("held", mutex)), kErrorFileNotFound);
    ASSERT_EQ(IpcCreateShm("held", 100, 0, shm), kIpcCreated);
    EXPECT_EQ(shm.size, 100);
    EXPECT_EQ(EventIn(shm), IpcEventRecord{});
}

TEST_F(Ipc, OnlyTheFirstLockAfterAnOwnersDeathIsToldOfIt) {
    const ChildProcess holder = StartHolder();
    ASSERT_EQ(IpcOpenMutex("held", mutex), 0);
    auto waiter = std::async(std::launch::async, [&] { return NamedMutexGuard{mutex, kPatience}.Result(); });
    holder.Kill();
    EXPECT_EQ(waiter.get(), LockResult::OwnerDied);
    EXPECT_EQ(NamedMutexGuard{mutex}.Result(), LockResult::Acquired);
}

TEST_F(Ipc, TwoHomesNeverSeeEachOthersObjects) {
    const ChildProcess holder = StartHolder();
    ASSERT_EQ(IpcOpenShm("held", 0, shm), 0);

    const ScopedHome otherHome;
    IpcShmRecord other;
    EXPECT_EQ(IpcSetEvent(EventIn(shm)), -1);
    EXPECT_EQ(IpcOpenShm("held", 0, other), -1);
    EXPECT_EQ(IpcCreateMutex("held", 0, mutex), kIpcCreated);
    EXPECT_EQ(IpcLockMutex(mutex, 0), 0);
}

TEST_F(Ipc, ExistingSectionKeepsItsCreatorsSizeAndData) {
    ASSERT_EQ(IpcCreateShm("table", 10, kIpcReadOnly, shm), kIpcCreated);
    IpcShmRecord writer;
    ASSERT_EQ(IpcCreateShm("table", 9999, 0, writer), kIpcExisted);
    EXPECT_EQ(writer.size, 10);

    writer.data[9] = std::byte{7};
    EXPECT_EQ(shm.data[9], std::byte{7});
    EXPECT_NE(ChildProcess::Fork([&] { return std::to_integer<int>(shm.data[0] = std::byte{0}); }).Wait(), 0)
        << "a read-only view took a write";
}

TEST_F(Ipc, AwkwardAndLongNamesStayApart) {
    const std::string longName(300, 'n');
    const std::string names[] = {"a/b", "a%2Fb", "../a", "..", "Global\\a", "\xC0\n", longName + "1", longName + "2"};
    std::vector<IpcShmRecord> open;
    for (const std::string& name : names) EXPECT_EQ(IpcCreateShm(name, 1, 0, open.emplace_back()), kIpcCreated) << name;
    for (const std::string& name : names) EXPECT_EQ(IpcOpenShm(name, 0, shm), 0) << name;

    IpcCloseShm(shm);
    open.clear();
    EXPECT_TRUE(std::filesystem::is_empty(ObjectFolder()));
}

TEST_F(Ipc, ThousandsOfSectionsNeedNoDescriptors) {
    const ChildProcess child = ChildProcess::Fork([] {
        const rlimit few{.rlim_cur = 64, .rlim_max = 64};
        ::setrlimit(RLIMIT_NOFILE, &few);
        std::vector<IpcShmRecord> packets(2000);
        for (std::size_t i = 0; i < packets.size(); ++i) {
            if (IpcCreateShm("packet" + std::to_string(i), 100, 0, packets[i]) != kIpcCreated) return 1;
        }
        IpcShmRecord first;
        return IpcOpenShm("packet0", 0, first);
    });
    EXPECT_EQ(child.Wait(), 0);
}

TEST_F(Ipc, SectionLargerThanItsFileSystemIsRefusedAtOnce) {
    struct statvfs memory {};
    ASSERT_EQ(::statvfs("/dev/shm", &memory), 0);
    if (memory.f_blocks == 0) GTEST_SKIP() << "/dev/shm has no limit";
    EXPECT_FALSE(NamedSection::Create("huge", 2 * memory.f_blocks * memory.f_frsize));
    EXPECT_EQ(errno, ENOSPC);
    EXPECT_FALSE(NamedSection::Open("huge"));
}

TEST_F(Ipc, ProcessesThatRaceToCreateShareOneCounter) {
    constexpr int kRounds = 200;
    const auto count = [] {
        for (int round = 0; round < kRounds; ++round) {
            IpcShmRecord counter;
            NamedMutex guard;
            if (IpcCreateMutex("counter", 0, guard) < 0 || IpcOpenShm("counter", 0, counter) < 0) return 1;
            const NamedMutexGuard lock{guard};
            int& value = *reinterpret_cast<int*>(counter.data);
            const int seen = value;
            std::this_thread::yield();
            value = seen + 1;
        }
        return 0;
    };
    ASSERT_EQ(IpcCreateShm("counter", sizeof(int), 0, shm), kIpcCreated);
    const ChildProcess racers[] = {ChildProcess::Fork(count), ChildProcess::Fork(count), ChildProcess::Fork(count)};
    for (const ChildProcess& racer : racers) EXPECT_EQ(racer.Wait(), 0);
    EXPECT_EQ(*reinterpret_cast<int*>(shm.data), 3 * kRounds);
}

TEST_F(Ipc, MutexIsRecursiveAcrossHandlesAndMayBeClosedWhileOwned) {
    NamedMutex second;
    ASSERT_EQ(IpcCreateMutex("m", 0, mutex), kIpcCreated);
    ASSERT_EQ(IpcCreateMutex("m", 0, second), kIpcExisted);
    EXPECT_EQ(IpcLockMutex(mutex, 0), 0);
    EXPECT_EQ(IpcLockMutex(second, 0), 0);
    IpcCloseMutex(mutex);
    EXPECT_EQ(std::async(std::launch::async, [&] { return IpcLockMutex(second, 0); }).get(), -1);
    IpcCloseMutex(second);

    ASSERT_EQ(IpcCreateMutex("m", 0, mutex), kIpcCreated);
    EXPECT_EQ(IpcLockMutex(mutex, 0), 0);
}

TEST_F(Ipc, ManySignalsNeverBlockAndCountAsOne) {
    ASSERT_EQ(IpcCreateEvent({}, 0, event), kIpcCreated);
    EXPECT_EQ(IpcWaitEvent(event, 0), 0);
    for (int i = 0; i < 10000; ++i) ASSERT_EQ(IpcSetEvent(event), 0);
    EXPECT_EQ(WaitAny({kNoDescriptor, IpcEventDescriptor(event)}, kNoWait), 1);
    EXPECT_EQ(IpcWaitEvent(event, -1), 1);
    EXPECT_EQ(IpcWaitEvent(event, 1), 0);

    const IpcEventRecord copy = event;
    IpcCloseEvent(event);
    EXPECT_EQ(event, IpcEventRecord{});
    EXPECT_EQ(IpcSetEvent(copy), -1);
}

TEST_F(Ipc, NamedEventIsSharedAndResetsAsItsCreatorChose) {
    IpcEventRecord second{};
    ASSERT_EQ(IpcCreateEvent("go", kIpcManualReset, event), kIpcCreated);
    ASSERT_EQ(IpcCreateEvent("go", 0, second), kIpcExisted);
    EXPECT_TRUE(SignalEvent(event));
    IpcCloseEvent(event);
    EXPECT_EQ(IpcWaitEvent(second, 0), 1);
    EXPECT_EQ(IpcWaitEvent(second, 0), 1);
    IpcCloseEvent(second);
    EXPECT_TRUE(std::filesystem::is_empty(ObjectFolder()));
}

TEST_F(Ipc, AnotherProcessMayWaitForAnEventButNotCloseIt) {
    const ChildProcess holder = StartHolder();
    ASSERT_EQ(IpcOpenShm("held", 0, shm), 0);
    IpcCloseEvent(EventIn(shm));
    EXPECT_EQ(IpcWaitEvent(EventIn(shm), 0), 0);
    EXPECT_EQ(IpcSetEvent(EventIn(shm)), 0);
    EXPECT_EQ(IpcWaitEvent(EventIn(shm), kPatienceMs), 1);

    auto waiter = std::async(std::launch::async, [&] { return IpcWaitEvent(EventIn(shm), kPatienceMs); });
    holder.Kill();
    EXPECT_EQ(waiter.get(), -1);
}

TEST_F(Ipc, GlobalLockKeepsOthersOutButNotItsOwner) {
    const auto tryFromAnotherThread = [] {
        return std::async(std::launch::async, [] { return IpcGlobalLock(5) ? kErrorNone : GetSystemError(); }).get();
    };
    CreationLock lock = IpcGlobalLock(-1);
    EXPECT_EQ(IpcCreateShm("inside", 1, 0, shm), kIpcCreated);
    EXPECT_EQ(tryFromAnotherThread(), kErrorTimeout);
    IpcGlobalUnlock(lock);
    EXPECT_EQ(tryFromAnotherThread(), kErrorNone);
}

TEST_F(Ipc, BadArgumentsGiveTheirCodes) {
    EXPECT_EQ(ErrorOf(IpcCreateShm("", 1, 0, shm)), kErrorInvalidParameter);
    EXPECT_EQ(ErrorOf(IpcCreateShm("a", 0, 0, shm)), kErrorInvalidParameter);
    EXPECT_EQ(ErrorOf(IpcCreateShm("a", -1, 0, shm)), kErrorInvalidParameter);
    EXPECT_EQ(ErrorOf(IpcOpenShm("", 0, shm)), kErrorInvalidParameter);
    EXPECT_EQ(ErrorOf(IpcCreateMutex("", 0, mutex)), kErrorInvalidParameter);
    EXPECT_EQ(ErrorOf(IpcOpenMutex("", mutex)), kErrorInvalidParameter);
    EXPECT_EQ(ErrorOf(IpcLockMutex(mutex, 0)), kErrorInvalidHandle);
    EXPECT_EQ(ErrorOf(IpcSetEvent(event)), kErrorInvalidParameter);
    EXPECT_EQ(ErrorOf(IpcWaitEvent({.serial = 2, .pid = -1}, -1)), kErrorInvalidParameter);

    const NamedSection foreign = NamedSection::Create("short_shm", 2);
    EXPECT_EQ(ErrorOf(IpcOpenShm("short", 0, shm)), kErrorBadFormat);
}

}  // namespace
}  // namespace velmora
