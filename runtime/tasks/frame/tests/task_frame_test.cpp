#include "runtime/tasks/frame/task_frame.h"

#include <gmock/gmock.h>

#include "runtime/tasks/testing/stepped_node.h"

namespace velmora {
namespace {

using testing::EndsWith;
using testing::HasSubstr;
using testing::Not;

constexpr int kIn = 34;
constexpr int kOut = 35;

TaskProfile ProbeProfile() {
    return {
        .name = "probe",
        .title = "Probe.",
        .version = "1.2",
        .entries = {InputEntry(kIn), OutputEntry(kOut)},
        .events = kCycleTaskEvents | TaskEvtMask(TaskEvt::Usr1),
        .requiredTables = TableFlags::Points | TableFlags::Devices,
    };
}

// Journals every call, and watches a descriptor that never stops being readable.
class Probe : public Task {
public:
    explicit Probe(TaskFrame& frame) {
        busy_.Set();
        frame.Watch(busy_.Fd(), [] { std::this_thread::sleep_for(std::chrono::milliseconds{1}); });
    }

    void Configure(const Reload& reload) override { LogPrint(kLogRuntime, reload.full ? "full\n" : "partial\n"); }
    void Work(int entry) override { LogPrintf(kLogRuntime, "work %d\n", entry); }
    void Dump() override { LogPrint(kLogRuntime, "dump\n"); }
    void OnUserEvent(TaskEvt event) override { LogPrintf(kLogRuntime, "user %d\n", event); }

private:
    LocalEvent busy_;
};

ChildProcess ForkProbe(bool stopsLast = false) {
    return ChildProcess::Fork([stopsLast] {
        const char* const words[] = {"probe", "-A", "3", "-d", "-g7"};
        TaskProfile profile = ProbeProfile();
        profile.stopsLast = stopsLast;
        return RunTask<Probe>(profile, std::size(words), words);
    });
}

// A probe whose first load fails, as one that found a table it could not take.
class FlakyProbe : public Task {
public:
    explicit FlakyProbe(TaskFrame& /*frame*/) {}

    void Configure(const Reload& reload) override {
        LogPrint(kLogRuntime, reload.full ? "full\n" : "partial\n");
        if (passes_++ == 0) throw EPassFailed{};
    }

private:
    int passes_ = 0;
};

// Fails every pass after it has journalled it, as a task does whose work raised.
class FailingProbe : public Task {
public:
    explicit FailingProbe(TaskFrame& /*frame*/) {}

    void Configure(const Reload& /*reload*/) override { Fail("load"); }
    void Work(int entry) override { Fail(entry == 0 ? "work 0" : "work 1"); }

private:
    [[noreturn]] void Fail(const char* pass) {
        LogPrintf(kLogRuntime, "%d: %s failed\n", ++passes_, pass);
        throw EPassFailed{};
    }

    int passes_ = 0;
};

class Frame : public testing::Test {
protected:
    Frame() { node.List(kIn, "in"); }

    ChildProcess& StartProbe(bool stopsLast = false) {
        node.List(kOut, "out");
        return node.Adopt(kOut, ForkProbe(stopsLast));
    }

