// In-place cell editors on a plain tree widget, offscreen.
#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScreen>
#include <QScrollBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "desktop/common/dialogs/standard_commands.h"
#include "desktop/common/forms/base_forms.h"
#include "desktop/designer/inspector/tree_edit.h"
#include "platform/base/scope_exit.h"
#include "platform/controls/services/beep.h"
#include "platform/ui/qt_values.h"
#include "platform/ui/testing/ui_test_bed.h"

namespace velmora {
namespace {

constexpr TShiftState kCtrlHeld{TShift::ssCtrl};

class TestEditor;

struct Applied {
    std::vector<std::string> texts;
    std::vector<std::string> items{"aa", "abx", "abz", "b", "c"};
    TTreeEditButton button = TTreeEditButton::DropDown;
    std::function<void(TestEditor&)> onButton;
    std::function<void(std::string&)> onNextValue;  // a double click; in the inspector, the property's dialog
    std::function<void()> whileApplying;            // such as a message about the text
};

class TestEditor : public TVTCustomEditor {
public:
    TestEditor(Applied& applied, bool readOnly) : applied_{applied}, readOnly_{readOnly} {}

    void GetListItems(std::vector<std::string>& items) override { items = applied_.items; }
    void ButtonClick() override {
        if (applied_.onButton) applied_.onButton(*this);
    }
    void NextValue(std::string& text) override {
        if (applied_.onNextValue) applied_.onNextValue(text);
    }

protected:
    bool PrepareControl() override { return SetupEdit(readOnly_, readOnly_ ? 1 : 2, applied_.button); }
    bool ApplyText(const std::string& text) override {
        applied_.texts.push_back(text);
        if (applied_.whileApplying) applied_.whileApplying();
        return true;
    }

private:
    Applied& applied_;
    bool readOnly_;
};

class TreeEdit : public testing::Test, public UiTestBed {
protected:
    void SetUp() override {
        tree_.setColumnCount(1);
        for (const char* text : {"one", "two", "three"}) {
            auto* const item = new QTreeWidgetItem{&tree_, QStringList{text}};
            item->setFlags(item->flags() | Qt::ItemIsEditable);
        }
        delegate_ = new TTreeEditDelegate{tree_, [this](const QModelIndex&) -> std::unique_ptr<TVTCustomEditor> {
                                              return std::make_unique<TestEditor>(applied_, readOnly_);
                                          }};
        tree_.setItemDelegate(delegate_);
        tree_.resize(300, 200);
        Show(tree_);
    }

    TCustomTreeEdit& Open(int row) {
        tree_.setCurrentItem(tree_.topLevelItem(row));
        tree_.editItem(tree_.topLevelItem(row), 0);
        ProcessEvents();
        return *delegate_->Current()->Edit();
    }

