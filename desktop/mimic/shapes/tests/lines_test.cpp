#include "desktop/mimic/shapes/lines.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "desktop/designer/base/design_classes.h"
#include "desktop/mimic/scheme/scheme_text.h"
#include "desktop/mimic/shapes/round_shapes.h"
#include "desktop/mimic/shapes/shape_classes.h"
#include "desktop/mimic/shapes/tubes.h"
#include "platform/components/class_builder.h"
#include "platform/ui/testing/ui_test_bed.h"
#include "tests/support/mimic/mimic_host.h"

using namespace velmora;

namespace {

class Lines : public testing::Test {
protected:
    Lines() { RegisterShapeClasses(); }

    template <class T>
    T& Add(std::string_view name, std::initializer_list<TPoint> nodes) {
        T& element = *New<T>(&host.Scheme());
        element.SetName(name);
        element.SetParent(&host.Scheme());
        element.AssignNodes(std::vector<TPoint>{nodes}, false);
        return element;
    }

    MimicHost host{TSchemeMode::Design};
};

}  // namespace

TEST_F(Lines, ALineHasASegmentPerPairOfNodesWithTipsAtItsEnds) {
    auto& line = Add<TMsLine>("Feed", {{0, 0}});
    line.SetBeginTip(TLineTip::ltClosedArrow);
    line.SetEndTip(TLineTip::ltPoint);
    EXPECT_TRUE(line.Segments().empty());

    line.AddNode(100, 0);
    ASSERT_EQ(line.Segments().size(), 1U);
    // The arrow's point lies on the first node; its half size is half the width plus the tip out.
    const auto& arrow = line.BeginTipShape().points;
    EXPECT_EQ(arrow[1].x, line.Segments()[0].x1);
    EXPECT_NEAR(std::fabs(arrow[0].y - arrow[2].y), 2 * (0.5 + 3), 1e-4);
    const auto& dot = line.EndTipShape().points;
    EXPECT_NEAR(dot[2].x - dot[1].x, 2 * 3.5, 1e-4);

    // Scale 2: the tips grow by the line width only, the corner keeps its radius in pixels.
    line.AddNode(100, 100);
    line.SetCouplingRadius(10);
    ASSERT_TRUE(line.Segments()[0].hasCoupling);
    EXPECT_NEAR(line.Segments()[0].arcRadius, 10, 1e-6);
    line.SetScale(2);
    EXPECT_NEAR(line.Segments()[0].arcRadius, 10, 1e-6);
    EXPECT_NEAR(std::fabs(line.BeginTipShape().points[0].y - line.BeginTipShape().points[2].y), 2 * (1 + 3), 1e-4);
    // The segments end where the arc begins and start where it ends.
    const LineSegmentRec& bend = line.Segments()[0];
    EXPECT_EQ((TPoint{bend.x2, bend.y2}), bend.arcPoints[0]);
    EXPECT_EQ((TPoint{line.Segments()[1].x1, line.Segments()[1].y1}), bend.arcPoints[bend.arcCount - 1]);
}

TEST_F(Lines, SharpAndStraightCornersHaveNoArc) {
    auto& line = Add<TMsLine>("Feed", {{0, 0}, {50, 0}, {100, 0}, {100, 60}});
    EXPECT_FALSE(line.Segments()[1].hasCoupling);
    line.SetCouplingRadius(8);
    EXPECT_FALSE(line.Segments()[0].hasCoupling);
    EXPECT_TRUE(line.Segments()[1].hasCoupling);
    line.SetCouplingRadius(-4);
    EXPECT_EQ(line.CouplingRadius(), 0);
    EXPECT_FALSE(line.Segments()[1].hasCoupling);
}

