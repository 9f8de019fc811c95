#include "desktop/mimic/shapes/bevel.h"

#include <gtest/gtest.h>

#include "desktop/mimic/elements/context_menu.h"
#include "desktop/mimic/scheme/scheme_text.h"
#include "desktop/mimic/shapes/shape_classes.h"
#include "tests/support/mimic/mimic_host.h"

using namespace velmora;

TEST(Bevel, ScalesFromItsOriginalRectangleAndBindsItsMenuByName) {
    RegisterShapeClasses();
    MimicHost host{TSchemeMode::Design};
    auto& menu = *New<TMsContextMenu>(&host.Scheme());
    menu.SetName("Menu1");
    auto& bevel = *New<TMsBevel>(&host.Scheme());
    bevel.SetName("Frame");
    bevel.SetParent(&host.Scheme());
    EXPECT_EQ(bevel.OrigSize().OrigRect().Width(), 101);
    bevel.SetOrigRect({10, 20, 110, 70});
    bevel.SetScale(2);
    EXPECT_EQ(bevel.BoundsRect(), (TRect{20, 40, 220, 140}));
    bevel.SetScale(1);
    bevel.SetShape(TBevelShape::bsFrame);
    bevel.SetContextMenu(&menu);
    const std::string stored = SchemeToText(host.Scheme());
    EXPECT_EQ(stored.find("    Width = "), std::string::npos);
    const Owned<TScheme> read = TextToScheme(stored);
    EXPECT_EQ(SchemeToText(*read), stored);
    auto* const copy = dynamic_cast<TMsBevel*>(read->FindComponent("Frame"));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->Shape(), TBevelShape::bsFrame);
    EXPECT_EQ(copy->BoundsRect(), (TRect{10, 20, 110, 70}));
    copy->ResolveContextMenu("menu1", read->FindComponent("Menu1"));
    EXPECT_EQ(copy->ContextMenu(), read->FindComponent("Menu1"));
    // A menu deleted from the scheme is dropped.
    read->FindComponent("Menu1")->Free();
    EXPECT_EQ(copy->ContextMenu(), nullptr);
}
