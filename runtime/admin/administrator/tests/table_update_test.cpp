#include "runtime/admin/administrator/tables/table_update.h"

#include <gtest/gtest.h>

#include "core/digest/crc.h"
#include "core/shm/blob_area.h"
#include "core/shm/cycle_limits.h"
#include "platform/os/bytes.h"
#include "runtime/admin/administrator/managed_task.h"
#include "tests/support/log_capture.h"
#include "tests/support/sandbox.h"

namespace velmora {
namespace {

constexpr int kSlots = 8;
constexpr int kBlobSize = 1024;
constexpr int kOwnNode = 2;
constexpr int kOtherNode = 1;

// A segment in private memory.
struct Segment : TablePointers {
    explicit Segment(SegmentType type) {
        using enum TableFlags;
        const FlagSet<TableFlags> tables = Nodes | Tasks | Points | Programs | Events | Conditions;
        SegmentHeader layout{
            .version = kShmVersion,
            .type = type,
            .cfgTables = tables,
            .blobTables = Programs,
            .capacity = {.nodes = kSlots,
                         .tasks = kSlots,
                         .points = kSlots,
                         .programs = kSlots,
                         .events = kSlots,
                         .conditions = kSlots},
            .programBlobSize = kBlobSize,
            .cycleSize = 500,
        };
        (type == SegmentType::Work ? layout.varTables : layout.idxTables) = tables;
        memory.resize(ShmGetSize(layout));
        ShmGetPointers(*new (memory.data()) SegmentHeader{layout}, *this);
        BmInit(programBlobs, kBlobSize, kSlots);
    }

    Bytes memory;
};

class TableUpdate : public testing::Test {
protected:
    TableUpdate() {
        root_.nodeId = 20;
        work_.root = &root_;
        conf_.nodes[kOtherNode] = {.nodeNo = kOtherNode, .nodeId = 10, .idno = 1};
        conf_.nodes[kOwnNode] = {.nodeNo = kOwnNode, .nodeId = 20, .idno = 1, .cycleSize = 500};
    }

    // Lists the records whose change number differs, as the loader does.
    void SwitchIn() {
        ListChanges(work_.nodes, conf_.nodes, conf_.changes.nodes);
        ListChanges(work_.tasks, conf_.tasks, conf_.changes.tasks);
        ListChanges(work_.points, conf_.points, conf_.changes.points);
        ListChanges(work_.programs, conf_.programs, conf_.changes.programs);
        ListChanges(work_.events, conf_.events, conf_.changes.events);
        ListChanges(work_.conditions, conf_.conditions, conf_.changes.conditions);
        UpdateWorkTables(work_, conf_, retention_);
        work_.header->cycleNo = NextCycleNo(work_.header->cycleNo);
    }

    PointRecord& LoadPoint(int no, int nodeNo = kOwnNode) {
        return conf_.points[no] = {.pointNo = no,
                                   .pointId = 100 + no,
                                   .idno = 1,
                                   .ioType = IoType::Input,
                                   .nodeNo = nodeNo,
                                   .euMax = 200};
    }