TEST_F(Lines, ANegativeTipOutIsZeroAndTheMarginFollowsTipAndWidth) {
    auto& line = Add<TMsLine>("Feed", {{10, 10}, {60, 10}});
    line.SetTipOut(-5);
    EXPECT_EQ(line.TipOut(), 0);
    EXPECT_EQ(line.GetHitAllowance(), 3);
    line.SetLineWidth(3);
    line.SetTipOut(4);
    EXPECT_EQ(line.GetHitAllowance(), 10);
    EXPECT_EQ(line.OrigSize().OrigRect().Size(), (TSize{70, 20}));

    // However wide the line or the tube, the bounds that their margins widen still lie within the integers.
    auto& tube = *New<TMsTube>(&host.Scheme());
    tube.SetParent(&host.Scheme());
    tube.AssignNodes(std::vector<TPoint>{{10, 10}, {60, 10}}, false);
    line.SetLineWidth(std::numeric_limits<int>::max());
    tube.SetTubeDiameter(std::numeric_limits<int>::max());
    for (TVelNodePrimitive* const element : std::initializer_list<TVelNodePrimitive*>{&line, &tube}) {
        element->SetScale(1.5);
        EXPECT_EQ(element->GetHitAllowance(), 1 << 20);
        EXPECT_EQ(element->OrigSize().OrigRect().Width(), 50 + (2 << 20));
    }
}

TEST_F(Lines, StoresItsFieldsAndBuildsOnceLoaded) {
    auto& line = Add<TMsLine>("Feed", {{10, 10}, {60, 10}, {60, 50}});
    line.SetLineStyle(TPenStyle::psDash);
    line.SetLineWidth(2);
    line.SetEndTip(TLineTip::ltOpenArrow);
    line.SetEndCap(TLineEndCap::lcEndCapFlat);
    line.SetCouplingRadius(6);
    line.SetTipFillColor(clRed);
    Add<TMsPolygon>("Tank", {{0, 0}, {40, 0}, {20, 30}}).SetFillColor(clYellow);
    const std::string text = SchemeToText(host.Scheme());
    EXPECT_NE(text.find("EndTip = ltOpenArrow"), std::string::npos);
    EXPECT_EQ(text.find("FillStyle"), std::string::npos);

    const Owned<TScheme> read = TextToScheme(text);
    EXPECT_EQ(SchemeToText(*read), text);
    auto* const copy = dynamic_cast<TMsLine*>(read->FindComponent("Feed"));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->Segments().size(), 2U);
    EXPECT_TRUE(copy->Segments()[0].hasCoupling);
    EXPECT_EQ(copy->EndTipShape().kind, TLineTip::ltOpenArrow);
    EXPECT_EQ(copy->OrigSize().OrigRect(), line.OrigSize().OrigRect());
}

TEST_F(Lines, TheLineRecordCarriesEveryField) {
    auto& line = Add<TMsLine>("Feed", {{10, 10}, {60, 10}});
    std::any value;
    ASSERT_TRUE(line.GetParam(value, param_kind::kLine));
    TMsLineParams params = std::any_cast<TMsLineParams>(value);
    EXPECT_EQ(params.variant, 127);
    params.variant = 1;  // the mask does not limit what is applied
    params.width = 4;
    params.beginTip = TLineTip::ltRect;
    params.couplingRadius = 5;
    params.endCap = TLineEndCap::lcEndCapSquare;
    ASSERT_TRUE(line.SetParam(params, param_kind::kLine));
    EXPECT_EQ(line.LineWidth(), 4);
    EXPECT_EQ(line.BeginTip(), TLineTip::ltRect);
    EXPECT_EQ(line.CouplingRadius(), 5);
    EXPECT_EQ(line.EndCap(), TLineEndCap::lcEndCapSquare);
    EXPECT_TRUE(line.GetParamKinds() & param_kind::kContinueLine);
}

