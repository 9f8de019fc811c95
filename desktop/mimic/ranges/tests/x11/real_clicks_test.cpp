// The track bar and the up-down driven from an X server: xdotool presses buttons and keys on an Xvfb of the test's own,
// the elements see what Qt makes of it, and the test moves the timers' clock. Skipped where either program is missing.
#include <QApplication>
#include <QKeyEvent>
#include <optional>
#include <string>

#include "desktop/mimic/actions/exec_items.h"
#include "desktop/mimic/ranges/range_classes.h"
#include "desktop/mimic/ranges/track_bar.h"
#include "desktop/mimic/ranges/up_down.h"
#include "platform/ui/testing/ui_test_bed.h"
#include "tests/support/mimic/mimic_host.h"
#include "tests/support/x_server.h"

namespace velmora {
namespace {

using namespace std::chrono_literals;

// Counts the presses that the X server repeats for a held key, before the elements see them.
class RepeatCounter : public QObject {
public:
    int repeats = 0;

protected:
    bool eventFilter(QObject* /*receiver*/, QEvent* event) override {
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->isAutoRepeat()) ++repeats;
        return false;
    }
};

class RealClicks : public testing::Test {
public:
    static void SetUpTestSuite() { skipReason = XServer::Start(); }
    static void TearDownTestSuite() { XServer::Stop(); }

protected:
    void SetUp() override {
        if (!skipReason.empty()) GTEST_SKIP() << skipReason;
        bed.emplace();
        if (QApplication::platformName() != "xcb") GTEST_SKIP() << "the application was made on another platform";
        RegisterRangeClasses();
        host.AddPoint({.id = 13, .type = TBasicType::Lreal});
        host.Scheme().SetBounds({0, 0, 300, 120});
        bar = &Make<TMsTrackBar>("Flow", {10, 40, 210, 85});
        bar->SetPositionToolTip(TToolTipPlace::ttpTop);
        spin = &Make<TMsUpDown>("Spin", {240, 10, 257, 35});
        host.Prepare();
        window = &bed->Show(host.Scheme());
    }

    template <class Element>
    Element& Make(std::string_view name, TRect bounds) {
        auto& element = *New<Element>(&host.Scheme());
        element.SetName(name);
        element.SetParent(&host.Scheme());
        element.SetOrigRect(bounds);
        element.UpdateScale();
        TOnChangedPosEvent& changed = element.GetChangedPosExecutor();
        auto& send = static_cast<TVelSendElementPositionExecItem&>(
            changed.GetAction(changed.AddAction(TActionType::atSendPosition)));
        send.SetDstPointId(13);
        return element;
    }

    static void Xdotool(std::vector<std::string> words) {
        words.insert(words.begin(), "xdotool");
        const ProgramResult result = RunProgram(words);
        ASSERT_EQ(result.exitCode, 0) << result.errors;
    }
    // Moves the pointer onto that point of the element, then does the rest.
    static void At(const TControl& control, TPoint point, std::initializer_list<std::string> then) {
        const TPoint screen = control.ClientToScreen(point);
        std::vector<std::string> words{"mousemove", "--sync", std::to_string(screen.x), std::to_string(screen.y)};
        words.insert(words.end(), then);
        Xdotool(words);
    }
    // Waits until what the server sent has been taken, then gives the values sent so far.
    std::vector<double> SentAfter(const std::function<bool()>& done) {
        EXPECT_TRUE(UiTestBed::ProcessEventsUntil(done));
        UiTestBed::ProcessEvents();
        std::vector<double> sent;
        for (const TSentCommand& command : host.commands) sent.push_back(command.value.AsFloat64());
        host.commands.clear();
        return sent;
    }

