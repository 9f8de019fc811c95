// The choosers over the project tree of a real project server: each opens its own tree of the project, expands it to
// an object of its kind and gives back the ID of the object selected there.
#include <gtest/gtest.h>

#include "desktop/common/client/tests/running_service.h"
#include "desktop/common/datatree/views/tree_view.h"
#include "desktop/workbench/dialogs/choosers.h"
#include "desktop/workbench/server/server_module.h"
#include "desktop/workbench/shell/main_form.h"
#include "desktop/workbench/startup_values.h"
#include "desktop/workbench/tree/actions/tree_plugin.h"
#include "desktop/workbench/tree/source/tree_item.h"
#include "platform/components/component.h"
#include "platform/os/cp1251.h"
#include "platform/ui/qt_values.h"
#include "platform/ui/testing/ui_test_bed.h"
#include "tests/support/project/test_project.h"

namespace velmora {
namespace {

class TreeChooser : public testing::Test, public UiTestBed {
protected:
    TreeChooser() {
        SetStartupValues({.localServerInstalled = true});
        RegisterProjectTree();
        Choosers().makeSource = MakeNavigator;  // as the workbench: the registered tree
        Choosers().groupMode = [this] { return groupMode; };
    }
    ~TreeChooser() override {
        Choosers() = {};
        ServerModuleList().DisconnectServer({}, false);
        FreeReleasedComponents();
    }

    template <class Dialog>
    std::unique_ptr<TBrowseObjectDialog> Open(std::int32_t startId) {
        auto dialog = std::make_unique<Dialog>("127.0.0.1", project.Guid(), startId);
        dialog->OpenProject(project.Name());
        // The source opens the project in the chooser's own tree, and expands it when the kind asks.
        TDataTreeView& tree = dialog->Tree();
        const TDataTreeItem* const opened = tree.GetSelectedItem();
        EXPECT_TRUE(opened != nullptr && opened->ItemType() == item_type::kProject);
        const TDataTreeNode* const node = opened != nullptr ? tree.NodeOf(opened) : nullptr;
        EXPECT_EQ(node != nullptr && node->isExpanded(), dialog->Kind().expandProject);
        Show(*dialog);
        ProcessEvents();
        return dialog;
    }

