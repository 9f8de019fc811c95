#include "desktop/common/datatree/views/list_view.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QMenuBar>
#include <QVBoxLayout>

#include "desktop/common/datatree/views/tests/click_renames.h"
#include "desktop/common/datatree/views/tests/test_tree.h"
#include "desktop/common/datatree/views/tree_view.h"
#include "platform/ui/qt_values.h"
#include "platform/ui/testing/ui_test_bed.h"

namespace velmora {
namespace {
class ListView : public ::testing::Test, public UiTestBed {
protected:
    void SetUp() override {
        tree.children = {{"", {"A", "B"}}, {"A", {"A1", "A2", "A3"}}, {"A1", {}}};
        source = NewOwned<TTestTreeSource>(&tree);
        treeView.ShowFirstLevel = false;
        treeView.SetDataSource(source.Get());
        list.SetColumns({"Name", "Description"});
        list.SetDataTree(&treeView);
        list.resize(300, 300);
        Show(list);
    }

    void Open(std::string_view name) {
        treeView.NodeOf(Find(name))->setExpanded(true);
        treeView.SelectNode(treeView.NodeOf(Find(name)));
    }

    TDataTreeItem* Find(std::string_view name) {
        return source->GetRootItem()->FindItemText(
            std::string{name}, TDataTreeFindParam::fpItemName,
            {TDataTreeFindOption::foWholeWord, TDataTreeFindOption::foMatchCase});
    }

    std::vector<std::string> Rows() {
        std::vector<std::string> rows;
        for (int row = 0; row < list.model()->rowCount(); ++row) {
            rows.push_back(FromQt(list.model()->index(row, 0).data().toString()));
        }
        return rows;
    }

