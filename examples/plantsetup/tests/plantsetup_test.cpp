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
    // "Made project "NAME" (GUID), ...": the GUID between the brackets.
    const std::size_t open = result.output.find('(');
    const std::size_t close = result.output.find(')', open);
    ASSERT_NE(close, std::string::npos) << result.output;
    ProjectBuilder project{{.name = name, .guid = result.output.substr(open + 1, close - open - 1), .existing = true}};
    EXPECT_THAT(Lines(project, "SELECT DISTINCT SRC_LANG FROM CFG_PROGRAMS"), ElementsAre("3"))
        << "Structured Text, edited and applied";
}

}  // namespace
}  // namespace velmora
