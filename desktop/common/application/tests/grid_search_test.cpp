// The search of a grid in a program made with the desktop application, by real keys in a real window: Ctrl+F
// in its grid brings up the common find dialog.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/os/cp1251.h"
#include "platform/os/folders.h"
#include "tests/support/child_process.h"
#include "tests/support/wait_until.h"
#include "tests/support/x_server.h"

using namespace velmora;

namespace {

class GridSearch : public testing::Test {
protected:
    static void SetUpTestSuite() { skip_ = XServer::Start("1024x768x24"); }
    static void TearDownTestSuite() { XServer::Stop(); }
    void SetUp() override {
        if (!skip_.empty()) GTEST_SKIP() << skip_;
    }

    static std::string Window(std::string_view title) {
        const std::string found =
            XServer::Xdotool({"search", "--onlyvisible", "--name", "^" + ToUtf8(title) + "$"}).output;
        return found.substr(0, found.find('\n'));
    }

private:
    static inline std::string skip_;
};

TEST_F(GridSearch, CtrlFInTheGridOfAProgramOpensTheFindDialog) {
    const std::filesystem::path folder = TemporaryFolder() / "grid_search";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    const std::filesystem::path program =
        std::filesystem::read_symlink("/proc/self/exe").parent_path() / "points_browser";
    const ChildProcess browser{{program.string(), folder.string()}, {.environment = {"QT_QPA_PLATFORM=xcb"}}};
    std::string window;
    ASSERT_TRUE(WaitUntil([&] { return !(window = Window("Точки проекта"_cp)).empty(); })) << browser.Errors();
    // The folder of pumps, then a cell of its grid, which takes the keys.
    XServer::Xdotool({"mousemove", "--window", window, "87", "27", "click", "1"});
    EXPECT_TRUE(WaitUntil([&] {
        XServer::Xdotool({"mousemove", "--window", window, "470", "31", "click", "1", "key", "ctrl+f"});
        return !Window("Найти"_cp).empty();
    }));
    XServer::Xdotool({"key", "Escape"});
    EXPECT_TRUE(WaitUntil([&] { return Window("Найти"_cp).empty(); }));
    EXPECT_TRUE(browser.IsRunning());
}

}  // namespace
