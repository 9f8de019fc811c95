#include <sys/stat.h>

#include "platform/os/files.h"
#include "tests/support/node/test_node.h"
#include "tools/viewers/tests/tool_runs.h"

namespace velmora {
namespace {

NodeConfig SmallConfig() {
    NodeConfig config;
    config.timeZone = "MSK-3";
    config.AddPoint("Level");
    config.AddPoint("Pump", TBasicType::Bool);
    return config;
}

class RuntimeState : public testing::Test {
protected:
    TestNode node{SmallConfig()};
    ScratchFolder folder;
};

constexpr std::string_view kRuntimeTools[] = {
    "adminview", "aggrview",      "archiveview", "deviceview", "diagview",     "eventview",
    "headview",  "livetableview", "log",         "mediaview",  "memsizeview",  "nodeview",
    "pointview", "programview",   "projectview", "schemeview", "severityview", "statusview",
    "taskview",  "tzview",        "uptime",      "userview",
};

TEST(RuntimeStateTools, EveryToolSaysWhenNoRuntimeRunsAndKnowsItsOptions) {
    for (const std::string_view tool : kRuntimeTools) {
        const std::string name{tool};
        ExpectRuns({
            {{name}, {"Velmora-4 Runtime is not running.\n"}, 1},
            {{name, "-j"}, {"Unknown option \"j\".\n"}, 1},
            {{name, "-?"}, {"\nUsage: " + name + " "}},
        });
    }
    ExpectRuns({{{"localdbbrowse", "-?"}, {"\nUsage: localdbbrowse "}}, {{"memdump", "-?"}, {"\nUsage: memdump "}}});
}

TEST(RuntimeStateTools, SayWhenNoRuntimeRunsOrWhatTheyNeedNone) {
    ExpectRuns({
        {{"headview"}, {"Velmora-4 Runtime is not running.\n"}, 1},
        {{"diagview", "-N"}, {"Velmora-4 Runtime is not running.\n"}, 1},
        {{"adminview"}, {"Velmora-4 Runtime is not running.\n"}, 1},
        {{"memdump"}, {"Please specify the dump file name.\n"}, 1},
        {{"version"}, {"Velmora-4 Runtime for Linux x86-64, version 4.0.27, build "}},
        {{"version", "-u", "-t"}, {"4.0.27\n"}},
        {{"version", "-t"}, {"Unknown option \"t\".\n"}, 1},
        {{"uptime", "-?"}, {"Display how long Velmora-4 Runtime has been running.\nVersion "}},
        {{"tzview", "-x"}, {"Unknown option \"x\".\n"}, 1},
        {{"memsizeview", "-O", "-l", "-v"}},
        {{"memsizeview", "-O", "-s", "-l"}, {"TABLE               OFFSET", "\nHEAD                     0       476 "}},
        {{"memsizeview", "-O", "-l"}, {"Count Nodes:       31\n", "Blobs Programs:    2097152 bytes\n"}},
    });
}

TEST_F(RuntimeState, HeaderCountsOnlyTheSlotsThatCanHoldRecords) {
    ExpectRuns({
        {{"headview"}, {"SHM Type:          WORK\n", "Count Points:      2/", "Time Zone:         MSK-3\n"}},
        {{"headview", "-C", "-N"}, {"SHM Type:          2\n", "CFG Tables:        0x00073FBC \n"}},
        {{"headview", "-c"}, {"Cycle State:       ", "Clock Counter:     "}},
        {{"memsizeview"}, {"Work SHM Size:    " + std::to_string(node.Shm().section.size) + " ("}},
        {{"diagview"}, {"No NET diagnostic data.\n", "No UPS diagnostic data.\n"}},
        {{"diagview", "-F"}, {"NET:              3\nLink Speed:       <no data>\n", "Battery Voltage:  <no data>\n"}},
        {{"uptime"}, {"Uptime 0 days 00:00:", " since "}},
        {{"tzview"}, {"MSK-3\n"}},
        {{"projectview"}, {"Project Name:     Test\n", "Node ID:          1\n"}},
        {{"adminview", "-D", std::to_string(node.AdmId())}, {"Runtime Status:   RUN\n", "Found 1 administrator(s).\n"}},
        {{"adminview", "5"}, {"Adm. No:          5 (Empty record)\n", "Runtime Status:   STOP\n"}},
        {{"adminview", "-r", "-N"}, {" AID SERVER", " 2\n"}},
        {{"adminview", "-H"}, {"Max Adm. Count:   32\n"}},
        {{"adminview", "-H", "32"}, {"Administrator \"32\" not found.\n"}, 1},
    });
}

TEST_F(RuntimeState, AFullTableCountsAllItsRecords) {
    const std::span<AggregateRecord> aggregates = node.Shm().aggregates;
    for (std::size_t number = 1; number < aggregates.size(); ++number) {
        aggregates[number].aggrNo = static_cast<std::int32_t>(number);
    }
    const std::string full = std::to_string(aggregates.size() - 1);
    ExpectRuns({{{"headview"}, {"Count Aggregates:  " + full + "/" + full + "\n"}}});
}

TEST_F(RuntimeState, FollowingEndsWithItsReader) {
    EXPECT_EQ(ExitCodeIntoHead({"log", "-E", "5"}), 0);
}

TEST_F(RuntimeState, DumpsCopyASectionAsItIsForItsOwnerOnly) {
    const std::filesystem::path work = folder.Path() / "work.bin";
    const std::filesystem::path conf = folder.Path() / "conf.bin";
    ExpectRuns({
        {{"memdump", work}},
        {{"memdump", "-R", "-C", conf}},
        {{"memdump", "-R", folder.Path() / "no/such"}, {"Unable to create file"}, 1},
    });
    EXPECT_EQ(ReadWholeFile(work)->size(), static_cast<std::size_t>(node.Shm().section.size));
    const std::string confType{"\2\0\0\0", 4};
    EXPECT_EQ(ReadWholeFile(conf)->substr(4, 4), confType);
    struct stat status {};
    ASSERT_EQ(::stat(work.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, S_IRUSR);
}

}  // namespace

}  // namespace velmora
