#include <gmock/gmock.h>

#include "desktop/trends/views/line_toolbar.h"
#include "desktop/trends/views/line_trends.h"
#include "desktop/trends/views/trend_legend.h"
#include "platform/components/class_info.h"
#include "platform/components/component_text.h"
#include "platform/ui/testing/ui_test_bed.h"

namespace velmora {
namespace {

class Toolbar : public testing::Test, public UiTestBed {
protected:
    Toolbar() {
        view->SetTrendServer(server.Get());
        view->Channels().SetChannelCount(2);
        view->Channels()[0].SetPoint(1);
        view->Channels()[1].SetPoint(2);
        bar->SetParent(view.Get());
        bar->SetAutoHide(false);
    }

    bool Visible(int index) const { return bar->State(index).visible; }

    Owned<TCustomTrendServer> server = NewOwned<TCustomTrendServer>();
    Owned<TLineTrendView> view = NewOwned<TLineTrendView>();
    TLineTrendToolbar* bar = New<TLineTrendToolbar>(view.Get());
};

TEST_F(Toolbar, ButtonsChooseTheShownGroupsAndTheChannelButtonsNeedASelectedChannel) {
    bar->SetButtons(TLineTrendButtons{TLineTrendButton::tbZoom});
    std::vector<int> shown;
    for (int i = 0; i < bar->ItemCount(); ++i) {
        if (Visible(i) && bar->State(i).imageIndex != TImageList::kNoImage) shown.push_back(bar->State(i).imageIndex);
    }
    EXPECT_EQ(shown, (std::vector<int>{33, 34}));
    bar->SetButtons(kAllTrendButtons);
    Show(*view);
    bar->UpdateActions();
    EXPECT_EQ(bar->SelectedChannel(), nullptr);
    view->Legend()->SetCursorCell({0, 1});
    view->Legend()->SetCursorSelected(true);
    EXPECT_EQ(bar->SelectedChannel(), &view->Channels()[1]);
    bar->UpdateActions();
    ProcessEvents();
    SavePicture(Screenshot(Show(*view)), "toolbar");
}

TEST_F(Toolbar, ZoomIsLimitedAndLockTogglesAnyLockOff) {
    Show(*view);
    view->SetZoom(view->ZoomMax());
    bar->UpdateActions();
    int zoomIn = -1;
    for (int i = 0; i < bar->ItemCount(); ++i) {
        if (bar->State(i).imageIndex == 33) zoomIn = i;
    }
    ASSERT_GE(zoomIn, 0);
    EXPECT_FALSE(bar->State(zoomIn).enabled);
    view->SetLockState(TTrendLock::Thumb);
    bar->ToggleLock();
    EXPECT_EQ(view->LockState(), TTrendLock::Live);
    bar->ToggleLock();
    EXPECT_EQ(view->LockState(), TTrendLock::User);
}

TEST_F(Toolbar, AUserLimitMustBeANumberAndSwitchesToTheUserScale) {
    Show(*view);
    view->Legend()->SetCursorCell({0, 0});
    view->Legend()->SetCursorSelected(true);
    EXPECT_FALSE(bar->AcceptLimit("abc", false));
    EXPECT_EQ(view->ScaleMode(), TTrendScaleMode::tsmTE);
    EXPECT_TRUE(bar->AcceptLimit("250", true));
    EXPECT_EQ(view->Channels()[0].UserMax(), 250);
    EXPECT_EQ(view->ScaleMode(), TTrendScaleMode::tsmUser);
}

// The bar is at the top and the view's own parts below it, whichever was made first.
void ExpectBarOnTop(const TLineTrendView& view) {
    const TLineTrendToolbar* bar = nullptr;
    for (TControl* const child : view.Controls()) {
        if (auto* const strip = dynamic_cast<TLineTrendToolbar*>(child)) bar = strip;
    }
    ASSERT_NE(bar, nullptr);
    const TRect strip = bar->BoundsRect();
    const TRect inside = view.InsideBevel(view.ClientRect());
    EXPECT_EQ(strip.top, inside.top);
    EXPECT_GT(strip.Height(), 0);
    for (const TControl* part : std::initializer_list<const TControl*>{
             view.TrendField(), view.ValueScale(), view.ValueSplitter(), view.LegendSplitter(), view.Legend()}) {
        ASSERT_NE(part, nullptr);
        EXPECT_GE(part->BoundsRect().top, strip.bottom);
    }
    EXPECT_EQ(view.Legend()->BoundsRect().bottom, inside.bottom);
}

TEST_F(Toolbar, TheBarStaysOnTopOfALoadedView) {
    RegisterClasses<TLineTrendView, TLineTrendToolbar>();
    bar->SetName("Bar");
    view->SetName("Trend");
    const std::string text = ComponentToText(*view);
    // The bar's place follows from its alignment: of its own it stores only what it shows.
    const std::size_t start = text.find("object Bar");
    ASSERT_NE(start, std::string::npos);
    EXPECT_THAT(text.substr(start, text.find("end\n", start) - start), testing::Not(testing::HasSubstr("Width")));
    Owned<TComponent> loaded = TextToComponent(text);
    auto* const copy = dynamic_cast<TLineTrendView*>(loaded.Get());
    ASSERT_NE(copy, nullptr);
    QWidget& window = Show(*copy);
    ProcessEvents();
    ExpectBarOnTop(*copy);
    SavePicture(Screenshot(window), "toolbar_loaded");
}

// A view that makes its legend, scales and field again after the bar is in place.
class RebuiltView : public TLineTrendView {
public:
    void Rebuild() {
        DestroyElements();
        CreateElements();
        Realign();
    }
};

TEST_F(Toolbar, TheBarStaysOnTopOfALegendMadeAfterIt) {
    Owned<RebuiltView> rebuilt = NewOwned<RebuiltView>();
    auto* const strip = New<TLineTrendToolbar>(rebuilt.Get());
    strip->SetParent(rebuilt.Get());
    strip->SetAutoHide(false);
    rebuilt->Rebuild();
    QWidget& window = Show(*rebuilt);
    ProcessEvents();
    ExpectBarOnTop(*rebuilt);
    SavePicture(Screenshot(window), "toolbar_before_legend");
}

}  // namespace
}  // namespace velmora
