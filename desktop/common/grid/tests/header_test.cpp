#include <gmock/gmock.h>
#include <QWidget>

#include "desktop/common/grid/grid_view.h"
#include "platform/os/cp1251.h"
#include "platform/ui/testing/ui_test_bed.h"

namespace velmora {
namespace {

// Three columns of 60 under a header that takes clicks.
class GridHeader : public testing::Test, public UiTestBed {
protected:
    GridHeader() {
        grid->SetBounds({0, 0, 300, 200});
        grid->Columns().BeginUpdate();
        for (const char* caption : {"A", "B", "C"}) grid->Columns().Add().SetCaption(caption);
        grid->Columns().EndUpdate();
        for (int i = 0; i < 3; ++i) grid->Columns()[i].SetWidth(60);
        grid->Rows().SetCount(5);
        grid->Header().SetFlat(false);
        grid->OnGetCellText = [](TObject&, TGridCell cell, std::string& value) {
            value = cell.Row == 3 && cell.Col == 2 ? "needle in a row" : "hay";
        };
        window = &Show(*grid);
    }

    TPoint BorderOf(int column) const {
        const TRect box = grid->Header().Sections()[column].ShownBox();
        return {box.right - 1, box.top + box.Height() / 2};
    }
    TPoint MiddleOf(int column) const { return grid->Header().Sections()[column].ShownBox().Center(); }

    Owned<TGridView> grid = NewOwned<TGridView>();
    QWidget* window = nullptr;
};

TEST_F(GridHeader, DraggingABorderSizesTheColumnWithinItsLimits) {
    std::vector<int> resized;
    grid->OnColumnResize = [&](TObject&, int column, int& width) { resized.push_back(column * 1000 + width); };
    grid->Columns()[0].SetMaxWidth(100);
    Drag(*grid, BorderOf(0), BorderOf(0) + TPoint{80, 0});
    EXPECT_EQ(grid->Columns()[0].Width(), 100);
    EXPECT_THAT(resized, testing::ElementsAre(100));

    grid->Columns()[1].SetFixedSize(true);
    EXPECT_EQ(grid->SizingSectionAtPoint(BorderOf(1).x, BorderOf(1).y), nullptr);
    Drag(*grid, BorderOf(1), BorderOf(1) + TPoint{30, 0});
    EXPECT_EQ(grid->Columns()[1].Width(), 60);
}

TEST_F(GridHeader, APressWithoutAMoveChangesNothingAndADoubleClickFitsTheContent) {
    int resizes = 0;
    grid->OnColumnResize = [&](TObject&, int, int&) { ++resizes; };
    Click(*grid, BorderOf(2));
    EXPECT_EQ(resizes, 0);
    DoubleClick(*grid, BorderOf(2));
    EXPECT_EQ(grid->Columns()[2].Width(), grid->GetColumnFitWidth(2));
    EXPECT_EQ(resizes, 1);
}

TEST_F(GridHeader, AClickFiresOnlyWhenReleasedOverTheSectionAndAFlatHeaderTakesNone) {
    std::vector<int> clicks;
    grid->OnHeaderClick = [&](TObject&, TGridHeaderSection& section) { clicks.push_back(section.LeafColumn()); };
    Click(*grid, MiddleOf(1));
    Drag(*grid, MiddleOf(0), MiddleOf(2));
    EXPECT_THAT(clicks, testing::ElementsAre(1));
    grid->Header().SetFlat(true);
    Click(*grid, MiddleOf(1));
    EXPECT_THAT(clicks, testing::ElementsAre(1));
}

TEST_F(GridHeader, TheDefaultMenuListsTheColumnsAndHidesTheOneChosen) {
    grid->SetDefaultHeaderMenu(true);
    grid->OnHeaderDetailsClick = [](TObject&) {};
    int popups = 0;
    grid->OnContextPopup = [&](TObject&, std::optional<TPoint>) { return ++popups > 0; };
    menuChoice = "B";
    MouseDown(*grid, MiddleOf(1), TMouseButton::mbRight);
    MouseUp(*grid, MiddleOf(1), TMouseButton::mbRight);
    ASSERT_EQ(menus.size(), 1u);
    EXPECT_EQ(menus[0].back().caption, "&Подробнее..."_cp);
    EXPECT_FALSE(grid->Columns()[1].Visible());
    EXPECT_EQ(popups, 1);
}

TEST_F(GridHeader, ADefaultMenuWithNothingToListLeavesTheClickToTheGridsOwnMenu) {
    grid->SetDefaultHeaderMenu(true);
    for (int i = 0; i < 3; ++i) grid->Columns()[i].SetDefaultPopup(false);
    Owned<TPopupMenu> own = NewOwned<TPopupMenu>();
    own->items.push_back({.caption = "Copy"});
    grid->SetPopupMenu(own.Get());
    MouseDown(*grid, MiddleOf(1), TMouseButton::mbRight);
    MouseUp(*grid, MiddleOf(1), TMouseButton::mbRight);
    ASSERT_EQ(menus.size(), 1u);
    ASSERT_EQ(menus[0].size(), 1u);
    EXPECT_EQ(menus[0][0].caption, "Copy");
}

TEST_F(GridHeader, SearchMovesToTheNextMatchAndReportsWhenThereIsNone) {
    EXPECT_TRUE(grid->FindText("NEEDLE", {TGridFindOption::frDown}));
    EXPECT_EQ(grid->CursorCell(), (TGridCell{2, 3}));
    EXPECT_FALSE(grid->FindText("needle", {TGridFindOption::frDown, TGridFindOption::frMatchCase}));
    ASSERT_EQ(messageBoxes.size(), 1u);
    EXPECT_EQ(messageBoxes[0].text, "Не удается найти \"needle\"."_cp);
    window->setWindowTitle("Station - History");
    EXPECT_FALSE(grid->FindText("needle", {TGridFindOption::frDown, TGridFindOption::frMatchCase}));
    ASSERT_EQ(messageBoxes.size(), 2u);
    EXPECT_EQ(messageBoxes[1].caption, "Station - History");
    grid->SetCursorCell({0, 4});
    EXPECT_TRUE(grid->FindText("needle in a row", {TGridFindOption::frWholeWord}));
    EXPECT_EQ(grid->CursorCell(), (TGridCell{2, 3}));
    std::string failed;
    grid->OnSearchFailure = [&](TObject&, const std::string& text) { failed = text; };
    EXPECT_FALSE(grid->FindText("straw", {TGridFindOption::frDown}));
    EXPECT_EQ(failed, "straw");
    EXPECT_EQ(messageBoxes.size(), 2u);
}

TEST_F(GridHeader, AMovedColumnTakesItsCaptionAlongWhenTheHeaderSynchronisesFully) {
    grid->Header().SetFullSynchronizing(true);
    grid->Columns()[2].SetWidth(90);
    const auto captions = [&] {
        std::vector<std::string> texts;
        for (int i = 0; i < grid->Header().Sections().Count(); ++i)
            texts.push_back(grid->Header().Sections()[i].Caption() + "/" +
                            std::to_string(grid->Header().Sections()[i].Width()));
        return texts;
    };
    grid->Columns()[2].SetIndex(0);
    EXPECT_THAT(captions(), testing::ElementsAre("C/90", "A/60", "B/60"));
    grid->Columns().BeginUpdate();
    grid->Columns().Add().SetCaption("D");
    grid->Columns()[3].SetIndex(1);
    grid->Columns().EndUpdate();
    EXPECT_THAT(captions(), testing::ElementsAre("C/90", "D/64", "A/60", "B/60"));
}

}  // namespace
}  // namespace velmora
