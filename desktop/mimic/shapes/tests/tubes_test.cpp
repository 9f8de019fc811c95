#include "desktop/mimic/shapes/tubes.h"

#include <gtest/gtest.h>

#include "desktop/mimic/scheme/scheme_text.h"
#include "desktop/mimic/shapes/shape_classes.h"
#include "platform/ui/testing/ui_test_bed.h"
#include "tests/support/mimic/mimic_host.h"

using namespace velmora;

namespace {

class Tubes : public testing::Test {
protected:
    Tubes() { RegisterShapeClasses(); }

    template <class T>
    T& Add(std::string_view name) {
        T& element = *New<T>(&host.Scheme());
        element.SetName(name);
        element.SetParent(&host.Scheme());
        return element;
    }

    TMsTube& Tube(std::initializer_list<TPoint> nodes, std::string_view name = "Feed") {
        auto& tube = Add<TMsTube>(name);
        tube.AssignNodes(std::vector<TPoint>{nodes}, false);
        return tube;
    }

    MimicHost host{TSchemeMode::Design};
};

}  // namespace

TEST_F(Tubes, TheBandLiesAboutTheAxisWithTheLargerHalfOnWallTwo) {
    const struct {
        int diameter;
        double scale;
        TTubeBand band;
    } cases[] = {{8, 1, {8, 4, 4}}, {7, 1, {7, 3, 4}}, {0, 1, {1, 0, 1}}, {1, 1, {1, 0, 1}}, {7, 1.5, {11, 5, 6}}};
    for (const auto& [diameter, scale, band] : cases) {
        const TTubeBand got = ScaledTubeBand(diameter, scale);
        EXPECT_EQ(got.diameter, band.diameter) << diameter << " " << scale;
        EXPECT_EQ(got.h1, band.h1) << diameter;
        EXPECT_EQ(got.h2, band.h2) << diameter;
    }
    auto& tube = Tube({{0, 0}, {100, 0}});
    tube.SetTubeDiameter(7);
    const TMsTube::Segment& segment = tube.Segments().at(0);
    EXPECT_EQ(segment.start.wall1.y - segment.start.axis.y, 3);
    EXPECT_EQ(segment.start.axis.y - segment.start.wall2.y, 4);
}

TEST_F(Tubes, ABendJoinsTheTrimmedPiecesAndAStraightRunHasNone) {
    auto& tube = Tube({{0, 0}, {100, 0}, {100, 100}, {100, 180}});
    const auto& segments = tube.Segments();
    ASSERT_EQ(segments.size(), 3U);
    ASSERT_TRUE(segments[0].hasBend);
    EXPECT_FALSE(segments[1].hasBend);
    // The pieces end where the bend starts and start where it ends, wall for wall.
    EXPECT_EQ(segments[0].end.axis, segments[0].bend[0].axis);
    EXPECT_EQ(segments[0].end.wall1, segments[0].bend[0].wall1);
    EXPECT_EQ(segments[1].start.wall2, segments[0].bend[10].wall2);
    EXPECT_LT(segments[0].end.axis.x, segments[0].start.axis.x + 100);
    // Every step of the bend keeps the diameter.
    for (const TMsTube::Corners& step : segments[0].bend) {
        EXPECT_NEAR(std::hypot(step.wall1.x - step.wall2.x, step.wall1.y - step.wall2.y), 8, 1.5);
    }
    EXPECT_EQ(segments[0].bendMesh.Triangles().size(), 40U);
    EXPECT_EQ(segments[0].straight.Triangles().size(), 4U);
}

TEST_F(Tubes, ColoursRepaintTheMeshesAndKeepTheirShape) {
    auto& tube = Tube({{0, 0}, {100, 0}, {100, 100}});
    const auto before = tube.Segments()[0].bendMesh.Vertices();
    tube.SetCenterColor(clAqua);
    const auto& after = tube.Segments()[0].bendMesh.Vertices();
    ASSERT_EQ(after.size(), before.size());
    int centre = 0;
    for (std::size_t i = 0; i < after.size(); ++i) {
        EXPECT_EQ(after[i].x, before[i].x);
        centre += after[i].color == clAqua;
    }
    EXPECT_EQ(centre, static_cast<int>(after.size()) / 2);
}

