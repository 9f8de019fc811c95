#include "desktop/mimic/tanks/tank.h"

#include <gtest/gtest.h>

#include <limits>

#include "desktop/mimic/scheme/scheme_text.h"
#include "desktop/mimic/tanks/std_tanks.h"
#include "desktop/mimic/tanks/tank_classes.h"
#include "platform/controls/graphics/canvas.h"
#include "tests/support/mimic/mimic_host.h"

using namespace velmora;
using enum TTankSectionKind;

namespace {

class Tanks : public testing::Test {
protected:
    Tanks() { RegisterTankClasses(); }

    template <class Tank>
    Tank& Make(std::string_view name = "Tank1") {
        auto& tank = *New<Tank>(&host.Scheme());
        tank.SetName(name);
        tank.SetParent(&host.Scheme());
        return tank;
    }

    static TSize OrigSizeOf(TMsCustomTank& tank) { return tank.OrigSize().OrigRect().Size(); }

public:
    struct Shape {
        TTankSectionKind kind;
        int topLeft, bottomRight, length;
        bool operator==(const Shape&) const = default;
    };
    static std::vector<Shape> ShapeOf(const TMsCustomTank& tank) {
        std::vector<Shape> shape;
        for (const TTankSection& s : tank.Sections().Items()) {
            shape.push_back({s.Kind(), s.TopLeftRadius(), s.BottomRightRadius(), s.Length()});
        }
        return shape;
    }

protected:
    MimicHost host{TSchemeMode::Design};
};

using Shapes = std::vector<Tanks::Shape>;

}  // namespace

TEST_F(Tanks, ANewBodyIsOneCylinderSizedByItsSections) {
    auto& tank = Make<TMsChangebleTank>();
    ASSERT_EQ(tank.Sections().Count(), 1);
    EXPECT_EQ(ShapeOf(tank), (Shapes{{tsCylinder, 49, 49, 49}}));
    EXPECT_EQ(OrigSizeOf(tank), (TSize{101, 51}));
    EXPECT_EQ(tank.BodyImage().Size(), (TSize{101, 51}));
    EXPECT_EQ(tank.Edges().size(), 2u);
}

TEST_F(Tanks, LinkedSectionsShareTheirJointRadius) {
    auto& tank = Make<TMsChangebleTank>();
    TTankSections& sections = tank.Sections();
    sections[0].SetBottomRightRadius(30);
    TTankSection& second = sections.Add();
    EXPECT_EQ(second.TopLeftRadius(), 30);
    TTankSection& third = sections.Add();
    third.SetTopLeftRadius(20);  // travels back along the chain
    EXPECT_EQ(sections[1].BottomRightRadius(), 20);
    sections[1].SetTopLeftRadius(10);
    EXPECT_EQ(sections[0].BottomRightRadius(), 10);

    sections[2].SetNextLinked(false);
    TTankSection& fourth = sections.Add();
    EXPECT_EQ(fourth.TopLeftRadius(), 49);
    EXPECT_FALSE(fourth.PrevLinked());

    // Deleting the middle of three linked sections joins the outer two.
    sections.SetSectionCount(3);
    sections[0].SetBottomRightRadius(40);
    sections[1].SetBottomRightRadius(25);
    sections.Delete(1);
    EXPECT_EQ(sections[1].TopLeftRadius(), 40);
}

TEST_F(Tanks, SpherePiecesFollowTheCircleThroughTheirRims) {
    TTankSection ball;
    ball.SetKind(tsSphere);
    ball.SetTopLeftRadius(0);
    ball.SetBottomRightRadius(0);
    ball.SetLength(99);
    EXPECT_FLOAT_EQ(ball.SphereRadius(), 49.5f);
    EXPECT_EQ(ball.AcrossSize(), 101);

    TTankSection barrel;
    barrel.SetKind(tsSphere);
    barrel.SetTopLeftRadius(30);
    barrel.SetBottomRightRadius(30);
    barrel.SetLength(99);
    EXPECT_FLOAT_EQ(barrel.SphereCentreAlong(), 49.5f);
    EXPECT_GT(barrel.AcrossSize(), 61);
    EXPECT_EQ(barrel.Profile().size(), 99u);
    EXPECT_LT(barrel.Profile()[49], barrel.Profile()[0]);  // it bulges in the middle

    TTankSection cone;
    cone.SetTopLeftRadius(0);
    cone.SetLength(99);
    EXPECT_FLOAT_EQ(cone.Profile()[0], 49);
    EXPECT_FLOAT_EQ(cone.Profile()[98], 49 - 49.0f * 98 / 99);
}