    QTreeWidget tree_;
    TTreeEditDelegate* delegate_ = nullptr;
    Applied applied_;
    bool readOnly_ = false;
};

TEST_F(TreeEdit, EscapeNeverStoresAndEnterStoresOnlyAChangedText) {
    Open(0);
    TypeText("x");
    PressKey(TKey::Escape);
    EXPECT_TRUE(applied_.texts.empty());
    Open(0);
    PressKey(TKey::Return);
    EXPECT_TRUE(applied_.texts.empty()) << "unchanged";
    Open(0);
    TypeText("new");
    PressKey(TKey::Return);
    EXPECT_EQ(applied_.texts, (std::vector<std::string>{"new"}));
}

// The cell has no undo of its own; its text starts where the tree's does and ends short of the button, which is
// hot while the cursor is over the edit and takes the arrow cursor where the text has the text cursor.
TEST_F(TreeEdit, TheCellIgnoresUndoAndKeepsTheTreesTextPlace) {
    TCustomTreeEdit& edit = Open(0);
    TypeText("x");
    PressKey(KeyOf('Z'), kCtrlHeld);
    EXPECT_EQ(edit.text(), "x");
    const QMargins margins = edit.textMargins();
    EXPECT_EQ(margins.left(), TCustomTreeEdit::TextMargin(tree_));
    EXPECT_GT(margins.left(), 0);
    EXPECT_EQ(margins.right(), edit.ButtonRect().width() + 4);

    QEvent enter{QEvent::Enter};
    QApplication::sendEvent(&edit, &enter);
    EXPECT_TRUE(edit.Hot());
    QEvent leave{QEvent::Leave};
    QApplication::sendEvent(&edit, &leave);
    EXPECT_FALSE(edit.Hot());

    const auto hover = [&](QPoint at) {
        QMouseEvent move{QEvent::MouseMove, at, edit.mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier};
        QApplication::sendEvent(&edit, &move);
        return edit.cursor().shape();
    };
    EXPECT_TRUE(edit.hasMouseTracking());
    EXPECT_EQ(hover(edit.ButtonRect().center()), Qt::ArrowCursor);
    EXPECT_EQ(hover({margins.left() + 1, edit.height() / 2}), Qt::IBeamCursor);
}

// A view around the tree that takes Undo, as an editor window does.
class UndoingView : public QWidget, public ICommonActionTarget {
public:
    bool active = true;
    int undone = 0;
    bool IsActive() override { return active; }
    bool CanExecuteCommand(TCommonActionType /*command*/) override { return true; }
    void ExecuteCommand(TCommonActionType command) override { undone += command == TCommonActionType::Undo; }
    bool HandlesCommand(TCommonActionType command) override { return command == TCommonActionType::Undo; }
};

// A value that the list or a double click put into the cell waits to be stored as typing does: Undo neither reaches
// the view under it nor takes it back. A cell given back its stored text leaves Undo to the view again.
TEST_F(TreeEdit, AValueChosenButNotStoredHoldsUndoBackFromTheViewAsTypingDoes) {
    TExtendedForm form;
    auto* const outer = new UndoingView;
    auto* const inner = new UndoingView;  // the tree's own list, which leaves the commands while its cell is open
    inner->active = false;
    (new QVBoxLayout{&form})->addWidget(outer);
    (new QVBoxLayout{outer})->addWidget(inner);
    (new QVBoxLayout{inner})->addWidget(&tree_);
    const ScopeExit giveBack{[this] { tree_.setParent(nullptr); }};  // the fixture owns the tree
    TCommonUndo undo{&form};
    SetStandardLook(undo);  // Ctrl+Z
    form.addAction(&undo);
    Show(form);
    applied_.onNextValue = [](std::string& text) { text = "b"; };
    const auto choose = [&](TCustomTreeEdit& edit) {
        edit.DropDown();
        edit.ListBox()->setCurrentRow(3);
        PressKey(TKey::Return);
    };
    const auto doubleClick = [&](TCustomTreeEdit& edit) {
        const QPoint at{edit.textMargins().left() + 2, edit.height() / 2};
        QMouseEvent click{
            QEvent::MouseButtonDblClick, at, edit.mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier};
        QApplication::sendEvent(&edit, &click);
    };
    for (const auto& give : {std::function<void(TCustomTreeEdit&)>{choose}, std::function{doubleClick}}) {
        TCustomTreeEdit& edit = Open(0);
        give(edit);
        ASSERT_EQ(FromQt(edit.text()), "b");
        undo.Update();
        EXPECT_FALSE(undo.isEnabled());
        PressKey(KeyOf('Z'), kCtrlHeld);
        EXPECT_EQ(outer->undone, 0);
        EXPECT_EQ(FromQt(edit.text()), "b");
        PressKey(TKey::Return);
        EXPECT_EQ(applied_.texts.back(), "b");
    }

    applied_.onNextValue = [](std::string& text) { text = "one"; };
    TCustomTreeEdit& edit = Open(0);
    TypeText("x");
    doubleClick(edit);
    undo.Update();
    EXPECT_TRUE(undo.isEnabled()) << "the cell shows its stored text again";
}

TEST_F(TreeEdit, PlainArrowsStayInTheEditWithoutMovingTheRow) {
    Open(0);
    TypeText("x");
    for (const TKey key : {TKey::Down, TKey::Up, TKey::PageDown, TKey::PageUp}) PressKey(key);
    EXPECT_EQ(tree_.currentItem(), tree_.topLevelItem(0));
    ASSERT_NE(delegate_->Current(), nullptr);
    ASSERT_NE(delegate_->Current()->Edit(), nullptr);
    EXPECT_TRUE(delegate_->Current()->Edit()->isVisible());
    EXPECT_TRUE(applied_.texts.empty()) << "the edit is still open";
}

// A button's dialog takes the focus while it runs; what it chooses must still reach the cell.
TEST_F(TreeEdit, TheFocusTakenByAButtonsDialogKeepsTheEditForItsResult) {
    applied_.button = TTreeEditButton::Ellipsis;
    QLineEdit elsewhere{&tree_};
    elsewhere.show();
    applied_.onButton = [&](TestEditor& editor) {
        elsewhere.setFocus();
        ProcessEvents();
        ASSERT_NE(editor.Edit(), nullptr);
        editor.Edit()->setText("chosen");
        editor.Edit()->setFocus();
    };
    TCustomTreeEdit& edit = Open(0);
    const QPointF button = QRectF{edit.ButtonRect()}.center();
    QMouseEvent press{QEvent::MouseButtonPress, button,         edit.mapToGlobal(button),
                      Qt::LeftButton,           Qt::LeftButton, Qt::NoModifier};
    QMouseEvent release{
        QEvent::MouseButtonRelease, button, edit.mapToGlobal(button), Qt::LeftButton, Qt::NoButton, Qt::NoModifier};
    QCoreApplication::sendEvent(&edit, &press);
    QCoreApplication::sendEvent(&edit, &release);
    ProcessEvents();
    ASSERT_NE(delegate_->Current(), nullptr);
    ASSERT_EQ(delegate_->Current()->Edit(), &edit);
    PressKey(TKey::Return);
    EXPECT_EQ(applied_.texts, (std::vector<std::string>{"chosen"}));
}

// A double click on a listed value opens the property's dialog in the inspector: the edit outlives it too.
TEST_F(TreeEdit, TheFocusTakenByADialogOfADoubleClickKeepsTheEditForItsResult) {
    QLineEdit elsewhere{&tree_};
    elsewhere.show();
    applied_.onNextValue = [&](std::string& text) {
        elsewhere.setFocus();
        ProcessEvents();
        text = "abz";
    };
    TCustomTreeEdit& edit = Open(0);
    const QPointF inside{5, edit.height() / 2.0};
    QMouseEvent doubleClick{
        QEvent::MouseButtonDblClick, inside, edit.mapToGlobal(inside), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier};
    QCoreApplication::sendEvent(&edit, &doubleClick);
    ProcessEvents();
    ASSERT_NE(delegate_->Current(), nullptr);
    ASSERT_EQ(delegate_->Current()->Edit(), &edit);
    EXPECT_EQ(edit.text(), "abz");
}

// A message about the text takes the focus while it is open; once it is closed, the keys go on to the tree, not to
// the control that comes first in the window.
TEST_F(TreeEdit, AfterAMessageAboutTheTextTheTreeHasTheKeys) {
    QWidget window;
    auto* const first = new QLineEdit{&window};
    auto* const tree = new QTreeWidget{&window};
    tree->setGeometry(0, 30, 300, 150);
    auto* const item = new QTreeWidgetItem{tree, QStringList{"one"}};
    item->setFlags(item->flags() | Qt::ItemIsEditable);
    auto* const delegate = new TTreeEditDelegate{*tree, [this](const QModelIndex&) -> std::unique_ptr<TVTCustomEditor> {
                                                     return std::make_unique<TestEditor>(applied_, false);
                                                 }};
    tree->setItemDelegate(delegate);
    window.resize(300, 200);
    Show(window);
    QWidget message;
    applied_.whileApplying = [&] {
        Show(message);
        message.activateWindow();
        ProcessEvents();
        message.hide();
    };
    tree->setFocus();
    tree->setCurrentItem(item);
    tree->editItem(item, 0);
    ProcessEvents();
    TypeText("bad");
    PressKey(TKey::Return);
    window.activateWindow();
    ProcessEvents();
    EXPECT_EQ(applied_.texts, (std::vector<std::string>{"bad"}));
    EXPECT_EQ(QApplication::focusWidget(), tree)
        << "not " << (QApplication::focusWidget() == first ? "the first" : "any");
}

TEST_F(TreeEdit, TheListFindsByTheFirstLettersTypedAndStartsAfreshAfterAPause) {
    TCustomTreeEdit& edit = Open(0);
    edit.DropDown();
    ASSERT_TRUE(edit.DroppedDown());
    TypeText("ab");
    EXPECT_EQ(FromQt(edit.ListBox()->currentItem()->text()), "abx");
    AdvanceTime(std::chrono::milliseconds{2100});
    TypeText("c");
    EXPECT_EQ(FromQt(edit.ListBox()->currentItem()->text()), "c");
    PressKey(TKey::Return);
    EXPECT_FALSE(edit.DroppedDown());
    EXPECT_EQ(FromQt(edit.text()), "c");
}

// The list can be chosen from in one stroke: pressed on the button, dragged onto an entry and released there.
TEST_F(TreeEdit, ADragFromTheButtonIntoTheListChoosesWhereItIsReleased) {
    TCustomTreeEdit& edit = Open(0);
    const auto send = [&edit](QEvent::Type type, QPoint global, Qt::MouseButtons held) {
        const QPointF local = edit.mapFromGlobal(global);
        QMouseEvent event{type, local, QPointF{global}, Qt::LeftButton, held, Qt::NoModifier};
        QCoreApplication::sendEvent(&edit, &event);
        ProcessEvents();
    };
    send(QEvent::MouseButtonPress, edit.mapToGlobal(edit.ButtonRect().center()), Qt::LeftButton);
    ASSERT_TRUE(edit.DroppedDown());
    TTreeListBox& list = *edit.ListBox();
    const QPoint entry = list.viewport()->mapToGlobal(list.visualItemRect(list.item(3)).center());
    send(QEvent::MouseMove, entry, Qt::LeftButton);
    EXPECT_EQ(list.currentRow(), 3) << "the entry under the mouse is the current one";
    send(QEvent::MouseButtonRelease, entry, Qt::NoButton);
    EXPECT_FALSE(edit.DroppedDown());
    EXPECT_EQ(FromQt(edit.text()), "b");

    send(QEvent::MouseButtonPress, edit.mapToGlobal(edit.ButtonRect().center()), Qt::LeftButton);
    ASSERT_TRUE(edit.DroppedDown());
    send(QEvent::MouseMove, list.viewport()->mapToGlobal(list.visualItemRect(list.item(1)).center()), Qt::LeftButton);
    const QPoint beside = list.mapToGlobal(QPoint{list.width() + 20, 0});
    send(QEvent::MouseButtonRelease, beside, Qt::NoButton);
    EXPECT_FALSE(edit.DroppedDown()) << "a release outside closes the list";
    EXPECT_EQ(FromQt(edit.text()), "b") << "and takes nothing";
}

TEST_F(TreeEdit, AReadOnlyCellBeepsAtTypingButCtrlDownStillMoves) {
    readOnly_ = true;
    int beeps = 0;
    const TBeepHook saved = SetBeepHook([&] { ++beeps; });
    TCustomTreeEdit& edit = Open(0);
    EXPECT_EQ(edit.ButtonStyle(), TTreeEditButton::None);
    TypeText("z");
    EXPECT_EQ(beeps, 1);
    PressKey(TKey::Down, TShiftState{TShift::ssCtrl});
    EXPECT_EQ(tree_.currentItem(), tree_.topLevelItem(1));
    SetBeepHook(saved);
}

// The tree adds and removes rows with Insert and Delete: a cell that can't use them passes them on.
TEST_F(TreeEdit, InsertAndDeleteReachTheTreeWhenTheCellCannotUseThem) {
    struct KeyCounter : QObject {
        std::vector<std::pair<int, Qt::KeyboardModifiers>> keys;
        bool eventFilter(QObject* /*watched*/, QEvent* event) override {
            if (event->type() == QEvent::KeyPress) {
                const auto* const key = static_cast<QKeyEvent*>(event);
                if (key->key() == Qt::Key_Insert || key->key() == Qt::Key_Delete)
                    keys.emplace_back(key->key(), key->modifiers());
            }
            return false;
        }
    } counter;
    tree_.installEventFilter(&counter);
    Open(0);
    PressKey(TKey::Delete);
    PressKey(TKey::Insert);
    EXPECT_TRUE(counter.keys.empty()) << "an editable cell keeps both";
    PressKey(TKey::Insert, kCtrlHeld);
    ASSERT_EQ(counter.keys.size(), 1U);
    EXPECT_EQ(counter.keys[0], std::make_pair(int{Qt::Key_Insert}, Qt::KeyboardModifiers{Qt::ControlModifier}));

    readOnly_ = true;
    Open(1);
    PressKey(TKey::Delete);
    PressKey(TKey::Insert);
    EXPECT_EQ(counter.keys.size(), 3U);
    tree_.removeEventFilter(&counter);
}

TEST_F(TreeEdit, AtTheBottomOfTheScreenTheListOpensAbove) {
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    tree_.window()->move(screen.left() + 10, screen.bottom() - 70);
    ProcessEvents();
    TCustomTreeEdit& edit = Open(2);
    edit.DropDown();
    ASSERT_TRUE(edit.DroppedDown());
    const int editTop = edit.mapToGlobal(QPoint{0, 0}).y();
    ASSERT_GT(editTop + edit.height() + edit.ListBox()->height(), screen.bottom()) << "no room below";
    EXPECT_LE(edit.ListBox()->geometry().bottom(), editTop);
}

// A list wider than its narrow cell shows its longest entry whole, without a horizontal scroll bar over the last row.
TEST_F(TreeEdit, TheListIsWideEnoughForItsLongestEntry) {
    applied_.items = {"BOOL", "DATE_AND_TIME", "LREAL"};
    tree_.header()->setStretchLastSection(false);
    tree_.setColumnWidth(0, 40);
    TCustomTreeEdit& edit = Open(0);
    edit.DropDown();
    ASSERT_TRUE(edit.DroppedDown());
    TTreeListBox& list = *edit.ListBox();
    ProcessEvents();
    EXPECT_GT(list.width(), edit.width()) << "the entries are wider than the cell";
    EXPECT_FALSE(list.horizontalScrollBar()->isVisible());
    EXPECT_GE(list.viewport()->width(), list.sizeHintForColumn(0));
}

}  // namespace
}  // namespace velmora
