// The program plcvm under the real administrator.
#include <gmock/gmock.h>

#include "core/points/point_io.h"
#include "core/retention/dboper.h"
#include "runtime/plcvm/task/tests/sample_images.h"
#include "tests/support/node/test_node.h"
#include "tests/support/wait_until.h"

namespace velmora::test {
namespace {

using testing::HasSubstr;

constexpr int kPlcVm = 23;

class VmNode : public testing::Test {
protected:
    VmNode() {
        config_.AddTask(kPlcVm).waitTime = static_cast<int>(std::chrono::milliseconds{kPatience}.count());
        for (const char* name : {"Count", "Timer", "In", "Out"}) config_.AddPoint(name);
    }

    NodeConfig config_;
};

TEST_F(VmNode, AProgramReadsAndWritesPointsEveryCycleBehindOneThatWasStoppedInAnEndlessLoop) {
    const ProgramRecord& endless = config_.AddProgram("Endless", OneCommand(VmOpcode::Jmp, Const(0)));
    config_.AddProgram("Next", Increment(3, 4));
    TestNode node{config_};
    for (const double value : {41, -7}) {
        node.Write("In", value);
        node.WaitCycles();
        EXPECT_EQ(node.Value("Out"), value + 1);
    }
    const NodeDiagnostic& diagnostic = *node.Shm().diagnostic;
    EXPECT_EQ(node.Shm().programRuntime[endless.programNo].state, ProgramStateFlags::Stop | ProgramStateFlags::Hung);
    EXPECT_EQ(diagnostic.programErrors, ProgramDiagFlags::Stop | ProgramDiagFlags::Hung);
    EXPECT_EQ(diagnostic.programMask.Bits(), 0x3FFU);
    EXPECT_THAT(node.Journal(), HasSubstr("Command limit was exeeded (1000001)"));

    node.Signal(kPlcVm, TaskEvt::Stop);
    ASSERT_TRUE(node.WaitForJournal("Task plcvm stopped"));
    EXPECT_TRUE(diagnostic.programMask.Empty());
}

TEST_F(VmNode, VariablesAndRunningTimersSurviveAnotherProgramsReplacementAndAKill) {
    ProgramRecord& other = config_.AddProgram("Other", OneCommand(VmOpcode::Nop));
    config_.AddProgram("Keeper", CounterAndTimer());
    TestNode node{config_};
    node.Write("In", 1);
    ASSERT_TRUE(WaitUntil([&] { return node.Value("Timer") > 0; }));
    node.Write("In", 0);
    node.WaitCycles();

    // A program that began afresh would now show 0 on both points.
    const double count = node.Value("Count");
    const auto goesOn = [&] {
        const double timer = node.Value("Timer");
        node.Write("Count", -1);
        return node.WaitForValue("Count", count) && WaitUntil([&] { return node.Value("Timer") > timer; });
    };

    config_.SetBlob(other, Increment(3, 4));
    node.Reload(config_);
    EXPECT_TRUE(node.WaitForValue("Out", 1));
    EXPECT_TRUE(goesOn()) << node.Journal();

    const Process task = Process::Open(node.Task(kPlcVm).processId);
    task.Kill();
    ASSERT_TRUE(task.WaitForEnd(kPatience));
    EXPECT_TRUE(goesOn()) << node.Journal();  // in the task that the administrator starts in its place
}

TEST_F(VmNode, WhatAProgramComputesIsNotGoodFromTheTasksDeathUntilAProgramComputesItAgain) {
    config_.AddProgram("Next", Increment(3, 4));
    TestNode node{config_};
    node.Write("In", 1);
    ASSERT_TRUE(node.WaitForValue("Out", 2));
    ASSERT_TRUE(node.IsGood("Out"));

    const Process task = Process::Open(node.Task(kPlcVm).processId);
    task.Kill();
    ASSERT_TRUE(task.WaitForEnd(kPatience));
    EXPECT_TRUE(node.WaitForStatus("Out", kLostKeeperMark)) << node.Journal();
    EXPECT_TRUE(node.IsGood("In")) << "what the program only reads is not its own";

    node.Write("In", 5);  // for the task that the administrator starts in its place
    EXPECT_TRUE(node.WaitForValue("Out", 6)) << node.Journal();
    EXPECT_TRUE(node.WaitForGood("Out")) << node.Journal();
}

// Until the first cycle has run the program, what it writes shows what was there before, which nothing renews.
TEST_F(VmNode, WhatAProgramComputesIsAwaitedUntilTheProgramHasRunOnce) {
    config_.AddProgram("Next", Increment(3, 4));
    TestNode node{config_, {.adminArguments = {"-z3"}, .start = false}};
    node.WriteCopy();
    node.Launch();
    ASSERT_TRUE(node.WaitForJournal("SHM update: programs 1")) << "the task has taken the programs";
    ASSERT_EQ(node.Shm().header->cycleStart, 0) << "no cycle has begun";
    EXPECT_TRUE(node.Status("Out").Has(PointStatus::Init)) << node.Journal();
    EXPECT_FALSE(node.Status("In").Has(PointStatus::Init)) << "what it only reads is not its own";

    ASSERT_TRUE(node.WaitUntilRunning());
    EXPECT_TRUE(node.WaitForGood("Out")) << node.Journal();
    EXPECT_FALSE(node.Status("Out").Has(PointStatus::Init));
}

// Retains for point 3, and shows on point 4, the local hour at noon UTC.
Image HourAtNoon() {
    constexpr double kNoon = 44000.5;
    ImageBuilder builder;
    const auto call = [&](VmHostFunctionId id, std::uint8_t inputs, const Operand& result) {
        builder.Call(VmCallClass::Stack, VmCallType::Host, Underlying(id), {.inputs = inputs, .outputs = 1});
        builder.Emit(VmOpcode::PopVars, result, Const(1));
    };
    const Operand hour = builder.Variable(0);
    const Operand shown = builder.Output(TBasicType::Lreal, kIdBase + 4);
    builder.Emit(VmOpcode::PushConst, Const(kNoon));
    call(VmHostFunctionId::Hour, 1, hour);
    builder.Emit(VmOpcode::DintToLreal, hour, {}, shown);
    builder.Emit(VmOpcode::PushConst, Const(3));
    builder.Emit(VmOpcode::PushVars, shown, Const(1));
    call(VmHostFunctionId::NvramSetValue, 2, builder.Variable(false));
    return Finished(builder).Build();
}

TEST_F(VmNode, ProgramsFollowTheProjectsTimeZoneAndReachTheOperativeDatabase) {
    config_.timeZone = "YEKT-5";
    config_.AddProgram("Clock", HourAtNoon());
    TestNode node{config_};
    EXPECT_TRUE(node.WaitForValue("Out", 17)) << node.Journal();

    DboperHandle dboper;
    DboperRecord retained;
    ASSERT_EQ(DboperOpen(DboperType::Shm, VelGetObjectName(node.AdmId(), kDboperObject), dboper), 0);
    ASSERT_GT(DboperRead(dboper, 3, retained), 0);
    EXPECT_EQ(+retained.value, 17);

    config_.timeZone = "MSK-3";
    node.Reload(config_);
    EXPECT_TRUE(node.WaitForValue("Out", 15)) << node.Journal();
}

}  // namespace
}  // namespace velmora::test
