#include <gmock/gmock.h>

#include "desktop/common/grid/grid_view.h"
#include "platform/controls/graphics/parts.h"
#include "platform/ui/graphics/painter_canvas.h"
#include "platform/ui/testing/ui_test_bed.h"

namespace velmora {
namespace {

// Three columns of 60, the first with check boxes, over 30 rows.
class GridInput : public testing::Test, public UiTestBed {
protected:
    GridInput() {
        grid->SetBounds({0, 0, 300, 200});
        grid->Columns().BeginUpdate();
        for (int i = 0; i < 3; ++i) grid->Columns().Add().SetWidth(60);
        grid->Columns().EndUpdate();
        grid->Columns()[0].SetCheckKind(TGridCheckKind::gcCheckBox);
        grid->SetCheckBoxes(true);
        grid->Rows().SetCount(30);
        grid->OnCellClick = [this](TObject&, TGridCell, TShiftState, int, int) { log += "cell "; };
        grid->OnCheckClick = [this](TObject&, TGridCell cell) { log += "check" + std::to_string(cell.Row) + ' '; };
        grid->OnMouseDown = [this](TObject&, const TMouseEvent&) { log += "down "; };
        Show(*grid);
        grid->SetFocus();
    }

    TPoint CellPoint(TGridCell cell) const { return grid->GetCellBox(cell).Center(); }

