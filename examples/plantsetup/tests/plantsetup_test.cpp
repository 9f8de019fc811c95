// plantsetup against the real project server.
#include <gmock/gmock.h>

#include "platform/os/files.h"
#include "tests/support/child_process.h"
#include "tests/support/project/test_project.h"
#include "tests/support/sandbox.h"

namespace velmora {
namespace {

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

}  // namespace
}  // namespace velmora
