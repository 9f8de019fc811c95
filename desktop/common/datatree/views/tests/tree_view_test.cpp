#include "desktop/common/datatree/views/tree_view.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QVBoxLayout>
#include <map>
#include <set>

#include "desktop/common/datatree/views/tests/click_renames.h"
#include "desktop/common/datatree/views/tests/test_tree.h"
#include "platform/ui/qt_values.h"
#include "platform/ui/testing/ui_test_bed.h"

namespace velmora {
namespace {

class TreeView : public ::testing::Test, public UiTestBed {
protected:
    void SetUp() override {
        tree.children = {{"", {"A", "B"}}, {"A", {"A1", "A2"}}, {"A1", {"A11"}}, {"A2", {}}};
        source = NewOwned<TTestTreeSource>(&tree);
        view.ShowFirstLevel = false;
        view.resize(300, 400);
        Show(view);
    }

    std::vector<std::string> Texts(QTreeWidgetItem* parent) {
        std::vector<std::string> texts;
        if (parent == nullptr) parent = view.invisibleRootItem();
        for (int i = 0; i < parent->childCount(); ++i) texts.push_back(FromQt(parent->child(i)->text(0)));
        return texts;
    }

    QTreeWidgetItem* Node(std::string_view name) { return view.NodeOf(Find(name)); }

    TDataTreeItem* Find(std::string_view name) {
        return source->GetRootItem()->FindItemText(
            std::string{name}, TDataTreeFindParam::fpItemName,
            {TDataTreeFindOption::foWholeWord, TDataTreeFindOption::foMatchCase});
    }

