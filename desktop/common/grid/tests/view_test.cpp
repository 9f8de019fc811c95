#include <gmock/gmock.h>

#include "desktop/common/grid/grid_edit.h"
#include "desktop/common/grid/grid_view.h"
#include "platform/controls/graphics/image_list.h"
#include "platform/controls/graphics/parts.h"
#include "platform/controls/stock/panel.h"
#include "platform/os/cp1251.h"
#include "platform/ui/graphics/painter_canvas.h"
#include "platform/ui/testing/ui_test_bed.h"

namespace velmora {
namespace {

// A grid of 100 rows over four columns, of which the first is fixed; cell texts name their cell.
class GridView : public testing::Test, public UiTestBed {
protected:
    GridView() {
        grid->SetBounds({0, 0, 300, 200});
        grid->Columns().BeginUpdate();
        for (const char* caption : {"N", "Name", "Value", "Unit"}) grid->Columns().Add().SetCaption(caption);
        grid->Columns().EndUpdate();
        grid->Fixed().SetCount(1);
        grid->Rows().SetCount(100);
        grid->OnGetCellText = [](TObject&, TGridCell cell, std::string& value) {
            value = std::to_string(cell.Col) + ":" + std::to_string(cell.Row);
        };
    }

    TPoint CellPoint(TGridCell cell) const { return grid->GetCellBox(cell).Center(); }

    Owned<TGridView> grid = NewOwned<TGridView>();
};

TEST_F(GridView, KeysMoveTheCursorOverAcceptableCellsOnly) {
    Show(*grid);
    grid->SetFocus();
    EXPECT_EQ(grid->CursorCell(), (TGridCell{1, 0}));
    grid->Columns()[2].SetTabStop(false);
    PressKey(TKey::Right);
    EXPECT_EQ(grid->CursorCell(), (TGridCell{3, 0}));
    PressKey(TKey::End, {TShift::ssCtrl});
    EXPECT_EQ(grid->CursorCell(), (TGridCell{3, 99}));
    EXPECT_TRUE(grid->IsCellInView(grid->CursorCell(), false));
    PressKey(TKey::Home);
    EXPECT_EQ(grid->CursorCell(), (TGridCell{1, 99}));
    PressKey(TKey::PageUp);
    EXPECT_EQ(grid->CursorCell().Row, 99 - (grid->ViewExtent().Row - 1));
}

TEST_F(GridView, AClickSelectsTheCellAndBelowTheRowsOnlyRemovesTheSelection) {
    std::vector<TGridCell> changes;
    grid->OnChange = [&](TObject&, TGridCell cell, bool) { changes.push_back(cell); };
    grid->Rows().SetCount(3);
    Show(*grid);
    Click(*grid, CellPoint({2, 1}));
    EXPECT_EQ(grid->CursorCell(), (TGridCell{2, 1}));
    EXPECT_TRUE(grid->CursorSelected());
    Click(*grid, {150, 190});
    EXPECT_EQ(grid->CursorCell(), (TGridCell{2, 1}));
    EXPECT_FALSE(grid->CursorSelected());
    EXPECT_THAT(changes, testing::Contains(TGridCell{2, 1}));
}

TEST_F(GridView, ScrollingToAFarRowKeepsTheCursorInView) {
    Show(*grid);
    grid->SetRow(60);
    EXPECT_EQ(grid->TopRow() + grid->ViewExtent().Row - 1 >= 60, true);
    EXPECT_TRUE(grid->IsCellInView(grid->CursorCell(), false));
    EXPECT_EQ(grid->RowAtPoint(0, grid->GetCellBox(grid->CursorCell()).top + 1), 60);
}

TEST_F(GridView, TheFocusedRowKeepsItsColourOnAnAlternateRow) {
    const bool themes = ThemesEnabled();
    SetThemesEnabled(true);
    grid->SetHighlightEvenRows(true);
    grid->SetHighlightFocusRow(true);
    grid->SetCursorCell({1, 1});
    TCanvas canvas{nullptr, {}};
    grid->GetCellColors({2, 1}, canvas);
    EXPECT_EQ(canvas.brush.color, grid->ShiftColor(clBtnFace, 8));
    grid->GetCellColors({2, 3}, canvas);
    EXPECT_EQ(canvas.brush.color, grid->ShiftColor(grid->Color(), -8));
    SetThemesEnabled(themes);
}

TEST_F(GridView, PaintsHeaderFixedColumnAndCellsOntoAnyCanvas) {
    grid->Columns()[1].SetWidth(90);
    grid->OnGetCellText = [](TObject&, TGridCell cell, std::string& value) {
        value = cell.Col == 1 ? std::string{"Давление"_cp} : std::to_string(cell.Row);
    };
    const TBitmap picture = RenderControl(*grid);
    SavePicture(picture, "grid_plain");
    // The fixed column keeps its face colour, the cells the window's.
    const TPoint fixed = CellPoint({0, 2});
    const TPoint cell = grid->GetCellBox({2, 2}).TopLeft() + TPoint{40, 8};
    EXPECT_NE(picture.ColorAt(fixed.x + 30, fixed.y), picture.ColorAt(cell.x, cell.y));
}

}  // namespace
}  // namespace velmora

