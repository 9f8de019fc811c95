#include "core/shm/segment.h"

#include <array>

#include "core/digest/password.h"
#include "core/shm/blob_area.h"
#include "core/shm/table_lookups.h"
#include "core/tests/scratch_runtime.h"

namespace velmora {
namespace {

constexpr int kAdmId = ScratchRuntime::kAdmId;

SegmentHeader MixedHeader(SegmentType type) {
    const FlagSet<TableFlags> tables = TableFlags::Nodes | TableFlags::Tasks | TableFlags::Points | TableFlags::Users;
    return {
        .version = kShmVersion,
        .type = type,
        .cfgTables = tables,
        .blobTables = TableFlags::Media,
        .varTables = tables,
        .idxTables = tables,
        .capacity = {.nodes = 2, .tasks = 3, .points = 5, .devices = 7, .users = 0},
        .programBlobSize = 64,
        .mediaBlobSize = 100,
    };
}

std::ptrdiff_t Distance(const void* from, const void* to) {
    return static_cast<const char*>(to) - static_cast<const char*>(from);
}

TEST(Segment, HoldsOnlyThePartsThatAreFlaggedAndBelongToItsType) {
    constexpr int kTablesEnd = 476 + 2 * 564 + 3 * 316 + 5 * 492;
    EXPECT_EQ(ShmGetSize(MixedHeader(SegmentType::Work)), kTablesEnd + 100 + 276 + 3 * 708 + 5 * 28);
    EXPECT_EQ(ShmGetSize(MixedHeader(SegmentType::Conf)), kTablesEnd + 100 + (2 + 3 + 5) * 4);

    ScratchRuntime runtime{MixedHeader(SegmentType::Work)};
    ShmHandle& shm = runtime.Shm();
    EXPECT_EQ(Distance(shm.header, shm.points.data()), 476 + 2 * 564 + 3 * 316);
    EXPECT_EQ(Distance(shm.header, shm.mediaBlobs), kTablesEnd);
    EXPECT_EQ(Distance(shm.diagnostic, shm.pointRuntime.data()), 276 + 3 * 708);
    EXPECT_FALSE(shm.devices.data() || shm.users.data() || shm.programBlobs || shm.changes.nodes.data());

    shm.header->type = SegmentType::Conf;
    ASSERT_TRUE(ShmGetPointers(*shm.header, shm));
    EXPECT_EQ(Distance(shm.header, shm.changes.points.data()), kTablesEnd + 100 + (2 + 3) * 4);
    EXPECT_FALSE(shm.diagnostic || shm.taskRuntime.data());

    shm.header->capacity.points = 10'000'000;
    EXPECT_FAILS(ShmGetSize(*shm.header), 0, kEINVAL);
}

TEST(Segment, OpenSaysWhyItCannotAttach) {
    ScratchRuntime runtime;
    ShmHandle shm;
    EXPECT_FAILS(ShmOpen(kAdmId, kShmVersion - 1, {}, shm), -1, kEACCES);
    EXPECT_FAILS(ShmOpen(7, kShmVersion, {}, shm), -1, kENOENT);
    EXPECT_FAILS(ShmOpen(kAdmId, kShmVersion, ShmOpenFlags::Conf, shm), -1, kENOENT);

    runtime.Shm().root->flags = {};
    EXPECT_FAILS(ShmOpen(kAdmId, kShmVersion, {}, shm), -1, kEBUSY);
    EXPECT_EQ(ShmOpen(kAdmId, kShmVersion, ShmOpenFlags::RootOnly, shm), 0);
    EXPECT_TRUE(shm.root->admId == kAdmId && !shm.header);
    EXPECT_EQ(ShmOpen(kAdmId, kShmVersion, ShmOpenFlags::IgnoreReady | ShmOpenFlags::ReadOnly, shm), 0);
    EXPECT_EQ(shm.points.size(), 50U);

    runtime.Shm().header->capacity.points = 51;
    EXPECT_FAILS(ShmOpen(kAdmId, kShmVersion, ShmOpenFlags::IgnoreReady, shm), -1, kEACCES);
    EXPECT_FALSE(shm.root);
}

TEST(Segment, EnumerationSeesOnlyAdministratorsThatRun) {
    std::vector<int> seen;
    const auto note = [&](const RootEntry& entry) {
        seen.push_back(entry.admId);
        return true;
    };
    {
        const ScopedHome empty;
        EXPECT_EQ(ShmEnumRoot(kShmVersion, note), 0);
    }

    ScratchRuntime runtime;
    runtime.Root().entries[0].admId = 4;
    runtime.Root().entries[1].admId = 5;
    const NamedMutex three = [] {
        NamedMutex mutex;
        IpcCreateMutex(VelGetObjectName(kAdmId, kAdmObject), 0, mutex);
        return mutex;
    }();
    const ChildProcess five = ChildProcess::Fork([] {
        NamedMutex mutex;
        IpcCreateMutex(VelGetObjectName(5, kAdmObject), 0, mutex);
        return Pause({}) ? 0 : 1;
    });
    ASSERT_TRUE(WaitUntil([] { return ShmIsAdmExists(5) == 1; }));
    EXPECT_EQ(ShmEnumRoot(kShmVersion, note), 2);
    EXPECT_EQ(seen, (std::vector{5, kAdmId}));
    EXPECT_EQ(ShmEnumRoot(kShmVersion, [](const RootEntry&) { return false; }), 1);

    five.Kill();
    EXPECT_EQ(ShmIsAdmExists(5), 0);
    EXPECT_EQ(ShmEnumRoot(kShmVersion, note), 1);
}

TEST(BlobArea, AppendsDeletesAndCompactsKeepingBlobsTerminated) {
    std::vector<char> memory(120, 'x');
    auto* area = reinterpret_cast<BmArea*>(memory.data());
    const auto insert = [&](int slot, std::string_view text) {
        return BmInsert(area, slot, std::as_bytes(std::span{text}));
    };
    EXPECT_FAILS(BmInit(area, 103, 4), -1, kENOMEM);
    ASSERT_EQ(BmInit(area, 120, 4), 0);
    EXPECT_EQ(insert(2, "first"), 84);
    EXPECT_EQ(insert(0, "eight ch"), 92);
    EXPECT_EQ(insert(1, "end"), 104);
    EXPECT_STREQ(&memory[92], "eight ch");
    EXPECT_FAILS(insert(1, "again"), -1, kEEXIST);
    EXPECT_FAILS(insert(4, "outside"), -1, kENOENT);
    EXPECT_FAILS(BmInsertZeros(area, 3, 12), -1, kENOMEM);

    EXPECT_EQ(BmDelete(area, 0), 0);
    EXPECT_FAILS(BmDelete(area, 0), -1, kENOENT);
    EXPECT_FAILS(BmGetOffset(area, 0), 0, kENOENT);
    BmDefragment(area);
    EXPECT_EQ(area->usedEnd, 96);
    EXPECT_EQ(BmGetSize(area, 1), 3);
    EXPECT_STREQ(reinterpret_cast<const char*>(BmGetData(area, 1).data()), "end");

    EXPECT_EQ(BmDelete(area, 2) + BmDelete(area, 1), 0);
    BmDefragment(area);
    EXPECT_EQ(BmInsertZeros(area, 3, 12), 84);
    EXPECT_STREQ(&memory[84], "");
}

TEST(Logon, ChecksThePasswordBeforeTheAccountAndIgnoresDeletedUsers) {
    constexpr std::uint32_t kAnyHour = 0xFFFFFF;
    const std::string stored = NewPasswd("secret");
    const std::string older = PasswdToStr(PasswdInit(kPasswdSaltedMd5, "secret", NewSalt()));
    const UserRecord users[] = {
        {},
        {.userNo = 0, .userName = "deleted", .passwd = stored, .timeMask = kAnyHour},
        {.userNo = 2, .userName = "anna", .passwd = stored, .timeMask = kAnyHour},
        {.userNo = 3, .flags = UserFlags::Disabled, .userName = "off", .passwd = stored, .timeMask = kAnyHour},
        {.userNo = 4, .userName = "never", .passwd = "clear", .timeMask = ~kAnyHour},
        {.userNo = 5, .userName = "boris", .passwd = older, .timeMask = kAnyHour},
    };
    EXPECT_EQ(ShmFindUser(users, "boris", "secret"), 5);
    EXPECT_EQ(ShmFindUser(users, "boris", "wrong"), kLogonRefused);
    EXPECT_EQ(ShmFindUser(users, "anna", "secret"), 2);
    EXPECT_EQ(ShmFindUser(users, "anna", "wrong"), kLogonRefused);
    EXPECT_EQ(ShmFindUser(users, "Anna", "secret"), kLogonRefused);
    EXPECT_EQ(ShmFindUser(users, "deleted", "secret"), kLogonRefused);
    EXPECT_EQ(ShmFindUser(users, "", ""), kLogonRefused);
    EXPECT_EQ(ShmFindUser(users, "off", "secret"), kLogonDisabled);
    EXPECT_EQ(ShmFindUser(users, "off", "wrong"), kLogonRefused);
    EXPECT_EQ(ShmFindUser(users, "never", "clear"), kLogonOutsideHours);
    EXPECT_FAILS(ShmFindUser({}, "anna", "secret"), -1, kEINVAL);
}

TEST(DeviceChain, WalksUpAsFarAsItFitsAndEndsInALoopOfParents) {
    const DeviceRecord devices[] = {
        {},
        {.deviceNo = 1, .flags = DeviceFlags::IoDisabled},
        {.deviceNo = 2, .parentNo = 1},
        {.deviceNo = 3, .parentNo = 2},
        {.deviceNo = 4, .parentNo = 4},
    };
    using Chain = std::array<const DeviceRecord*, 4>;
    Chain chain{};
    EXPECT_EQ(ShmGetDeviceAddr(devices, 3, chain), 3);
    EXPECT_EQ(chain, (Chain{&devices[1], &devices[2], &devices[3], nullptr}));
    EXPECT_EQ(ShmGetDeviceAddr(devices, 3, std::span{chain}.first(2)), 2);
    EXPECT_EQ(chain[0], &devices[2]);
    EXPECT_EQ(ShmGetDeviceAddr(devices, 0, chain), 0);
    EXPECT_EQ(chain, Chain{});

    EXPECT_EQ(ShmGetDisabledDevice(devices, 3), 1);
    EXPECT_EQ(ShmGetDisabledDevice(devices, 4), 0);
    EXPECT_EQ(ShmGetDisabledDevice(devices, 5), 0);
}

}  // namespace
}  // namespace velmora
