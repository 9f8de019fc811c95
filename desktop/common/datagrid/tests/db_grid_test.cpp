#include "desktop/common/datagrid/db_grid.h"
#include "desktop/common/grid/grid_edit.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QVBoxLayout>
#include <functional>
#include <optional>

#include "platform/components/class_info.h"
#include "platform/components/component_text.h"
#include "platform/controls/services/desktop_services.h"
#include "platform/controls/stock/panel.h"
#include "platform/data/client_data_set.h"
#include "platform/data/field.h"
#include "platform/data/testing/memory_table.h"
#include "platform/ui/control_host.h"
#include "platform/ui/graphics/painter_canvas.h"
#include "platform/ui/testing/ui_test_bed.h"

namespace velmora {
namespace {

std::shared_ptr<MemoryTable> Numbers(int count) {
    const std::vector<FieldDef> fields{{.name = "ID", .key = true},
                                       {.name = "NAME", .type = FieldType::String, .size = 20},
                                       {.name = "NOTE", .type = FieldType::String, .size = 10}};
    std::vector<Record> rows;
    for (int i = 1; i <= count; ++i) {
        Record& row = rows.emplace_back();
        AppendValue(row, fields[0], i);
        AppendValue(row, fields[1], "Row " + std::to_string(i));
        AppendValue(row, fields[2], "");
    }
    return std::make_shared<MemoryTable>(fields, rows);
}

class DBGrid : public ::testing::Test, public UiTestBed {
protected:
    void Open(int records) {
        dataSet.SetProvider(std::make_shared<TDataSetProvider>(Numbers(records)));
        dataSet.Open();
        source.SetDataSet(&dataSet);
        grid->SetBounds({0, 0, 300, 220});
        grid->SetDataSource(&source);
        window = &Show(*grid);
        grid->SetFocus();
        ProcessEvents();
    }

    int Id() const { return dataSet.FieldByName("ID").AsInteger(); }
    std::vector<int> SelectedIds() {
        std::vector<int> ids;
        const TBookmark back = dataSet.GetBookmark();
        for (const TBookmark bookmark : grid->SelectedRows().Bookmarks()) {
            dataSet.GotoBookmark(bookmark);
            ids.push_back(Id());
        }
        dataSet.GotoBookmark(back);
        return ids;
    }