    LogCapture log_;
    RootEntry root_;
    Segment work_{SegmentType::Work};
    Segment conf_{SegmentType::Conf};
    Retention retention_{work_};

private:
    template <class Record>
    static void ListChanges(std::span<Record> work, std::span<Record> conf, ConfIndexTable changes) {
        std::ranges::fill(changes, 0);
        auto next = changes.begin();
        for (int no = 1; no < kSlots; ++no) {
            if (work[no].idno != conf[no].idno) *next++ = no;
        }
    }
};

TEST_F(TableUpdate, LimitsAreGivenInPercentOrAsNegativeUnits) {
    PointRecord& loaded = LoadPoint(1);
    loaded.deadband = -5;
    loaded.zoneAl = 5;
    loaded.zoneOb = 1;
    loaded.zoneKz = -3;
    loaded.grLimit = 10;
    SwitchIn();

    const PointRecord& point = work_.points[1];
    EXPECT_EQ(point.deadband, 2.5);
    EXPECT_EQ(point.euDeadband, 5);
    EXPECT_EQ(point.euZoneAl, 10);
    EXPECT_EQ(point.euZoneOb, -2);
    EXPECT_EQ(point.euZoneKz, 203);
    EXPECT_EQ(point.euGrLimit, 10);

    conf_.nodes[kOwnNode].cycleSize = 100;
    ++conf_.nodes[kOwnNode].idno;
    SwitchIn();
    EXPECT_EQ(point.euGrLimit, 2) << "an untouched point follows the cycle size";
}

TEST_F(TableUpdate, APointIsNotGoodUntilItsTaskOrItsNodeDeliversIt) {
    LoadPoint(1).statFalseSet = InvalidRule::ConfigError;
    LoadPoint(2, kOtherNode);
    LoadPoint(3).ioType = IoType::Virtual;
    SwitchIn();
    EXPECT_EQ(work_.pointRuntime[1].status, PointStatus::ConfigError | PointStatus::Invalid);
    EXPECT_EQ(work_.pointRuntime[2].status, PointStatus::NetError);
    EXPECT_TRUE(work_.pointRuntime[3].status.Empty());
}

// Which virtual point a program computes only the program task can tell, once it has taken up its programs.
TEST_F(TableUpdate, AVirtualPointOfANodeThatRunsProgramsAwaitsItsFirstValue) {
    constexpr int kProgramTask = 23;
    LoadPoint(1).ioType = IoType::Virtual;
    LoadPoint(2).ioType = IoType::Virtual;
    SwitchIn();
    EXPECT_TRUE(work_.pointRuntime[1].status.Empty()) << "no program runs here";

    work_.pointRuntime[2].time = 44000;  // it has had a value: a retained one, or a program's before a switch
    conf_.tasks[1] = {.taskNo = 1, .taskId = kProgramTask, .idno = 1};
    for (const int no : {1, 2}) ++conf_.points[no].idno;
    LoadPoint(3).ioType = IoType::Virtual;
    LoadPoint(4, kOtherNode).ioType = IoType::Virtual;
    SwitchIn();
    EXPECT_EQ(work_.pointRuntime[1].status, PointStatus::Init);
    EXPECT_FALSE(work_.pointRuntime[2].status.Has(PointStatus::Init));
    EXPECT_EQ(work_.pointRuntime[3].status, PointStatus::Init);
    EXPECT_EQ(work_.pointRuntime[4].status, PointStatus::NetError) << "another node's point is that node's to mark";
}

TEST_F(TableUpdate, OnlyANewPointInASlotGetsItsStartValue) {
    for (const int no : {1, 2, 3}) LoadPoint(no).startValue = 7;
    SwitchIn();
    for (const int no : {1, 2, 3}) {
        work_.pointRuntime[no].value = 42;
        ++conf_.points[no].idno;
    }
    ++conf_.points[2].pointId;
    conf_.points[3].pointNo = 0;
    SwitchIn();
    EXPECT_EQ(work_.pointRuntime[1].value, 42);
    EXPECT_EQ(work_.pointRuntime[2].value, 7);
    EXPECT_EQ(work_.points[3].pointNo, 0);
    EXPECT_EQ(work_.header->lastApplyTables, TableFlags::Points);
}

TEST_F(TableUpdate, ComputerBDropsWhatIsExclusiveToComputerA) {
    conf_.nodes[kOwnNode].tcpB1 = "127.0.0.1";
    LoadPoint(1).flags = PointFlags::MonoA;
    LoadPoint(2).flags = PointFlags::MonoB;
    conf_.events[1] = {.eventNo = 1, .idno = 1, .flags = EventFlags::MonoA, .nodeNo = kOwnNode};
    SwitchIn();
    EXPECT_EQ(work_.header->nodeNo, kOwnNode);
    EXPECT_EQ(work_.header->nodeCpu, 0);
    EXPECT_EQ(work_.points[1].pointNo, 0);
    EXPECT_EQ(work_.points[2].pointNo, 2);
    EXPECT_EQ(work_.events[1].eventNo, 0);
}

// Another node's event is marked until its owner's record comes; one given to this node is this node's to evaluate.
TEST_F(TableUpdate, AnEventIsMarkedWhileItsOwnerIsAnotherNode) {
    const auto isMarked = [&](int no) { return work_.eventRuntime[no].pointStatus.Has(PointStatus::NetError); };
    conf_.events[1] = {.eventNo = 1, .eventId = 101, .idno = 1, .nodeNo = kOtherNode};
    conf_.events[2] = {.eventNo = 2, .eventId = 102, .idno = 1, .nodeNo = kOwnNode};
    SwitchIn();
    EXPECT_TRUE(isMarked(1));
    EXPECT_FALSE(isMarked(2));

    work_.eventRuntime[1] = {.time = 44000};  // as its owner last sent it, while the link was down
    work_.eventRuntime[1].pointStatus.Set(PointStatus::NetError);
    work_.eventRuntime[2].time = 44000;
    conf_.events[1].nodeNo = kOwnNode;
    conf_.events[2].nodeNo = kOtherNode;
    for (const int no : {1, 2}) ++conf_.events[no].idno;
    SwitchIn();
    EXPECT_FALSE(isMarked(1)) << "given to this node";
    EXPECT_TRUE(isMarked(2)) << "given to another node";
}

TEST_F(TableUpdate, ChainsFollowGroupsAndIndexes) {
    conf_.tasks[1] = {.taskNo = 1, .taskId = 11, .idno = 1, .groupId = TaskGroup::Calc, .waitMode = TaskWaitMode::Soft};
    conf_.tasks[2] = {.taskNo = 2, .taskId = 12, .idno = 1, .groupId = TaskGroup::Input, .groupIndex = 2};
    conf_.tasks[4] = {.taskNo = 4, .taskId = 14, .idno = 1, .groupId = TaskGroup::Input, .groupIndex = 1};
    conf_.events[1] = {.eventNo = 1, .idno = 1};
    for (const auto& [no, index] : {std::pair{1, 5}, {2, 1}, {3, 5}}) {
        conf_.conditions[no] = {.conditionNo = no, .idno = 1, .eventNo = 1, .conditionIndex = index};
    }
    conf_.conditions[4] = {.conditionNo = 4, .idno = 1, .eventNo = 5000};
    SwitchIn();

    std::vector<int> tasks;
    for (const ManagedTask& task : CycleChain(work_)) tasks.push_back(task.index);
    EXPECT_EQ(tasks, (std::vector{4, 2, 1}));
    EXPECT_EQ(work_.tasks[1].waitMode, TaskWaitMode::Notify) << "SOFT without a wait time";

    std::vector<int> conditions;
    for (int no = work_.events[1].firstCondition; no != 0; no = work_.conditions[no].nextCondition) {
        conditions.push_back(no);
    }
    EXPECT_EQ(conditions, (std::vector{2, 3, 1}));
}

TEST_F(TableUpdate, AChangedImageReplacesTheOldOneAndAMissingOneStopsItsProgram) {
    conf_.programs[1] = {.programNo = 1, .idno = 1, .idblob = 1};
    conf_.programs[2] = {.programNo = 2, .idno = 1, .idblob = 1};
    BmInsert(conf_.programBlobs, 1, AsBytes("first"));
    SwitchIn();
    EXPECT_EQ(work_.programRuntime[2].state, ProgramStateFlags::Stop | ProgramStateFlags::NoSic);

    conf_.programs[1] = {.programNo = 1, .idno = 2, .idblob = 2};
    BmDelete(conf_.programBlobs, 1);
    BmInsert(conf_.programBlobs, 1, AsBytes("second"));
    SwitchIn();
    EXPECT_EQ(AsText(BmGetData(work_.programBlobs, 1)), "second");
    EXPECT_EQ(work_.programRuntime[1].imageCrc32, Crc32String("second"));
}

// The section of retained records as the loader leaves it, in a home of its own.
class RetainedEdits : public TableUpdate {
protected:
    RetainedEdits() {
        root_.admId = 1;
        root_.dataDir = home_.Path().string();  // where a medium in a file is kept
        root_.dboperPeriod = kDefaultRetentionPeriod;
        EXPECT_EQ(DboperCreate(DboperType::Shm, VelGetObjectName(root_.admId, kDboperObject), kSlots, section_), 0);
        EXPECT_TRUE(retention_.OpenSection());
    }
    ~RetainedEdits() override {
        retention_.CloseSection();
        DboperClose(section_);
    }

