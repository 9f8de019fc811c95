// The Structured Text view in its host program on an X server of the test's own: xdotool types, also Cyrillic under a
// Russian layout, and the shortcuts keep working there; the file saved has the text with CR LF.
#include <gtest/gtest.h>

#include <fstream>

#include "platform/os/cp1251.h"
#include "platform/os/files.h"
#include "tests/support/child_process.h"
#include "tests/support/sandbox.h"
#include "tests/support/wait_until.h"
#include "tests/support/x_server.h"

namespace velmora {
namespace {

class StMemoHost : public testing::Test {
protected:
    static void SetUpTestSuite() {
        skip = XServer::Start("900x600x24");
        if (skip.empty() && !XServer::OnPath("setxkbmap")) skip = "setxkbmap is not installed";
    }
    static void TearDownTestSuite() { XServer::Stop(); }
    void SetUp() override {
        if (!skip.empty()) GTEST_SKIP() << skip;
    }

    static void Keys(std::vector<std::string> words) { ASSERT_EQ(XServer::Xdotool(std::move(words)).exitCode, 0); }
    static void Layout(const std::string& layout) { ASSERT_EQ(RunProgram({"setxkbmap", layout}).exitCode, 0); }

    static inline std::string skip;
    ScratchFolder folder;
};

TEST_F(StMemoHost, TypesUnderBothLayoutsUndoesAndSavesWithCrLf) {
    const std::filesystem::path file = folder / "main.st";
    std::ofstream{file, std::ios::binary} << "PROGRAM P\r\nEND_PROGRAM\r\n";
    // Each step is saved with Ctrl+S and seen in the file before the next, as a loaded machine lets the program fall
    // behind the keys.
    std::string saved;
    const auto savedAs = [&](const std::string& expected) {
        Keys({"key", "ctrl+s"});
        return WaitUntil([&] {
            saved = ReadWholeFile(file).value_or("");
            return saved == expected;
        });
    };
    Layout("us");
    // Built beside this test program.
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe").parent_path() / "stmemohost";
    const ChildProcess host{{program.string(), file.string()}};
    ASSERT_TRUE(WaitUntil([] {
        return XServer::Xdotool({"search", "--onlyvisible", "--name", "stmemohost"}).exitCode == 0;
    })) << host.Errors();
    // The window lies at the corner with no window manager; the text starts right of the template list.
    Keys({"mousemove", "400", "27", "click", "1"});
    Keys({"key", "ctrl+Home", "End"});
    Keys({"type", "--delay", "20", " (* ok *)"});
    Keys({"key", "Return"});
    ASSERT_TRUE(savedAs("PROGRAM P (* ok *)\r\n\r\nEND_PROGRAM\r\n")) << saved;
    // A Russian layout as its users have it, with the Latin one beside it: the shortcuts keep their letters there. A
    // key that no layout of the keymap has is bound by xdotool only for the instant of its press, and a program that
    // reads it later sees nothing.
    Layout("ru,us");
    Keys({"type", "--delay", "20", ToUtf8("Насос"_cp)});
    ASSERT_TRUE(savedAs("PROGRAM P (* ok *)\r\n"_cp + std::string{"Насос\r\n"_cp} + "END_PROGRAM\r\n")) << saved;
    Keys({"key", "ctrl+z"});
    EXPECT_TRUE(savedAs("PROGRAM P (* ok *)\r\n"_cp + std::string{"Насо\r\n"_cp} + "END_PROGRAM\r\n")) << saved;
    Layout("us");
}

}  // namespace
}  // namespace velmora
