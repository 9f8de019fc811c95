#include <gmock/gmock.h>

#include "core/format/formats.h"
#include "platform/os/files.h"
#include "runtime/tasks/debugjournal/journal_text.h"
#include "runtime/tasks/testing/stepped_node.h"

namespace velmora {
namespace {

using testing::EndsWith;
using testing::StartsWith;

constexpr int kTaskId = 36;

TEST(JournalText, WritesEachFormatInLocalTime) {
    FmtSetLocaleInfo(FmtLocaleInfo{});
    const TzRecord moscow = *TzStrToTimeZone("MSK-3");
    const LogRecord record{.level = 4, .threadId = 77, .task = "plcvm", .text = "a\r\n\r\nb\r\n", .time = 36526.5};
    EXPECT_EQ(JournalText(LogFormat::Full, false).Next(record, moscow),
              "01/01/2000 15:00:00.000 plcvm         4 a\nb\n");
    EXPECT_EQ(JournalText(LogFormat::Full, true).Next(record, moscow),
              "01/01/2000 15:00:00.000 plcvm.77      4 a\nb\n");
    EXPECT_EQ(JournalText(LogFormat::TimeAndText, true).Next(record, moscow), "01/01/2000 15:00:00.000 - a\nb\n");
    EXPECT_EQ(JournalText(LogFormat::TextOnly, true).Next(record, moscow), "a\nb\n");
}

TEST(JournalText, WarnsOfAGapButNotOfTheCounterWrapping) {
    JournalText text{LogFormat::TextOnly, false};
    std::string file;
    for (const std::uint32_t sequence : {0xFFFFFFFFU, 0U, 4U})
        file += text.Next({.sequence = sequence, .text = "x"}, {});
    EXPECT_EQ(file, "x\nx\n\nWarning: lost 3 message(s)\n\nx\n");
}

class DebugJournal : public testing::Test {
protected:
    DebugJournal() { node.ListSystemTask(kTaskId, "debugjournal"); }

    std::string File() { return ReadWholeFile(node.DataFolder() / "velmora.log").value_or(""); }

    SteppedNode node;
};

TEST_F(DebugJournal, CopiesFromTheOldestRecordToWhatIsLoggedAfterItsStop) {
    std::string earlier;
    for (int line = 0; line < 500; ++line) {
        node.WriteJournal(StrPrintf("line %d\n", line));
        earlier += StrPrintf("line %d\r\n", line);
    }
    const ChildProcess& task = node.Start(kTaskId, {"debugjournal", "-o3"});
    ASSERT_TRUE(WaitUntil([&] { return File().starts_with(earlier); }));

    // Keeps the journal from falling silent until the task is known to be past its stop.
    node.Send(kTaskId, TaskEvt::Stop);
    ASSERT_TRUE(WaitUntil([&] {
        const bool stopped = File().find("Task debugjournal stopped") != std::string::npos;
        node.WriteJournal(stopped ? "last words" : "stopping");
        return stopped;
    }));
    EXPECT_EQ(task.Wait(), 0);
    EXPECT_THAT(File(), EndsWith("last words\r\n"));
}

TEST_F(DebugJournal, SetsAFullFileAsideAndOutlivesAKilledAdministratorOnlyToDrain) {
    for (int line = 0; line < 6; ++line) node.WriteJournal(std::string(200, 'x'));
    const ChildProcess& task = node.Start(kTaskId, {"debugjournal", "-o3", "-s1", "-u100"});
    node.KillAdministrator();
    EXPECT_EQ(task.Wait(), 0);
    EXPECT_THAT(File(), StartsWith("Task debugjournal started"));
    EXPECT_THAT(File(), EndsWith("Unexpected runtimeadmin termination\r\nTask debugjournal stopped\r\n"));
    EXPECT_EQ(std::filesystem::file_size(node.DataFolder() / "velmora.1"), 6 * 202U);
}

}  // namespace
}  // namespace velmora
