#include <gmock/gmock.h>

#include "platform/os/files.h"
#include "platform/os/folders.h"
#include "runtime/tasks/testing/stepped_node.h"
#include "runtime/tasks/watchdog/cycle_watch.h"
#include "tests/support/log_capture.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;
using testing::ContainsRegex;
using testing::HasSubstr;
using testing::MatchesRegex;

constexpr int kWatchdog = 11;

// The number of stalls that begin in so many seconds without a turn.
int StallsIn(CycleWatch& watch, int seconds, bool cycleRuns = true) {
    int stalls = 0;
    for (int step = 0; step < 2 * seconds; ++step) stalls += watch.Advance(500, cycleRuns);
    return stalls;
}

TEST(CycleWatch, ReportsEachStallOnceAndItsEndOnce) {
    const LogCapture log;
    CycleWatch watch{0};
    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(StallsIn(watch, 5), 0);
        EXPECT_FALSE(watch.Feed());
        EXPECT_EQ(StallsIn(watch, 60), 1);
        EXPECT_TRUE(watch.Feed());
    }
    EXPECT_THAT(log.Text(), HasSubstr("cycle is DELAYED for 5000 ms, REBOOT at 3000 ms !!!"));
}

TEST(CycleWatch, CountsNothingWhileTheCycleIsStoppedOrTheActivationDelayRuns) {
    const LogCapture log;
    CycleWatch watch{30000};
    EXPECT_EQ(StallsIn(watch, 34), 0);
    EXPECT_EQ(StallsIn(watch, 60, false), 0);
    EXPECT_EQ(StallsIn(watch, 34), 0);
    watch.Postpone();
    EXPECT_EQ(StallsIn(watch, 35), 0);
    EXPECT_EQ(StallsIn(watch, 1), 1);
}

TEST(Watchdog, AStalledCycleGivesOneLineAndOneRunOfTheScriptAndAKilledAdministratorEndsIt) {
    SteppedNode node;
    node.List(kWatchdog, "watchdog");
    node.Shm().devices[3] = {.deviceNo = 3, .ieType = DeviceGroup::IoDevice, .hwType = 1400, .nIndex = 12};
    node.Shm().taskRuntime[0].flags = TaskFlags::Cycle;
    node.Shm().taskRuntime[0].nextTask = 1;

    const fs::path script = node.DataFolder() / "on stall";
    const fs::path runs = node.DataFolder() / "runs";
    ASSERT_TRUE(ReplaceFile(script, "#!/bin/sh\necho run >> '" + runs.string() + "'\n"));
    fs::permissions(script, fs::perms::owner_all);
    const ChildProcess& task =
        node.Start(kWatchdog, {"watchdog", "-z0", "-g10", "-b", fs::relative(script, ProgramsFolder())});

    ASSERT_TRUE(node.WaitForJournal("System will reboot at"));  // several wake-ups after the report
    node.Work(kWatchdog);
    node.KillAdministrator();
    EXPECT_EQ(task.Wait(), 0);

    EXPECT_TRUE(WaitUntil([&] { return ReadWholeFile(runs) == "run\n"; }));
    EXPECT_THAT(ReadWholeFile(node.DataFolder() / "extreme.log").value_or(""),
                MatchesRegex("Extreme stop: [^\r]+\r\n"));
    const std::string journal = node.JournalText();
    EXPECT_THAT(journal, HasSubstr("Device 3 disabled: Watchdog PC type 12 not supported"));
    EXPECT_THAT(journal, ContainsRegex("\n   1   11 +[0-9]+  NONE .* READY watchdog\n... End of tasks report"));
    EXPECT_THAT(journal, HasSubstr("Extreme situation is canceled, cycle is RESTORED"));
}

}  // namespace
}  // namespace velmora
