#include <gtest/gtest.h>
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLineEdit>
#include <QVBoxLayout>

#include "desktop/common/dialogs/standard_commands.h"
#include "desktop/common/forms/base_forms.h"
#include "platform/os/cp1251.h"
#include "platform/ui/testing/ui_test_bed.h"

namespace velmora {
namespace {

// A view that takes the commands while it says so.
class View : public QWidget, public ICommonActionTarget {
public:
    bool active = true;
    TCommonActionType refused = TCommonActionType::Find;
    std::vector<TCommonActionType> executed;

    bool IsActive() override { return active; }
    bool CanExecuteCommand(TCommonActionType command) override { return command != TCommonActionType::Paste; }
    void ExecuteCommand(TCommonActionType command) override { executed.push_back(command); }
    bool HandlesCommand(TCommonActionType command) override { return command != refused; }
};

class StandardCommands : public testing::Test, public UiTestBed {
protected:
    StandardCommands() {
        auto* const layout = new QVBoxLayout{&form};
        layout->addWidget(outer);
        outer->setLayout(new QVBoxLayout);
        outer->layout()->addWidget(view);
        view->setLayout(new QVBoxLayout);
        view->layout()->addWidget(inner);
        layout->addWidget(edit);
        Show(form);
    }

    TExtendedForm form;
    View* outer = new View;  // as an editor window around its text view
    View* view = new View;
    QLineEdit* inner = new QLineEdit{"inside"};
    QLineEdit* edit = new QLineEdit{"hello world"};
    TCommonCopy copy{&form};
    TCommonCut cut{&form};
    TCommonSelectAll selectAll{&form};
    TCommonFind find{&form};
    TCommonPaste paste{&form};
};

TEST_F(StandardCommands, AFocusedEditCopiesWhenNoViewTakesTheCommand) {
    edit->setFocus();
    edit->setSelection(0, 5);
    ProcessEvents();
    copy.Update();
    ASSERT_TRUE(copy.isEnabled());
    copy.trigger();
    EXPECT_EQ(QApplication::clipboard()->text(), "hello");
    EXPECT_TRUE(view->executed.empty());
}

TEST_F(StandardCommands, EditRulesFollowReadOnlyAndTheSelection) {
    edit->setFocus();
    edit->setReadOnly(true);
    edit->setSelection(0, 5);
    ProcessEvents();
    cut.Update();
    EXPECT_FALSE(cut.isEnabled());
    copy.Update();
    EXPECT_TRUE(copy.isEnabled());
    edit->selectAll();
    selectAll.Update();
    EXPECT_FALSE(selectAll.isEnabled());
    edit->deselect();
    selectAll.Update();
    EXPECT_TRUE(selectAll.isEnabled());
}

TEST_F(StandardCommands, AnActiveViewAroundTheFocusDecidesAlone) {
    inner->setFocus();
    inner->selectAll();
    ProcessEvents();
    copy.Update();
    ASSERT_TRUE(copy.isEnabled());
    copy.trigger();
    EXPECT_EQ(view->executed, std::vector{TCommonActionType::Copy});
    paste.Update();
    EXPECT_FALSE(paste.isEnabled());
    find.Update();
    EXPECT_FALSE(find.isEnabled());

    view->active = false;  // the edit inside takes it again
    selectAll.Update();
    EXPECT_FALSE(selectAll.isEnabled());
}

TEST_F(StandardCommands, ACommandTheActiveViewLeavesGoesOnToTheViewAroundIt) {
    outer->refused = TCommonActionType::None;
    inner->setFocus();
    ProcessEvents();
    find.Update();
    ASSERT_TRUE(find.isEnabled());
    find.trigger();
    EXPECT_EQ(outer->executed, std::vector{TCommonActionType::Find});
    EXPECT_TRUE(view->executed.empty());
}

// An edit with no history of its own: it leaves its undo key to the window, as a cell of an inspector does.
class NoHistoryEdit : public QLineEdit {
protected:
    bool event(QEvent* event) override {
        if (event->type() == QEvent::ShortcutOverride && static_cast<QKeyEvent*>(event)->matches(QKeySequence::Undo)) {
            event->ignore();
            return true;
        }
        return QLineEdit::event(event);
    }
};

// Undo in such an edit is the view's while the edit holds no typing, and nobody's while it does: the view's undo never
// runs under text not stored yet, nor does the edit take its typing back.
TEST_F(StandardCommands, AnEditWithoutAHistoryLeavesUndoToTheViewUnlessItHoldsTyping) {
    auto* const cell = new NoHistoryEdit;
    view->layout()->addWidget(cell);
    view->active = false;  // a list does not take the commands while its cell is open
    TCommonUndo undo{&form};
    cell->setFocus();
    ProcessEvents();
    undo.Update();
    ASSERT_TRUE(undo.isEnabled());
    undo.trigger();
    EXPECT_EQ(outer->executed, std::vector{TCommonActionType::Undo});

    TypeText("a");
    ASSERT_EQ(cell->text(), "a");
    undo.Update();
    EXPECT_FALSE(undo.isEnabled());
    undo.trigger();
    EXPECT_EQ(outer->executed.size(), 1u);
    EXPECT_EQ(cell->text(), "a");
}

TEST_F(StandardCommands, TheStandardLookGivesCaptionAndShortcut) {
    SetStandardLook(copy);
    EXPECT_EQ(copy.iconText().toStdString(), ToUtf8("Копировать"_cp));
    EXPECT_EQ(copy.statusTip().toStdString(), ToUtf8("Копирование выделенного элемента в буфер обмена"_cp));
    ASSERT_EQ(copy.ShortCuts().size(), 1u);
    EXPECT_EQ(FindCommonActionLook(TCommonActionType::Redo), nullptr);
}

}  // namespace
}  // namespace velmora