    static inline std::string skipReason;
    std::optional<UiTestBed> bed;
    MimicHost host;
    TMsTrackBar* bar = nullptr;
    TMsUpDown* spin = nullptr;
    QWidget* window = nullptr;
};

using Values = std::vector<double>;

TEST_F(RealClicks, AClickStepsOnceAndAHeldButtonOnceAPeriod) {
    const TPoint up{8, 5};
    At(*spin, up, {"click", "1"});
    EXPECT_EQ(SentAfter([&] { return !host.commands.empty(); }), (Values{1}));
    Xdotool({"mousedown", "1"});  // where it is: a move to the same place would wait for a motion that never comes
    ASSERT_TRUE(UiTestBed::ProcessEventsUntil([&] { return spin->MouseCapture(); }));
    bed->AdvanceTime(1000ms);
    Xdotool({"mouseup", "1"});
    EXPECT_EQ(SentAfter([&] { return !spin->MouseCapture(); }), (Values{2, 3}));
}

TEST_F(RealClicks, AHeldKeyIsOnePressUnlessThePeriodPasses) {
    bar->SetFocus();
    Xdotool({"key", "Right"});
    EXPECT_EQ(SentAfter([&] { return !host.commands.empty(); }), (Values{1}));
    // The server repeats a key held long enough; the repeats add nothing.
    RepeatCounter counter;
    qApp->installEventFilter(&counter);
    Xdotool({"keydown", "Right"});
    const bool repeated = UiTestBed::ProcessEventsUntil([&] { return counter.repeats >= 2; });
    Xdotool({"keyup", "Right"});
    qApp->removeEventFilter(&counter);
    EXPECT_TRUE(repeated) << "the server never repeated the key";
    EXPECT_EQ(SentAfter([&] { return bar->State() != TMsTrackBar::ThumbState::Pressed; }), (Values{2}));
    Xdotool({"keydown", "Right"});
    ASSERT_TRUE(UiTestBed::ProcessEventsUntil([&] { return bar->State() == TMsTrackBar::ThumbState::Pressed; }));
    bed->AdvanceTime(1500ms);
    Xdotool({"keyup", "Right"});
    EXPECT_EQ(SentAfter([&] { return bar->State() != TMsTrackBar::ThumbState::Pressed; }), (Values{3, 4, 5}));
}

TEST_F(RealClicks, ADraggedThumbSendsOnceAPeriodAndNothingAfterItsCaptureIsLost) {
    const TRect band = bar->TickBandB();
    const int y = bar->Thumb().top + bar->Thumb().Height() / 2;
    const auto xOf = [&](double value) { return band.left + static_cast<int>(value / 100 * band.Width()); };
    At(*bar, {bar->Thumb().left + bar->Thumb().Width() / 2, y}, {"mousedown", "1"});
    ASSERT_TRUE(UiTestBed::ProcessEventsUntil([&] { return bar->Dragging(); }));
    At(*bar, {xOf(70), y}, {});
    ASSERT_TRUE(UiTestBed::ProcessEventsUntil([&] { return bar->DragValue().AsFloat64() == 70; }));
    UiTestBed::ProcessEvents();
    SavePicture(UiTestBed::Screenshot(*window), "ranges_real_drag");
    bed->AdvanceTime(500ms);
    At(*bar, {xOf(30), y}, {});
    ASSERT_TRUE(UiTestBed::ProcessEventsUntil([&] { return bar->DragValue().AsFloat64() == 30; }));
    bed->AdvanceTime(500ms);
    EXPECT_EQ(SentAfter([] { return true; }), (Values{70, 30}));
    // Hidden while held, it lets go: neither the clock, nor showing it again, nor the release sends anything more.
    At(*bar, {xOf(80), y}, {});
    ASSERT_TRUE(UiTestBed::ProcessEventsUntil([&] { return bar->DragValue().AsFloat64() == 80; }));
    bar->SetVisible(false);
    bed->AdvanceTime(2s);
    bar->SetVisible(true);  // shown again, the press it had is over
    bed->AdvanceTime(2s);
    Xdotool({"mouseup", "1"});
    EXPECT_TRUE(SentAfter([] { return true; }).empty());
}

}  // namespace
}  // namespace velmora
