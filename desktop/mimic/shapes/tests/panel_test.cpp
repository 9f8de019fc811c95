#include "desktop/mimic/shapes/panel.h"

#include <gtest/gtest.h>

#include "desktop/mimic/scheme/scheme_text.h"
#include "desktop/mimic/shapes/group_box.h"
#include "desktop/mimic/shapes/rect_text.h"
#include "desktop/mimic/shapes/shape_classes.h"
#include "tests/support/mimic/mimic_host.h"

using namespace velmora;

namespace {

class Panel : public testing::Test {
protected:
    Panel() {
        RegisterShapeClasses();
        panel.SetName("Pumps");
        panel.SetParent(&host.Scheme());
        panel.SetOrigRect({10, 10, 310, 210});
        text.SetName("Label");
        text.SetParent(&panel);
        text.SetOrigRect({5, 5, 105, 26});
    }

    MimicHost host{TSchemeMode::Design};
    TMsPanel& panel = *New<TMsPanel>(&host.Scheme());
    TMsText& text = *New<TMsText>(&host.Scheme());
};

}  // namespace

TEST_F(Panel, ItsScaleFontAndSmoothingReachTheElementsOnIt) {
    panel.SetScale(2);
    EXPECT_EQ(panel.BoundsRect(), (TRect{20, 20, 620, 420}));
    EXPECT_EQ(text.BoundsRect(), (TRect{10, 10, 210, 52}));

    panel.OrigFont().SetHeight(-20);
    EXPECT_FALSE(panel.UseParentFont());
    EXPECT_EQ(text.OrigFont().Height(), -20);
    EXPECT_TRUE(text.UseParentFont());

    panel.SetSmoothEdges(false);
    EXPECT_FALSE(panel.ParentSmoothEdges());
    EXPECT_FALSE(text.SmoothEdges());
    EXPECT_TRUE(text.ParentSmoothEdges());
}

TEST_F(Panel, StoresItsLayoutAndReadsItBack) {
    panel.SetTextLayout(TTextLayout::tlBottom);
    panel.SetText("Pumps");
    std::any place;
    ASSERT_TRUE(panel.GetParam(place, param_kind::kTextAlignment));
    EXPECT_EQ(std::any_cast<TPlace>(place), TPlace::pBottomCenter);
    EXPECT_TRUE(panel.SetParam(TPlace::pTopLeft, param_kind::kTextAlignment));
    EXPECT_EQ(panel.TextAlignment(), TAlignment::taLeftJustify);
    EXPECT_EQ(panel.TextLayout(), TTextLayout::tlTop);
    panel.SetTextLayout(TTextLayout::tlBottom);
    const std::string stored = SchemeToText(host.Scheme());
    const Owned<TScheme> read = TextToScheme(stored);
    EXPECT_EQ(SchemeToText(*read), stored);
    auto* const copy = dynamic_cast<TMsPanel*>(read->FindComponent("Pumps"));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->TextLayout(), TTextLayout::tlBottom);
    EXPECT_EQ(copy->Text(), "Pumps");
    ASSERT_NE(read->FindComponent("Label"), nullptr);
    EXPECT_EQ(dynamic_cast<TControl*>(read->FindComponent("Label"))->Parent(), copy);
}

TEST_F(Panel, AGroupBoxHoldsElementsLikeThePanel) {
    auto& box = *New<TMsGroupBox>(&host.Scheme());
    box.SetName("Valves");
    box.SetParent(&host.Scheme());
    EXPECT_EQ(box.OrigSize().OrigRect().Width(), 200);
    box.InitNewElement();
    box.SetOrigRect({320, 10, 520, 210});
    auto& label = *New<TMsText>(&host.Scheme());
    label.SetName("ValveLabel");
    box.OrigFont().SetHeight(-18);
    label.SetParent(&box);
    EXPECT_EQ(label.OrigFont().Height(), -18);
    label.SetOrigRect({5, 20, 105, 41});
    box.SetScale(1.5);
    EXPECT_EQ(label.BoundsRect(), (TRect{8, 30, 158, 62}));
    box.SetScale(1);
    box.SetSmoothEdges(false);
    const std::string stored = SchemeToText(host.Scheme());
    EXPECT_NE(stored.find("SmoothEdges = False"), std::string::npos);
    const Owned<TScheme> read = TextToScheme(stored);
    EXPECT_EQ(SchemeToText(*read), stored);
    auto* const copy = dynamic_cast<TMsGroupBox*>(read->FindComponent("Valves"));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->Text(), box.Text());
    EXPECT_EQ(dynamic_cast<TControl*>(read->FindComponent("ValveLabel"))->Parent(), copy);
}