TEST_F(Lines, APolygonIsHitInsideWhenFilledAndNearItsEdgeLinesWhenNot) {
    auto& polygon = Add<TMsPolygon>("Tank", {{0, 0}, {100, 0}, {100, 100}, {0, 100}});
    const TPoint inside = polygon.ScaledPoints()[0] + TPoint{50, 50};
    const TPoint onTop = polygon.ScaledPoints()[0] + TPoint{50, 2};
    const TPoint beyondTopEdge = polygon.ScaledPoints()[0] + TPoint{130, 1};
    EXPECT_TRUE(polygon.HitTest(inside));
    polygon.SetFillStyle(TBrushStyle::bsClear);
    EXPECT_FALSE(polygon.HitTest(inside));
    EXPECT_TRUE(polygon.HitTest(onTop));
    EXPECT_TRUE(polygon.HitTest(beyondTopEdge));
    polygon.SetGradientKind(TGradientKind::gkVert);
    EXPECT_TRUE(polygon.HitTest(inside));

    int first = 0;
    int second = 0;
    // The closing edge, from the last node to the first, is tried first.
    const TPoint node = polygon.Points()[0];
    EXPECT_TRUE(polygon.FindSegmentAt(node + TPoint{0, 50}, first, second));
    EXPECT_EQ(first, 3);
    EXPECT_EQ(second, 0);
    EXPECT_TRUE(polygon.FindSegmentAt(node + TPoint{100, 50}, first, second));
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 2);

    auto& two = Add<TMsPolygon>("Two", {{0, 0}, {40, 0}});
    EXPECT_FALSE(two.FindSegmentAt({20, 0}, first, second));
    EXPECT_EQ(first, -1);
}

namespace {

class TTestField : public TCustomVelDesignField {
    VELMORA_CLASS(TTestField, TCustomVelDesignField)

    int GetBaseFontHeight() override { return 11; }
    double GetScale() override { return 1; }
    void SetScale(double /*value*/) override {}
};
VELMORA_DESCRIBE(TTestField) {}

class DragOutline : public Lines, public UiTestBed {
protected:
    // The outline of an element dragged by (50, 60).
    TBitmap Outline(TControl& element) {
        TBitmap bitmap{240, 240, clWhite};
        TBitmapCanvas canvas{bitmap};
        canvas.pen = TPen{.color = clBlack};
        GetDragOutlinePainter(element.Class())(canvas, 50, 60, element, field);
        return bitmap;
    }

    template <class T>
    T& Shape(std::string_view name) {
        T& element = *New<T>(&host.Scheme());
        element.SetName(name);
        element.SetParent(&host.Scheme());
        element.SetOrigRect({10, 10, 110, 110});
        return element;
    }

    TTestField& field = *New<TTestField>(nullptr);
    const Owned<TTestField> ownedField{&field};
};

// Whether the outline passes within a pixel of the point.
bool InkNear(const TBitmap& bitmap, TPoint point) {
    for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
            if (bitmap.ColorAt(point.x + dx, point.y + dy) != clWhite) return true;
        }
    }
    return false;
}

}  // namespace

TEST_F(DragOutline, AMovedPolygonIsOutlinedWithItsClosingEdgeWhereItWillLand) {
    auto& polygon = Add<TMsPolygon>("Tank", {{0, 0}, {40, 0}, {40, 30}});
    TTestField& field = *New<TTestField>(nullptr);
    const Owned<TTestField> ownedField{&field};
    TBitmap bitmap{200, 200, clWhite};
    {
        TBitmapCanvas canvas{bitmap};
        canvas.pen = TPen{.color = clBlack};
        GetDragOutlinePainter(TMsPolygon::StaticClass())(canvas, 50, 60, polygon, field);
    }
    const TPoint first = polygon.ScaledPoints()[0] + polygon.BoundsRect().TopLeft() + TPoint{50, 60};
    EXPECT_EQ(bitmap.ColorAt(first.x + 20, first.y), clBlack);       // first edge
    EXPECT_EQ(bitmap.ColorAt(first.x + 20, first.y + 15), clBlack);  // closing edge, back to the first node
    EXPECT_EQ(bitmap.ColorAt(first.x + 10, first.y + 20), clWhite);
}

