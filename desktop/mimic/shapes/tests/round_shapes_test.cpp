#include "desktop/mimic/shapes/round_shapes.h"

#include <gtest/gtest.h>

#include <cmath>

#include "desktop/designer/base/element_palette.h"
#include "desktop/mimic/scheme/scheme_text.h"
#include "desktop/mimic/shapes/shape_classes.h"
#include "platform/os/cp1251.h"
#include "tests/support/mimic/mimic_host.h"

using namespace velmora;

namespace {

class RoundShapes : public testing::Test {
protected:
    RoundShapes() { RegisterShapeClasses(); }

    template <class T>
    T& Add(std::string_view name, const TRect& rect = {0, 0, 100, 100}) {
        T& element = *New<T>(&host.Scheme());
        element.SetName(name);
        element.SetParent(&host.Scheme());
        element.SetOrigRect(rect);
        return element;
    }

    MimicHost host{TSchemeMode::Design};
};

}  // namespace

TEST_F(RoundShapes, AnglesStayWithinATurnAndAWholeSweepIsNone) {
    auto& arc = Add<TMsArc>("Gauge");
    const struct {
        double written;
        double start;
    } starts[] = {{450, 90}, {-450, -90}, {359.5, 359.5}, {720, 0}};
    for (const auto& [written, start] : starts) {
        arc.SetStartAngle(written);
        EXPECT_DOUBLE_EQ(arc.StartAngle(), start) << written;
    }
    arc.SetSweepAngle(90.0005);
    EXPECT_DOUBLE_EQ(arc.SweepAngle(), 90);
    arc.SetSweepAngle(360);
    EXPECT_DOUBLE_EQ(arc.SweepAngle(), 0);
    EXPECT_DOUBLE_EQ(TMsRotatePrimitive::ReduceAngle(-360), 0);
}

TEST_F(RoundShapes, FlipsAndTurnsArcsButNotEllipses) {
    auto& arc = Add<TMsArc>("Gauge");
    arc.SetStartAngle(30);
    arc.SetSweepAngle(60);
    arc.Flip(TFlipType::fHorz);
    EXPECT_DOUBLE_EQ(arc.StartAngle(), 150);
    EXPECT_DOUBLE_EQ(arc.SweepAngle(), -60);
    arc.Flip(TFlipType::fVert);
    EXPECT_DOUBLE_EQ(arc.StartAngle(), 210);
    arc.Rotate(TRotateType::rClockWise);
    EXPECT_DOUBLE_EQ(arc.StartAngle(), 120);
    auto& ellipse = Add<TMsCircle>("Lamp");
    ellipse.Flip(TFlipType::fHorz);
    EXPECT_DOUBLE_EQ(ellipse.StartAngle(), 0);
    auto& star = Add<TMsRegularPolygon>("Star");
    star.Flip(TFlipType::fHorz);
    EXPECT_DOUBLE_EQ(star.RotateAngle(), 90);
    star.Rotate(TRotateType::rCounterClockWise);
    EXPECT_DOUBLE_EQ(star.RotateAngle(), 180);
}

TEST_F(RoundShapes, ASquareIsTheShorterSideUntilResized) {
    auto& ellipse = Add<TMsCircle>("Lamp", {10, 10, 110, 70});
    ellipse.SetSquare(true);
    EXPECT_EQ(ellipse.OrigSize().OrigRect(), (TRect{10, 10, 70, 70}));
    EXPECT_TRUE(ellipse.Square());
    ellipse.SetOrigRect({10, 10, 90, 70});
    EXPECT_FALSE(ellipse.Square());
}

TEST_F(RoundShapes, ArcEndsAndOutlinesFollowTheAngles) {
    auto& sector = Add<TMsSector>("Valve");
    sector.SetSweepAngle(-90);
    // Clockwise from 0: from the right to the bottom; the outline closes through the centre.
    EXPECT_EQ(sector.ArcStart(), (TPoint{100, 50}));
    EXPECT_EQ(sector.ArcEnd(), (TPoint{50, 100}));
    ASSERT_EQ(sector.Outline().size(), 39U);
    EXPECT_EQ(sector.Outline()[37], (TPoint{50, 50}));
    EXPECT_EQ(sector.Outline()[38], sector.Outline()[0]);
    EXPECT_TRUE(sector.HitTest({70, 70}));
    EXPECT_FALSE(sector.HitTest({70, 30}));
    EXPECT_EQ(Add<TMsCircle>("Lamp").Outline().size(), 37U);
}