    TClientDataSet dataSet;
    TDataSource source;
    Owned<TDBGridView> grid = NewOwned<TDBGridView>();
    QWidget* window = nullptr;
};

TEST_F(DBGrid, RowsAreTheWindowOfRecordsAndTheCursorIsTheCurrentOne) {
    Open(1000);
    const int window = grid->GetCellsArea().Height() / grid->Rows().Height();
    ASSERT_GT(window, 3);
    EXPECT_EQ(grid->Rows().Count(), window);
    EXPECT_EQ(grid->ColumnCount(), 3);
    EXPECT_EQ(grid->Column(1).Caption(), "NAME");
    EXPECT_EQ(grid->Column(1).MaxLength(), 20);
    EXPECT_EQ(grid->GetCellText({1, 2}), "Row 3");

    PressKey(TKey::End, {TShift::ssCtrl});
    EXPECT_EQ(Id(), 1000);
    EXPECT_EQ(grid->CursorCell().Row, window - 1);
    EXPECT_EQ(grid->GetCellText({1, window - 1}), "Row 1000");
    const auto range = static_cast<TDBGridScrollBar&>(grid->VertScrollBar()).DataSetRange();
    EXPECT_EQ(range.min, 1);
    EXPECT_EQ(range.position, 1000);

    PressKey(TKey::Up);
    EXPECT_EQ(Id(), 999);
    EXPECT_EQ(grid->CursorCell().Row, window - 2);
    PressKey(TKey::Home, {TShift::ssCtrl});
    EXPECT_EQ(Id(), 1);
    EXPECT_EQ(grid->CursorCell().Row, 0);
}

TEST_F(DBGrid, DownFromTheLastRecordAppendsAndUpDropsTheUntouchedRecord) {
    Open(3);
    PressKey(TKey::End, {TShift::ssCtrl});
    PressKey(TKey::Down);
    EXPECT_EQ(dataSet.State(), TDataSetState::dsInsert);
    EXPECT_EQ(grid->IndicatorImageFor(grid->CursorCell().Row), TCustomDBGridView::kIndicatorInserting);
    PressKey(TKey::Up);
    EXPECT_EQ(dataSet.State(), TDataSetState::dsBrowse);
    EXPECT_EQ(dataSet.RecordCount(), 3);
    EXPECT_EQ(grid->IndicatorImageFor(grid->CursorCell().Row), TCustomDBGridView::kIndicatorCurrent);

    grid->AllowInsertRecord = false;
    PressKey(TKey::Down);
    EXPECT_EQ(dataSet.State(), TDataSetState::dsBrowse);
}

TEST_F(DBGrid, TypedTextReachesTheFieldWhenTheRecordIsLeft) {
    Open(3);
    grid->SetCol(1);
    TypeText("X");
    EXPECT_EQ(dataSet.State(), TDataSetState::dsEdit);
    EXPECT_TRUE(grid->DataLink().EditPending());
    EXPECT_EQ(grid->IndicatorImageFor(0), TCustomDBGridView::kIndicatorEditing);
    PressKey(TKey::Down);
    EXPECT_EQ(dataSet.State(), TDataSetState::dsBrowse);
    dataSet.First();
    EXPECT_EQ(dataSet.FieldByName("NAME").AsString(), "X");
}

// Columns that the program lays out before the data opens take no defaults from their fields; their editors must
// still refuse text beyond what the field holds, or the database keeps it cut without a word.
TEST_F(DBGrid, TheEditorTakesNoMoreThanTheFieldHoldsAndKeepsAShorterLimitOfItsColumn) {
    grid->SetDefaultLayout(false);
    for (const auto& [field, limit] : {std::pair{"NAME", 0}, std::pair{"NOTE", 4}}) {
        auto& column = static_cast<TDBGridColumn&>(grid->Columns().Add());
        column.SetDefaultColumn(false);
        column.SetFieldName(field);
        column.SetMaxLength(limit);
    }
    Open(3);
    ASSERT_EQ(grid->Column(0).MaxLength(), 0);
    grid->SetCol(0);
    TypeText(std::string(25, 'n'));
    EXPECT_EQ(grid->Edit()->Text(), std::string(20, 'n'));
    grid->SetCol(1);
    TypeText("abcdefgh");
    EXPECT_EQ(grid->Edit()->Text(), "abcd");
    PressKey(TKey::Down);
    dataSet.First();
    EXPECT_EQ(dataSet.FieldByName("NAME").AsString(), std::string(20, 'n'));
    EXPECT_EQ(dataSet.FieldByName("NOTE").AsString(), "abcd");
}

// Writing an edit may sort the record to another place: a move that ends the edit still reaches the record that was
// shown where it aimed, and the cursor shows that record.
TEST_F(DBGrid, AMoveThatEndsAnEditReachesTheRecordItAimedAtWhereverTheSortPutsTheEditedOne) {
    Open(4);
    dataSet.SetIndexFieldNames("NAME");
    grid->SetCol(1);
    const auto cursorShowsTheRecord = [&] {
        return grid->GetCellText({1, grid->CursorCell().Row}) == dataSet.FieldByName("NAME").AsString();
    };
    TypeText("Z");  // "Row 1" sorts last once written
    PressKey(TKey::Down);
    EXPECT_EQ(Id(), 2);
    EXPECT_TRUE(cursorShowsTheRecord());

    TypeText("Y");
    ASSERT_EQ(grid->GetCellText({1, 1}), "Row 3");
    const TRect row = grid->GetCellBox({1, 1});
    Click(*grid, {(row.left + row.right) / 2, (row.top + row.bottom) / 2});
    ProcessEvents();
    EXPECT_EQ(Id(), 3);
    EXPECT_TRUE(cursorShowsTheRecord());
    dataSet.First();
    std::vector<std::string> names;
    for (; !dataSet.Eof(); dataSet.Next()) names.push_back(dataSet.FieldByName("NAME").AsString());
    EXPECT_EQ(names, (std::vector<std::string>{"Row 3", "Row 4", "Y", "Z"}));
}

// The first key after F2 puts the record into editing; it must still reach the editor, before the keys after it.
TEST_F(DBGrid, EveryKeyTypedAfterF2ReachesTheFieldInOrder) {
    Open(3);
    grid->SetCol(2);
    PressKey(TKey::F2);
    ASSERT_TRUE(grid->Editing());
    ASSERT_EQ(dataSet.State(), TDataSetState::dsBrowse);
    TypeText("127.0.0.2");
    EXPECT_EQ(grid->Edit()->Text(), "127.0.0.2");
    PressKey(TKey::Return);
    PressKey(TKey::Down);
    dataSet.First();
    EXPECT_EQ(dataSet.FieldByName("NOTE").AsString(), "127.0.0.2");
}

// A move that stays in the record being edited keeps the edit open, so that Esc still takes it back.
TEST_F(DBGrid, MovingWithinTheEditedRecordKeepsItsEditForEsc) {
    Open(3);
    const std::vector<std::pair<std::string, std::function<void()>>> moves{
        {"a click on another cell",
         [&] {
             Click(*grid, grid->GetCellBox({2, 0}).Center());
         }},
        {"Tab, then Left",
         [&] {
             PressKey(TKey::Tab);
             PressKey(TKey::Left);
         }},
        {"Shift and the wheel",
         [&] {
             Wheel(*grid, grid->GetCellBox({1, 1}).Center(), -1, {TShift::ssShift});
         }},
    };
    for (const auto& [name, move] : moves) {
        SCOPED_TRACE(name);
        grid->SetCol(1);
        TypeText("X");
        ASSERT_EQ(dataSet.State(), TDataSetState::dsEdit);
        move();
        EXPECT_EQ(dataSet.State(), TDataSetState::dsEdit);
        EXPECT_EQ(Id(), 1);
        for (int i = 0; i < 2 && dataSet.State() != TDataSetState::dsBrowse; ++i) PressKey(TKey::Escape);
        EXPECT_EQ(dataSet.State(), TDataSetState::dsBrowse);
        EXPECT_EQ(dataSet.FieldByName("NAME").AsString(), "Row 1");
        EXPECT_TRUE(messageBoxes.empty());
    }
}

TEST_F(DBGrid, ShiftSelectsARangeFromTheAnchorAndCtrlSpaceTogglesOne) {
    Open(20);
    grid->SetMultiSelect(true);
    dataSet.SetRecNo(5);
    grid->StepRecords(0, {});
    for (int i = 0; i < 3; ++i) PressKey(TKey::Down, {TShift::ssShift});
    EXPECT_EQ(SelectedIds(), (std::vector<int>{5, 6, 7, 8}));
    PressKey(TKey::Up, {TShift::ssShift});
    EXPECT_EQ(SelectedIds(), (std::vector<int>{5, 6, 7}));
    PressKey(TKey::Space, {TShift::ssCtrl});
    EXPECT_EQ(SelectedIds(), (std::vector<int>{5, 6}));
    EXPECT_TRUE(grid->IsRowMarked(4));

    PressKey(TKey::Down);
    EXPECT_EQ(SelectedIds(), (std::vector<int>{8}));
    grid->SelectAllRecords();
    EXPECT_EQ(grid->SelectedRows().Count(), 20);
    EXPECT_EQ(Id(), 8);
}

TEST_F(DBGrid, DeleteAsksOnceAndRemovesEverySelectedRecord) {
    Open(10);
    grid->SetMultiSelect(true);
    grid->StepRecords(0, {});
    grid->StepRecords(2, {TShift::ssShift});
    answers = {TModalResult::mrYes};
    PressKey(TKey::Delete);
    ASSERT_EQ(messageBoxes.size(), 1u);
    EXPECT_EQ(messageBoxes[0].text, "Delete all selected records?");
    EXPECT_EQ(dataSet.RecordCount(), 7);
    dataSet.First();
    EXPECT_EQ(Id(), 4);

    bool asked = false;
    grid->OnDataDeleteRecord = [&](TObject&, bool& allow) {
        asked = true;
        allow = true;
    };
    grid->StepRecords(0, {});
    PressKey(TKey::Delete);
    EXPECT_TRUE(asked);
    EXPECT_EQ(messageBoxes.size(), 1u);
    EXPECT_EQ(dataSet.RecordCount(), 6);
}

TEST_F(DBGrid, HiddenFieldsGetNoColumnAndAChangedCaptionStopsFollowingTheField) {
    dataSet.SetProvider(std::make_shared<TDataSetProvider>(Numbers(2)));
    dataSet.Open();
    dataSet.FieldByName("NAME").Visible = false;
    dataSet.FieldByName("NOTE").DisplayLabel = "Note";
    source.SetDataSet(&dataSet);
    grid->SetDataSource(&source);
    ASSERT_EQ(grid->ColumnCount(), 2);
    EXPECT_EQ(grid->DBColumn(1).FieldName(), "NOTE");
    EXPECT_EQ(grid->Column(1).Caption(), "Note");
    EXPECT_TRUE(grid->DBColumn(1).DefaultColumn());
    grid->Column(1).SetCaption("Remark");
    EXPECT_FALSE(grid->DBColumn(1).DefaultColumn());
    EXPECT_FALSE(grid->DefaultLayout());
}

TEST_F(DBGrid, AColumnIsAsWideAsItsFieldOrAsItsCaptionMeasures) {
    dataSet.SetProvider(std::make_shared<TDataSetProvider>(Numbers(2)));
    dataSet.Open();
    const std::string caption = "A caption far wider than the note";
    dataSet.FieldByName("NOTE").DisplayLabel = caption;
    source.SetDataSet(&dataSet);
    grid->SetDataSource(&source);
    TCanvas canvas{nullptr, {}};
    grid->GetCellColors({2, 0}, canvas);
    TRect measured;
    grid->MeasureText(canvas, {}, {grid->TextMarginLeft, grid->TextMarginTop}, TAlignment::taLeftJustify, false, false,
                      caption, measured);
    EXPECT_EQ(grid->Column(2).Width(), measured.Width());
    EXPECT_GT(grid->Column(1).Width(), grid->Column(0).Width());
}

TEST_F(DBGrid, DottedGridLinesDotTheIndicatorsLinesToo) {
    Open(5);
    grid->Fixed().SetGridColor(true);
    grid->SetGridStyle({TGridStyle::gsHorzLine, TGridStyle::gsVertLine, TGridStyle::gsDotLines});
    const TBitmap picture = RenderControl(*grid);
    // The picture holds the border too.
    const int frame = grid->ClientOrigin().x - grid->BoundsRect().left;
    const TRect indicator = grid->IndicatorArea().Moved(frame, frame);
    const int divider = indicator.right - 1;
    const int line = grid->IndicatorCellBox(1).bottom - 1 + frame;
    const int y = grid->IndicatorCellBox(2).top + 4 + frame;
    EXPECT_NE(picture.ColorAt(divider, y), picture.ColorAt(divider, y + 1));
    EXPECT_NE(picture.ColorAt(indicator.left + 4, line), picture.ColorAt(indicator.left + 5, line));
}

// The menu is open while the grid paints, and the command chosen may change the columns: the cells stay beside the
// indicator, and afterwards the last column can still be scrolled into view whole.
TEST_F(DBGrid, AContextMenuLeavesTheCellsBesideTheIndicator) {
    Open(5);
    const TPoint cell = grid->GetCellBox({1, 2}).Center();
    Click(*grid, cell);
    const TBitmap before = RenderControl(*grid);
    std::optional<TBitmap> during;
    grid->OnContextPopup = [&](TObject&, std::optional<TPoint>) {
        during = RenderControl(*grid);
        grid->Column(1).SetWidth(400);
        return true;
    };
    Click(*grid, cell, TMouseButton::mbRight);
    ASSERT_TRUE(during);
    EXPECT_TRUE(*during == before);
    PressKey(TKey::End);
    EXPECT_LE(grid->GetCellBox({2, grid->Row()}).right, grid->GetCellsArea().right);
}

TEST_F(DBGrid, ASearchThatFindsNothingLeavesTheRecordWhereItWas) {
    Open(50);
    dataSet.SetRecNo(10);
    EXPECT_TRUE(grid->FindText("Row 42", {TGridFindOption::frDown}));
    EXPECT_EQ(Id(), 42);
    EXPECT_EQ(grid->CursorCell().Col, 1);
    EXPECT_FALSE(grid->FindText("Row 9", {TGridFindOption::frDown, TGridFindOption::frWholeWord}));
    EXPECT_EQ(Id(), 42);
    EXPECT_TRUE(grid->FindText("Row 9", {TGridFindOption::frWholeWord}));
    EXPECT_EQ(Id(), 9);
}

TEST_F(DBGrid, StoredTextKeepsTheGridsSettingsAndOnlyTheColumnsTheProgramMade) {
    RegisterClasses<TDBGridView>();
    Open(5);
    grid->SetGridLines(false);
    grid->Fixed().SetCount(1);
    std::string text = ComponentToText(*grid);
    EXPECT_NE(text.find("GridLines"), std::string::npos) << text;
    EXPECT_NE(text.find("Fixed.Count = 1"), std::string::npos) << text;
    EXPECT_EQ(text.find("Columns"), std::string::npos) << text;
    EXPECT_EQ(text.find("AllowEdit"), std::string::npos) << text;
    EXPECT_EQ(text.find("DoubleBuffered"), std::string::npos) << text;
    EXPECT_EQ(text.find("Rows.Count"), std::string::npos) << text;

    grid->Column(1).SetCaption("Name");
    text = ComponentToText(*grid);
    EXPECT_NE(text.find("FieldName = 'ID'"), std::string::npos) << text;
    EXPECT_EQ(text.find("Caption = 'ID'"), std::string::npos) << text;
    EXPECT_NE(text.find("Caption = 'Name'"), std::string::npos) << text;
    auto copy = NewOwned<TDBGridView>();
    TextToComponent(text, *copy);
    EXPECT_FALSE(copy->DefaultLayout());
    EXPECT_FALSE(copy->GridLines());
    ASSERT_EQ(copy->ColumnCount(), 3);
    EXPECT_EQ(copy->DBColumn(1).FieldName(), "NAME");
    EXPECT_EQ(copy->Column(1).Caption(), "Name");
    EXPECT_FALSE(copy->DBColumn(1).DefaultColumn());
    EXPECT_TRUE(copy->DBColumn(2).DefaultColumn());
    copy->SetDataSource(&source);
    EXPECT_EQ(copy->Column(2).Caption(), "NOTE");
    EXPECT_EQ(copy->Column(1).Caption(), "Name");
}

TEST_F(DBGrid, AChosenOrCycledValueReachesTheFieldAndAFieldThatCannotChangeShowsNoButton) {
    Open(3);
    TCustomGridColumn& name = grid->Column(1);
    name.SetEditStyle(TGridEditStyle::gePickList);
    name.PickList().SetLines({"one", "two"});
    grid->OnEditSelectNext = [](TObject&, TGridCell, std::string& value) { value = value == "one" ? "two" : "one"; };
    grid->SetCol(1);
    grid->SetEditing(true);
    ASSERT_TRUE(grid->Edit()->ButtonShown());
    menuChoice = "two";
    PressKey(TKey::Down, {TShift::ssAlt});
    EXPECT_EQ(dataSet.State(), TDataSetState::dsEdit);
    PressKey(TKey::Down);
    grid->SetEditing(true);
    PressKey(TKey::Return, {TShift::ssCtrl});
    EXPECT_EQ(grid->Edit()->Text(), "one");
    PressKey(TKey::Up);
    EXPECT_EQ(dataSet.State(), TDataSetState::dsBrowse);
    EXPECT_EQ(dataSet.FieldByName("NAME").AsString(), "two");
    dataSet.Next();
    EXPECT_EQ(dataSet.FieldByName("NAME").AsString(), "one");

    grid->SetEditing(false);
    grid->DataLink().ReadOnly = true;
    grid->SetEditing(true);
    ASSERT_TRUE(grid->Editing());
    EXPECT_FALSE(grid->Edit()->ButtonShown());
}

TEST_F(DBGrid, TextPastedIntoTheEditorReachesTheField) {
    Open(3);
    grid->SetCol(1);
    grid->SetEditing(true);
    Clipboard().SetText("pasted");
    TCustomEdit& edit = *grid->Edit();
    edit.SelectAll();
    edit.PasteFromClipboard();  // as the editor's menu does
    PressKey(TKey::Down);
    dataSet.First();
    EXPECT_EQ(dataSet.FieldByName("NAME").AsString(), "pasted");
}

TEST_F(DBGrid, LeavingTheEditorForAnotherControlSettlesTheRecordWhenAsked) {
    auto panel = NewOwned<TCustomPanel>();
    panel->SetBounds({0, 0, 400, 300});
    auto* other = New<TGridView>(panel.Get());
    other->SetParent(panel.Get());
    other->SetBounds({310, 0, 80, 80});
    grid->SetParent(panel.Get());
    grid->CancelOnDeactivate = true;
    grid->SetCancelOnExit(false);
    dataSet.SetProvider(std::make_shared<TDataSetProvider>(Numbers(3)));
    dataSet.Open();
    source.SetDataSet(&dataSet);
    grid->SetBounds({0, 0, 300, 220});
    grid->SetDataSource(&source);
    Show(*panel.Detach());
    grid->SetFocus();
    grid->SetCol(1);
    TypeText("X");
    ASSERT_TRUE(grid->EditorHasFocus());
    other->SetFocus();
    EXPECT_EQ(dataSet.FieldByName("NAME").AsString(), "X");
    EXPECT_FALSE(grid->DataLink().EditPending());
}

// A box takes the focus from the editor as it opens, as a real one does.
TEST_F(DBGrid, ARefusedEntryIsReportedOnceAndStaysInTheEditor) {
    Open(3);
    grid->CancelOnDeactivate = true;
    grid->OnSetFieldText = [](TObject&, TField&, const std::string& text) {
        throw Exception{"\"" + text + "\" is refused"};
    };
    QWidget& box = Show(*NewOwned<TCustomPanel>().Detach());
    Show(*window);
    std::vector<std::string> shown;
    bool inFront = false;  // the other window
    const TMessageBoxHandler bed = SetMessageBoxHandler([&](const TMessageBox& message) {
        shown.push_back(message.text);
        if (std::exchange(inFront, true)) return TModalResult::mrOk;
        Show(box);
        Show(*window);
        inFront = false;
        return TModalResult::mrOk;
    });
    Click(*grid, grid->GetCellBox({1, 0}).Center());
    TypeText("bad");
    ASSERT_TRUE(grid->EditorHasFocus());
    PressKey(TKey::Return);
    EXPECT_EQ(shown, std::vector<std::string>{"\"bad\" is refused"});
    EXPECT_TRUE(grid->Editing());
    EXPECT_TRUE(grid->EditorHasFocus());
    EXPECT_EQ(grid->Edit()->Text(), "bad");

    // A changed entry leaving for another window is settled again, and refused again.
    TypeText("ly");
    inFront = true;
    Show(box);
    EXPECT_EQ(shown.size(), 2U);
    EXPECT_EQ(grid->Edit()->Text(), "badly");
    SetMessageBoxHandler(bed);
}

TEST_F(DBGrid, InADialogEscapeCancelsTheRecordsEditBeforeItCancelsTheDialog) {
    dataSet.SetProvider(std::make_shared<TDataSetProvider>(Numbers(3)));
    dataSet.Open();
    source.SetDataSet(&dataSet);
    QDialog dialog;
    TDBGridView& listed = *New<TDBGridView>(nullptr);
    listed.SetBounds({0, 0, 300, 150});
    listed.SetDataSource(&source);
    auto* const layout = new QVBoxLayout{&dialog};
    layout->addWidget(new ControlHost{listed});
    Show(dialog);
    listed.SetFocus();
    listed.SetCol(1);

    TypeText("X");
    PressKey(TKey::Escape);  // ends the cell's edit; the record stays in its edit
    EXPECT_FALSE(listed.Editing());
    ASSERT_EQ(dataSet.State(), TDataSetState::dsEdit);
    EXPECT_TRUE(dialog.isVisible());
    PressKey(TKey::Escape);
    EXPECT_EQ(dataSet.State(), TDataSetState::dsBrowse);
    EXPECT_EQ(dataSet.FieldByName("NAME").AsString(), "Row 1");
    EXPECT_TRUE(dialog.isVisible());
    PressKey(TKey::Escape);
    EXPECT_FALSE(dialog.isVisible());
    listed.SetDataSource(nullptr);
}

}  // namespace
}  // namespace velmora