TEST_F(Tanks, TheImageIsShadedAtTheScaleWhileTheSizeStaysUnscaled) {
    auto& tank = Make<TMsStdTankCylinder>();
    EXPECT_EQ(tank.BodyImage().Size(), (TSize{101, 201}));
    EXPECT_EQ(OrigSizeOf(tank), (TSize{101, 201}));
    tank.SetScale(2);
    EXPECT_EQ(tank.BodyImage().Size(), (TSize{200, 400}));
    EXPECT_EQ(OrigSizeOf(tank), (TSize{101, 201}));
    EXPECT_EQ(tank.Sections()[0].Scale(), 2);
    // A section added now takes the tank's scale at once.
    EXPECT_EQ(tank.Sections().Add().Scale(), 2);

    // The body is shaded: lit on the left, darker on the right, and transparent around it.
    tank.SetScale(1);
    tank.Sections().SetSectionCount(1);
    const TBitmap& image = tank.BodyImage();
    EXPECT_EQ(image.Pixel(0, 100), kClearPixel);
    const TRgb left = ColorToRGB(image.ColorAt(20, 100));
    const TRgb right = ColorToRGB(image.ColorAt(90, 100));
    EXPECT_GT(left.red, right.red);

    // Black is transparent: only the outline would show.
    tank.SetMaterialColor(clBlack);
    EXPECT_EQ(tank.BodyImage().Pixel(50, 100), kClearPixel);
}

TEST_F(Tanks, ResizingGrowsRadiiAndLengthsOrScalesTheWhole) {
    auto& tank = Make<TMsChangebleTank>();
    tank.SetOrient(TOrient::oHorz);
    tank.Sections().Add().SetBottomRightRadius(0);  // a cone to a tip
    ASSERT_EQ(OrigSizeOf(tank), (TSize{100, 101}));
    const TRect start = tank.OrigSize().OrigRect();
    tank.SetOrigRect({start.left, start.top, start.right, start.bottom + 10});
    EXPECT_EQ(ShapeOf(tank), (Shapes{{tsCylinder, 54, 54, 49}, {tsCylinder, 54, 0, 49}}));
    tank.SetOrigRect(TRect::At({start.left, start.top}, {OrigSizeOf(tank).width + 11, OrigSizeOf(tank).height}));
    EXPECT_EQ(ShapeOf(tank), (Shapes{{tsCylinder, 54, 54, 54}, {tsCylinder, 54, 0, 54}}));
    EXPECT_EQ(OrigSizeOf(tank), (TSize{110, 111}));

    tank.SetProportionalResize(true);
    tank.SetOrigRect(TRect::At({start.left, start.top}, {115, 222}));  // the height changes more
    EXPECT_EQ(ShapeOf(tank), (Shapes{{tsCylinder, 108, 108, 108}, {tsCylinder, 108, 0, 108}}));
    // Never below 30 on a side.
    tank.SetProportionalResize(false);
    tank.SetOrigRect(TRect::At({start.left, start.top}, {0, 0}));
    EXPECT_GE(OrigSizeOf(tank).width, 1);
}

