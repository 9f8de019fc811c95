#include "desktop/iec/fbd/cell_index.h"

#include <gtest/gtest.h>

#include <random>

namespace velmora {
namespace {

struct Mark {
    std::int64_t cell;
    int id;
    bool operator==(const Mark&) const = default;
};

// What a look-up must answer: the entries of the cell in the order they were added.
std::vector<int> Scan(const std::vector<Mark>& added, std::int64_t cell) {
    std::vector<int> ids;
    for (const Mark& mark : added) {
        if (mark.cell == cell) ids.push_back(mark.id);
    }
    return ids;
}

std::vector<int> Ids(std::span<const Mark> marks) {
    std::vector<int> ids;
    for (const Mark& mark : marks) ids.push_back(mark.id);
    return ids;
}

TEST(CellIndex, ACellGivesItsEntriesInTheOrderAddedWhereverItLies) {
    // Crowded cells, cells on both sides of zero and far apart, so that runs meet in the table.
    std::mt19937 dice{7};
    std::uniform_int_distribution<int> coordinate{-40, 40};
    std::vector<Mark> added;
    TCellIndex<Mark> index;
    for (int id = 0; id < 3'000; ++id) {
        const int x = coordinate(dice);
        const int y = id % 5 == 0 ? coordinate(dice) * 100'000 : coordinate(dice);
        const Mark mark{CellKey(CellOfCoordinate(x, 16), CellOfCoordinate(y, 16)), id};
        added.push_back(mark);
        index.Add(mark);
    }
    index.Seal();
    for (int cx = -4; cx <= 4; ++cx) {
        for (int cy = -4; cy <= 4; ++cy) {
            EXPECT_EQ(Ids(index.At(CellKey(cx, cy))), Scan(added, CellKey(cx, cy))) << cx << ", " << cy;
        }
    }
    for (std::size_t i = 0; i < added.size(); i += 7)
        EXPECT_EQ(Ids(index.At(added[i].cell)), Scan(added, added[i].cell));
}

TEST(CellIndex, CellsRoundDownRepeatsGoOnlyWhenAskedAndAnEmptyIndexFindsNothing) {
    EXPECT_EQ(CellOfCoordinate(-1, 16), -1);
    EXPECT_EQ(CellOfCoordinate(-16, 16), -1);
    EXPECT_EQ(CellOfCoordinate(-17, 16), -2);
    EXPECT_EQ(CellOfCoordinate(15, 16), 0);
    TCellIndex<Mark> none;
    EXPECT_TRUE(none.At(CellKey(0, 0)).empty());
    none.Seal();
    EXPECT_TRUE(none.At(CellKey(0, 0)).empty());

    for (const auto repeats : {TCellIndex<Mark>::TRepeats::Keep, TCellIndex<Mark>::TRepeats::Drop}) {
        TCellIndex<Mark> index;
        for (const Mark mark : {Mark{CellKey(1, -1), 1}, Mark{CellKey(1, -1), 1}, Mark{CellKey(-1, 1), 1},
                                Mark{CellKey(1, -1), 2}, Mark{CellKey(1, -1), 1}}) {
            index.Add(mark);
        }
        index.Seal(repeats);
        const bool drop = repeats == TCellIndex<Mark>::TRepeats::Drop;
        // Only a repeat of the entry just before it in its cell goes.
        EXPECT_EQ(Ids(index.At(CellKey(1, -1))), drop ? std::vector<int>({1, 2, 1}) : std::vector<int>({1, 1, 2, 1}));
        EXPECT_EQ(Ids(index.At(CellKey(-1, 1))), std::vector<int>{1});
        EXPECT_TRUE(index.At(CellKey(1, 1)).empty());
    }
}

}  // namespace
}  // namespace velmora