namespace velmora {
namespace {

// A day number too wide for its right-aligned cell keeps its first digits, as a left-aligned text does: cut at the
// left it would read as another number. With the ellipsis off too.
TEST_F(GridView, ATextTooWideForItsCellIsCutAtItsEndWhateverItsAlignment) {
    grid->Columns()[2].SetWidth(60);
    grid->OnGetCellText = [](TObject&, TGridCell cell, std::string& value) {
        value = cell.Col == 2 ? "46386.0757695255" : "";
    };
    const TRect cell = grid->GetCellBox({2, 1});
    for (const bool ellipsis : {true, false}) {
        grid->SetEndEllipsis(ellipsis);
        std::vector<TBitmap> pictures;
        for (const TAlignment alignment :
             {TAlignment::taLeftJustify, TAlignment::taRightJustify, TAlignment::taCenter}) {
            grid->Columns()[2].SetAlignment(alignment);
            pictures.push_back(RenderControl(*grid).Copy(cell));
        }
        SavePicture(pictures[1], ellipsis ? "grid_cut_number" : "grid_cut_number_plain");
        EXPECT_EQ(pictures[1], pictures[0]) << ellipsis;
        EXPECT_EQ(pictures[2], pictures[0]) << ellipsis;
    }
}

// With the pictures spared from the selection, the focused grid's selected picture is blended with the selection
// colour; the others, and all of them without the focus, are drawn as they are.
TEST_F(GridView, TheSelectedPictureOfTheFocusedGridIsBlended) {
    const Owned<TImageList> images = NewOwned<TImageList>();
    images->Add(TBitmap{16, 16, clRed});
    grid->SetImages(images.Get());
    grid->SetImageHighlight(false);
    grid->OnGetCellImage = [](TObject&, TGridCell cell, int& index) { index = cell.Col == 1 ? 0 : -1; };
    Show(*grid);
    grid->SetFocus();
    grid->SetCursorCell({1, 2});
    grid->SetCursorSelected(true);
    ASSERT_TRUE(grid->HasFocusWithin());
    const auto pictureOf = [&](int row) {
        const TRect area = grid->GetCellImageArea({1, row});
        return RenderControl(*grid).ColorAt(area.left + 4, area.top + 4);
    };
    EXPECT_EQ(pictureOf(1), clRed);
    EXPECT_EQ(pictureOf(2), PixelToColor(images->Image(0).Blended(clHighlight).Pixel(4, 4)));
    EXPECT_NE(pictureOf(2), clRed);
}

// Without an ellipsis a centred line is centred on the point half the cell's width past the text indent.
TEST_F(GridView, ACentredPlainTextIsCentredPastItsIndent) {
    grid->SetEndEllipsis(false);
    grid->Columns()[2].SetWidth(120);
    grid->OnGetCellText = [](TObject&, TGridCell cell, std::string& value) { value = cell.Col == 2 ? "WW" : ""; };
    const TRect cell = grid->GetCellBox({2, 3});
    const auto inkLeft = [&](TAlignment alignment) {
        grid->Columns()[2].SetAlignment(alignment);
        const TBitmap picture = RenderControl(*grid).Copy(cell);
        // The cell's text starts past its indent: what lies before is background, lines aside.
        constexpr int kClear = 3;
        const TColor background = picture.ColorAt(kClear, picture.Height() / 2);
        for (int x = kClear; x < picture.Width(); ++x) {
            for (int y = 2; y < picture.Height() - 2; ++y) {
                if (picture.ColorAt(x, y) != background) return x;
            }
        }
        return -1;
    };
    TCanvas canvas{nullptr, {}};
    canvas.font = grid->Font().Data();
    const int width = canvas.TextWidth("WW");
    const int left = inkLeft(TAlignment::taLeftJustify);
    ASSERT_GE(left, 0);
    EXPECT_EQ(inkLeft(TAlignment::taCenter) - left, cell.Width() / 2 - width / 2);
}

TEST_F(GridView, ATextThatDoesNotFitItsCellShowsATipAsWideAsTheText) {
    grid->SetShowCellTips(true);
    grid->Columns()[2].SetWidth(30);
    grid->OnGetCellText = [](TObject&, TGridCell cell, std::string& value) {
        value = cell.Col == 2 ? "a rather long text" : "ok";
    };
    Show(*grid);
    THintInfo narrow{.position = CellPoint({2, 1})};
    ASSERT_TRUE(grid->GetHint(narrow));
    EXPECT_EQ(narrow.text, "a rather long text");
    EXPECT_EQ(grid->TipCell(), (TGridCell{2, 1}));
    // The tip starts over the cell's text and is wide enough for all of it.
    const TRect text = grid->GetTextArea({2, 1});
    ASSERT_TRUE(narrow.place && narrow.paint);
    EXPECT_EQ(narrow.place->x, text.left - 1);
    EXPECT_GT(narrow.size.width, text.Width());
    TBitmap tip{narrow.size.width, narrow.size.height};
    TBitmapCanvas canvas{tip};
    narrow.paint(canvas, tip.Rect());
    SavePicture(tip, "grid_tip");
    EXPECT_EQ(tip.ColorAt(tip.Width() - 3, 2), TCustomGridView::ShiftColor(clInfoBk, 0));
}

// With cell tips the grid alone answers for hints over it: where no tip is due, the parent's hint stays away too.
TEST_F(GridView, WithCellTipsAFittingCellShowsNoHintAtAll) {
    Owned<TCustomPanel> panel = NewOwned<TCustomPanel>();
    panel->SetBounds({0, 0, 300, 200});
    panel->SetHint("the panel");
    panel->SetShowHint(true);
    grid->SetParent(panel.Get());
    grid->SetShowCellTips(true);
    grid->OnGetCellText = [](TObject&, TGridCell, std::string& value) { value = "ok"; };
    Show(*panel);
    TSurface& surface = *grid->Surface();
    const auto hintAt = [&](TPoint point) { return surface.Mouse().HintAt(point + grid->ClientOrigin()); };
    EXPECT_FALSE(hintAt(CellPoint({1, 1})).has_value());
    EXPECT_FALSE(hintAt({290, CellPoint({1, 1}).y}).has_value());
    grid->SetShowCellTips(false);
    const auto plain = hintAt(CellPoint({1, 1}));
    ASSERT_TRUE(plain.has_value());
    EXPECT_EQ(plain->text, "the panel");
}

}  // namespace
}  // namespace velmora

