#include "runtime/plcvm/task/program_set.h"

#include <gmock/gmock.h>

#include "core/digest/crc.h"
#include "core/shm/blob_area.h"
#include "runtime/plcvm/task/tests/sample_images.h"
#include "tests/support/log_capture.h"

namespace velmora::test {
namespace {

using testing::HasSubstr;
using Op = VmOpcode;
using Diag = ProgramDiagFlags;

// A work segment in ordinary memory, with the test in the administrator's part.
class Programs : public testing::Test {
protected:
    static constexpr int kSlots = 8;
    static constexpr int kBlobAreaSize = 100'000;

    Programs() {
        constexpr auto kTables = TableFlags::Points | TableFlags::Tasks | TableFlags::Programs;
        const SegmentHeader header{.version = kShmVersion,
                                   .type = SegmentType::Work,
                                   .cfgTables = kTables,
                                   .blobTables = TableFlags::Programs,
                                   .varTables = kTables,
                                   .capacity = {.tasks = kSlots, .points = kSlots, .programs = kSlots},
                                   .programBlobSize = kBlobAreaSize};
        segment_.resize(ShmGetSize(header));
        ShmGetPointers(*new (segment_.data()) SegmentHeader{header}, tables_);
        BmInit(tables_.programBlobs, kBlobAreaSize, kSlots);
        for (int i = 1; i < kSlots; ++i) tables_.points[i] = {.pointNo = i, .pointId = kIdBase + i};
    }

    ProgramRecord& Store(int no, const Image& image, int execIndex = 0) {
        BmDelete(tables_.programBlobs, no);
        BmDefragment(tables_.programBlobs);
        if (!image.empty()) BmInsert(tables_.programBlobs, no, image);
        const std::uint32_t crc = Crc32(image);
        tables_.programRuntime[no] = {.imageCrc32 = crc};
        return tables_.programs[no] = {.programNo = no,
                                       .programName = StrPrintf("P%d", no),
                                       .execIndex = execIndex,
                                       .sicSize = static_cast<int>(image.size()),
                                       .sicCrc32 = crc};
    }

    void StartTask() { programs_.emplace(tables_, nullptr).Configure({.full = true}, options_); }
    void Switch(TableFlags changed) { programs_->Configure({.full = false, .changed = changed}, options_); }
    void Cycle() { programs_->RunCycle(); }
    double Point(int no) const { return tables_.pointRuntime[no].value; }
    std::uint32_t StateOf(int no) const { return tables_.programRuntime[no].state.Bits(); }
    FlagSet<Diag> Diagnosis() const { return tables_.diagnostic->programErrors; }

