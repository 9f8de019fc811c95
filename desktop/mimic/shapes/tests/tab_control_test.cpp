#include "desktop/mimic/shapes/tab_control.h"

#include <gtest/gtest.h>

#include "desktop/mimic/scheme/scheme_text.h"
#include "desktop/mimic/shapes/rect_text.h"
#include "desktop/mimic/shapes/shape_classes.h"
#include "platform/controls/graphics/bitmap.h"
#include "platform/controls/graphics/canvas.h"
#include "platform/controls/graphics/parts.h"
#include "tests/support/mimic/mimic_host.h"

using namespace velmora;

namespace {

class TabControl : public testing::Test {
protected:
    TabControl() {
        RegisterShapeClasses();
        tabs.SetName("Units");
        tabs.SetParent(&host.Scheme());
        tabs.HandleNeeded();
    }

    // Three pages, the last one shown.
    void AddThree() {
        for (const char* const caption : {"Pump", "Valve", "Notes"}) tabs.AddPage().SetText(caption);
    }

    std::vector<std::string> Captions() const {
        std::vector<std::string> captions;
        for (int i = 0; i < tabs.PageCount(); ++i) captions.push_back(tabs.Page(i)->Text());
        return captions;
    }

    MimicHost host{TSchemeMode::Design};
    TMsTabControl& tabs = *New<TMsTabControl>(&host.Scheme());
};

}  // namespace

TEST_F(TabControl, ANewOneHasAPageNamedByTheFirstFreeNumber) {
    auto& taken = *New<TMsText>(&host.Scheme());
    taken.SetName("TabPage1");
    tabs.InitNewElement();
    ASSERT_EQ(tabs.PageCount(), 1);
    EXPECT_EQ(tabs.Page(0)->Name(), "TabPage2");
    EXPECT_EQ(tabs.Page(0)->Owner(), &host.Scheme());
    EXPECT_EQ(tabs.PageIndex(), 0);
    EXPECT_EQ(tabs.OrigSize().OrigRect().Size(), (TSize{200, 200}));
}

TEST_F(TabControl, ShowsOnlyTheSelectedPageAndWrapsAroundItsEnds) {
    AddThree();
    EXPECT_EQ(tabs.PageIndex(), 2);
    EXPECT_FALSE(tabs.Page(0)->Visible());
    EXPECT_TRUE(tabs.Page(2)->Visible());
    tabs.NextPage();
    EXPECT_EQ(tabs.PageIndex(), 0);
    EXPECT_TRUE(tabs.Page(0)->Visible());
    EXPECT_FALSE(tabs.Page(2)->Visible());
    tabs.PreviousPage();
    EXPECT_EQ(tabs.PageIndex(), 2);
    tabs.SetPageIndex(-4);
    EXPECT_EQ(tabs.PageIndex(), 0);
    EXPECT_EQ(tabs.TabIndex(), 0);
}

TEST_F(TabControl, ClosingThePageShownShowsTheOneThatTookItsPlace) {
    AddThree();
    tabs.SetPageIndex(1);
    tabs.Page(1)->Free();
    EXPECT_EQ(Captions(), (std::vector<std::string>{"Pump", "Notes"}));
    EXPECT_EQ(tabs.ActivePage()->Text(), "Notes");
    EXPECT_TRUE(tabs.ActivePage()->Visible());
    tabs.Page(1)->Free();
    EXPECT_EQ(tabs.ActivePage()->Text(), "Pump");
    // Closing a page before the one shown keeps that one shown.
    tabs.AddPage().SetText("Valve");
    tabs.Page(0)->Free();
    EXPECT_EQ(tabs.PageIndex(), 0);
    EXPECT_EQ(tabs.ActivePage()->Text(), "Valve");
}

TEST_F(TabControl, APageMovesItsTabAndItsCaptionIsItsTabsText) {
    AddThree();
    TMsTabPage& pump = *tabs.Page(0);
    pump.SetTabIndex(7);
    EXPECT_EQ(Captions(), (std::vector<std::string>{"Valve", "Notes", "Pump"}));
    EXPECT_EQ(pump.TabIndex(), 2);
    pump.SetTabIndex(-1);
    EXPECT_EQ(pump.TabIndex(), 0);
    EXPECT_EQ(tabs.ActivePage()->Text(), "Notes");
    pump.SetText("Feed pump");
    EXPECT_EQ(tabs.Tabs()[0], "Feed pump");
}

TEST_F(TabControl, StoresItsPagesInTabOrderAndNothingElse) {
    AddThree();
    auto& label = *New<TMsText>(&host.Scheme());
    label.SetName("PumpLabel");
    label.SetParent(tabs.Page(0));
    auto& stray = *New<TMsText>(&host.Scheme());
    stray.SetName("Stray");
    stray.SetParent(&tabs);
    tabs.Page(2)->SetTabIndex(0);
    tabs.SetPageIndex(1);
    const std::string text = SchemeToText(host.Scheme());
    EXPECT_EQ(text.find("Stray"), std::string::npos);
    EXPECT_LT(text.find("Caption = 'Notes'"), text.find("Caption = 'Pump'"));

    const Owned<TScheme> read = TextToScheme(text);
    EXPECT_EQ(SchemeToText(*read), text);
    auto* const copy = dynamic_cast<TMsTabControl*>(read->FindComponent("Units"));
    ASSERT_NE(copy, nullptr);
    copy->HandleNeeded();
    ASSERT_EQ(copy->PageCount(), 3);
    EXPECT_EQ(copy->ActivePage()->Text(), "Pump");
    EXPECT_FALSE(copy->Page(0)->Visible());
    EXPECT_EQ(dynamic_cast<TControl*>(read->FindComponent("PumpLabel"))->Parent(), copy->ActivePage());

    // A stored index beyond the pages shows the last one.
    std::string beyond = text;
    beyond.replace(beyond.find("PageIndex = 1"), 13, "PageIndex = 9");
    const Owned<TScheme> last = TextToScheme(beyond);
    auto* const clamped = dynamic_cast<TMsTabControl*>(last->FindComponent("Units"));
    clamped->HandleNeeded();
    EXPECT_EQ(clamped->PageIndex(), 2);
}

TEST_F(TabControl, ScalesItsPagesAndTheirElements) {
    AddThree();
    auto& label = *New<TMsText>(&host.Scheme());
    label.SetName("PumpLabel");
    label.SetParent(tabs.Page(2));
    label.SetOrigRect({4, 4, 104, 25});
    tabs.SetScale(1.5);
    EXPECT_EQ(label.BoundsRect(), (TRect{6, 6, 156, 38}));
    EXPECT_EQ(tabs.BoundsRect().Size(), (TSize{300, 300}));
    EXPECT_TRUE(tabs.GetParamKinds() & param_kind::kAddPage);
}

TEST_F(TabControl, APageLetsThePaneShowThroughOnlyInTheThemedLook) {
    TMsTabPage& page = tabs.AddPage();
    page.SetColor(clRed);
    for (const bool themed : {true, false}) {
        SetThemesEnabled(themed);
        TBitmap picture{page.Width(), page.Height(), clWhite};
        {
            TBitmapCanvas canvas{picture};
            page.PaintTo(canvas);
        }
        EXPECT_EQ(picture.ColorAt(page.Width() / 2, page.Height() / 2), themed ? clWhite : clRed) << themed;
    }
    SetThemesEnabled(true);
}