    void Apply() {
        SwitchIn();
        retention_.AdoptConfiguration();
    }

    // As the live value viewer edits a record: its value, or with no value its retained status.
    void Edit(int no, std::optional<double> value, PointStatusWord status = {}) {
        DboperRecord record;
        ASSERT_GE(DboperRead(section_, no, record), 0);
        if (value) record.value = *value;
        record.status = record.status | status;
        record.flags.Set(DboperFlags::Value | DboperFlags::Changed);
        record.crc16 = DboperRecordCrc(record);
        ASSERT_GE(DboperWrite(section_, no, record), 0);
    }

    ScopedHome home_;
    DboperHandle section_;
};

// An edit made before a switch-in is taken at the cycle after it; a record of a slot whose point is new is not.
TEST_F(RetainedEdits, AnEditMadeBeforeASwitchInLasts) {
    for (const int no : {1, 2}) LoadPoint(no).fDboper = 1;
    Apply();
    for (const int no : {1, 2}) work_.pointRuntime[no].value = 5;
    retention_.StorePoints();

    Edit(1, 42);
    Edit(2, 43);
    ++conf_.points[2].idno;
    ++conf_.points[2].pointId;
    LoadPoint(3);
    Apply();
    work_.pointRuntime[2].value = 6;
    retention_.StorePoints();
    EXPECT_EQ(work_.pointRuntime[1].value, 42);
    EXPECT_EQ(work_.pointRuntime[2].value, 6);

    retention_.StorePoints();
    DboperRecord record;
    ASSERT_GE(DboperRead(section_, 1, record), 0);
    EXPECT_EQ(record.value, 42);
}

// Commands set the value and a mode in the cycle in which the retained status is edited: the point keeps both.
TEST_F(RetainedEdits, AnEditOfTheStatusLeavesTheValueThatATaskWroteMeanwhile) {
    LoadPoint(1).fDboper = 1;
    Apply();
    work_.pointRuntime[1].value = 5;
    retention_.StorePoints();

    Edit(1, std::nullopt, PointStatus::Masked);
    work_.pointRuntime[1].value = 70;
    work_.pointRuntime[1].status.Set(PointStatus::Archive);
    retention_.StorePoints();
    EXPECT_EQ(work_.pointRuntime[1].value, 70);
    EXPECT_EQ(work_.pointRuntime[1].status & kRetainedStatus, PointStatus::Masked | PointStatus::Archive);
}

// The medium takes the changes every ten cycles, also when the cycle number wraps in between.
TEST_F(RetainedEdits, TheMediumIsWrittenEveryPeriodAcrossTheWrapOfTheCycleNumber) {
    LoadPoint(1).fDboper = 1;
    root_.dboperType = DboperType::File;
    Apply();
    retention_.OpenMedium();
    ASSERT_EQ(root_.dboperType, DboperType::File) << log_.Text();
    const auto waitsForTheMedium = [&] {
        DboperRecord record;
        return DboperRead(section_, 1, record) >= 0 && record.flags.Has(DboperFlags::Changed);
    };
    work_.header->cycleNo = INT32_MAX - 4;
    work_.pointRuntime[1].value = 5;
    retention_.StorePoints();
    ASSERT_FALSE(waitsForTheMedium());

    work_.pointRuntime[1].value = 6;
    for (int cycle = 1; cycle < kDefaultRetentionPeriod; ++cycle) {
        work_.header->cycleNo = NextCycleNo(work_.header->cycleNo);
        retention_.StorePoints();
        EXPECT_TRUE(waitsForTheMedium()) << work_.header->cycleNo;
    }
    work_.header->cycleNo = NextCycleNo(work_.header->cycleNo);
    retention_.StorePoints();
    EXPECT_FALSE(waitsForTheMedium()) << work_.header->cycleNo;
    retention_.CloseMedium();
}

}  // namespace
}  // namespace velmora
