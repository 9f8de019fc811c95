// This program links no Qt: all that is tested here works without a display.
#include <gmock/gmock.h>

#include <thread>

#include "platform/components/component_text.h"
#include "platform/controls/control_helpers.h"
#include "platform/controls/graphics/region.h"
#include "platform/controls/published.h"
#include "platform/controls/services/main_thread.h"
#include "platform/controls/stock/bevel.h"
#include "platform/controls/stock/scroll_box.h"
#include "platform/controls/surface.h"
#include "tests/support/wait_until.h"

namespace velmora {
namespace {

using namespace std::chrono_literals;
using enum TAlign;

class TSheet : public TCustomControl {
    VELMORA_CLASS(TSheet, TCustomControl)
};

VELMORA_DESCRIBE(TSheet) {
    publish::Color(c);
    publish::TabOrder(c);
}

template <class T = TSheet>
T* Add(TWinControl& parent, const TRect& bounds, TAlign align = alNone) {
    T* const child = New<T>(&parent);
    child->SetBounds(bounds);
    child->SetAlign(align);
    child->SetParent(&parent);
    return child;
}

TEST(Layout, AlignsAndAnchorsWhileHidden) {
    const auto root = NewOwned<TSheet>();
    root->SetSize({200, 100});
    root->Hide();
    auto* const rest = Add(*root, {}, alClient);
    auto* const top = Add(*root, {0, 0, 5, 20}, alTop);
    Add(*root, {0, 0, 30, 5}, alRight)->SetAlignWithMargins(true);
    auto* const stretched = Add(*root, {10, 10, 190, 20});
    stretched->SetAnchors({TAnchorKind::akLeft, TAnchorKind::akRight, TAnchorKind::akBottom});
    EXPECT_EQ(rest->BoundsRect(), (TRect{0, 20, 164, 100}));

    root->SetSize({5, 5});
    root->SetSize({300, 150});
    top->Hide();
    EXPECT_EQ(rest->BoundsRect(), (TRect{0, 0, 264, 150}));
    EXPECT_EQ(stretched->BoundsRect(), (TRect{10, 60, 290, 70}));

    const auto saved = SaveControlAnchors(*root);
    root->SetWidth(400);
    RestoreControlAnchors(saved);
    root->SetWidth(410);
    EXPECT_EQ(stretched->Width(), 290);
}

TEST(Tree, StoredTextKeepsOrderColoursAndTabOrderButNoHelpers) {
    RegisterClasses<TSheet, TBevel>();
    const auto root = NewOwned<TSheet>();
    root->SetColor(clRed);
    Add(*root, {0, 0, 9, 9})->SetName("Second");
    Add(*root, {1, 2, 9, 9})->SetName("First");
    Add<TBevel>(*root, {0, 0, 9, 9})->SetName("Below");
    As<TSheet>(*root->FindComponent("First")).SetTabOrder(0);
    New<TBevel>(nullptr)->SetParent(root.Get());

    const std::string text = ComponentToText(*root);
    const Owned<TComponent> read = TextToComponent(text);
    const TControlList& controls = As<TSheet>(*read).Controls();
    ASSERT_EQ(controls.size(), 3U);
    EXPECT_EQ(controls[0]->Name(), "Below");
    EXPECT_EQ(controls[2]->Color(), clRed);
    EXPECT_TRUE(controls[2]->ParentColor());
    EXPECT_EQ(controls[2]->AsWinControl()->TabOrder(), 0);
    EXPECT_EQ(ComponentToText(*read), text);
}

TEST(Tree, RestackingRepaintsOnlyWhereTheChildOverlapsWhatItPasses) {
    const auto surface = NewOwned<TSurface>();
    surface->SetSize({400, 200});
    auto* const a = Add(*surface, {0, 0, 100, 100});
    auto* const b = Add(*surface, {200, 0, 300, 100});
    Add(*surface, {64, 64, 150, 150});
    surface->TakeDirtyRects();
    const auto dirty = [&] {
        TRect all;
        for (const TRect& run : surface->TakeDirtyRects()) all = all.Empty() ? run : all.Union(run);
        return all;
    };
    a->BringToFront();  // over b, which it does not touch, and over the third, which it does
    EXPECT_EQ(dirty(), (TRect{64, 64, 128, 128}));
    b->BringToFront();
    EXPECT_EQ(dirty(), TRect{});
    a->SendToBack();
    EXPECT_EQ(dirty(), (TRect{64, 64, 128, 128}));
    EXPECT_EQ(surface->Controls().front(), a);
}

TEST(Tree, AChangeInsideAHiddenContainerMarksNothingAndInsideAShownOneItsPlace) {
    const auto surface = NewOwned<TSurface>();
    surface->SetSize({400, 200});
    auto* const panel = Add(*surface, {100, 50, 300, 150});
    auto* const child = Add(*panel, {10, 10, 50, 50});
    const auto dirty = [&] {
        TRect all;
        for (const TRect& run : surface->TakeDirtyRects()) all = all.Empty() ? run : all.Union(run);
        return all;
    };
    panel->SetVisible(false);
    dirty();
    child->SetBounds({20, 20, 60, 60});
    child->Invalidate();
    EXPECT_EQ(dirty(), TRect{});

    const TRect place{120, 70, 160, 110};
    panel->SetDesigning(true);  // a designer shows hidden controls
    dirty();
    child->Invalidate();
    const TRect designed = dirty();
    EXPECT_EQ(designed.Union(place), designed) << "marks the child's place in the surface";

    panel->SetDesigning(false);
    panel->SetVisible(true);
    dirty();
    child->Invalidate();
    const TRect shown = dirty();
    EXPECT_EQ(shown.Union(place), shown);
}

// An event answers as the function it stands for: empty until set, empty again when set to an empty function or to
// nothing, and the copy that a firing calls runs to its end as it was when the handler replaces itself.
TEST(Events, AHandlerIsSetTestedCalledAndClearedAsAFunctionIs) {
    const auto sheet = NewOwned<TSheet>();
    EXPECT_FALSE(sheet->OnClick);
    EXPECT_FALSE(sheet->OnClick.Get());
    EXPECT_THROW(sheet->OnMouseWheel(*sheet, TWheelEvent{}), std::bad_function_call);

    std::string log;
    sheet->OnClick = [&](TObject& sender) {
        sheet->OnClick = [&](TObject&) { log += "second "; };
        log += &sender == sheet.Get() ? "first " : "other ";
    };
    ASSERT_TRUE(sheet->OnClick);
    Fire(sheet->OnClick.Get(), *sheet);
    Fire(sheet->OnClick.Get(), *sheet);
    EXPECT_EQ(log, "first second ");

    sheet->OnMouseWheel = [](TObject&, const TWheelEvent& event) { return event.notches > 0; };
    EXPECT_TRUE(sheet->OnMouseWheel(*sheet, TWheelEvent{.notches = 1}));
    EXPECT_FALSE(sheet->OnMouseWheel(*sheet, TWheelEvent{.notches = -1}));

    sheet->OnClick = TNotifyEvent{};
    EXPECT_FALSE(sheet->OnClick) << "an empty function leaves no handler";
    sheet->OnMouseWheel = nullptr;
    EXPECT_FALSE(sheet->OnMouseWheel);
}

TEST(ScrollBox, OneBarCallsForTheOtherAndScrollingMovesTheChildren) {
    const auto box = NewOwned<TScrollBox>();
    box->SetSize({104, 104});
    auto* const content = Add(*box, {0, 0, 95, 100});
    EXPECT_EQ(box->ClientRect(), (TRect{0, 0, 100, 100}));

    content->SetHeight(500);
    EXPECT_EQ(box->ClientRect(), (TRect{0, 0, 84, 84}));
    box->SetScrollPosition({0, 9999});
    EXPECT_EQ(content->Top(), 84 - 500);

    box->SetRange(TSize{10, 10});
    EXPECT_EQ(content->Top(), 0);
    EXPECT_FALSE(box->VertBar().Visible());
}

TEST(Region, FollowsTheShapeNotTheBounds) {
    const TPoint corner[] = {{0, 0}, {100, 0}, {100, 100}};
    const TRegion line = TRegion::Widened(corner, 8);
    EXPECT_TRUE(line.Contains({104, 50}));
    EXPECT_FALSE(line.Contains({105, 50}));
    EXPECT_FALSE(line.Contains({50, 50}));

    const TRegion pie = TRegion::Filled(TPath{}.AddPie({0, 0, 200, 100}, 0, 45));
    EXPECT_TRUE(pie.Contains({140, 88}));
    EXPECT_FALSE(pie.Contains({138, 90}));
}

TEST(Timer, DoesNotReenterAndMayEndItself) {
    timers::Time now;
    timers::SetClock([&] { return now; });
    int slowTicks = 0;
    int otherTicks = 0;
    auto slow = std::make_unique<TTimer>();
    TTimer other;
    slow->Start(10ms, [&] {
        ++slowTicks;
        now += 1s;
        timers::RunDue();  // as a modal dialog would
        slow.reset();
    });
    other.Start(20ms, [&] { ++otherTicks; });
    now += 10ms;
    timers::RunDue();
    EXPECT_EQ(slowTicks, 1);
    EXPECT_EQ(otherTicks, 1);
    EXPECT_EQ(timers::NextDue(), now + 20ms);
    timers::SetClock(nullptr);
}

TEST(MainThread, AWaitingWorkerCanBeStoppedAndItsCallIsDropped) {
    std::atomic<int> posted = 0;
    SetPostHook([&] { ++posted; });
    int calls = 0;
    std::jthread worker{[&](const std::stop_token& stop) {
        while (Synchronize([&] { ++calls; }, stop)) continue;
    }};
    ASSERT_TRUE(WaitUntil([&] { return posted == 1; }));
    RunPostedCalls();
    ASSERT_TRUE(WaitUntil([&] { return posted == 2; }));
    worker.request_stop();
    worker.join();
    RunPostedCalls();
    EXPECT_EQ(calls, 1);
    SetPostHook(nullptr);
}

}  // namespace
}  // namespace velmora
