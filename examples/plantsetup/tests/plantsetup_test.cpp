// plantsetup against the real project server.
#include <gmock/gmock.h>

#include "platform/os/cp1251.h"
#include "platform/os/files.h"
#include "tests/support/child_process.h"
#include "tests/support/project/test_project.h"
#include "tests/support/sandbox.h"

namespace velmora {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::Not;

// "Made project "NAME" (GUID), ...": the GUID between the first brackets.
std::string GuidOf(const std::string& made) {
    const std::size_t open = made.find('(');
    const std::size_t close = made.find(')', open);
    return close == std::string::npos ? std::string{} : made.substr(open + 1, close - open - 1);
}

// A text that fails once the project has been begun: a point whose input device is not made.
TEST(Plantsetup, AFailedRunTakesItsProjectAwaySoThatTheNextRunIsNotRefusedItsName) {
    const ScratchFolder folder;
    const std::string name = FreshProject().name;
    ASSERT_TRUE(
        ReplaceFile(folder / "project.ini", "[project " + name + "]\n[node plc]\n[point level]\nDEVICE = port\n"));
    for (int run = 1; run <= 2; ++run) {
        const ProgramResult result = RunProgram({"plantsetup", folder.Path().string()});
        EXPECT_EQ(result.exitCode, 1) << run;
        EXPECT_THAT(result.errors, HasSubstr("names \"port\", which is not made before it")) << run;
        EXPECT_THAT(result.errors, Not(HasSubstr(ToUtf8("уже существует"_cp)))) << run;
    }
    TVelClientDataModule client;
    client.SetServerHost({});
    client.Connect();
    EXPECT_THAT(client.GetProjectNames(0).CommaText(), Not(HasSubstr(name)));
}

// The workbench shows a program's language and picture from its record.
TEST(Plantsetup, AProgramNamesItsLanguage) {
    const ScratchFolder folder;
    const std::string name = FreshProject().name;
    ASSERT_TRUE(ReplaceFile(folder / "project.ini", "[project " + name +
                                                        "]\n[node plc]\n[program calc]\nFILE = calc.st\n"
                                                        "VAR = x LREAL\n"));
    ASSERT_TRUE(ReplaceFile(folder / "calc.st", "PROGRAM calc\n  x := x + 1.0;\nEND_PROGRAM;\n"));
    const ProgramResult result = RunProgram({"plantsetup", folder.Path().string()});
    ASSERT_EQ(result.exitCode, 0) << result.errors;
    ProjectBuilder project{{.name = name, .guid = GuidOf(result.output), .existing = true}};
    EXPECT_THAT(Lines(project, "SELECT DISTINCT SRC_LANG FROM CFG_PROGRAMS"), ElementsAre("3"))
        << "Structured Text, edited and applied";
}

// A linked plant from one file: what follows a node's section is that node's, also a point whose input device is the
// other node's, as a command that a server of the other node takes for it. A second run is refused, and the project
// keeps both nodes.
TEST(Plantsetup, OneFileMakesSeveralNodesEachWithWhatFollowsIt) {
    const ScratchFolder folder;
    const std::string name = FreshProject().name;
    ASSERT_TRUE(ReplaceFile(folder / "project.ini", "[project " + name +
                                                        "]\n[node plant]\nTCP_A1 = 10.0.0.1\n[task 23]\n"
                                                        "[point level]\n[point set]\nDEVICE = Servers\n[event high]\n"
                                                        "[node room]\nTCP_A1 = 10.0.0.2\n[task 67]\n[point echo]\n"
                                                        "[device Servers]\nTEMPLATE = 12\n"));
    const ProgramResult made = RunProgram({"plantsetup", folder.Path().string()});
    ASSERT_EQ(made.exitCode, 0) << made.errors;
    EXPECT_THAT(made.output, HasSubstr("node \"plant\" (ID ")) << made.output;
    EXPECT_THAT(made.output, HasSubstr("node \"room\" (ID ")) << made.output;

    const ProgramResult again = RunProgram({"plantsetup", folder.Path().string()});
    EXPECT_EQ(again.exitCode, 1);
    EXPECT_THAT(again.errors, HasSubstr(name));

    ProjectBuilder project{{.name = name, .guid = GuidOf(made.output), .existing = true}};
    // The rows that the engineer edits, each with the name of its node.
    const auto owned = [&](const std::string& table, const std::string& column, const std::string& where = "") {
        return Lines(project, "SELECT x." + column + ", n.NODE_NAME FROM " + table +
                                  " x JOIN CFG_NODES n ON n.NODE_ID = x.NODE_ID AND n.CONFIG_ID = 1"
                                  " WHERE x.CONFIG_ID = 1" +
                                  where + " ORDER BY 1");
    };
    EXPECT_THAT(owned("CFG_NODES", "TCP_A1"), ElementsAre("10.0.0.1 plant", "10.0.0.2 room"));
    EXPECT_THAT(owned("CFG_POINTS", "POINT_NAME"), ElementsAre("echo room", "level plant", "set plant"));
    EXPECT_THAT(owned("CFG_EVENTS", "EVENT_NAME"), ElementsAre("high plant"));
    EXPECT_THAT(owned("CFG_DEVICES", "DEVICE_NAME"), ElementsAre("Servers room"));
    EXPECT_THAT(owned("CFG_TASKS", "TASK_ID", " AND x.TASK_ID IN (23, 67)"), ElementsAre("23 plant", "67 room"));
}

}  // namespace
}  // namespace velmora
