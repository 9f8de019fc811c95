// The track bar and the up-down driven from an X server: xdotool presses buttons and keys on an Xvfb of the test's own,
// the elements see what Qt makes of it, and the test moves the timers' clock. Skipped where either program is missing.
#include <string>

#include "desktop/mimic/ranges/range_classes.h"
#include "desktop/mimic/ranges/track_bar.h"
#include "desktop/mimic/ranges/up_down.h"
#include "tests/support/mimic/placed_elements.h"
#include "tests/support/mimic/scheme_on_x_server.h"

namespace velmora {
namespace {

using namespace std::chrono_literals;

class RealClicks : public SchemeOnXServer {
protected:
    void SetUp() override {
        SchemeOnXServer::SetUp();
        if (IsSkipped()) return;
        RegisterRangeClasses();
        host.AddPoint({.id = 13, .type = TBasicType::Lreal});
        host.Scheme().SetBounds({0, 0, 300, 120});
        bar = &PlacePositionSender<TMsTrackBar>(host.Scheme(), "Flow", {10, 40, 210, 85}, 13);
        bar->SetPositionToolTip(TToolTipPlace::ttpTop);
        spin = &PlacePositionSender<TMsUpDown>(host.Scheme(), "Spin", {240, 10, 257, 35}, 13);
        Show();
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

    TMsTrackBar* bar = nullptr;
    TMsUpDown* spin = nullptr;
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
    KeyRepeatCounter counter;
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
