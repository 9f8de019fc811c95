#include <gtest/gtest.h>

#include "desktop/common/grid/grid_view.h"
#include "platform/components/class_info.h"
#include "platform/components/component_text.h"

namespace velmora {
namespace {

class GridModel : public testing::Test {
protected:
    Owned<TGridView> grid = NewOwned<TGridView>();

    void AddColumns(std::initializer_list<int> widths) {
        for (const int width : widths) grid->Columns().Add().SetWidth(width);
    }
};

TEST_F(GridModel, SettingsKeepTheirInvariants) {
    grid->SetAllowEdit(true);
    grid->SetRowSelect(true);
    EXPECT_FALSE(grid->AllowEdit());
    grid->SetAllowEdit(true);
    EXPECT_FALSE(grid->RowSelect());

    grid->SetAllowSelect(false);
    EXPECT_TRUE(grid->RowSelect());
    grid->SetRowSelect(false);
    EXPECT_TRUE(grid->AllowSelect());

    grid->SetShowCellTips(true);
    EXPECT_TRUE(grid->ShowHint());
    grid->SetShowHint(false);
    EXPECT_FALSE(grid->ShowCellTips());

    grid->SetCursorKeys({TGridCursorKey::gkMouseMove});
    EXPECT_EQ(grid->CursorKeys(), (TGridCursorKeys{TGridCursorKey::gkMouse, TGridCursorKey::gkMouseMove}));
}

TEST_F(GridModel, ColumnWidthsAreClampedAndHiddenColumnsKeepTheirWidth) {
    AddColumns({64});
    TCustomGridColumn& column = grid->Columns()[0];
    column.SetVisible(false);
    EXPECT_EQ(column.Width(), 0);
    EXPECT_EQ(column.DefWidth(), 64);
    column.SetVisible(true);
    EXPECT_EQ(column.Width(), 64);

    column.SetMaxWidth(20000);
    EXPECT_EQ(column.MaxWidth(), 10000);
    column.SetMaxWidth(50);
    column.SetMinWidth(80);
    EXPECT_EQ(column.MinWidth(), 50);
    EXPECT_EQ(column.Width(), 50);
}

TEST_F(GridModel, WidthsTextHidesZeroAndNegativeEntriesAndKeepsWhatIsNotANumber) {
    AddColumns({64, 70, 80, 90});
    grid->Columns().SetWidthsText("64,,abc,-30");
    EXPECT_EQ(grid->Columns().GetWidthsText(), "64,70,80,-30");
    EXPECT_FALSE(grid->Columns()[3].Visible());
}

TEST_F(GridModel, FixedCountLeavesOneColumnToScrollAndRowCountFollowsTheHeight) {
    AddColumns({64, 64, 64});
    grid->Fixed().SetCount(3);
    EXPECT_EQ(grid->Fixed().Count(), 2);

    grid->Rows().SetAutoHeight(false);
    grid->Rows().SetHeight(17);
    grid->Rows().SetCount(std::numeric_limits<int>::max());
    EXPECT_EQ(grid->Rows().Count(), 2147483645 / 17 - 2);
    grid->Rows().SetHeight(1000);
    EXPECT_EQ(grid->Rows().Count(), 2147483645 / 1000 - 2);
}

TEST_F(GridModel, TheHeaderFollowsTheColumns) {
    grid->Columns().BeginUpdate();
    AddColumns({64, 64, 64});
    grid->Columns()[0].SetCaption("A");
    grid->Columns().EndUpdate();
    ASSERT_EQ(grid->Header().Sections().Count(), 3);
    EXPECT_EQ(grid->Header().Sections()[0].Caption(), "A");
    grid->Columns().Add().SetCaption("D");
    ASSERT_EQ(grid->Header().Sections().Count(), 4);
    EXPECT_EQ(grid->Header().Sections()[3].Caption(), "");
    grid->Header().SetSynchronized(false);
    EXPECT_TRUE(grid->Header().Synchronized());
}

TEST_F(GridModel, AParentSectionSpansItsLeavesAndSizesByItsLastShownOne) {
    AddColumns({50, 60, 70});
    TGridHeaderSections& top = grid->Header().Sections();
    top.Clear();
    top.Add().SetCaption("First");
    TGridHeaderSection& group = top.Add();
    group.SetCaption("Temperature");
    group.Sections().Add().SetCaption("Min");
    group.Sections().Add().SetCaption("Max");
    grid->Header().LayoutSections();
    EXPECT_EQ(group.LeafColumn(), 2);
    EXPECT_EQ(group.Width(), 130);
    EXPECT_EQ(group.SizingColumn(), 2);
    grid->Columns()[2].SetVisible(false);
    EXPECT_EQ(group.SizingColumn(), 1);
    EXPECT_EQ(grid->Columns()[1].CaptionPath(), "Temperature - Min");
    EXPECT_EQ(grid->Header().TotalHeight(), 2 * grid->Header().SectionHeight());
}

}  // namespace
}  // namespace velmora

namespace velmora {
namespace {

TEST_F(GridModel, StoredTextKeepsColumnsHeaderSectionsRowsAndFixed) {
    RegisterClasses<TGridView>();
    AddColumns({50, 70});
    grid->Columns()[1].SetCaption("Max");
    grid->Columns()[1].SetVisible(false);
    grid->Columns()[0].PickList().SetLines({"a", "b"});
    grid->Header().SetAutoSynchronize(false);
    TGridHeaderSection& group = grid->Header().Sections()[1];
    group.Sections().Add().SetCaption("Inner");
    grid->Header().SetSynchronized(false);
    grid->Fixed().SetCount(1);
    grid->Rows().SetCount(7);
    grid->SetGridStyle({TGridStyle::gsHorzLine});
    const std::string text = ComponentToText(*grid);
    EXPECT_NE(text.find("DefWidth = 50"), std::string::npos) << text;

    auto copy = NewOwned<TGridView>();
    TextToComponent(text, *copy);
    ASSERT_EQ(copy->Columns().Count(), 2);
    EXPECT_EQ(copy->Columns()[0].DefWidth(), 50);
    EXPECT_FALSE(copy->Columns()[1].Visible());
    EXPECT_EQ(copy->Columns()[0].PickList().Count(), 2);
    EXPECT_EQ(copy->Rows().Count(), 7);
    EXPECT_EQ(copy->Fixed().Count(), 1);
    EXPECT_EQ(copy->GridStyle(), TGridStyles{TGridStyle::gsHorzLine});
    ASSERT_EQ(copy->Header().Sections().Count(), 2);
    ASSERT_EQ(copy->Header().Sections()[1].SubsectionCount(), 1);
    EXPECT_EQ(copy->Header().Sections()[1].Subsection(0).Caption(), "Inner");
    EXPECT_EQ(ComponentToText(*copy), text);
}

TEST_F(GridModel, StoredTextKeepsTheInheritedFlagsOfTheFrameAndBuffer) {
    RegisterClasses<TGridView>();
    EXPECT_EQ(ComponentToText(*grid).find("DoubleBuffered"), std::string::npos);
    grid->SetDoubleBuffered(true);
    grid->SetParentCtl3D(false);
    const std::string text = ComponentToText(*grid);
    auto copy = NewOwned<TGridView>();
    TextToComponent(text, *copy);
    EXPECT_TRUE(copy->DoubleBuffered());
    EXPECT_FALSE(copy->ParentCtl3D());
}

}  // namespace
}  // namespace velmora