    LogCapture log_{kLogRuntime};
    std::vector<std::byte> segment_;
    TablePointers tables_;
    std::string options_;
    std::optional<ProgramSet> programs_;
};

TEST_F(Programs, RunEveryCycleInTheOrderOfTheirExecutionIndex) {
    Store(1, Increment(2, 1), 20);
    Store(2, Increment(1, 2), 10);
    StartTask();
    Cycle();
    Cycle();
    EXPECT_EQ(Point(2), 3);
    EXPECT_EQ(Point(1), 4);
    EXPECT_EQ(+tables_.programRuntime[1].runCount, 2);
    EXPECT_EQ(+tables_.programRuntime[1].commandCount, 4);
    EXPECT_TRUE(Diagnosis().Empty());
    EXPECT_EQ(tables_.diagnostic->programMask.Bits(), 0x3FFU);
}

TEST_F(Programs, OnlyAReloadOfTheProgramsBringsAStoppedOneBack) {
    options_ = "CmdLimit=50";
    Store(1, OneCommand(Op::Jmp, Const(0)));
    Store(2, Increment(1, 1));
    StartTask();
    Cycle();
    Cycle();
    EXPECT_EQ(StateOf(1), 0x201U);
    EXPECT_EQ(Point(1), 2);
    EXPECT_EQ(Diagnosis(), Diag::Stop | Diag::Hung);
    EXPECT_THAT(log_.Text(), HasSubstr("Program \"P1\" (1) error 106 at addr 00000: Command limit was exeeded (51)"));

    Switch(TableFlags::Points);
    EXPECT_EQ(StateOf(1), 0x201U);
    Switch(TableFlags::Programs);
    EXPECT_EQ(StateOf(1), 0U);
}

TEST_F(Programs, EveryKindOfTroubleShowsInTheStateAndTheDiagnosticWord) {
    const Image good = Increment(1, 1);
    const auto damaged = [&](void (*damage)(SicHeader&)) {
        Image image = good;
        damage(HeaderOf(image));
        return image;
    };
    struct Case {
        Image image;
        std::uint32_t state;
        FlagSet<Diag> diagnosis;
        const char* logged = "";
        void (*change)(ProgramRecord&) = [](ProgramRecord&) {};
    };
    const auto disable = [](ProgramRecord& record) { record.flags = ProgramFlags::Disabled; };
    const auto storedBadly = Diag::Stop | Diag::SicDamaged;
    const Case cases[] = {
        {{}, 3, storedBadly, "Program \"P1\" (1) fatal error: SIC not found"},
        {Image(335), 5, storedBadly, "SIC is too small (335 bytes)"},
        {good, 5, storedBadly, "SIC size mismatch", [](ProgramRecord& record) { record.sicSize += 1; }},
        {good, 5, storedBadly, "SIC corrupt (bad CRC)", [](ProgramRecord& record) { record.sicCrc32 += 1; }},
        {Image(336), 9, Diag::Stop | Diag::SicVersion, "programs 0, failed 1"},
        {damaged([](SicHeader& header) { header.dsCount = 0; }), 17, Diag::Stop | Diag::SicError},
        {OneCommand(Op{2}), 9, Diag::Stop | Diag::SicVersion, "is stoped due to a critical error"},
        {OneCommand(Op::Jmp, Const(9)), 0x401, Diag::Stop | Diag::Error},
        {OneCommand(Op::DivDint, Const(1), Const(0), Global(0)), 0, Diag::Math},
        {OneCommand(Op::ShlDint, Const(1), Const(-1), Global(0)), 0, Diag::Other},
        {Increment(1, 77), 0, Diag::Other, "point ID 1077 deleted, link deleted"},
        {good, 1, Diag::Off, "Warning: Program \"P1\" (1) is disabled", disable},
        {{}, 3, Diag::Off, "", disable},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(&row - cases);
        row.change(Store(1, row.image));
        StartTask();
        Cycle();
        EXPECT_EQ(StateOf(1), row.state);
        EXPECT_EQ(Diagnosis(), row.diagnosis);
        EXPECT_THAT(log_.Text(), HasSubstr(row.logged));
    }
    EXPECT_EQ(Point(1), 0);
}

TEST_F(Programs, OneThatFailsVerificationDoesNotRunAfterARestartEither) {
    Store(1, OneCommand(Op::Mov, Const(1), {}, Const(2)));
    for (int start = 0; start < 2; ++start) {
        StartTask();
        Cycle();
        EXPECT_EQ(StateOf(1), 0x401U);
    }
    EXPECT_EQ(+tables_.programRuntime[1].runCount, 0);
}

TEST_F(Programs, AnImageThatWasMovedWithoutNoticeIsLeftAloneUntilTheNextSwitchOfAnyTable) {
    Store(1, Increment(3, 3));
    Store(2, CounterAndTimer());
    StartTask();
    Store(1, CounterAndTimer());
    const std::vector<std::byte> before = segment_;
    Cycle();
    tables_.diagnostic->programMask = {};
    EXPECT_TRUE(segment_ == before);

    Switch(TableFlags::Points);
    Cycle();
    EXPECT_EQ(+tables_.programRuntime[2].runCount, 1);
}

// The administrator marks a virtual point that has never had a value as awaited, in case a program computes it.
TEST_F(Programs, APointThatNoProgramComputesAwaitsNothingOnceTheTaskHasTakenUpItsPrograms) {
    for (const int no : {2, 3, 4}) {
        tables_.points[no].ioType = IoType::Virtual;
        tables_.pointRuntime[no].status = PointStatus::Init;
    }
    tables_.pointRuntime[4].time = 44000;  // it had a value, which some task then marked
    Store(1, Increment(1, 2));
    StartTask();
    EXPECT_TRUE(tables_.pointRuntime[2].status.Has(PointStatus::Init)) << "the program computes it";
    EXPECT_FALSE(tables_.pointRuntime[3].status.Has(PointStatus::Init));
    EXPECT_TRUE(tables_.pointRuntime[4].status.Has(PointStatus::Init)) << "not the administrator's mark";
    Cycle();
    EXPECT_FALSE(tables_.pointRuntime[2].status.Has(PointStatus::Init));
}

TEST_F(Programs, ADisabledProgramLosesItsLinkToAPointNumberThatIsReused) {
    Store(1, Increment(1, 2)).flags = ProgramFlags::Disabled;
    StartTask();
    tables_.points[2].pointId = 999;
    Switch(TableFlags::Points);
    tables_.programs[1].flags = {};
    Switch(TableFlags::Programs);
    Cycle();
    EXPECT_EQ(+tables_.programRuntime[1].runCount, 1);
    EXPECT_EQ(Point(2), 0);
}

TEST_F(Programs, ANewCommandLimitHoldsForThoseThatRunAlready) {
    Store(1, Increment(1, 1));
    StartTask();
    options_ = "CmdLimit=2";
    Switch(TableFlags::Tasks);
    Cycle();
    EXPECT_EQ(StateOf(1), 0x201U);
}

}  // namespace
}  // namespace velmora::test