    TestTree tree;
    Owned<TTestTreeSource> source;
    TDataTreeView treeView;
    TDataListView list;
};

TEST_F(ListView, ListsEveryVisibleChildOfTheTreeSelection) {
    Open("A");
    EXPECT_EQ(Rows(), (std::vector<std::string>{"A1", "A2", "A3"}));
    Find("A2")->SetCapability(TDataTreeCapability::ShownInTree, false);
    Find("A3")->SetVisible(false);
    EXPECT_EQ(Rows(), (std::vector<std::string>{"A1", "A2"}));

    // B has no children for the tree: the list is where they are loaded.
    tree.children["B"] = {"B1"};
    treeView.SelectNode(treeView.NodeOf(Find("B")));
    EXPECT_EQ(Rows(), (std::vector<std::string>{"B1"}));
}

// As in the tree, the click that gives the list the keys does not rename the selected row; the next one does.
TEST_F(ListView, AClickOnTheSelectedRowRenamesItOnlyWhenTheKeysWereInTheListAlready) {
    source->SetReadOnly(false);
    QWidget window;
    auto* const layout = new QVBoxLayout{&window};
    auto* const rows = new TClickRenames<TDataListView>{&window};
    auto* const editor = new QLineEdit{&window};
    layout->addWidget(rows);
    layout->addWidget(editor);
    rows->SetColumns({"Name", "Description"});
    rows->SetDataTree(&treeView);
    Open("A");
    Show(window);
    Find("A2")->SetCapability(TDataTreeCapability::Rename, true);
    ASSERT_TRUE(rows->SelectItem(Find("A2")));
    const QPoint onA2 = rows->visualRect(rows->model()->index(1, 0)).center();

    editor->setFocus();
    ProcessEvents();
    ASSERT_TRUE(editor->hasFocus());
    rows->ClickAt(onA2);
    EXPECT_TRUE(rows->hasFocus());
    EXPECT_EQ(rows->clickRenames, (std::vector<bool>{false}));
    rows->ClickAt(onA2);
    EXPECT_EQ(rows->clickRenames, (std::vector<bool>{false, true}));
    EXPECT_TRUE(ProcessEventsUntil([&] { return rows->IsEditingText(); }));
}

// The menu bar worked by the keyboard takes the keys only on loan: the view that gave them still answers for the
// commands of its menus, and no longer once they have gone on to another widget.
TEST_F(ListView, TheMenuBarWorkedByTheKeyboardLeavesTheViewsActive) {
    QWidget window;
    auto* const layout = new QVBoxLayout{&window};
    auto* const bar = new QMenuBar{&window};
    bar->addMenu(QStringLiteral("File"));
    layout->setMenuBar(bar);
    auto* const navigator = new TDataTreeView{&window};
    navigator->ShowFirstLevel = false;
    navigator->SetDataSource(source.Get());
    auto* const rows = new TDataListView{&window};
    rows->SetDataTree(navigator);
    auto* const other = new QLineEdit{&window};
    for (QWidget* const widget : std::initializer_list<QWidget*>{navigator, rows, other}) layout->addWidget(widget);
    Show(window);
    navigator->NodeOf(Find("A"))->setExpanded(true);
    navigator->SelectNode(navigator->NodeOf(Find("A")));
    ASSERT_TRUE(ProcessEventsUntil([&] { return rows->model()->rowCount() > 0; }));
    rows->FocusItem(0, true);
    ASSERT_NE(rows->GetSelectedItem(), nullptr);

    for (QWidget* const view : std::initializer_list<QWidget*>{rows, navigator}) {
        view->setFocus();
        ProcessEvents();
        bar->setFocus(Qt::MenuBarFocusReason);
        ProcessEvents();
        ASSERT_TRUE(bar->hasFocus());
        EXPECT_EQ(rows->IsActive(), view == rows);
        EXPECT_EQ(navigator->IsActive(), view == navigator);
        EXPECT_EQ(rows->GetSelectedItem(IDataTreeView::kFocusedOnly) != nullptr, view == rows);
    }
    other->setFocus();
    ProcessEvents();
    EXPECT_FALSE(navigator->IsActive());
    EXPECT_FALSE(rows->IsActive());
}

TEST_F(ListView, ARefillKeepsTheSelectedRowByItsCaption) {
    Open("A");
    list.FocusItem(1, true);
    tree.children["A"] = {"A0", "A1", "A2"};
    source->Refresh(false);
    ASSERT_NE(list.GetSelectedItem(), nullptr);
    EXPECT_EQ(list.GetSelectedItem()->ItemName(), "A2");
    EXPECT_EQ(Rows(), (std::vector<std::string>{"A0", "A1", "A2"}));

    Find("A")->Changed(true);
    EXPECT_EQ(list.GetSelectedItem()->ItemName(), "A2");
}

TEST_F(ListView, EnterOpensTheRowsNodeAndBackspaceGoesUp) {
    std::vector<std::string> opened;
    list.OnOpenTreeNode = [&](TTreeNode* node) { opened.push_back(FromQt(node->text(0))); };
    Open("A");
    list.setFocus();
    list.FocusItem(0, true);
    PressKey(TKey::Return);
    EXPECT_EQ(opened, (std::vector<std::string>{"A1"}));
    EXPECT_EQ(treeView.GetSelectedItem(), Find("A1"));

    PressKey(TKey::Back);
    EXPECT_EQ(treeView.GetSelectedItem(), Find("A"));
    PressKey(TKey::Back);  // a top-level node has nowhere to go
    EXPECT_EQ(treeView.GetSelectedItem(), Find("A"));
    EXPECT_EQ(opened, (std::vector<std::string>{"A1", "A"}));
}

TEST_F(ListView, SearchesRowsWithoutWrappingAround) {
    Open("A");
    list.FocusItem(1, true);
    EXPECT_TRUE(list.FindText("A3", {TFindOption::frDown}, false));
    EXPECT_EQ(list.SelectedRow(), 2);
    EXPECT_FALSE(list.FindText("A1", {TFindOption::frDown}, false));
    EXPECT_TRUE(list.FindText("A1", {}, false));
    EXPECT_EQ(list.SelectedRow(), 0);
    EXPECT_FALSE(list.FindText("x", {TFindOption::frDown}, true));
}

TEST_F(ListView, SelectAllRunsOnlyWhileSomeRowsAreLeftOut) {
    Open("A");
    EXPECT_FALSE(list.CanExecuteCommand(TCommonActionType::SelectAll));  // no row selected yet
    list.FocusItem(0, true);
    EXPECT_TRUE(list.CanExecuteCommand(TCommonActionType::SelectAll));
    EXPECT_FALSE(list.HandlesCommand(TCommonActionType::SelectAll));
    list.ExecuteCommand(TCommonActionType::SelectAll);
    EXPECT_EQ(list.GetSelCount(), 3);
    EXPECT_FALSE(list.CanExecuteCommand(TCommonActionType::SelectAll));
    EXPECT_FALSE(list.CanExecuteCommand(TCommonActionType::Find));
}

}  // namespace
}  // namespace velmora
