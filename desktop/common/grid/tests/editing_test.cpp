#include <gmock/gmock.h>

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "desktop/common/grid/grid_edit.h"
#include "desktop/common/grid/grid_view.h"
#include "platform/base/exception.h"
#include "platform/controls/services/beep.h"
#include "platform/ui/control_host.h"
#include "platform/ui/testing/ui_test_bed.h"

namespace velmora {
namespace {

// Two editable columns over a stored table of texts; the second takes numbers only.
class GridEditing : public testing::Test, public UiTestBed {
protected:
    GridEditing() {
        grid->SetBounds({0, 0, 300, 200});
        grid->Columns().BeginUpdate();
        grid->Columns().Add().SetCaption("Name");
        grid->Columns().Add().SetCaption("Value");
        grid->Columns().EndUpdate();
        grid->Rows().SetCount(3);
        grid->SetAllowEdit(true);
        grid->OnGetCellText = [this](TObject&, TGridCell cell, std::string& value) {
            value = texts[cell.Row][cell.Col];
        };
        grid->OnSetEditText = [this](TObject&, TGridCell cell, std::string& value) {
            if (cell.Col == 1 && value.find_first_not_of("0123456789") != std::string::npos)
                throw Exception{"not a number"};
            texts[cell.Row][cell.Col] = value;
        };
        Show(*grid);
        grid->SetFocus();
        grid->SetCursorSelected(true);
    }

    std::string texts[3][2] = {{"a", "1"}, {"b", "2"}, {"c", "3"}};
    Owned<TGridView> grid = NewOwned<TGridView>();
};

TEST_F(GridEditing, TypingOpensTheEditorAndEnterStoresTheText) {
    TypeText("x");
    ASSERT_TRUE(grid->Editing());
    EXPECT_EQ(grid->Edit()->Text(), "x");
    PressKey(TKey::Return);
    EXPECT_FALSE(grid->Editing());
    EXPECT_EQ(texts[0][0], "x");
    EXPECT_TRUE(grid->Focused());
}

TEST_F(GridEditing, EscapeDropsTheEditAndFiresEditCanceled) {
    int canceled = 0;
    grid->OnEditCanceled = [&](TObject&, TGridCell) { ++canceled; };
    PressKey(TKey::F2);
    TypeText("zz");
    PressKey(TKey::Escape);
    EXPECT_FALSE(grid->Editing());
    EXPECT_EQ(texts[0][0], "a");
    EXPECT_EQ(canceled, 1);
}

TEST_F(GridEditing, ARefusedValueKeepsTheEditorOpenOnItsCell) {
    grid->SetCol(1);
    PressKey(TKey::F2);
    TypeText("abc");
    PressKey(TKey::Down);
    ASSERT_EQ(messageBoxes.size(), 1u);
    EXPECT_EQ(messageBoxes[0].text, "not a number");
    EXPECT_TRUE(grid->Editing());
    EXPECT_EQ(grid->CursorCell(), (TGridCell{1, 0}));
    EXPECT_EQ(grid->Edit()->Text(), "abc");
    EXPECT_EQ(texts[0][1], "1");
}

TEST_F(GridEditing, ReadOnlyColumnsAndAMaxLengthOfMinusOneGiveAReadOnlyEditor) {
    grid->Columns()[0].SetMaxLength(-1);
    PressKey(TKey::F2);
    ASSERT_TRUE(grid->Editing());
    EXPECT_TRUE(grid->Edit()->ReadOnly());
    grid->SetEditing(false);
    grid->SetReadOnly(true);
    grid->Columns()[0].SetEditStyle(TGridEditStyle::geEllipsis);
    PressKey(TKey::F2);
    EXPECT_FALSE(grid->Edit()->ButtonShown());
}

TEST_F(GridEditing, APickListOffersTheColumnsItemsAndTakesTheChoice) {
    texts[0][0] = "one";
    grid->Columns()[0].SetEditStyle(TGridEditStyle::gePickList);
    grid->Columns()[0].PickList().SetLines({"one", "two"});
    PressKey(TKey::F2);
    ASSERT_TRUE(grid->Edit()->ButtonShown());
    int closeUps = 0;
    grid->OnEditCloseUpEx = [&](TObject&, TGridCell, const TStringList& items, int index, std::string& text, bool&) {
        EXPECT_EQ(items.Count(), 2);
        EXPECT_EQ(text, items[index]);
        ++closeUps;
    };
    menuChoice = "two";
    PressKey(TKey::Down, {TShift::ssAlt});
    ASSERT_EQ(menus.size(), 1u);
    EXPECT_EQ(menus[0].size(), 2u);
    // The entry that the cell holds is where the keys start, so that Enter keeps it.
    EXPECT_TRUE(menus[0][0].active && menus[0][0].checked);
    EXPECT_FALSE(menus[0][1].active);
    EXPECT_EQ(closeUps, 1);
    EXPECT_EQ(grid->Edit()->Text(), "two");
    EXPECT_FALSE(grid->Edit()->DroppedDown());
    PressKey(TKey::Return);
    EXPECT_EQ(texts[0][0], "two");
}

}  // namespace
}  // namespace velmora

