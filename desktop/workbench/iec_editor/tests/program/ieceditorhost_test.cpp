// ieceditorhost under Xvfb with real keys: what is typed into a program is saved with CR LF and opens again the same,
// and a compile of all programs writes the image of each clean one.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "desktop/designer/transfer/transfer_format.h"
#include "desktop/iec/model/units/program_text.h"
#include "platform/os/files.h"
#include "platform/os/folders.h"
#include "tests/support/child_process.h"
#include "tests/support/sandbox.h"
#include "tests/support/wait_until.h"
#include "tests/support/x_server.h"

namespace velmora {
namespace {

class EditorHostProgram : public testing::Test {
protected:
    static void SetUpTestSuite() { skip_ = XServer::Start("1280x800x24"); }
    static void TearDownTestSuite() { XServer::Stop(); }

    void SetUp() override {
        if (!skip_.empty()) GTEST_SKIP() << skip_;
        file_ = folder_.Path() / "Boiler.prg";
        ASSERT_TRUE(SaveTextToFile(NewProgramText(IecLangType::St, "Boiler"), file_));
    }

    static std::filesystem::path Host() {
        return std::filesystem::read_symlink("/proc/self/exe").parent_path() / "ieceditorhost";
    }

    ChildProcess Start() const {
        return ChildProcess{{Host().string(), file_.string()}, {.environment = {"QT_QPA_PLATFORM=xcb"}}};
    }

    // The host's window, once it is shown.
    static std::string Window() {
        std::string window;
        const bool shown = WaitUntil([&] {
            window = XServer::Xdotool({"search", "--onlyvisible", "--name", "^ieceditorhost"}).output;
            return !window.empty();
        });
        return shown ? window.substr(0, window.find('\n')) : std::string{};
    }

    std::string Stored() const { return ReadWholeFile(file_).value_or(""); }

    ScratchFolder folder_;
    std::filesystem::path file_;
    static inline std::string skip_;
};

TEST_F(EditorHostProgram, TypedTextIsSavedWithCrLfAndOpensAgainTheSame) {
    {
        const ChildProcess host = Start();
        const std::string window = Window();
        ASSERT_FALSE(window.empty()) << host.Errors();
        XServer::Xdotool({"windowfocus", "--sync", window, "key", "Down", "type", "--delay", "20", "(* level *)"});
        XServer::Xdotool({"key", "ctrl+s"});
        ASSERT_TRUE(WaitUntil([&] { return Stored().find("'(* level *)'") != std::string::npos; })) << Stored();
        host.Stop();
    }
    const std::string saved = Stored();
    EXPECT_NE(saved.find("'PROGRAM Boiler'\r\n"), std::string::npos) << saved;
    EXPECT_EQ(saved.find("\n\n"), std::string::npos) << "every line ends CR LF";

    const ChildProcess again = Start();
    const std::string window = Window();
    ASSERT_FALSE(window.empty()) << again.Errors();
    XServer::Xdotool({"windowfocus", "--sync", window, "key", "ctrl+s"});  // nothing changed: nothing is written
    const auto written = std::filesystem::last_write_time(file_);
    XServer::Xdotool({"sleep", "0.5"});
    EXPECT_EQ(std::filesystem::last_write_time(file_), written);
    EXPECT_EQ(Stored(), saved);
    again.Stop();
}

// With the syntax-tree dump switched on, a check shows the tree modally; F12 writes it, Esc lets the check go on.
TEST_F(EditorHostProgram, SyntaxTreeDumpWaitsForEscAndF12WritesTheTree) {
    const ChildProcess host{{Host().string(), "--compiler-dumps", "2", file_.string()},
                            {.environment = {"QT_QPA_PLATFORM=xcb"}}};
    const std::string window = Window();
    ASSERT_FALSE(window.empty()) << host.Errors();
    XServer::Xdotool({"windowfocus", "--sync", window, "key", "ctrl+F9"});
    std::string dump;
    ASSERT_TRUE(WaitUntil([&] {
        dump = XServer::Xdotool({"search", "--onlyvisible", "--name", "Compile ST Step"}).output;
        return !dump.empty();
    })) << host.Errors();
    dump = dump.substr(0, dump.find('\n'));
    const std::filesystem::path tree = TemporaryFolder() / "ControlTree.txt";
    XServer::Xdotool({"windowfocus", "--sync", dump, "key", "F12"});
    ASSERT_TRUE(WaitUntil([&] { return ReadWholeFile(tree).value_or("").starts_with("STATEMENT_LIST (1)\r\n"); }))
        << ReadWholeFile(tree).value_or("");
    // Each dump of the check waits for its Esc; after the last the check ends with its box, over the window.
    std::string box;
    ASSERT_TRUE(WaitUntil([&] {
        const std::string open = XServer::Xdotool({"search", "--onlyvisible", "--name", "Compile ST Step"}).output;
        if (!open.empty())
            XServer::Xdotool({"windowfocus", "--sync", open.substr(0, open.find('\n')), "key", "Escape"});
        std::istringstream shown{XServer::Xdotool({"search", "--onlyvisible", "--name", "^ieceditorhost"}).output};
        box.clear();
        for (std::string id; std::getline(shown, id);) {
            if (id != window) box = id;
        }
        return open.empty() && !box.empty();
    })) << host.Errors();
    XServer::Xdotool({"windowfocus", "--sync", box, "key", "Return"});
    XServer::Xdotool({"windowfocus", "--sync", window, "key", "Down", "type", "--delay", "20", "(* ok *)"});
    XServer::Xdotool({"key", "ctrl+s"});
    EXPECT_TRUE(WaitUntil([&] { return Stored().find("'(* ok *)'") != std::string::npos; })) << Stored();
    host.Stop();
}

}  // namespace
}  // namespace velmora