    TestTree tree;
    Owned<TTestTreeSource> source;
    TDataTreeView view;
};

TEST_F(TreeView, NodesWithUnloadedChildrenGetAPlaceholderUntilExpanded) {
    view.SetDataSource(source.Get());
    EXPECT_EQ(Texts(nullptr), (std::vector<std::string>{"A", "B"}));
    QTreeWidgetItem* a = Node("A");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(Texts(a), (std::vector<std::string>{"?"}));
    EXPECT_TRUE(TDataTreeView::IsPlaceholder(a->child(0)));
    EXPECT_EQ(Node("B")->childCount(), 0);
    EXPECT_EQ(tree.loads, 1);

    a->setExpanded(true);
    EXPECT_EQ(Texts(a), (std::vector<std::string>{"A1", "A2"}));
    EXPECT_EQ(Texts(a->child(0)), (std::vector<std::string>{"?"}));
    EXPECT_EQ(a->child(1)->childCount(), 1);  // A2 has children to load, though none will come
    EXPECT_EQ(tree.loads, 2);
}

TEST_F(TreeView, AFailedLoadIsShownOnceAndTheNodeCanBeExpandedAgain) {
    tree.failing.insert("A");
    view.SetDataSource(source.Get());
    QTreeWidgetItem* a = Node("A");
    bool openWhileLoading = false;
    tree.onLoad = [&](const std::string&) { openWhileLoading = a->isExpanded(); };
    a->setExpanded(true);
    EXPECT_FALSE(openWhileLoading);  // the placeholder is not shown open behind the message
    EXPECT_FALSE(a->isExpanded());
    EXPECT_EQ(Texts(a), (std::vector<std::string>{"?"}));
    ASSERT_EQ(messageBoxes.size(), 1u);
    EXPECT_EQ(messageBoxes[0].text, "cannot load A");

    tree.failing.clear();
    a->setExpanded(true);
    EXPECT_TRUE(a->isExpanded());
    EXPECT_EQ(Texts(a), (std::vector<std::string>{"A1", "A2"}));
    EXPECT_EQ(messageBoxes.size(), 1u);
}

TEST_F(TreeView, FollowsTheSourceWhenChildrenComeAndGo) {
    view.SetDataSource(source.Get());
    Node("A")->setExpanded(true);
    tree.children["A"] = {"A0", "A2", "A3"};
    source->Refresh(false);
    EXPECT_EQ(Texts(Node("A")), (std::vector<std::string>{"A0", "A2", "A3"}));
    Find("A3")->SetItemName("Z");
    EXPECT_EQ(Texts(Node("A")), (std::vector<std::string>{"A0", "A2", "Z"}));
    Find("A0")->Free();
    EXPECT_EQ(Texts(Node("A")), (std::vector<std::string>{"A2", "Z"}));
}

TEST_F(TreeView, AReorderKeepsExpandedNodesOpenAndANodeThatLostItsChildrenFolds) {
    view.SetDataSource(source.Get());
    Node("A")->setExpanded(true);
    Node("A1")->setExpanded(true);
    tree.children[""] = {"B", "A"};
    tree.children["A"] = {"A2", "A1"};
    source->Refresh(false);
    EXPECT_EQ(Texts(nullptr), (std::vector<std::string>{"B", "A"}));
    EXPECT_EQ(Texts(Node("A")), (std::vector<std::string>{"A2", "A1"}));
    EXPECT_TRUE(Node("A")->isExpanded());
    EXPECT_TRUE(Node("A1")->isExpanded());
    EXPECT_FALSE(Node("A2")->isExpanded());

    tree.children["A1"] = {};
    source->Refresh(false);
    EXPECT_EQ(Node("A1")->childCount(), 0);
    EXPECT_FALSE(Node("A1")->isExpanded());
    EXPECT_TRUE(Node("A")->isExpanded());
}

TEST_F(TreeView, ManyChildrenGoneTakeTheirOpenNodesWithThem) {
    std::vector<std::string>& names = tree.children["A"];
    names.clear();
    for (int i = 0; i < 40; ++i) names.push_back("N" + std::to_string(i));
    for (int i = 0; i < 40; i += 10) tree.children["N" + std::to_string(i)] = {"leaf of N" + std::to_string(i)};
    view.SetDataSource(source.Get());
    Node("A")->setExpanded(true);
    Node("N0")->setExpanded(true);
    Node("N30")->setExpanded(true);
    Node("N10")->setExpanded(true);
    names.erase(names.begin() + 1, names.begin() + 30);  // N0 stays, N10 and N20 go with most others
    source->Refresh(false);
    EXPECT_EQ(Node("A")->childCount(), 11);
    EXPECT_TRUE(Node("N0")->isExpanded());
    EXPECT_TRUE(Node("N30")->isExpanded());
    EXPECT_EQ(Find("N10"), nullptr);
}

// A refresh that takes many rows away opens the open nodes again; one whose children the same refresh dropped folds and
// loads them when it is opened.
TEST_F(TreeView, AnOpenNodeWhoseChildrenARefreshDroppedLoadsThemWhenOpened) {
    std::vector<std::string>& top = tree.children[""];
    for (int i = 0; i < 20; ++i) top.push_back("X" + std::to_string(i));
    tree.children["B"] = {"B1"};
    view.SetDataSource(source.Get());
    Node("A")->setExpanded(true);
    Node("B")->setExpanded(true);
    top = {"A", "B"};
    tree.onLoad = [&](const std::string& name) {
        if (name == "B") Find("A")->ClearItems();
    };
    source->Refresh(false);
    tree.onLoad = nullptr;
    QTreeWidgetItem* a = Node("A");
    ASSERT_NE(a, nullptr);
    ASSERT_GT(a->childCount(), 0);
    EXPECT_TRUE(TDataTreeView::IsPlaceholder(a->child(0)));
    EXPECT_FALSE(a->isExpanded());
    EXPECT_TRUE(Node("B")->isExpanded());
    a->setExpanded(true);
    EXPECT_EQ(Texts(a), (std::vector<std::string>{"A1", "A2"}));
}

TEST_F(TreeView, ARefreshKeepsTheSelectionByItsPath) {
    view.SetDataSource(source.Get());
    Node("A")->setExpanded(true);
    Node("A1")->setExpanded(true);
    view.SelectNode(Node("A11"));
    source->Refresh(true);  // all new items
    ASSERT_NE(view.GetSelectedItem(), nullptr);
    EXPECT_EQ(view.GetSelectedItem()->ItemName(), "A11");

    tree.children["A1"] = {};
    source->Refresh(true);
    ASSERT_NE(view.GetSelectedItem(), nullptr);
    EXPECT_EQ(view.GetSelectedItem()->ItemName(), "A1");
}

// The selected list of a server that went away: the refresh that finds it gone tries it once, and the next one, with
// the server back, loads it.
TEST_F(TreeView, ARefreshTriesTheFailingSelectedItemOnceAndTheNextLoadsIt) {
    tree.keepsErrors = true;
    view.AutoLoadSelected = true;
    view.SetDataSource(source.Get());
    Node("A")->setExpanded(true);
    view.SelectNode(Node("A"));
    tree.failing.insert("A");
    source->Refresh(false);
    EXPECT_EQ(tree.failures, 1) << "tried and told once";
    EXPECT_TRUE(Find("A")->Error());

    tree.failing.clear();
    source->Refresh(false);
    EXPECT_FALSE(Find("A")->Error());
    EXPECT_TRUE(Find("A")->ItemsLoaded());
    EXPECT_EQ(Texts(Node("A")), (std::vector<std::string>{"A1", "A2"}));
}

// The drop moves the item by reloading both parents, as the project's lists do, and the moved item is a new one.
TEST_F(TreeView, ADroppedItemIsSelectedAtItsNewPlace) {
    view.SetDataSource(source.Get());
    Node("A")->setExpanded(true);
    tree.onDrop = [this](TDataTreeItem& target, TComponent& dragged) {
        auto& item = dynamic_cast<TDataTreeItem&>(dragged);
        TDataTreeItem& from = *item.ParentItem();
        std::erase(tree.children[from.ItemName()], item.ItemName());
        tree.children[target.ItemName()].push_back(item.ItemName());
        from.LoadItems(false, true, false);
        target.LoadItems(false, true, false);
    };
    view.SelectNode(Node("A2"));
    view.DropOn(Node("A1"), *Find("A2"));
    ASSERT_NE(view.GetSelectedItem(), nullptr);
    EXPECT_EQ(view.GetSelectedItem()->ItemName(), "A2");
    EXPECT_EQ(view.GetSelectedItem()->ParentItem()->ItemName(), "A1");

    // A drop that puts nothing under the target, such as a point given to an event, leaves the selection alone.
    tree.onDrop = nullptr;
    view.DropOn(Node("B"), *Find("A11"));
    ASSERT_NE(view.GetSelectedItem(), nullptr);
    EXPECT_EQ(view.GetSelectedItem()->ItemName(), "A2");
}

TEST_F(TreeView, SelectingAnItemOpensTheFoldedNodesWhoseItemsAreLoadedButLoadsNothing) {
    view.SetDataSource(source.Get());
    Find("A")->LoadItems(false, false, false);
    Find("A1")->LoadItems(false, false, false);
    ASSERT_TRUE(TDataTreeView::IsPlaceholder(Node("A")->child(0)));
    const int loads = tree.loads;

    ASSERT_TRUE(view.SelectItem(Find("A11")));
    ASSERT_NE(view.GetSelectedItem(), nullptr);
    EXPECT_EQ(view.GetSelectedItem()->ItemName(), "A11");
    EXPECT_EQ(tree.loads, loads);
    // A node whose item has not loaded keeps its placeholder.
    EXPECT_TRUE(TDataTreeView::IsPlaceholder(Node("A2")->child(0)));
}

TEST_F(TreeView, RenameReachesTheItemOnlyWithANewName) {
    source->SetReadOnly(false);
    view.SetDataSource(source.Get());
    QTreeWidgetItem* b = Node("B");
    Find("B")->SetCapability(TDataTreeCapability::Rename, true);
    view.SelectNode(b);
    view.StartRename();
    ASSERT_TRUE(view.IsEditingText());
    PressKey(TKey::End);
    TypeText(" ");
    PressKey(TKey::Return);
    EXPECT_TRUE(tree.renames.empty());

    view.StartRename();
    PressKey(TKey::End);
    TypeText("C");
    PressKey(TKey::Return);
    EXPECT_EQ(tree.renames, (std::vector<std::string>{"BC"}));
    EXPECT_EQ(FromQt(b->text(0)), "B");  // the item did not take the name

    tree.applyRenames = true;
    view.StartRename();
    PressKey(TKey::End);
    TypeText("D");
    PressKey(TKey::Return);
    EXPECT_EQ(FromQt(b->text(0)), "BD");
}

TEST_F(TreeView, AClickOnTheSelectedNodeRenamesItOnlyWhenTheKeysWereInTheViewAlready) {
    source->SetReadOnly(false);
    QWidget window;
    auto* const layout = new QVBoxLayout{&window};
    auto* const navigator = new TClickRenames<TDataTreeView>{&window};
    auto* const editor = new QLineEdit{&window};
    layout->addWidget(navigator);
    layout->addWidget(editor);
    navigator->ShowFirstLevel = false;
    navigator->SetDataSource(source.Get());
    Show(window);
    Find("B")->SetCapability(TDataTreeCapability::Rename, true);
    navigator->SelectNode(navigator->NodeOf(Find("B")));
    const QPoint onB = navigator->visualItemRect(navigator->NodeOf(Find("B"))).center();

    editor->setFocus();
    ProcessEvents();
    ASSERT_TRUE(editor->hasFocus());
    navigator->ClickAt(onB);
    EXPECT_TRUE(navigator->hasFocus());
    EXPECT_EQ(navigator->clickRenames, (std::vector<bool>{false}));

    // The keys that come back with the window, from another program, are the same as those a press brings.
    for (const QEvent::Type type : {QEvent::FocusOut, QEvent::FocusIn}) {
        QFocusEvent event{type, Qt::ActiveWindowFocusReason};
        QApplication::sendEvent(navigator, &event);
    }
    navigator->ClickAt(onB);
    EXPECT_EQ(navigator->clickRenames, (std::vector<bool>{false, false}));

    navigator->ClickAt(onB);
    EXPECT_EQ(navigator->clickRenames, (std::vector<bool>{false, false, true}));
    EXPECT_TRUE(ProcessEventsUntil([&] { return navigator->IsEditingText(); }));
}

TEST_F(TreeView, DescriptionsStandBesideNamesOfItemsThatAskForIt) {
    view.SetDataSource(source.Get());
    Find("A")->SetItemDescription("Main");
    Find("A")->SetCapability(TDataTreeCapability::ShowDescription, true);
    Find("B")->SetItemDescription("Spare");
    view.SetShowDescriptions(true);
    EXPECT_EQ(Texts(nullptr), (std::vector<std::string>{"A, \"Main\"", "B"}));
}

TEST_F(TreeView, SearchByNumberLoadsWhatItPassesAndStopsAtAFailedLoad) {
    view.SetDataSource(source.Get());
    tree.numbers["A11"] = 7;
    EXPECT_TRUE(view.FindText("7", {TFindOption::frDown}, true));
    ASSERT_NE(view.GetSelectedItem(), nullptr);
    EXPECT_EQ(view.GetSelectedItem()->ItemName(), "A11");

    tree.failing.insert("A1");
    source->Refresh(true);
    view.SelectNode(view.topLevelItem(0));
    EXPECT_FALSE(view.FindText("7", {TFindOption::frDown}, true));
    EXPECT_FALSE(view.FindText("seven", {TFindOption::frDown}, true));
    ASSERT_FALSE(messageBoxes.empty());
    EXPECT_EQ(messageBoxes.back().text, "Не удается найти \"seven\"."_cp);

    // The node after the one searched from is loaded before it is compared, and its failed load ends the search.
    tree.numbers["A1"] = 5;
    source->Refresh(true);
    view.SelectNode(view.topLevelItem(0));
    EXPECT_FALSE(view.FindText("5", {TFindOption::frDown}, true));
}

TEST_F(TreeView, CommandsNeedASelectedItem) {
    view.SetDataSource(source.Get());
    view.setCurrentItem(nullptr);
    for (int command = 1; command <= static_cast<int>(TCommonActionType::DeleteAll); ++command) {
        const auto type = static_cast<TCommonActionType>(command);
        EXPECT_FALSE(view.CanExecuteCommand(type)) << command;
        EXPECT_FALSE(view.HandlesCommand(type)) << command;
        view.ExecuteCommand(type);
    }
    EXPECT_TRUE(messageBoxes.empty());

    view.SelectNode(Node("B"));
    view.GetMainMenu(false);
    EXPECT_EQ(tree.menuView, static_cast<IDataTreeView*>(&view));
    EXPECT_TRUE(view.CanExecuteCommand(TCommonActionType::PropsDlg));
    EXPECT_TRUE(view.CanExecuteCommand(TCommonActionType::Find));
    EXPECT_FALSE(view.CanExecuteCommand(TCommonActionType::Delete));
}

TEST_F(TreeView, KeypadStarLoadsNoWholeBranchAndTheRightButtonSelectsOnlyWhenAsked) {
    view.SetDataSource(source.Get());
    view.SelectNode(Node("A"));
    QKeyEvent star{QEvent::KeyPress, Qt::Key_Asterisk, Qt::KeypadModifier, "*"};
    QApplication::sendEvent(&view, &star);
    EXPECT_FALSE(Node("A")->isExpanded());
    EXPECT_EQ(tree.loads, 1);

    const QPoint onB = view.visualItemRect(Node("B")).center();
    const auto rightPress = [&] {
        QMouseEvent press{QEvent::MouseButtonPress, onB,           view.viewport()->mapToGlobal(onB), Qt::RightButton,
                          Qt::RightButton,          Qt::NoModifier};
        QApplication::sendEvent(view.viewport(), &press);
    };
    view.RightClickSelect = false;
    rightPress();
    EXPECT_EQ(view.GetSelectedItem(), Find("A"));
    view.RightClickSelect = true;
    rightPress();
    EXPECT_EQ(view.GetSelectedItem(), Find("B"));
}

TEST_F(TreeView, ListsFollowTheSelectionThroughTheirLink) {
    view.SetDataSource(source.Get());
    std::vector<std::string> selected;
    TDataTreeViewChangeLink link;
    link.OnSelect = [&](TDataTreeView&, TTreeNode* node) {
        selected.push_back(node != nullptr ? FromQt(node->text(0)) : "-");
    };
    link.SetView(&view);
    view.SelectNode(Node("B"));
    view.SelectNode(Node("A"));
    EXPECT_EQ(selected, (std::vector<std::string>{"B", "A"}));
}

}  // namespace
}  // namespace velmora

namespace velmora {
namespace {

TEST_F(TreeView, TwoViewsOfOneSourceBothFollowANewRoot) {
    TDataTreeView second;
    Show(second);
    view.SetDataSource(source.Get());
    second.SetDataSource(source.Get());
    tree.children[""] = {"C"};
    source->Refresh(true);
    ProcessEvents();
    EXPECT_EQ(Texts(nullptr), (std::vector<std::string>{"C"}));
    ASSERT_EQ(second.topLevelItemCount(), 1);
    EXPECT_EQ(FromQt(second.topLevelItem(0)->text(0)), "C");
    second.SetDataSource(nullptr);
}

}  // namespace
}  // namespace velmora