    SteppedNode node;
};

TEST_F(Frame, ServesBothEntriesInTheFixedOrderWhileADescriptorStaysBusy) {
    const ChildProcess& probe = StartProbe();
    node.Work(kOut);
    node.Work(kIn);  // also shows that the pass over the other entry has ended

    node.Runtime(kOut).logLevel = kLogDebug;
    node.Send(kOut, TaskEvt::LogSet, SignalFlags::NoWake);
    node.Send(kOut, TaskEvt::LogCfg, SignalFlags::NoWake);
    node.Send(kOut, TaskEvt::Usr1);
    ASSERT_TRUE(node.WaitForJournal("user 16"));
    EXPECT_EQ(int{node.Runtime(kIn).logLevel}, kLogDebug);

    node.Send(kIn, TaskEvt::Work, SignalFlags::NoWake);
    node.Send(kIn, TaskEvt::LogCfg, SignalFlags::NoWake);
    node.Send(kIn, TaskEvt::Stop);
    EXPECT_EQ(probe.Wait(), 0);
    EXPECT_EQ(node.JournalText(),
              "Task probe started, version 1.2\nfull\nwork 1\nwork 0\nLog level changed to 10\nuser 16\n"
              "*** Begin of probe configuration ***\ndump\n*** End of probe configuration ***\n"
              "Terminating by STOP event (in)\nTask probe stopped\n");
    EXPECT_TRUE(node.Runtime(kOut).status == TaskStatus::Stop);
}

TEST_F(Frame, ATaskThatStopsLastFirstHandlesWhatCameWithTheStop) {
    const ChildProcess& probe = StartProbe(true);
    node.Send(kIn, TaskEvt::Stop, SignalFlags::NoWake);
    node.Send(kIn, TaskEvt::Usr1, SignalFlags::NoWake);
    node.Send(kIn, TaskEvt::Cfg, SignalFlags::NoWake);
    node.Send(kIn, TaskEvt::Work);
    EXPECT_EQ(probe.Wait(), 0);
    EXPECT_EQ(node.JournalText(),
              "Task probe started, version 1.2\nfull\nwork 0\nfull\nuser 16\n"
              "Terminating by STOP event (in)\nTask probe stopped\n");
}

TEST_F(Frame, ReloadsFullyOnceAndThenOnlyForTheRequiredTables) {
    node.Shm().taskRuntime[0].status = TaskStatus::Config;
    StartProbe();
    EXPECT_THAT(node.JournalText(), Not(HasSubstr("full")));

    node.Switch(kIn, TableFlags::Programs);
    node.Switch(kOut, TableFlags::Points);
    node.Switch(kIn, TableFlags::Programs);
    node.Switch(kIn, TableFlags::Devices);
    EXPECT_THAT(node.JournalText(),
                EndsWith("1.2\nfull\nRequired tables 0x0014 was not changed, nothing to update\npartial\n"));

    node.Send(kIn, TaskEvt::Cfg);  // outside a switch
    EXPECT_TRUE(node.WaitForJournal("partial\nfull\n"));
}

// The header holds the changed-tables word of the last switch-in only, so a pass that takes the CFG of two, or one
// that follows a failed pass, cannot know what the earlier one changed.
TEST_F(Frame, ReloadsFullyAfterAFailedPassOrASwitchInThatItDidNotAnswer) {
    node.List(kOut, "out");
    node.Adopt(kOut, ChildProcess::Fork([] {
                   const char* const words[] = {"probe", "-A", "3", "-g7"};
                   return RunTask<FlakyProbe>(ProbeProfile(), std::size(words), words);
               }));
    node.Switch(kIn, TableFlags::Programs);

    node.Shm().header->lastApplyTables = TableFlags::Devices;
    node.Send(kIn, TaskEvt::Cfg, SignalFlags::NoWake);
    node.Switch(kIn, TableFlags::Programs);

    node.Switch(kIn, TableFlags::Programs);
    node.Switch(kIn, TableFlags::Devices);
    EXPECT_THAT(
        node.JournalText(),
        EndsWith("1.2\nfull\nfull\nfull\nRequired tables 0x0014 was not changed, nothing to update\npartial\n"));
}

TEST_F(Frame, APassThatFailedLeavesItsStatusForTheAdministratorToSee) {
    node.List(kOut, "out");
    // Returns once both entries are READY: a first load that failed does not keep the task from starting.
    const ChildProcess& probe = node.Adopt(kOut, ChildProcess::Fork([] {
                                               const char* const words[] = {"probe", "-A", "3", "-g7"};
                                               TaskProfile profile = ProbeProfile();
                                               profile.requiredTables = {};
                                               return RunTask<FailingProbe>(profile, std::size(words), words);
                                           }));

    // Each entry's pass is over before the loop serves the next event, so the statuses are settled when read.
    node.Send(kOut, TaskEvt::Work);
    ASSERT_TRUE(node.WaitForJournal("2: work 1 failed\n"));
    node.Send(kIn, TaskEvt::Cfg);
    ASSERT_TRUE(node.WaitForJournal("3: load failed\n"));
    node.Send(kOut, TaskEvt::Work);
    ASSERT_TRUE(node.WaitForJournal("4: work 1 failed\n"));
    EXPECT_TRUE(node.Runtime(kOut).status == TaskStatus::Work);
    EXPECT_TRUE(node.Runtime(kIn).status == TaskStatus::Config);

    node.Send(kIn, TaskEvt::Stop);
    EXPECT_EQ(probe.Wait(), 0);
    EXPECT_EQ(node.JournalText(),
              "Task probe started, version 1.2\n1: load failed\n2: work 1 failed\n3: load failed\n4: work 1 failed\n"
              "Terminating by STOP event (in)\nTask probe stopped\n");
}

TEST_F(Frame, MissingOutputEntryLeavesNoRegistrationBehind) {
    const ChildProcess probe = ForkProbe();
    EXPECT_EQ(probe.Wait(), 1);
    EXPECT_EQ(probe.Errors(), "probe: Task \"probe\" (ID 35) is not included in the task list of the node.\n");
    EXPECT_THAT(node.JournalText(), EndsWith("Task probe stopped by fatal error\n"));
    EXPECT_EQ(int{node.Runtime(kIn).processId}, kNoProcess);
}

TEST_F(Frame, EndsInOrderWhenTheAdministratorIsGoneOrOnASignal) {
    EXPECT_EQ(node.Start(kIn, {"iostub", "-t34"}).Stop(), 0);
    EXPECT_THAT(node.JournalText(), EndsWith("Task iostub stopped\n"));

    const ChildProcess& stub = node.Start(kIn, {"iostub", "-t34"});
    node.KillAdministrator();
    EXPECT_EQ(stub.Wait(), 0);
    EXPECT_THAT(node.JournalText(), EndsWith("Unexpected runtimeadmin termination\nTask iostub stopped\n"));
}

TEST_F(Frame, StubsOfDifferentIdsRunTogetherButASecondCopyIsTurnedAway) {
    node.ListSystemTask(36, "logger");
    node.Start(kIn, {"iostub", "-t", "34", "-w", "20", "-c", "5"});
    node.Start(36, {"iostub", "-t", "36", "-R"});

    const ProgramResult second = RunProgram(SteppedNode::Command({"iostub", "-t", "34"}));
    EXPECT_EQ(second.exitCode, 1);
    EXPECT_EQ(second.errors, "iostub_34 already running.\n");

    node.Work(kIn);
    EXPECT_GE(double{node.Runtime(kIn).workTime}, 19);
    EXPECT_THAT(node.JournalText(), HasSubstr("Registered as task \"in\" (ID 34)\nSHM update: elapsed time 5 ms\n"));
    EXPECT_THAT(node.JournalText(), HasSubstr("Registered as system task \"logger\" (ID 36)\n"));
}

TEST_F(Frame, RefusesABadCommandLineWithTheReason) {
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{"iostub", "-t1", "-A9"}, "This program must be run under Velmora-4."},
        {{"iostub", "-A3"}, "Required option \"-t\" is missing."},
        {{"iostub", "-A0"}, "Invalid argument \"0\" for option \"A\"."},
        {{"iostub", "-t", "5x"}, "Invalid argument \"5x\" for option \"t\"."},
        {{"iostub", "-t", ""}, "Invalid argument \"\" for option \"t\"."},
        {{"iostub", "-g", "-1"}, "Invalid argument \"-1\" for option \"g\"."},
        {{"iostub", "-w", "9999999999"}, "Invalid argument \"9999999999\" for option \"w\"."},
        {{"iostub", "-x"}, "Unknown option \"x\"."},
        {{"iostub", "-A"}, "Unknown option \"A\"."},
        {{"iostub", "-A3", "-t34", "-R"}, "Task \"iostub\" (ID 34) is not included in the system task list."},
    };
    for (const auto& [words, reason] : cases) {
        const ProgramResult result = RunProgram(words);
        EXPECT_EQ(result.exitCode, 1) << reason;
        EXPECT_EQ(result.errors, "iostub: " + reason + "\n");
    }
}

