#include "platform/os/cp1251.h"
#include "platform/os/files.h"
#include "tests/support/log_capture.h"
#include "tests/support/node/test_node.h"
#include "tools/utilities/log/entry_printer.h"
#include "tools/utilities/log/log_main.h"
#include "tools/viewers/tests/tool_runs.h"

namespace velmora {
namespace {

std::string Printed(CommandWords options, const std::vector<LogRecord>& entries) {
    options.insert(options.begin(), "log");
    const LogOptions parsed = ReadLogOptions(options);
    const LogCapture capture;
    EntryPrinter printer{parsed};
    for (const LogRecord& entry : entries) printer.PrintEntry(entry);
    return capture.Text();
}

TEST(LogEntries, AreFilteredByLevelTaskAndText) {
    const std::vector<LogRecord> entries{
        {.sequence = 1, .level = kLogError, .threadId = 7, .task = "adm", .text = "One\n"},
        {.sequence = 2, .level = kLogWarning, .task = "cfg", .text = "Two"},
        {.sequence = 3, .level = kLogRuntime, .task = "io", .text = "Три"_cp},
    };
    const std::pair<CommandWords, std::string> cases[] = {
        {{"-o3", "-g", "error", "-G6"}, ToUtf8("One\nТри\n"_cp)},
        {{"-o3", "-t", "cfg, adm"}, "One\nTwo\n"},
        {{"-o3", "-t", "cfg,,adm"}, ToUtf8("One\nTwo\nТри\n"_cp)},
        {{"-o3", "-x", "-t", "adm.7 cfg"}, "One\n"},
        {{"-o3", "-i", ToUtf8("ТРИ"_cp), "two"}, ToUtf8("Two\nТри\n"_cp)},
        {{"-o3", "-v", "-x", "One", "T"}, ToUtf8("Two\nТри\n"_cp)},
    };
    for (const auto& [options, shown] : cases) EXPECT_EQ(ToUtf8(Printed(options, entries)), shown);
}

TEST(LogEntries, RepeatTheirPrefixTellOfGapsAndAreCutToTheWidth) {
    const LogRecord twoLines{
        .sequence = 1, .level = 4, .threadId = 7, .task = "adm", .text = "a\r\n\nb\n", .time = 0.5};
    EXPECT_EQ(Printed({"-U", "-d5", "-T"}, {twoLines}), "12:00:00 adm.7         4 a\n12:00:00 adm.7         4 b\n");
    EXPECT_EQ(Printed({"-o3"}, {{.sequence = 0xFFFFFFFE, .text = "a"}, {.sequence = 3, .text = "b"}}),
              "a\nWarning: lost 4 message(s)\nb\n");

    if (::isatty(STDOUT_FILENO)) return;
    EXPECT_EQ(Printed({"-o3", "-y"}, {{.text = std::string(79, 'x')}}), std::string(79, 'x') + "\n");
    EXPECT_EQ(Printed({"-o3", "-y"}, {{.text = std::string(80, 'x')}}), std::string(77, 'x') + " >\n");
}

TEST(Log, AppendsAndReadsBackInAProgramAndInItsCaller) {
    TestNode node{NodeConfig{}, {.adminArguments = {"-g", "3"}}};
    ExpectRuns({{{"log", "-a", "first", ToUtf8("Вторая"_cp)}}, {{"log", "-H"}, {"Log Version:      401\n"}}});
    EXPECT_EQ(OutputOf({"log", "-o3", "-tlog", "-e100000", "-b1"}), ToUtf8("first\nВторая\n"_cp));
    EXPECT_EQ(OutputOf({"log", "-o3", "-e1"}), ToUtf8("Вторая\n"_cp));
    EXPECT_TRUE(WaitUntil([] { return Contains(OutputOf({"log", "-F0", ToUtf8("Втор"_cp)}), ToUtf8("Вторая\n"_cp)); }));
    ExpectRuns({{{"log", "-F9"}, {"velmora.9\". Error code 2."}, 1}});

    const LogCapture capture;
    EXPECT_EQ(LogMain(CommandWords{"log", "-e0"}), 1);
    EXPECT_EQ(LogMain(CommandWords{"log", "-o3", "-e200", "first"}), 0);
    EXPECT_EQ(capture.Text(), "Invalid argument \"0\" for option \"e\".\nfirst\n");
}

TEST(Log, FollowsUntilItsReaderOrTheNodeHasGone) {
    TestNode node{NodeConfig{}};
    ExpectRuns({{{"log", "-a", "old"}}});
    EXPECT_EQ(ExitCodeIntoHead({"log"}), 0);

    const ChildProcess follower{{"log", "-E0", "-o3", "-x", "old", "new"}};
    EXPECT_TRUE(WaitUntil([&] {
        return RunProgram({"log", "-a", "new"}).exitCode == 0 && !follower.Output().empty();
    }));
    node.Stop();
    EXPECT_EQ(follower.Wait(), 0);
    EXPECT_TRUE(follower.Output().starts_with("new\n"));
}

}  // namespace

}  // namespace velmora