TEST_F(Tanks, FlippingAlongTheAxisReversesTheSections) {
    auto& tank = Make<TMsStdTankCone>();
    tank.SetOrient(TOrient::oHorz);
    tank.Flip(TFlipType::fVert);
    EXPECT_EQ(ShapeOf(tank), (Shapes{{tsCylinder, 0, 49, 99}}));
    tank.Flip(TFlipType::fHorz);
    EXPECT_EQ(ShapeOf(tank), (Shapes{{tsCylinder, 49, 0, 99}}));
    // The end flag follows the base to the other end, so the base radius still reads the base.
    EXPECT_TRUE(tank.TopLeftBase());
    EXPECT_EQ(tank.BaseRadius(), 49);
    tank.Rotate(TRotateType::rCounterClockWise);  // horizontal: reversed, then vertical
    EXPECT_EQ(tank.Orient(), TOrient::oVert);
    EXPECT_EQ(ShapeOf(tank), (Shapes{{tsCylinder, 0, 49, 99}}));
    EXPECT_FALSE(tank.TopLeftBase());
    tank.Rotate(TRotateType::rClockWise);  // vertical: reversed, then horizontal
    EXPECT_TRUE(tank.TopLeftBase());
    tank.Rotate(TRotateType::rClockWise);  // horizontal: vertical in the same order
    EXPECT_TRUE(tank.TopLeftBase());
    EXPECT_EQ(tank.BaseRadius(), 49);
    EXPECT_EQ(tank.Sections()[0].Orient(), TOrient::oVert);

    // More than four sections cannot be reversed, and stay as they were.
    auto& body = Make<TMsChangebleTank>("Body");
    body.Sections().SetSectionCount(5);
    body.Sections()[0].SetTopLeftRadius(10);
    const Shapes before = ShapeOf(body);
    EXPECT_THROW(body.Flip(TFlipType::fVert), EListError);
    EXPECT_EQ(ShapeOf(body), before);
}

TEST_F(Tanks, ATankIsStoredWithItsSectionsAndReadBackUnchanged) {
    auto& tank = Make<TMsChangebleTank>();
    tank.SetOrient(TOrient::oHorz);
    tank.SetMaterialColor(clSkyBlue);
    tank.SetDrawContour(false);
    tank.Sections().Add().SetKind(tsSphere);
    tank.Sections()[1].SetBottomRightRadius(0);
    auto& reducer = Make<TMsStdTankReducer>("Reducer1");
    reducer.SetTopLeftInput(true);
    reducer.SetConeCap(true);
    const std::string text = SchemeToText(host.Scheme());
    EXPECT_EQ(text.find("FillColor"), std::string::npos);
    EXPECT_EQ(text.find("BorderWidth"), std::string::npos);
    const Owned<TScheme> read = TextToScheme(text);
    EXPECT_EQ(SchemeToText(*read), text);
    auto* const copy = dynamic_cast<TMsChangebleTank*>(read->FindComponent("Tank1"));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(ShapeOf(*copy), ShapeOf(tank));
    EXPECT_EQ(copy->Sections()[1].Orient(), TOrient::oHorz);
    EXPECT_EQ(copy->MaterialColor(), clSkyBlue);
    EXPECT_EQ(OrigSizeOf(*copy), OrigSizeOf(tank));
    auto* const reducerCopy = dynamic_cast<TMsStdTankReducer*>(read->FindComponent("Reducer1"));
    ASSERT_NE(reducerCopy, nullptr);
    // The stored sections are already reversed: reading the flag does not reverse them again.
    EXPECT_EQ(ShapeOf(*reducerCopy), ShapeOf(reducer));
    EXPECT_TRUE(reducerCopy->TopLeftInput());
}

TEST_F(Tanks, HugeNegativeAndEmptySizesNeitherHangNorCrash) {
    auto& tank = Make<TMsChangebleTank>();
    TTankSection& section = tank.Sections()[0];
    section.SetLength(-5);
    EXPECT_EQ(section.Length(), 0);
    EXPECT_TRUE(section.Profile().empty());
    section.SetLength(std::numeric_limits<int>::max());
    section.SetTopLeftRadius(std::numeric_limits<int>::max() / 2);
    EXPECT_TRUE(tank.BodyImage().Empty());
    EXPECT_GT(OrigSizeOf(tank).height, 0);
    tank.SetScale(std::numeric_limits<double>::quiet_NaN());
    tank.SetScale(0);
    EXPECT_EQ(section.Scale(), 1);
    tank.Sections().SetSectionCount(0);
    EXPECT_FALSE(tank.ContainsPoint({1, 1}));
    TBitmap picture{60, 60};
    TBitmapCanvas canvas{picture};
    tank.PaintTo(canvas);
    auto& ball = Make<TMsStdTankBall>("Ball");
    ball.Sections().SetSectionCount(0);
    ball.SetRadius(20);  // writes to a section that is not there
    EXPECT_EQ(ball.Sections().Count(), 0);
}