    std::string log;
    Owned<TGridView> grid = NewOwned<TGridView>();
};

TEST_F(GridInput, AClickInACheckBoxClicksTheCellAndTheCheckButIsNoMousePress) {
    const TRect check = grid->GetCheckArea({0, 2});
    ASSERT_FALSE(check.Empty());
    Click(*grid, check.Center());
    EXPECT_EQ(log, "cell check2 ");
    Click(*grid, CellPoint({1, 3}));
    EXPECT_EQ(log, "cell check2 cell down ");
}

TEST_F(GridInput, SpaceTogglesTheCheckOfTheFocusedRowUnlessTheCellCanBeEdited) {
    grid->SetCursorCell({0, 4});
    PressKey(TKey::Space);
    EXPECT_EQ(log, "check4 ");
    grid->SetAllowEdit(true);
    PressKey(TKey::Space);
    EXPECT_TRUE(grid->Editing());
    grid->SetEditing(false);
    PressKey(TKey::Space, {TShift::ssCtrl});
    EXPECT_EQ(log, "check4 check4 ");
}

TEST_F(GridInput, TheWheelMovesTheCursorAndWithShiftAcross) {
    Wheel(*grid, CellPoint({1, 1}), -1);
    EXPECT_EQ(grid->CursorCell(), (TGridCell{0, 1}));
    Wheel(*grid, CellPoint({1, 1}), -1, {TShift::ssShift});
    EXPECT_EQ(grid->CursorCell(), (TGridCell{1, 1}));
    grid->SetCursorKeys({TGridCursorKey::gkArrows});
    Wheel(*grid, CellPoint({1, 1}), -1);
    EXPECT_EQ(grid->CursorCell(), (TGridCell{1, 1}));
}

TEST_F(GridInput, WithRowSelectTabGoesToTheNextRowAndTheLastCellStays) {
    grid->SetCursorKeys({TGridCursorKey::gkArrows, TGridCursorKey::gkTabs});
    grid->SetCursorCell({2, 29});
    PressKey(TKey::Tab);
    EXPECT_EQ(grid->CursorCell(), (TGridCell{2, 29}));
    grid->SetRowSelect(true);
    grid->SetCursorCell({1, 5});
    PressKey(TKey::Tab);
    EXPECT_EQ(grid->CursorCell().Row, 6);
    PressKey(TKey::Tab, {TShift::ssShift});
    EXPECT_EQ(grid->CursorCell().Row, 5);
}

TEST_F(GridInput, AChangingHandlerMayKeepTheCursorAndChangeStillFires) {
    int changes = 0;
    grid->OnChanging = [this](TObject&, TGridCell& cell, bool&) { cell = grid->CursorCell(); };
    grid->OnChange = [&](TObject&, TGridCell, bool) { ++changes; };
    const TGridCell before = grid->CursorCell();
    PressKey(TKey::Down);
    EXPECT_EQ(grid->CursorCell(), before);
    EXPECT_EQ(changes, 1);
}

TEST_F(GridInput, WithoutAcceptableCellsTheCursorStaysWhereItIs) {
    for (int i = 0; i < 3; ++i) grid->Columns()[i].SetTabStop(false);
    const TGridCell before = grid->CursorCell();
    PressKey(TKey::Right);
    PressKey(TKey::Down);
    EXPECT_EQ(grid->CursorCell(), before);
}

// Painting

class GridPaint : public GridInput {
protected:
    TBitmap Picture() { return RenderControl(*grid); }
    // The picture holds the frame too.
    TColor At(const TBitmap& picture, int x, int y) const {
        return picture.ColorAt(x + grid->ClientInsets().left, y + grid->ClientInsets().top);
    }
};

TEST_F(GridPaint, EqualGridAndWindowColoursStillGiveVisibleLines) {
    SetThemesEnabled(false);
    grid->SetColor(clWhite);
    grid->SetGridColor(clWhite);
    const TBitmap picture = Picture();
    SetThemesEnabled(true);
    const TRect cell = grid->GetCellBox({1, 3});
    EXPECT_EQ(At(picture, cell.right - 1, cell.top + 5), TCustomGridView::ShiftColor(clWhite, -64));
}

TEST_F(GridPaint, ListViewLinesGoOnBelowTheLastRowAndTheGridHintShowsWithoutRows) {
    grid->Rows().SetCount(2);
    grid->SetGridStyle({TGridStyle::gsHorzLine, TGridStyle::gsListViewLike});
    const TRect last = grid->GetCellBox({1, 1});
    const int nextLine = last.bottom + grid->Rows().Height() - 1;
    const TBitmap lined = Picture();
    EXPECT_NE(At(lined, last.left + 10, nextLine), At(lined, last.left + 10, nextLine - 3));

    grid->SetShowGridHint(true);
    grid->SetGridHint("empty");
    const TBitmap withRows = Picture();
    grid->Rows().SetCount(0);
    const TBitmap withoutRows = Picture();
    EXPECT_FALSE(grid->HorzBar().Visible()) << grid->HorzScrollBar().Min() << " " << grid->HorzScrollBar().Max() << " "
                                            << grid->HorzScrollBar().PageSize() << " " << grid->ClientWidth();
    SavePicture(withoutRows, "grid_hint");
    EXPECT_FALSE(withRows == withoutRows);
}

TEST_F(GridPaint, ALineBreakInTheGridHintShowsAsABlankBetweenItsSentences) {
    grid->Rows().SetCount(0);
    grid->SetShowGridHint(true);
    const auto hinted = [this](const std::string& hint) {
        grid->SetGridHint(hint);
        return Picture();
    };
    const TBitmap broken = hinted("No rows.\r\nConnection refused.");
    EXPECT_TRUE(broken == hinted("No rows. Connection refused."));
    EXPECT_FALSE(broken == hinted("No rows.Connection refused."));
    EXPECT_TRUE(hinted("No rows.\n\nConnection refused.") == broken);
}

TEST_F(GridPaint, ADisabledGridShowsNoSelection) {
    grid->SetCursorCell({1, 1});
    grid->SetCursorSelected(true);
    const TPoint inside = grid->GetCellBox({1, 1}).TopLeft() + TPoint{2, 2};
    const TColor selected = At(Picture(), inside.x, inside.y);
    grid->SetEnabled(false);
    const TColor disabled = At(Picture(), inside.x, inside.y);
    EXPECT_NE(selected, disabled);
    EXPECT_EQ(disabled, At(Picture(), inside.x, inside.y + grid->Rows().Height()));
}

}  // namespace
}  // namespace velmora