namespace velmora {
namespace {

// A grid with a bar of 30 pixels above its header, as legends and event lists have.
class BarredGrid : public TGridView {
public:
    static constexpr int kBar = 30;

protected:
    TRect GetClientArea() const override {
        TRect area = TGridView::GetClientArea();
        area.top += kBar;
        return area;
    }
};

TEST(GridArea, ABarAboveTheHeaderMovesHeaderAndCellsDown) {
    auto grid = NewOwned<BarredGrid>();
    grid->SetSize({200, 150});
    grid->Columns().Add();
    grid->Rows().SetCount(10);
    EXPECT_EQ(grid->GetHeaderRect().top, BarredGrid::kBar);
    EXPECT_EQ(grid->Header().Sections()[0].ShownBox().top, BarredGrid::kBar);
    const int firstRowTop = BarredGrid::kBar + grid->HeaderHeight();
    EXPECT_EQ(grid->GetCellsArea().top, firstRowTop);
    EXPECT_EQ(grid->RowAtPoint(5, firstRowTop + 1), 0);
    const int rowsThatFit = (grid->ClientHeight() - firstRowTop) / grid->Rows().Height();
    EXPECT_EQ(grid->VertScrollBar().PageSize(), std::min(rowsThatFit, grid->Rows().Count()));
}

// A bar below the cells, as the grids with a footer have.
class FootedGrid : public TGridView {
public:
    static constexpr int kBar = 10;

protected:
    TRect GetClientArea() const override {
        TRect area = TGridView::GetClientArea();
        area.bottom -= kBar;
        return area;
    }
};

class GridFooter : public testing::Test, public UiTestBed {};

// Below the rows the fixed part takes the fixed colour in a list-like grid, two pixels past the cells' bottom.
TEST_F(GridFooter, TheFixedPartBelowTheRowsReachesTwoPixelsPastTheCells) {
    auto grid = NewOwned<FootedGrid>();
    grid->SetSize({200, 150});
    grid->Columns().Add();
    grid->Columns().Add();
    grid->Fixed().SetCount(1);
    grid->Fixed().SetColor(clAqua);
    TGridStyles style = grid->GridStyle();
    style.Include(TGridStyle::gsListViewLike);
    grid->SetGridStyle(style);
    grid->Rows().SetCount(2);
    const TBitmap picture = RenderControl(*grid);
    // The picture holds the grid's frame around its client area.
    const int frame = (grid->Height() - grid->ClientHeight()) / 2;
    const int x = frame + grid->GetFixedArea().left + 4;
    const int bottom = frame + grid->GetCellsArea().bottom;
    EXPECT_EQ(picture.ColorAt(x, bottom - 1), clAqua);
    EXPECT_EQ(picture.ColorAt(x, bottom + 1), clAqua);
    EXPECT_NE(picture.ColorAt(x, bottom + 2), clAqua);
}
}  // namespace
}  // namespace velmora

namespace velmora {
namespace {

TEST_F(GridView, WithoutTrackingTheThumbMovesTheRowsOnlyWhenReleased) {
    Show(*grid);
    ASSERT_TRUE(grid->VertBar().Visible());
    grid->VertScrollBar().SetTracking(false);
    grid->VertBar().Scroll(TScrollCode::scTrack, 20);
    EXPECT_EQ(grid->TopRow(), 0);
    grid->VertBar().Scroll(TScrollCode::scPosition, 20);
    EXPECT_EQ(grid->TopRow(), 20);
    grid->VertBar().Scroll(TScrollCode::scLineDown);
    EXPECT_EQ(grid->TopRow(), 21);
}

}  // namespace
}  // namespace velmora