#include "desktop/common/grid/edit_mask.h"

namespace velmora {
namespace {

TEST(EditMask, EachPlaceTakesItsClassTheCaseRuleAppliesAndLiteralsAreTypedForTheUser) {
    struct Case {
        const char* mask;
        int position;
        char typed;
        std::optional<std::string> result;
    };
    const Case cases[] = {
        {"", 5, 'x', "x"},
        {"00:00;1;_", 0, '7', "7"},
        {"00:00;1;_", 1, 'a', std::nullopt},
        {"00:00;1;_", 2, ':', ":"},
        {"00:00;1;_", 2, '5', ":5"},
        {"00:00;1;_", 2, 'x', std::nullopt},
        {"00\\-\\-00", 2, '4', "--4"},
        {"(000)_000", 4, '8', ") 8"},
        {">LL", 1, 'q', "Q"},
        {"<L", 0, 'Q', "q"},
        {"!9#", 1, '-', "-"},
        {"\\A0", 0, 'A', "A"},
        {"\\A0", 0, 'b', std::nullopt},
        {"00", 2, '1', std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MaskedInput(c.mask, c.position, c.typed), c.result) << c.mask << " at " << c.position;
}

}  // namespace
}  // namespace velmora

namespace velmora {
namespace {

TEST_F(GridEditing, AnEditorThatWantsReturnsKeepsEnterAsALineBreak) {
    grid->Columns()[0].SetWantReturns(true);
    PressKey(TKey::F2);
    PressKey(TKey::End);
    PressKey(TKey::Return);
    TypeText("z");
    EXPECT_TRUE(grid->Editing());
    EXPECT_EQ(grid->Edit()->Text(), "a\r\nz");
}

TEST_F(GridEditing, TheMaskTypesItsLiteralsAndARefusedKeyBeeps) {
    int beeps = 0;
    const TBeepHook sound = SetBeepHook([&] { ++beeps; });
    grid->OnGetEditMask = [](TObject&, TGridCell, std::string& mask) { mask = "00:00;1;_"; };
    grid->OnEditAcceptKey = [](TObject&, TGridCell, char key, bool& accept) { accept = key != '9'; };
    PressKey(TKey::F2);
    TypeText("123x9");
    EXPECT_EQ(grid->Edit()->Text(), "12:3");
    EXPECT_EQ(beeps, 2);
    grid->SetReadOnly(true);
    TypeText("4");
    EXPECT_EQ(grid->Edit()->Text(), "12:3");
    EXPECT_EQ(beeps, 3);
    SetBeepHook(sound);
}

TEST_F(GridEditing, AClickOnTheEditorRightAfterOneOnTheGridIsADoubleClick) {
    int presses = 0;
    grid->Columns()[0].SetEditStyle(TGridEditStyle::geEllipsis);
    grid->OnEditButtonPress = [&](TObject&, TGridCell) { ++presses; };
    grid->SetAlwaysEdit(true);
    ASSERT_TRUE(grid->Editing());
    Click(*grid, grid->GetCellBox({0, 1}).Center());
    ASSERT_EQ(grid->EditorCell(), (TGridCell{0, 1}));
    TCustomGridEdit& edit = *grid->Edit();
    Click(edit, {4, edit.Height() / 2});
    EXPECT_EQ(presses, 1);
    Click(edit, {4, edit.Height() / 2});
    EXPECT_EQ(presses, 1);
}

TEST_F(GridEditing, AnEllipsisPressCountsOnlyWhenReleasedOverTheButton) {
    int presses = 0;
    grid->Columns()[0].SetEditStyle(TGridEditStyle::geEllipsis);
    grid->OnEditButtonPress = [&](TObject&, TGridCell) { ++presses; };
    PressKey(TKey::F2);
    TCustomGridEdit& edit = *grid->Edit();
    const TPoint button = edit.ButtonBox().Center();
    Click(edit, button);
    EXPECT_EQ(presses, 1);
    Drag(edit, button, {2, button.y});
    EXPECT_EQ(presses, 1);
}

// A grid on a dialog, as the property lists hold it: the dialog frees the grid with its widget.
TEST_F(GridEditing, InADialogEscapeEndsAnOpenEditFirstAndThenCancelsTheDialog) {
    QDialog dialog;
    TGridView& listed = *New<TGridView>(nullptr);
    listed.SetBounds({0, 0, 200, 100});
    listed.Columns().Add().SetCaption("Name");
    listed.Rows().SetCount(2);
    listed.SetAllowEdit(true);
    auto* const layout = new QVBoxLayout{&dialog};
    layout->addWidget(new ControlHost{listed});
    Show(dialog);
    listed.SetFocus();
    listed.SetCursorSelected(true);

    TypeText("x");
    ASSERT_TRUE(listed.Editing());
    PressKey(TKey::Escape);
    EXPECT_FALSE(listed.Editing());
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_TRUE(listed.Focused());
    PressKey(TKey::Escape);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
}

// A list that cannot be edited leaves Enter to its dialog, whose default button chooses the row; an editable one
// opens its editor instead.
TEST_F(GridEditing, InADialogEnterOnAListThatCannotBeEditedPressesTheDefaultButton) {
    for (const bool editable : {false, true}) {
        QDialog dialog;
        TGridView& listed = *New<TGridView>(nullptr);
        listed.SetBounds({0, 0, 200, 100});
        listed.Columns().Add().SetCaption("Name");
        listed.Rows().SetCount(2);
        listed.SetRowSelect(!editable);
        listed.SetAllowEdit(editable);
        auto* const ok = new QPushButton{"OK", &dialog};
        ok->setDefault(true);
        QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
        auto* const layout = new QVBoxLayout{&dialog};
        layout->addWidget(new ControlHost{listed});
        layout->addWidget(ok);
        Show(dialog);
        listed.SetFocus();
        listed.SetCursorSelected(true);

        PressKey(TKey::Return);
        EXPECT_EQ(listed.Editing(), editable);
        EXPECT_EQ(dialog.isVisible(), editable);
        EXPECT_EQ(dialog.result(), editable ? QDialog::Rejected : QDialog::Accepted);
    }
}

// A dialog's grid that answers a refused text with a message of its own and ends the edit: once the message is
// closed, the keys go on to the grid, not to the control that comes first in the dialog.
TEST_F(GridEditing, AfterAMessageAboutTheTextTheGridHasTheKeys) {
    QDialog dialog;
    auto* const first = new QLineEdit{&dialog};
    TGridView& listed = *New<TGridView>(nullptr);
    listed.SetBounds({0, 0, 200, 100});
    listed.Columns().Add().SetCaption("Name");
    listed.Rows().SetCount(2);
    listed.SetAllowEdit(true);
    QWidget message;
    listed.OnSetEditText = [&](TObject&, TGridCell, std::string&) {
        Show(message);
        message.activateWindow();
        ProcessEvents();
        message.hide();
    };
    auto* const layout = new QVBoxLayout{&dialog};
    layout->addWidget(first);
    layout->addWidget(new ControlHost{listed});
    Show(dialog);
    listed.SetFocus();
    listed.SetCursorSelected(true);

    TypeText("x");
    ASSERT_TRUE(listed.Editing());
    PressKey(TKey::Return);
    dialog.activateWindow();
    ProcessEvents();
    EXPECT_FALSE(listed.Editing());
    EXPECT_TRUE(listed.Focused());
    EXPECT_NE(QApplication::focusWidget(), first);
}

}  // namespace
}  // namespace velmora
