#include "desktop/mimic/tanks/std_tanks.h"

#include <gtest/gtest.h>

#include "desktop/designer/base/design_classes.h"
#include "desktop/designer/base/element_palette.h"
#include "desktop/mimic/scheme/scheme_text.h"
#include "desktop/mimic/tanks/tank_classes.h"
#include "platform/ui/testing/ui_test_bed.h"
#include "tests/support/mimic/mimic_host.h"

using namespace velmora;

namespace {

class StdTanks : public testing::Test {
protected:
    StdTanks() { RegisterTankClasses(); }

    template <class Tank>
    Tank& Make(std::string_view name) {
        auto& tank = *New<Tank>(&host.Scheme());
        tank.SetName(name);
        tank.SetParent(&host.Scheme());
        return tank;
    }

    static std::vector<int> LengthsOf(const TMsCustomTank& tank) {
        std::vector<int> lengths;
        for (const TTankSection& s : tank.Sections().Items()) lengths.push_back(s.Length());
        return lengths;
    }
    static std::vector<std::pair<int, int>> RadiiOf(const TMsCustomTank& tank) {
        std::vector<std::pair<int, int>> radii;
        for (const TTankSection& s : tank.Sections().Items())
            radii.emplace_back(s.TopLeftRadius(), s.BottomRightRadius());
        return radii;
    }

    MimicHost host{TSchemeMode::Design};
};

using RadiusPairs = std::vector<std::pair<int, int>>;
using LengthList = std::vector<int>;

}  // namespace

TEST_F(StdTanks, EveryShapeStartsWithItsOwnSectionsAndSize) {
    EXPECT_EQ(Make<TMsStdTankCylinder>("A").OrigSize().OrigRect().Size(), (TSize{101, 201}));
    auto& cistern = Make<TMsStdTankCistern>("B");
    EXPECT_EQ(cistern.OrigSize().OrigRect().Size(), (TSize{249, 101}));
    EXPECT_EQ(cistern.Orient(), TOrient::oHorz);
    // Shapes that record their default rectangle store no size of it.
    const std::string text = SchemeToText(host.Scheme());
    const std::size_t cisternAt = text.find("TMsStdTankCistern");
    EXPECT_EQ(text.find("OrigWidth", cisternAt), std::string::npos);
    EXPECT_EQ(RadiiOf(Make<TMsStdTankReducer>("C")), (RadiusPairs{{0, 49}, {58, 58}, {49, 19}, {19, 19}}));
    EXPECT_FALSE(Make<TMsStdTankCraneValve>("D").Sections()[1].PrevLinked());
    EXPECT_EQ(StdTankCaption(TMsStdTankCrane::StaticClass()), "Вентиль"_cp);
    EXPECT_EQ(StdTankCaption(TMsChangebleTank::StaticClass()), "");
}

TEST_F(StdTanks, ShapePropertiesWriteTheirSectionsAndIgnoreWhatTheyMayNot) {
    auto& cylinder = Make<TMsStdTankCylinder>("Cylinder");
    cylinder.SetRadius(0);
    EXPECT_EQ(cylinder.Radius(), 49);
    cylinder.SetRadius(30);
    EXPECT_EQ(RadiiOf(cylinder), (RadiusPairs{{30, 30}}));

    auto& tank = Make<TMsStdTankTank>("Tank");
    tank.SetFloorLength(0);
    tank.SetBodyLength(-4);
    EXPECT_EQ(LengthsOf(tank), (LengthList{0, 0}));
    auto& cistern = Make<TMsStdTankCistern>("Cistern");
    cistern.SetBodyLength(0);
    cistern.SetFloorLength(-1);
    EXPECT_EQ(LengthsOf(cistern), (LengthList{49, 149, 49}));
    cistern.SetBodyRadius(40);  // carries over to the linked floors
    EXPECT_EQ(RadiiOf(cistern), (RadiusPairs{{0, 40}, {40, 40}, {40, 0}}));
    cistern.SetBodyLength(5);
    cistern.AddToLength(-10);
    EXPECT_EQ(cistern.BodyLength(), 1);

    auto& crane = Make<TMsStdTankCrane>("Crane");
    crane.SetLength(79);
    EXPECT_EQ(LengthsOf(crane), (LengthList{39, 40}));

    auto& valve = Make<TMsStdTankCraneValve>("Valve");
    valve.SetBoltRadius(29);
    valve.SetBoltRadius(40);
    EXPECT_EQ(valve.BoltRadius(), 6);
    valve.SetConeCapRadius(0);
    EXPECT_EQ(valve.ConeCapRadius(), 0);
    cistern.SetConeFloorRadius(0);
    EXPECT_EQ(cistern.ConeFloorRadius(), 29);
    cistern.SetConeFloor(true);
    EXPECT_EQ(RadiiOf(cistern), (RadiusPairs{{29, 40}, {40, 40}, {40, 29}}));
    EXPECT_EQ(cistern.Sections()[0].Kind(), TTankSectionKind::tsCylinder);
}

