#include <gtest/gtest.h>

#include <cmath>

#include "desktop/designer/graphics/image_rotation.h"
#include "desktop/designer/graphics/mimic_graphics.h"
#include "desktop/designer/graphics/tank_shading.h"

namespace velmora {
namespace {

LineSegmentRec Segment(int x1, int y1, int x2, int y2) {
    LineSegmentRec segment{.x1 = x1, .y1 = y1, .x2 = x2, .y2 = y2};
    segment.length = PointDistance(ToFloat(TPoint{x1, y1}), ToFloat(TPoint{x2, y2}));
    return segment;
}

TEST(MimicGraphics, PicturesLandByPlaceAndStyle) {
    const TRect outer{0, 0, 10, 10};
    EXPECT_EQ(PlacePicture(outer, {3, 3}, TDrawImageStyle::disSingle, TPlace::pCenter), (TRect{4, 4, 7, 7}));
    EXPECT_EQ(PlacePicture(outer, {3, 3}, TDrawImageStyle::disSingle, TPlace::pBottomRight), (TRect{7, 7, 10, 10}));
    EXPECT_EQ(PlacePicture(outer, {3, 4}, TDrawImageStyle::disTileHorz, TPlace::pBottomLeft), (TRect{0, 6, 10, 10}));
    EXPECT_EQ(PlacePicture(outer, {3, 4}, TDrawImageStyle::disStretch, TPlace::pTopLeft), outer);
    EXPECT_EQ(MidColor(RgbColor(200, 0, 0), RgbColor(101, 0, 0), false), RgbColor(151, 0, 0));
    EXPECT_EQ(MidColor(clBlack, clBlack, true), RgbColor(128, 128, 128));
}

TEST(MimicGraphics, TipsKeepTheirSizeAndArcsRoundCornersInFiveDegreeSteps) {
    LineTipRec tip{.kind = TLineTip::ltClosedArrow};
    CalcLineTip(Segment(0, 0, 100, 0), 2, 4, false, tip);
    EXPECT_NEAR(tip.points[0].x, 90, 1e-3);
    EXPECT_NEAR(std::fabs(tip.points[0].y), 5, 1e-3);
    EXPECT_EQ(tip.points[1], (TPointF{100, 0}));
    EXPECT_NEAR(tip.points[2].y, -tip.points[0].y, 1e-3);
    LineTipRec shortTip{.kind = TLineTip::ltOpenArrow};
    CalcLineTip(Segment(0, 0, 4, 0), 2, 4, false, shortTip);
    EXPECT_NEAR(shortTip.points[0].x, -6, 1e-3) << "the barbs lie behind the anchor";

    LineSegmentRec first = Segment(0, 0, 100, 0);
    const LineSegmentRec down = Segment(100, 0, 100, 100);
    CalcLineCoupling(first, down, 20, 0, true);
    ASSERT_TRUE(first.hasCoupling);
    EXPECT_EQ(first.arcPoints[0], (TPoint{80, 0}));
    EXPECT_EQ(first.arcPoints[first.arcCount - 1], (TPoint{100, 20}));
    EXPECT_GE(first.arcCount, 18);
    EXPECT_LE(first.arcCount, kMaxArcPoints);

    LineSegmentRec straight = Segment(0, 0, 100, 0);
    CalcLineCoupling(straight, Segment(100, 0, 200, 0), 20, 0, true);
    EXPECT_FALSE(straight.hasCoupling);

    LineSegmentRec shortFirst = Segment(0, 0, 30, 0);
    CalcLineCoupling(shortFirst, Segment(30, 0, 30, 100), 50, 10, false);
    EXPECT_NEAR(shortFirst.arcRadius, 15, 1e-6);
    EXPECT_EQ(shortFirst.arcCount, 11);
    EXPECT_EQ(shortFirst.arcPoints[0], (TPoint{15, 0}));

    TPointF outer, inner;
    EllipsePoints(5, outer, inner, 20, 40, 180);
    EXPECT_NEAR(outer.x, -40, 1e-3);
    EXPECT_NEAR(outer.y, 0, 1e-3);
    EllipsePoints(5, outer, inner, 20, 40, 450);
    EXPECT_EQ(outer, (TPointF{0, 20}));
    EXPECT_EQ(inner, (TPointF{0, 15}));
}

TEST(ImageRotation, QuarterTurnsCopyAndOtherAnglesBlendWithTheBackground) {
    TBitmap source{3, 2, clWhite};
    source.SetPixel(0, 0, ToPixel(TRgb{255, 0, 0}));
    TBitmap turned;
    RotateBitmap(source, turned, {1, 1}, clBlack, false, 90);
    ASSERT_EQ(turned.Size(), (TSize{2, 3}));
    EXPECT_EQ(turned.ColorAt(1, 0), clRed);
    RotateBitmap(source, turned, {1, 1}, clBlack, true, 270);
    EXPECT_EQ(turned.ColorAt(1, 0), clRed);

    TBitmap untouched{1, 1, clYellow};
    RotateBitmap(source, untouched, {1, 1}, clBlack, false, 0);
    EXPECT_EQ(untouched.ColorAt(0, 0), clYellow);

    const TBitmap square{20, 20, clWhite};
    TBitmap diamond;
    RotateBitmap(square, diamond, {10, 10}, clBlack, false, 45);
    EXPECT_NEAR(diamond.Width(), 20 * std::sqrt(2.0), 2.0);  // both edges round outward
    EXPECT_EQ(diamond.ColorAt(0, 0), clBlack);
    EXPECT_EQ(diamond.ColorAt(diamond.Width() / 2, diamond.Height() / 2), clWhite);
    const TRgb edge = PixelToRgb(diamond.Pixel(diamond.Width() / 2, 1));
    EXPECT_GT(edge.red, 0);
    EXPECT_LT(edge.red, 255);

    TBitmap grey{1, 1};
    grey.SetPixel(0, 0, ToPixel(TRgb{10, 20, 31}));
    GrayscaleBitmap(grey);
    EXPECT_EQ(PixelToRgb(grey.Pixel(0, 0)), (TRgb{20, 20, 20}));
    EXPECT_DOUBLE_EQ(PointBearing(5, 0, 0, -5, 0), 0);
    EXPECT_DOUBLE_EQ(PointBearing(5, 0, 0, 0, -5), 270);
}

TEST(TankShading, TheLightSitsUpperLeftAndSteepSlopesKeepTheAmbient) {
    TGradients& gradients = GetGradients();
    EXPECT_NEAR(gradients.lightDistance, 111803.4, 0.1);
    EXPECT_NEAR(gradients.lightElevation, -26.565, 1e-3);
    EXPECT_NEAR(gradients.lightAzimuth, 36.870, 1e-3);
    EXPECT_FLOAT_EQ(gradients.HorzSectionShade(95, 0), 0.3f);
    EXPECT_GT(gradients.SphereShade(0, 0), 0.3f);
    EXPECT_LE(gradients.SphereShade(0, 0), 1.0f);

    TBitmap picture{40, 21, clNone};
    TankSectionPaintRec section{.kind = TTankSectionKind::tsCylinder, .orient = TOrient::oHorz, .color = clWhite};
    section.rect = {5, 0, 35, 21};
    section.profile.assign(30, 2.0f);
    section.width = picture.Width();
    section.height = picture.Height();
    section.bits = picture.Pixels();
    ShadingBufferRec nearEdge, farEdge;
    RenderTankSection(gradients, section, &nearEdge, &farEdge);
    EXPECT_EQ(nearEdge.startPoint, (TPointF{5, 2}));
    EXPECT_EQ(nearEdge.endPoint, (TPointF{34, 2}));
    EXPECT_EQ(farEdge.startPoint, (TPointF{34, 18}));
    EXPECT_EQ(farEdge.endPoint, (TPointF{5, 18}));
    EXPECT_EQ(picture.Pixel(4, 10), kClearPixel);
    EXPECT_NE(picture.Pixel(20, 10), kClearPixel);
    EXPECT_EQ(picture.Pixel(20, 10), picture.Pixel(34, 10)) << "a repeated profile copies the column";

    section.kind = TTankSectionKind::tsSphere;
    section.radius = 0;
    RenderTankSection(gradients, section, nullptr, nullptr);

    TTankImageBuf buffer{picture.Pixels(), picture.Height(), picture.Width()};
    EXPECT_EQ(buffer.GetPixel(-1, 0), 0u);
    EXPECT_THROW(buffer.CopyColumn(40, 0), EListError);
}

}  // namespace
}  // namespace velmora
