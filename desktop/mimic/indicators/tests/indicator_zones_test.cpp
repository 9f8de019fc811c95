#include "desktop/mimic/indicators/indicator_zones.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/base/exception.h"

using namespace velmora;

namespace {

class Zones : public testing::Test {
protected:
    Zones() { zones.SetRange(0, 100); }

    // Each zone as its (min, max), to a millionth.
    std::vector<std::pair<double, double>> Bounds() const {
        std::vector<std::pair<double, double>> bounds;
        const auto round = [](double v) { return std::round(v * 1e6) / 1e6; };
        for (const TIndicatorZone& zone : zones.Items()) bounds.emplace_back(round(zone.Min()), round(zone.Max()));
        return bounds;
    }

    using B = std::vector<std::pair<double, double>>;
    TIndicatorZones zones;
};

}  // namespace

TEST_F(Zones, AddingSplitsTheLastAndACountSpreadsEvenly) {
    zones.AddZone();
    EXPECT_EQ(Bounds(), (B{{0, 100}}));
    zones.AddZone();
    EXPECT_EQ(Bounds(), (B{{0, 50}, {50, 100}}));
    zones.SetZoneCount(0);
    zones.SetZoneCount(4);
    EXPECT_EQ(Bounds(), (B{{0, 25}, {25, 50}, {50, 75}, {75, 100}}));
    // Without auto fill every zone is a quarter wide from where it stands.
    zones.SetZoneCount(0);
    zones.SetAutoFill(false);
    zones.SetZoneCount(4);
    EXPECT_EQ(Bounds(), (B{{0, 25}, {0, 25}, {0, 25}, {0, 25}}));
}

TEST_F(Zones, BoundariesMoveTheirNeighboursAndKeepTheEnds) {
    zones.SetZoneCount(4);
    zones[3].SetMax(60);
    zones[0].SetMin(10);
    EXPECT_EQ(Bounds(), (B{{0, 25}, {25, 50}, {50, 75}, {75, 100}}));
    zones[1].SetMax(40);
    EXPECT_EQ(Bounds(), (B{{0, 25}, {25, 40}, {40, 75}, {75, 100}}));
    // Past the next zone's end: the zones between become empty.
    zones[0].SetMax(80);
    EXPECT_EQ(Bounds(), (B{{0, 80}, {80, 80}, {80, 80}, {80, 100}}));
    // Below the zone's own start: it and those before it down to the one holding the value empty.
    zones.SetZoneCount(0);
    zones.SetZoneCount(4);
    zones[2].SetMax(10);
    EXPECT_EQ(Bounds(), (B{{0, 10}, {10, 10}, {10, 10}, {10, 100}}));
    zones.SetZoneCount(0);
    zones.SetZoneCount(4);
    zones[2].SetMin(90);
    EXPECT_EQ(Bounds(), (B{{0, 25}, {25, 90}, {90, 90}, {90, 100}}));
}

TEST_F(Zones, DeletingAndResizing) {
    zones.SetZoneCount(3);
    zones[0].SetMax(30);
    zones[1].SetMax(60);
    zones.DeleteZone(1);
    EXPECT_EQ(Bounds(), (B{{0, 30}, {30, 100}}));
    EXPECT_THROW(zones.DeleteZone(5), EListError);
    EXPECT_THROW(zones.MoveZone(0, 2), EListError);
    // A zone grows only by what the others can give.
    zones[0].SetWidth(500);
    EXPECT_EQ(Bounds(), (B{{0, 100}, {100, 100}}));
    zones[0].SetWidth(40);
    EXPECT_EQ(Bounds(), (B{{0, 40}, {40, 100}}));
    zones.MoveZone(1, 0);
    EXPECT_EQ(Bounds(), (B{{0, 60}, {60, 100}}));
}

TEST_F(Zones, ARangeChangeLaysTheZonesOutAgain) {
    zones.SetZoneCount(2);
    // The excess is taken from the last zone backwards.
    zones.SetRangeMax(40);
    EXPECT_EQ(Bounds(), (B{{0, 40}, {40, 40}}));
    double low = 0;
    double high = 0;
    ASSERT_TRUE(zones.GetBounds(low, high));
    EXPECT_DOUBLE_EQ(low, 0);
    EXPECT_DOUBLE_EQ(high, 40);
    EXPECT_TRUE(zones.IsConsistent());
    TIndicatorZones copy;
    copy.Assign(zones);
    EXPECT_EQ(copy.Count(), 2);
    EXPECT_DOUBLE_EQ(copy.RangeMax(), 40);
    EXPECT_FALSE(TIndicatorZones{}.GetBounds(low, high));
}
