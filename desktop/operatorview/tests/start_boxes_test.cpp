// With a screen, the station's usage text and its start-up errors are boxes for the operator at it, and each box
// holds the program until it is closed; standard error gets the same lines. Once the station has joined its
// administrator, which waits for it, an error goes to the journal and ends it at once.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/os/cp1251.h"
#include "runtime/tasks/testing/stepped_node.h"
#include "tests/support/child_process.h"
#include "tests/support/wait_until.h"
#include "tests/support/x_server.h"

using namespace velmora;

namespace {

class StationBoxes : public testing::Test {
protected:
    static void SetUpTestSuite() { skip_ = XServer::Start(); }
    static void TearDownTestSuite() { XServer::Stop(); }
    void SetUp() override {
        if (!skip_.empty()) GTEST_SKIP() << skip_;
    }

    // The boxes carry the program's title.
    static bool BoxShown() {
        return !XServer::Xdotool({"search", "--onlyvisible", "--name", ToUtf8("Мнемосхемы"_cp)}).output.empty();
    }
    // Return on the box, once it has the focus that no window manager gives it here. A box that closes under a
    // repeated press makes xdotool die of the X error between the key's press and its release; the key would stay
    // down, and the server's auto-repeat would close every box shown after it at once. Hence the release of its own.
    static void CloseBox() {
        XServer::Xdotool(
            {"search", "--onlyvisible", "--name", ToUtf8("Мнемосхемы"_cp), "windowfocus", "--sync", "key", "Return"});
        XServer::Xdotool({"keyup", "Return"});
    }

private:
    static inline std::string skip_;
};

TEST_F(StationBoxes, TheUsageAndEachStartUpErrorWaitInABoxUntilItIsClosed) {
    struct Case {
        std::vector<std::string> arguments;
        std::string line;  // of standard error
        int exitCode;
    };
    const Case cases[] = {
        {{"-?"}, "Окна мнемосхем узла для операторов"_cp, EXIT_SUCCESS},
        {{"-A", "x"}, "Недопустимый аргумент \"x\" для параметра \"A\""_cp, EXIT_FAILURE},
        {{}, "Эта программа может быть запущена только из Велмора-САУ"_cp, EXIT_FAILURE},
    };
    for (const Case& given : cases) {
        SCOPED_TRACE(given.arguments.empty() ? "no -A" : given.arguments.front());
        std::vector<std::string> words{"operatorview"};
        words.insert(words.end(), given.arguments.begin(), given.arguments.end());
        const ChildProcess station{words, {.environment = {"QT_QPA_PLATFORM=xcb"}}};
        ASSERT_TRUE(WaitUntil([] { return BoxShown(); })) << station.Errors();
        EXPECT_TRUE(station.IsRunning());
        EXPECT_TRUE(WaitUntil([&] {
            CloseBox();
            return !station.IsRunning();
        }));
        EXPECT_EQ(station.Wait(), given.exitCode);
        EXPECT_NE(station.Errors().find(ToUtf8(given.line)), std::string::npos) << station.Errors();
    }
}

TEST_F(StationBoxes, AnErrorAfterJoiningTheAdministratorEndsTheStationWithoutABox) {
    SteppedNode node;  // whose list lacks the station
    const ChildProcess station{SteppedNode::Command({"operatorview"}), {.environment = {"QT_QPA_PLATFORM=xcb"}}};
    EXPECT_EQ(station.Wait(), EXIT_FAILURE);
    EXPECT_FALSE(BoxShown());
    const std::string line = "(ИД 33) не включена в список задач"_cp;
    EXPECT_NE(station.Errors().find(ToUtf8(line)), std::string::npos) << station.Errors();
    EXPECT_TRUE(node.WaitForJournal(line)) << node.JournalText();
}

}  // namespace
