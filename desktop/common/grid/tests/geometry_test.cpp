#include <gtest/gtest.h>

#include "desktop/common/grid/grid_view.h"
#include "platform/controls/graphics/text_metrics.h"
#include "platform/ui/testing/ui_test_bed.h"

namespace velmora {
namespace {

// Rows of 17 pixels under no header, in a cell area exactly 200 pixels high and 300 wide.
class GridGeometry : public testing::Test, public UiTestBed {
protected:
    GridGeometry() {
        grid->SetShowHeader(false);
        grid->Rows().SetAutoHeight(false);
        grid->Rows().SetHeight(17);
        grid->Columns().BeginUpdate();
        for (int width : {50, 100, 400}) grid->Columns().Add().SetWidth(width);
        grid->Columns().EndUpdate();
        grid->Fixed().SetCount(1);
        grid->Rows().SetCount(100);
        grid->SetBounds({0, 0, 300, 200});
        // The frame and the bars take their share, and a bar may come or go with the size.
        for (int i = 0; i < 3; ++i) {
            const TRect area = grid->GetCellsArea();
            const TRect bounds = grid->BoundsRect();
            grid->SetBounds({0, 0, bounds.Width() + 300 - area.Width(), bounds.Height() + 200 - area.Height()});
        }
    }

    Owned<TGridView> grid = NewOwned<TGridView>();
};

TEST_F(GridGeometry, WholeRowsMakeThePageAndAPartialRowStillCountsAsVisible) {
    ASSERT_EQ(grid->GetCellsArea().Height(), 200);
    const TGridScrollBar& bar = grid->VertScrollBar();
    EXPECT_EQ(bar.Max(), 99);
    EXPECT_EQ(bar.PageSize(), 11);
    grid->VertScrollBar().SetPosition(500);
    EXPECT_EQ(bar.Position(), 89);
    EXPECT_EQ(grid->ViewExtent().Row, 11);  // 89..99

    grid->VertScrollBar().SetPosition(0);
    EXPECT_EQ(grid->ViewExtent().Row, 12);
    // Row 11 is cut by the bottom edge.
    EXPECT_TRUE(grid->IsCellInView({1, 11}, true));
    EXPECT_FALSE(grid->IsCellInView({1, 11}, false));

    grid->Rows().SetCount(5);
    EXPECT_EQ(bar.PageSize(), 5);
    EXPECT_EQ(bar.Position(), 0);
    grid->Rows().SetCount(1);
    EXPECT_EQ(bar.Max(), 0);
}

TEST_F(GridGeometry, AColumnWiderThanTheScrollingAreaLinesUpWithTheFixedColumns) {
    grid->ScrollToCell({2, 0}, false);
    EXPECT_EQ(grid->GetCellBox({2, 0}).left, grid->GetFixedArea().right);
    EXPECT_EQ(grid->ViewOrigin().Col, 2);
    // Past the last column there is no cell.
    grid->Columns()[2].SetWidth(60);
    const int right = grid->GetCellBox({2, 0}).right;
    EXPECT_EQ(grid->CellAtPoint(right + 5, 5), kNoCell);
    EXPECT_EQ(grid->CellAtPoint(right - 5, 5), (TGridCell{2, 0}));
}

// Bringing a column in from the right never leaves the first scrolled column cut under the fixed one, where its text
// would be hidden; only at the end of the range is a cut column left.
TEST_F(GridGeometry, ACellBroughtInFromTheRightLeavesNoColumnCutUnderTheFixedOnes) {
    grid->Columns()[2].SetWidth(100);
    for (int i = 0; i < 2; ++i) grid->Columns().Add().SetWidth(100);  // 50 fixed, then 4 x 100 in 250 pixels
    const int fixedRight = grid->GetFixedArea().right;
    grid->ScrollToCell({3, 0}, false);
    EXPECT_TRUE(grid->IsCellInView({3, 0}, false));
    EXPECT_EQ(grid->ViewOrigin().Col, 2);
    EXPECT_EQ(grid->GetCellBox({2, 0}).left, fixedRight);

    // The last column's start lies beyond the range: it is brought in flush with the right edge.
    grid->ScrollToCell({4, 0}, false);
    EXPECT_TRUE(grid->IsCellInView({4, 0}, false));
    EXPECT_EQ(grid->GetCellBox({4, 0}).right, grid->GetCellsArea().right);
    // Back to the left the column lines up with the fixed ones as before.
    grid->ScrollToCell({1, 0}, false);
    EXPECT_EQ(grid->GetCellBox({1, 0}).left, fixedRight);
}

}  // namespace
}  // namespace velmora