TEST(ServiceTasks, SayWhyTheyDoNotStart) {
    for (const std::string task : {"queuebroker", "controlmgr", "debugjournal", "watchdog", "datagen", "iostub"}) {
        const ProgramResult alone = RunProgram({task, "-t1"});
        EXPECT_EQ(alone.exitCode, 1);
        EXPECT_EQ(alone.errors, task + ": This program must be run under Velmora-4.\n");

        const ProgramResult badOption = RunProgram({task, "-Q"});
        EXPECT_EQ(badOption.exitCode, 1);
        EXPECT_EQ(badOption.errors, task + ": Unknown option \"Q\".\n");

        const ProgramResult help = RunProgram({task, "-?"});
        EXPECT_EQ(help.exitCode, 0);
        EXPECT_THAT(help.errors, HasSubstr("\n\nUsage: " + task + " -A number"));
    }
}

TEST(TaskUsage, IsMadeFromTheEntries) {
    EXPECT_EQ(UsageText(ProbeProfile()), R"(Probe.
Version 1.2

Usage: probe -A number [-d] [-g level] [-i number] [-o number]
Options:
  -A number  Set Runtime administrator ID. Required option.
  -d         Disable daemon mode (Linux only).
  -g level   Set initial log level. Default 6.
  -i number  Set input task ID. Default 34.
  -o number  Set output task ID. Default 35.
)");
}

}  // namespace
}  // namespace velmora