// A fitting of 100 x 100 at (10, 10) lands at (60, 70); its tubes of diameter 8 run through the centre (110, 120).
TEST_F(DragOutline, AFittingIsOutlinedByTheWallsOfItsTubes) {
    struct Case {
        TBranchSide side;
        std::vector<TPoint> inked;
        std::vector<TPoint> clear;
    };
    const std::vector<Case> tees{
        {TBranchSide::isBottom, {{80, 116}, {140, 116}, {106, 150}, {80, 124}, {114, 150}}, {{106, 90}, {110, 150}}},
        {TBranchSide::isTop, {{80, 124}, {140, 124}, {106, 90}, {80, 116}, {114, 90}}, {{106, 150}, {110, 90}}},
        {TBranchSide::isLeft, {{114, 90}, {114, 150}, {80, 116}, {106, 90}, {106, 150}}, {{140, 116}, {80, 120}}},
        {TBranchSide::isRight, {{106, 90}, {106, 150}, {140, 116}, {114, 90}, {114, 150}}, {{80, 116}, {140, 120}}},
    };
    auto& tee = Shape<TMsTubeCross_T>("Branch");
    for (const Case& tube : tees) {
        tee.SetBranchSide(tube.side);
        const TBitmap bitmap = Outline(tee);
        for (const TPoint point : tube.inked)
            EXPECT_TRUE(InkNear(bitmap, point)) << int(tube.side) << " " << point.x << "," << point.y;
        for (const TPoint point : tube.clear)
            EXPECT_FALSE(InkNear(bitmap, point)) << int(tube.side) << " " << point.x << "," << point.y;
    }
    const TBitmap cross = Outline(Shape<TMsTubeCross_X>("Crossing"));
    for (const TPoint point :
         {TPoint{106, 90}, {80, 116}, {114, 90}, {140, 116}, {114, 150}, {140, 124}, {106, 150}, {80, 124}}) {
        EXPECT_TRUE(InkNear(cross, point)) << point.x << "," << point.y;
    }
    for (const TPoint point : {TPoint{110, 120}, {80, 120}, {110, 90}})
        EXPECT_FALSE(InkNear(cross, point)) << point.x << "," << point.y;
}

TEST_F(DragOutline, RoundShapesAreOutlinedAsTheyWillLand) {
    // An ellipse of the bounds, or the circle of the shorter side.
    auto& ellipse = Shape<TMsCircle>("Drum");
    ellipse.SetOrigRect({10, 10, 110, 70});
    TBitmap bitmap = Outline(ellipse);
    EXPECT_TRUE(InkNear(bitmap, {60, 100}));
    EXPECT_TRUE(InkNear(bitmap, {159, 100}));
    EXPECT_FALSE(InkNear(bitmap, {110, 100}));
    ellipse.SetSquare(true);
    bitmap = Outline(ellipse);
    EXPECT_TRUE(InkNear(bitmap, {60, 100}));
    EXPECT_TRUE(InkNear(bitmap, {119, 100}));
    EXPECT_FALSE(InkNear(bitmap, {159, 100}));

    // The arc from 0 degrees runs anticlockwise for a positive sweep and clockwise for a negative one.
    auto& arc = Shape<TMsArc>("Bend");
    const TPoint above{145, 85};
    const TPoint below{145, 155};
    bitmap = Outline(arc);
    EXPECT_TRUE(InkNear(bitmap, above));
    EXPECT_FALSE(InkNear(bitmap, below));
    EXPECT_FALSE(InkNear(bitmap, {75, 85}));
    arc.SetSweepAngle(-90);
    bitmap = Outline(arc);
    EXPECT_FALSE(InkNear(bitmap, above));
    EXPECT_TRUE(InkNear(bitmap, below));

    // A sector adds its radii.
    auto& sector = Shape<TMsSector>("Slice");
    bitmap = Outline(sector);
    EXPECT_TRUE(InkNear(bitmap, above));
    EXPECT_TRUE(InkNear(bitmap, {135, 120}));
    EXPECT_TRUE(InkNear(bitmap, {110, 95}));
    EXPECT_FALSE(InkNear(bitmap, below));

    // A regular polygon: every edge, the closing one too.
    auto& star = Shape<TMsRegularPolygon>("Star");
    bitmap = Outline(star);
    const std::vector<TPoint>& corners = star.Vertices();
    ASSERT_EQ(corners.size(), 5U);
    for (std::size_t i = 0; i < corners.size(); ++i) {
        const TPoint a = corners[i];
        const TPoint b = corners[(i + 1) % corners.size()];
        EXPECT_TRUE(InkNear(bitmap, TPoint{(a.x + b.x) / 2, (a.y + b.y) / 2} + TPoint{60, 70})) << i;
    }
    EXPECT_FALSE(InkNear(bitmap, {110, 120}));
}