TEST_F(RoundShapes, ShapesWithoutAFillAreHitNearTheirOutline) {
    auto& ellipse = Add<TMsCircle>("Lamp");
    EXPECT_TRUE(ellipse.HitTest({50, 50}));
    ellipse.SetFillStyle(TBrushStyle::bsClear);
    EXPECT_FALSE(ellipse.HitTest({50, 50}));
    EXPECT_TRUE(ellipse.HitTest({98, 50}));
    EXPECT_TRUE(ellipse.HitTestRect({95, 45, 120, 55}));
    EXPECT_FALSE(ellipse.HitTestRect({40, 40, 60, 60}));

    // The arc is hit on the band of (width + 4) x scale along it, not on its radii.
    auto& arc = Add<TMsArc>("Gauge");
    EXPECT_TRUE(arc.HitTest({97, 45}));
    EXPECT_TRUE(arc.HitTest({60, 4}));
    EXPECT_FALSE(arc.HitTest({80, 50}));
    EXPECT_FALSE(arc.HitTest({60, 60}));
    EXPECT_FALSE(arc.HitTest({20, 50}));
}

TEST_F(RoundShapes, RegularPolygonsAndStarsHaveTheirVertexCount) {
    auto& star = Add<TMsRegularPolygon>("Star");
    star.SetTopCount(2);
    EXPECT_EQ(star.TopCount(), 5);
    star.SetTopCount(7);
    EXPECT_EQ(star.Vertices().size(), 7U);
    // The first vertex points straight up.
    EXPECT_EQ(star.Vertices()[0], (TPoint{50, 0}));
    star.SetKind(TRegularKind::rkStar);
    EXPECT_EQ(star.Vertices().size(), 14U);
    star.SetInOutRelation(1.5);
    EXPECT_DOUBLE_EQ(star.InOutRelation(), 0.4);
    star.SetInOutRelation(0);
    EXPECT_EQ(star.Vertices()[1], (TPoint{50, 50}));
    EXPECT_FALSE(star.HitTest({70, 50}));
}

TEST_F(RoundShapes, StoreTheirAnglesOnlyWhereTheyDiffer) {
    Add<TMsArc>("Gauge").SetStartAngle(45);
    Add<TMsRegularPolygon>("Hex").SetTopCount(6);
    auto& sector = Add<TMsSector>("Valve");
    sector.SetSweepAngle(360);
    sector.SetSquare(true);
    const std::string text = SchemeToText(host.Scheme());
    EXPECT_EQ(text.find("RotateAngle"), std::string::npos);
    EXPECT_NE(text.find("SweepAngle = 0"), std::string::npos);
    // The arc stores no fill.
    const std::size_t arc = text.find("object Gauge");
    EXPECT_EQ(text.substr(arc, text.find("end", arc) - arc).find("Fill"), std::string::npos);
    const Owned<TScheme> read = TextToScheme(text);
    EXPECT_EQ(SchemeToText(*read), text);
    auto* const copy = dynamic_cast<TMsSector*>(read->FindComponent("Valve"));
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->Square());
    EXPECT_EQ(dynamic_cast<TMsRegularPolygon*>(read->FindComponent("Hex"))->Vertices().size(), 6U);
}

TEST_F(RoundShapes, ThePaletteOffersEachShapeOnItsPage) {
    TElements palette;
    AddShapePaletteItems(palette);
    TElementPage& page = palette.GetPageByName("Стандартные элементы"_cp, 1);
    const TElementItem* arc = nullptr;
    for (int i = 0; i < page.GetCount(); ++i) {
        if (page.GetItem(i).elementType == 34) arc = &page.GetItem(i);
    }
    ASSERT_NE(arc, nullptr);
    EXPECT_EQ(arc->Caption(), "Дуга"_cp);
    EXPECT_EQ(arc->elementClass, &TMsArc::StaticClass());
}

TEST_F(RoundShapes, AStarOfCountlessCornersIsRefused) {
    auto& star = Add<TMsRegularPolygon>("Star");
    star.SetTopCount(1'000'000'000);
    EXPECT_EQ(star.TopCount(), 5);
    star.SetTopCount(10'000);
    EXPECT_EQ(star.Vertices().size(), 10'000U);
    star.SetStartAngle(std::nan(""));
    star.SetOrigRect({});
    EXPECT_FALSE(star.HitTest({0, 0}));
}