TEST_F(Tubes, IgnoresBadSizesAndReadsTheOldRadius) {
    auto& tube = Tube({{0, 0}, {100, 0}});
    tube.SetCouplingRadius(0);
    tube.SetCouplingRadius(-1);
    EXPECT_EQ(tube.CouplingRadius(), 12);
    tube.SetTubeDiameter(-2);
    EXPECT_EQ(tube.TubeDiameter(), 8);
    auto& one = Tube({{0, 0}}, "Stub");
    EXPECT_TRUE(one.Segments().empty());
    EXPECT_EQ(one.GetPenHandle(), nullptr);

    std::string text = SchemeToText(host.Scheme());
    const Owned<TScheme> read = TextToScheme(text);
    EXPECT_EQ(SchemeToText(*read), text);
    const std::size_t at = text.find("    NodeCount");
    ASSERT_NE(at, std::string::npos);
    text.insert(at, std::string{"    TubeRadius = 5"} + (text.find("\r\n") != std::string::npos ? "\r\n" : "\n"));
    const Owned<TScheme> legacy = TextToScheme(text);
    auto* const copy = dynamic_cast<TMsTube*>(legacy->FindComponent("Feed"));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->TubeDiameter(), 10);
    EXPECT_EQ(SchemeToText(*legacy).find("TubeRadius"), std::string::npos);
    // A radius of half the integers' range and more has no diameter: it is passed over like a bad one.
    for (const std::string_view radius : {"1073741824", "2147483647", "-1073741825"}) {
        std::string huge = text;
        huge.replace(huge.find("TubeRadius = 5"), 14, "TubeRadius = " + std::string{radius});
        const Owned<TScheme> wide = TextToScheme(huge);
        EXPECT_EQ(dynamic_cast<TMsTube&>(*wide->FindComponent("Feed")).TubeDiameter(), 8) << radius;
    }
}

TEST_F(Tubes, ATeeShadesItsMainTubeAndItsBranchFromTheAxes) {
    auto& tee = Add<TMsTubeCross_T>("Tee");
    tee.SetOrigRect({0, 0, 100, 100});
    const TMesh& mesh = tee.Mesh();
    ASSERT_EQ(mesh.Vertices().size(), 42U);
    ASSERT_EQ(mesh.Triangles().size(), 14U);
    for (const TMeshVertex& vertex : mesh.Vertices()) {
        const bool axis = vertex.y == 50 || (vertex.x == 50 && vertex.y >= 50);
        EXPECT_EQ(vertex.color, axis ? tee.CenterColor() : tee.BoundColor()) << vertex.x << "," << vertex.y;
        EXPECT_GE(vertex.y, 46);
        if (vertex.y > 54) {
            EXPECT_TRUE(vertex.x >= 46 && vertex.x <= 54);
        }
    }
    auto& cross = Add<TMsTubeCross_X>("Cross");
    EXPECT_EQ(cross.Mesh().Vertices().size(), 72U);
    EXPECT_TRUE(cross.HitTest({5, 5}));
}

TEST_F(Tubes, ATeeTurnsAndFlipsItsBranch) {
    auto& tee = Add<TMsTubeCross_T>("Tee");
    for (int i = 0; i < 4; ++i) tee.Rotate(TRotateType::rClockWise);
    EXPECT_EQ(tee.BranchSide(), TBranchSide::isBottom);
    tee.Rotate(TRotateType::rClockWise);
    EXPECT_EQ(tee.BranchSide(), TBranchSide::isLeft);
    tee.Rotate(TRotateType::rCounterClockWise);
    tee.Flip(TFlipType::fHorz);
    EXPECT_EQ(tee.BranchSide(), TBranchSide::isBottom);
    tee.Flip(TFlipType::fVert);
    EXPECT_EQ(tee.BranchSide(), TBranchSide::isTop);
    EXPECT_FALSE(Add<TMsTubeCross_X>("Cross").CanRotate(TRotateType::rClockWise));
}