TEST_F(Lines, NodesAreScaledWhereTheyLieInTheParent) {
    auto& line = Add<TMsLine>("Feed", {{10, 10}, {60, 10}, {60, 50}});
    line.MoveBy(101, 0);
    line.SetScale(1.5);
    // The margin at 1.5 is the scaled tip out and twice the scaled width: 5 + 2 × 2.
    EXPECT_EQ(line.OrigSize().OrigRect(), (TRect{95, -6, 163, 52}));
    EXPECT_EQ(line.Points(), (std::vector<TPoint>{{9, 9}, {59, 9}, {59, 49}}));
    // 104 × 1.5 = 156 less the rounded 142.5 of the left edge, not the rounded 9 × 1.5: every node meets the pixel
    // that its point in the parent has.
    EXPECT_EQ(line.ScaledPoints(), (std::vector<TPoint>{{13, 14}, {88, 14}, {88, 74}}));
    EXPECT_EQ(line.BoundsRect(), (TRect{143, -9, 245, 78}));
}

namespace {

class FarLines : public Lines, public UiTestBed {};

}  // namespace

TEST_F(FarLines, NodesAndPlacesNearTheIntegersEndsKeepTheGeometryWithinReach) {
    const struct {
        std::string_view kind;
        std::string_view place;
        std::string_view nodes;
    } cases[] = {
        {"TMsLine", "", "-2147483000\n 0\n 2147483000\n 0"},
        {"TMsTube", "OrigSize.OrigLeft = 2147483000\n OrigSize.OrigWidth = 164\n", "7\n 7\n 157\n 7"},
        {"TMsTube", "OrigSize.OrigLeft = -2147483000\n OrigSize.OrigTop = 2147483000\n", "-7\n 7\n 2147483647\n 7"},
    };
    for (const auto& c : cases) {
        const std::string text = "object Plant: TScheme\n object Far: " + std::string{c.kind} + "\n " +
                                 std::string{c.place} + " NodeCount = 2\n Nodes = (\n " + std::string{c.nodes} +
                                 ")\n end\nend\n";
        const Owned<TScheme> scheme = TextToScheme(text);
        auto* const element = dynamic_cast<TVelNodePrimitive*>(scheme->FindComponent("Far"));
        ASSERT_NE(element, nullptr) << c.kind;
        for (const double scale : {3.5, 0.25, 1.0}) {
            element->SetScale(scale);
            const TRect orig = element->OrigSize().OrigRect();
            EXPECT_LE(orig.left, orig.right) << c.kind;
            EXPECT_GE(orig.Width(), 0) << c.kind;
            for (const TPoint point : element->ScaledPoints()) {
                EXPECT_LE(std::abs(point.x), kCoordinateLimit) << c.kind;
                EXPECT_LE(std::abs(point.y), kCoordinateLimit) << c.kind;
            }
            scheme->SetBounds({0, 0, 64, 64});
            EXPECT_EQ(RenderControl(*scheme).Width(), 64) << c.kind;
        }
        // What it stores at scale 1 reads back to the same element.
        const std::string stored = SchemeToText(*scheme);
        EXPECT_EQ(SchemeToText(*TextToScheme(stored)), stored) << c.kind;
    }
}