TEST_F(StdTanks, AnEndFlagMovesItsPartToTheOtherEnd) {
    auto& cone = Make<TMsStdTankCone>("Cone");
    cone.SetTopLeftBase(true);
    EXPECT_EQ(RadiiOf(cone), (RadiusPairs{{49, 0}}));
    EXPECT_EQ(cone.BaseRadius(), 49);

    auto& half = Make<TMsStdTankBallHalf>("Half");
    half.SetTopLeftHalf(false);
    EXPECT_EQ(half.Radius(), 49);
    half.SetRadius(30);
    EXPECT_EQ(RadiiOf(half), (RadiusPairs{{30, 0}}));
    EXPECT_EQ(LengthsOf(half), (LengthList{30}));

    auto& tube = Make<TMsStdTankSingleFlagedTube>("Tube");
    tube.SetTopLeftFlange(false);
    EXPECT_EQ(RadiiOf(tube), (RadiusPairs{{19, 19}, {29, 29}}));
    EXPECT_EQ(tube.FlangeOut(), 10);
    tube.SetTubeRadius(25);
    EXPECT_EQ(tube.FlangeOut(), 10);
    EXPECT_EQ(RadiiOf(tube), (RadiusPairs{{25, 25}, {35, 35}}));

    auto& reducer = Make<TMsStdTankReducer>("Reducer");
    reducer.SetFlangeOut(20);
    EXPECT_EQ(reducer.Sections()[1].TopLeftRadius(), 69);
    reducer.SetTopLeftInput(true);
    EXPECT_EQ(reducer.InputRadius(), 19);
    EXPECT_EQ(reducer.GetPartSection(TMsStdTankReducer::kCap), &reducer.Sections()[3]);
    EXPECT_EQ(reducer.GetPartSection(7), nullptr);
    reducer.SetConeCap(true);
    EXPECT_EQ(RadiiOf(reducer).back(), (std::pair{49, 29}));
}

TEST_F(StdTanks, TheyLookLikeVessels) {
    StartTestApplication();
    TScheme& scheme = host.Scheme();
    scheme.SetColor(clWhite);
    int left = 8;
    const auto place = [&](TMsCustomTank& tank) {
        tank.OrigSize().SetOrigLeft(left);
        tank.OrigSize().SetOrigTop(8);
        tank.UpdateScale();
        left += tank.OrigSize().OrigWidth() + 8;
    };
    place(Make<TMsStdTankCylinder>("T1"));
    place(Make<TMsStdTankCistern>("T2"));
    place(Make<TMsStdTankTank>("T3"));
    place(Make<TMsStdTankFunnel>("T4"));
    place(Make<TMsStdTankReducer>("T5"));
    place(Make<TMsStdTankBall>("T6"));
    place(Make<TMsStdTankFlangedCrane>("T7"));
    place(Make<TMsStdTankCraneCorps>("T8"));
    place(Make<TMsStdTankDoubleFlagedTube>("T9"));
    auto& blue = Make<TMsStdTankCistern>("T10");
    blue.SetMaterialColor(RgbColor(70, 130, 180));
    blue.SetDrawContour(false);
    place(blue);
    scheme.SetBounds({0, 0, left, 220});
    const TBitmap picture = RenderControl(scheme);
    SavePicture(picture, "std_tanks");
    EXPECT_EQ(picture.Width(), left);
}

TEST_F(StdTanks, SixShapesAreOfferedAfterTheTubePiecesAndAllAreNamedByTheirPrefix) {
    TElements palette;
    AddTankPaletteItems(palette);
    TElementPage& page = palette.GetPageByName("Трехмерные объекты"_cp, 1);
    std::vector<int> numbers;
    for (int i = 0; i < page.GetCount(); ++i) numbers.push_back(page.GetItem(i).elementType);
    EXPECT_EQ(numbers, (std::vector<int>{77, 78, 79, 80, 85, 86}));
    EXPECT_EQ(page.GetItem(0).elementClass, &TMsStdTankCistern::StaticClass());
    EXPECT_EQ(GetClassNamePrefix(TMsStdTankCrane::StaticClass()), "StdTankCraneCorps");
    EXPECT_EQ(GetClassNamePrefix(TMsStdTankBallHalf::StaticClass()), "StdTankHalfBall");
    EXPECT_EQ(GetClassNamePrefix(TMsChangebleTank::StaticClass()), "ChangebleTank");
}
