#include "desktop/mimic/shapes/rect_text.h"

#include <gtest/gtest.h>

#include "desktop/mimic/scheme/scheme_text.h"
#include "desktop/mimic/shapes/shape_classes.h"
#include "platform/os/cp1251.h"
#include "tests/support/mimic/mimic_host.h"

using namespace velmora;

namespace {

class RectangleAndText : public testing::Test {
protected:
    RectangleAndText() { RegisterShapeClasses(); }

    MimicHost host{TSchemeMode::Design};
};

}  // namespace

TEST_F(RectangleAndText, AClearRectangleIsHitAnywhereInside) {
    auto& rectangle = *New<TMsRectangle>(&host.Scheme());
    rectangle.SetParent(&host.Scheme());
    rectangle.SetBounds({10, 10, 110, 60});
    rectangle.SetFillStyle(TBrushStyle::bsClear);
    EXPECT_TRUE(rectangle.HitTest({50, 25}));
    EXPECT_FALSE(rectangle.HitTest({150, 25}));
    EXPECT_TRUE(rectangle.HitTestRect({100, 50, 130, 70}));
    EXPECT_FALSE(rectangle.HitTestRect({120, 70, 130, 80}));
    EXPECT_NE(rectangle.GetParamKinds() & param_kind::kFill, 0);
}

TEST_F(RectangleAndText, ANewTextSaysSoAndAReadOneKeepsItsText) {
    auto& text = *New<TMsText>(&host.Scheme());
    text.SetName("Title");
    text.SetParent(&host.Scheme());
    text.InitNewElement();
    EXPECT_EQ(text.Text(), "Текст"_cp);
    EXPECT_EQ(text.OrigSize().OrigRect().Width(), 101);
    EXPECT_EQ(text.OrigSize().OrigRect().Height(), 21);
    text.SetText("");
    auto& box = *New<TMsRectangle>(&host.Scheme());
    box.SetName("Frame");
    box.SetParent(&host.Scheme());
    const std::string stored = SchemeToText(host.Scheme());
    const Owned<TScheme> read = TextToScheme(stored);
    EXPECT_EQ(SchemeToText(*read), stored);
    auto* const copy = dynamic_cast<TMsText*>(read->FindComponent("Title"));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->Text(), "");
    EXPECT_EQ(copy->FillStyle(), TBrushStyle::bsClear);
    EXPECT_EQ(dynamic_cast<TMsRectangle*>(read->FindComponent("Frame"))->FillStyle(), TBrushStyle::bsSolid);

    // Old schemes kept whether a text's working font followed its parent's: it is read.
    std::string own = stored;
    const std::string eol = stored.find("\r\n") != std::string::npos ? "\r\n" : "\n";
    own.insert(own.find("  object Frame"),
               "  object Caption: TMsText" + eol + "    ParentFont = False" + eol + "  end" + eol);
    const Owned<TScheme> legacy = TextToScheme(own);
    auto* const caption = dynamic_cast<TMsText*>(legacy->FindComponent("Caption"));
    ASSERT_NE(caption, nullptr);
    EXPECT_TRUE(caption->UseParentFont());
}

TEST_F(RectangleAndText, ResizingAWrappedTextBreaksItAgain) {
    auto& text = *New<TMsText>(&host.Scheme());
    text.SetParent(&host.Scheme());
    text.SetText("Feed water pump two");
    text.SetOrigRect({0, 0, 400, 21});
    const int wide = text.WordBreak().LineCount();
    text.SetOrigRect({0, 0, 40, 80});
    EXPECT_GT(text.WordBreak().LineCount(), wide);
}
