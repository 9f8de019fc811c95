// Elements on a design surface painted into pictures by Qt, at the pixels where their edges must lie.
// Set VELMORA_TEST_PICTURES to a folder to look at them.
#include <gtest/gtest.h>

#include "desktop/designer/base/design_utils.h"
#include "desktop/designer/elements/design_field.h"
#include "desktop/designer/elements/docking.h"
#include "desktop/designer/graphics/mimic_graphics.h"
#include "desktop/designer/graphics/tank_shading.h"
#include "platform/os/cp1251.h"
#include "platform/ui/testing/ui_test_bed.h"

namespace velmora {
namespace {

class Rendering : public testing::Test, public UiTestBed {
protected:
    Rendering() {
        field_->SetBounds({0, 0, 240, 160});
        field_->SetShowGrid(false);
        field_->SetColor(clWhite);
        field_->SetSmoothEdges(false);
    }

    template <class T>
    T& Add(const TRect& rect) {
        T* const element = New<T>(field_.Get());
        element->SetParent(field_.Get());
        element->SetOrigRect(rect);
        return *element;
    }

    Owned<TVelDesignField> field_ = NewOwned<TVelDesignField>();
};

TEST_F(Rendering, BordersGradientsAndLinesEndAtTheirPixels) {
    TVelCustomRect& framed = Add<TVelCustomRect>({10, 10, 60, 40});
    framed.SetFillColor(clYellow);
    framed.SetBorderWidth(3);
    TVelCustomRect& shaded = Add<TVelCustomRect>({70, 10, 170, 60});
    shaded.SetGradientKind(TGradientKind::gkHorz);
    shaded.SetGradientColor1(clBlack);
    shaded.SetGradientColor2(clWhite);
    shaded.SetBorderType(TBorderType::btNone);
    TVelCustomLine& line = Add<TVelCustomLine>({});
    const TPoint nodes[] = {{10, 100}, {100, 100}};
    line.AssignNodes(nodes, false);
    line.SetLineWidth(3);
    line.SetLineColor(clBlue);

    const TBitmap picture = RenderControl(*field_);
    SavePicture(picture, "elements");
    // A border of width 3 lies on the outermost three pixels.
    EXPECT_EQ(picture.ColorAt(10, 20), clBlack);
    EXPECT_EQ(picture.ColorAt(12, 20), clBlack);
    EXPECT_EQ(picture.ColorAt(13, 20), clYellow);
    EXPECT_EQ(picture.ColorAt(9, 20), clWhite);
    EXPECT_EQ(picture.ColorAt(59, 39), clBlack);
    EXPECT_EQ(picture.ColorAt(60, 39), clWhite);
    // The gradient runs from black at the left to white at the right.
    const TRgb left = PixelToRgb(picture.Pixel(71, 30));
    const TRgb middle = PixelToRgb(picture.Pixel(120, 30));
    const TRgb right = PixelToRgb(picture.Pixel(168, 30));
    EXPECT_LT(left.red, 10);
    EXPECT_NEAR(middle.red, 128, 12);
    EXPECT_GT(right.red, 245);
    // A flat line of width 3 covers rows 99 to 101 and ends at its last node.
    EXPECT_EQ(picture.ColorAt(50, 99), clBlue);
    EXPECT_EQ(picture.ColorAt(50, 101), clBlue);
    EXPECT_EQ(picture.ColorAt(50, 102), clWhite);
    EXPECT_EQ(picture.ColorAt(11, 100), clBlue);
    EXPECT_EQ(picture.ColorAt(101, 100), clWhite);

    // Zoomed, every edge moves with the scale.
    field_->SetScale(2);
    const TBitmap zoomed = RenderControl(*field_);
    SavePicture(zoomed, "elements_zoomed");
    EXPECT_EQ(zoomed.ColorAt(20, 40), clBlack);
    EXPECT_EQ(zoomed.ColorAt(26, 40), clYellow);
    EXPECT_EQ(zoomed.ColorAt(19, 40), clWhite);
}

TEST_F(Rendering, WrappedAndTurnedTextStaysInsideItsElement) {
    TVelCustomText& wrapped = Add<TVelCustomText>({10, 10, 110, 80});
    wrapped.SetText("Насос номер один подаёт воду"_cp);
    TVelCustomText& turned = Add<TVelCustomText>({150, 10, 190, 150});
    turned.SetUseParentFont(false);
    turned.OrigFont().SetOrientation(900);
    turned.SetText("Задвижка"_cp);
    turned.SetTextAlignment(TAlignment::taCenter);
    TVelCustomText& sized = Add<TVelCustomText>({10, 100, 20, 110});
    sized.SetAutoSize(true);
    sized.SetText("");

    ASSERT_GT(wrapped.WordBreak().LineCount(), 1);
    const TBitmap picture = RenderControl(*field_);
    SavePicture(picture, "texts");
    // The bounds of what is drawn within an area around one element.
    const auto inkIn = [&](const TRect& area) {
        TRect box;
        for (int y = area.top; y < area.bottom; ++y) {
            for (int x = area.left; x < area.right; ++x) {
                if (picture.ColorAt(x, y) != clWhite)
                    box = box.Empty() ? TRect::At({x, y}, {1, 1}) : box.Union(TRect::At({x, y}, {1, 1}));
            }
        }
        return box;
    };
    const TRect wrappedInk = inkIn({0, 0, 140, 95});
    ASSERT_FALSE(wrappedInk.Empty());
    EXPECT_EQ(wrappedInk.Intersection({10, 10, 110, 80}), wrappedInk) << "the wrapped lines stay inside the element";
    EXPECT_GT(wrappedInk.Height(), FontMetrics(wrapped.ScaledFont()).TextExtent("Wq").height);
    EXPECT_LE(wrappedInk.left, 13) << "left aligned";
    EXPECT_NEAR(RectCenterY(wrappedInk), 45, 3) << "and centred from top to bottom";
    const TRect turnedInk = inkIn({140, 0, 240, 160});
    ASSERT_FALSE(turnedInk.Empty());
    EXPECT_EQ(turnedInk.Intersection({150, 10, 190, 150}), turnedInk);
    EXPECT_GT(turnedInk.Height(), 2 * turnedInk.Width()) << "the turned text runs down its element";
    EXPECT_NEAR(RectCenterY(turnedInk), 80, 3) << "and is centred along it";
    const TFontMetrics& metrics = FontMetrics(turned.ScaledFont());
    for (int x = 150; x < 190; ++x) EXPECT_EQ(picture.ColorAt(x, 9), clWhite);
    EXPECT_EQ(sized.OrigSize().OrigRect().Height(), metrics.TextExtent("Wq").height + 2);
}

TEST_F(Rendering, AShadedCylinderIsLitFromTheUpperLeft) {
    TBitmap picture{60, 41, clWhite};
    TankSectionPaintRec section{.kind = TTankSectionKind::tsCylinder, .orient = TOrient::oHorz, .color = clSilver};
    section.rect = {0, 0, 60, 41};
    section.profile.assign(60, 0.0f);
    section.width = picture.Width();
    section.height = picture.Height();
    section.bits = picture.Pixels();
    RenderTankSection(GetGradients(), section, nullptr, nullptr);
    SavePicture(picture, "cylinder");
    const int upper = PixelToRgb(picture.Pixel(30, 8)).red;
    const int lower = PixelToRgb(picture.Pixel(30, 34)).red;
    EXPECT_GT(upper, lower);
    EXPECT_LE(PixelToRgb(picture.Pixel(30, 0)).red, 0xC0);

    // A narrower body keeps to its profile and its mirror image across the axis.
    TBitmap narrow{20, 41, clWhite};
    section.profile.assign(20, 10.0f);
    section.rect = {0, 0, 20, 41};
    section.width = narrow.Width();
    section.bits = narrow.Pixels();
    ShadingBufferRec nearEdge;
    ShadingBufferRec farEdge;
    RenderTankSection(GetGradients(), section, &nearEdge, &farEdge);
    SavePicture(narrow, "cylinder_narrow");
    for (const int x : {0, 19}) {
        EXPECT_EQ(narrow.ColorAt(x, 9), clWhite);
        EXPECT_NE(narrow.ColorAt(x, 10), clWhite);
        EXPECT_NE(narrow.ColorAt(x, 30), clWhite);
        EXPECT_EQ(narrow.ColorAt(x, 31), clWhite);
    }
    EXPECT_EQ(nearEdge.startPoint, (TPointF{0, 10}));
    EXPECT_EQ(nearEdge.endPoint, (TPointF{19, 10}));
    EXPECT_EQ(farEdge.startPoint, (TPointF{19, 30}));
    EXPECT_EQ(farEdge.endPoint, (TPointF{0, 30}));

    TBitmap tipped{40, 20, clWhite};
    {
        TBitmapCanvas canvas{tipped};
        canvas.pen = TPen{.color = clBlack};
        DrawLineTipSample(canvas, {0, 10}, {35, 10}, TLineTip::ltClosedArrow, 1, 4, false, clRed);
    }
    SavePicture(tipped, "arrow");
    EXPECT_EQ(tipped.ColorAt(30, 10), clRed);
    EXPECT_EQ(tipped.ColorAt(36, 10), clWhite);
}

}  // namespace
}  // namespace velmora