    RunningService service;
    ProjectBuilder project{FreshProject("127.0.0.1")};
    TGroupMode groupMode = TGroupMode::gmTables;
};

TEST_F(TreeChooser, EachExpandsItsProjectToTheStartObjectAndGivesBackTheOneSelected) {
    const std::int32_t node = project.AddNode("plc");
    const std::int32_t point = project.AddPoint("level", {{"NODE_ID", node}});
    const std::int32_t program = project.Insert("CFG_PROGRAMS", {{"PROGRAM_NAME", std::string{"pump"}}});
    const std::int32_t scheme =
        project.Insert("CFG_SCHEMES", {{"SCHEME_NAME", std::string{"overview"}}, {"SCHEME_TYPE", 0}});
    struct Row {
        std::unique_ptr<TBrowseObjectDialog> (TreeChooser::*open)(std::int32_t);
        std::int32_t id;
        std::int32_t folder;
        std::string name;
    };
    const std::vector<Row> rows = {
        {&TreeChooser::Open<TBrowseNodeDialog2>, node, item_type::kNodeList, "plc"},
        {&TreeChooser::Open<TBrowsePointDialog>, point, item_type::kPoints, "level"},
        {&TreeChooser::Open<TBrowseProgramDialog>, program, item_type::kProgramList, "pump"},
        {&TreeChooser::Open<TBrowseSchemeDialog>, scheme, item_type::kSchemeList, "overview"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        auto dialog = (this->*row.open)(row.id);
        TDataTreeView& tree = dialog->Tree();
        ASSERT_TRUE(ProcessEventsUntil([&] { return tree.GetSelectedItem() != nullptr; }));
        TDataTreeItem* const selected = tree.GetSelectedItem();
        EXPECT_EQ(selected->ItemType(), dialog->Kind().accepted);
        EXPECT_EQ(selected->ItemId(), row.id);
        const TDataTreeItem* folder = selected->ParentItem();
        while (folder != nullptr && folder->ItemType() != row.folder) folder = folder->ParentItem();
        EXPECT_NE(folder, nullptr) << "below its folder";
        EXPECT_EQ(FromQt(dialog->FolderEdit().text()), row.name);
        EXPECT_EQ(dialog->ChosenId(), row.id);
        EXPECT_TRUE(messageBoxes.empty()) << messageBoxes.front().text;
        // Shown in the chooser's own tree, its parents expanded.
        TDataTreeNode* const shown = tree.NodeOf(selected);
        ASSERT_NE(shown, nullptr);
        EXPECT_TRUE(tree.NodeOf(selected->ParentItem())->isExpanded());
    }
}

TEST_F(TreeChooser, TheProjectOpensInTheChoosersOwnTreeAndAnObjectOfAFolderCanBePicked) {
    groupMode = TGroupMode::gmAggrs;
    const std::int32_t folder = project.Insert("CFG_AGGRS", {{"AGGR_NAME", std::string{"pumps"}}});
    const std::int32_t point = project.AddPoint("flow", {{"AGGR_ID", folder}});
    TBrowsePointDialog dialog{"127.0.0.1", project.Guid(), 0};
    dialog.OpenProject(project.Name());
    TDataTreeView& tree = dialog.Tree();

    Show(dialog);
    ASSERT_TRUE(ProcessEventsUntil([&] {
        return tree.GetSelectedItem() != nullptr && tree.GetSelectedItem()->ItemType() == item_type::kAggrList;
    }));
    EXPECT_TRUE(dialog.FolderEdit().text().isEmpty());
    using enum TDataTreeFindOption;
    // As the user opens the folder and its point lists.
    TTreeNode* at = tree.FindNode(nullptr, item_type::kAggr, TDataTreeFindParam::fpItemType, {foLoadItems, foDown});
    ASSERT_NE(at, nullptr);
    at = tree.FindNode(at, item_type::kPointList, TDataTreeFindParam::fpItemType, {foLoadItems, foDown, foExpand});
    ASSERT_NE(at, nullptr);
    ASSERT_NE(tree.FindNode(at, item_type::kPoint, TDataTreeFindParam::fpItemType, {foLoadItems, foDown, foSelect}),
              nullptr);
    ASSERT_EQ(tree.GetSelectedItem()->ItemType(), item_type::kPoint);
    EXPECT_EQ(FromQt(dialog.FolderEdit().text()), "flow");
    EXPECT_EQ(dialog.ChosenId(), point);
}

TEST_F(TreeChooser, LoadsItsListsBesideTheMainWindowsTreeOfTheSameProject) {
    groupMode = TGroupMode::gmAggrs;
    const std::int32_t node = project.AddNode("plc");
    const std::int32_t templateId =
        project.Insert("CFG_SCHEMES", {{"SCHEME_NAME", std::string{"frame"}}, {"SCHEME_TYPE", 1}});
    TMainForm window{MainFormPaths{}};
    Show(window);
    window.OpenProject("127.0.0.1", project.Guid(), project.Name());
    TDataTreeView& main = window.ProjectTreeView(0);
    using enum TDataTreeFindOption;
    ASSERT_TRUE(ProcessEventsUntil([&] {
        return main.FindNode(nullptr, node, TDataTreeFindParam::fpItemId, {foLoadItems, foDown, foExpand}) != nullptr;
    }));
    auto chosen = Open<TBrowseSchemeTemplateDialog>(templateId);
    EXPECT_TRUE(ProcessEventsUntil([&] { return chosen->ChosenId() == templateId; }))
        << "the libraries have no folders, so the template list is searched";
    chosen.reset();

    auto dialog = Open<TBrowseNodeDialog2>(node);
    ASSERT_TRUE(ProcessEventsUntil([&] { return dialog->ChosenId() == node; }))
        << (messageBoxes.empty() ? std::string{"no box"} : messageBoxes.front().text);
    dialog.reset();
    EXPECT_NE(main.FindNode(nullptr, node, TDataTreeFindParam::fpItemId, {foDown}), nullptr)
        << "the main tree keeps it";
}

}  // namespace
}  // namespace velmora