TEST_F(Tubes, AFittingHoldsTwoDiameters) {
    auto& tee = Add<TMsTubeCross_T>("Tee");
    tee.SetOrigRect({10, 10, 25, 25});
    tee.SetTubeDiameter(10);
    EXPECT_EQ(tee.OrigSize().OrigRect(), (TRect{10, 10, 31, 31}));
    tee.SetTubeDiameter(0);
    EXPECT_EQ(tee.TubeDiameter(), 10);
    std::any value;
    ASSERT_TRUE(tee.GetParam(value, param_kind::kTubeParams));
    EXPECT_EQ(std::any_cast<TTubeParams>(value).mask, 93);
    TTubeParams params = std::any_cast<TTubeParams>(value);
    params.branchSide = TBranchSide::isRight;
    ASSERT_TRUE(tee.SetParam(params, param_kind::kTubeParams));
    EXPECT_EQ(tee.BranchSide(), TBranchSide::isRight);

    const std::string text = SchemeToText(host.Scheme());
    const Owned<TScheme> read = TextToScheme(text);
    EXPECT_EQ(SchemeToText(*read), text);
    auto* const copy = dynamic_cast<TMsTubeCross_T*>(read->FindComponent("Tee"));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->Mesh().Vertices(), tee.Mesh().Vertices());

    // Old fittings kept half the diameter, and grow to hold the whole of it.
    std::string legacy = text;
    const std::string diameter = "TubeDiameter = 10";
    ASSERT_NE(legacy.find(diameter), std::string::npos);
    legacy.replace(legacy.find(diameter), diameter.size(), "TubeRadius = 16");
    const Owned<TScheme> old = TextToScheme(legacy);
    auto& wide = dynamic_cast<TMsTubeCross_T&>(*old->FindComponent("Tee"));
    EXPECT_EQ(wide.TubeDiameter(), 32);
    EXPECT_EQ(wide.OrigSize().OrigRect(), (TRect{10, 10, 75, 75}));
    EXPECT_EQ(SchemeToText(*old).find("TubeRadius"), std::string::npos);
}

TEST_F(Tubes, ATubeMeetsItsFittingAtEveryZoom) {
    auto& tee = Add<TMsTubeCross_T>("Tee");
    tee.SetOrigRect({180, 740, 220, 780});
    tee.SetTubeDiameter(12);
    auto& tube = Add<TMsTube>("Header");
    tube.SetOrigRect({});
    const TPoint nodes[] = {{220, 760}, {380, 760}};
    tube.AssignNodes(nodes, false);
    for (const double scale : {1.0, 1.5, 1.25, 0.75}) {
        tee.SetScale(scale);
        tube.SetScale(scale);
        const TPoint start = tube.ScaledPoints()[0] + tube.BoundsRect().TopLeft();
        EXPECT_EQ(start.x, tee.BoundsRect().right) << scale;
        EXPECT_EQ(start.y, tee.BoundsRect().top + tee.Height() / 2) << scale;
    }
}

namespace {

class TubePainting : public Tubes, public UiTestBed {};

}  // namespace

TEST_F(TubePainting, HugeAndEmptySizesPaintWithoutEndOrFault) {
    auto& tube = Tube({{0, 0}, {100, 0}, {100, 80}});
    auto& tee = Add<TMsTubeCross_T>("Tee");
    tee.SetTubeDiameter(2'000'000'000);
    EXPECT_EQ(tee.OrigSize().OrigRect().Width(), 1 << 20);
    auto& empty = Add<TMsTubeCross_X>("Cross");
    empty.SetOrigRect({});
    host.Scheme().SetBounds({0, 0, 200, 200});
    for (const int diameter : {0, 40, 2'000'000'000}) {
        tube.SetTubeDiameter(diameter);
        for (const bool smooth : {false, true}) {
            host.Scheme().SetSmoothEdges(smooth);
            EXPECT_EQ(RenderControl(host.Scheme()).Width(), 200);
        }
    }
}
