// The node list, a node's folders and its task list, in a tree over the real project server.
#include "desktop/common/datagrid/db_grid.h"
#include "desktop/workbench/tree/branches/register_branches.h"
#include "desktop/workbench/tree/devices/device_items.h"
#include "desktop/workbench/tree/nodes/node_items.h"
#include "desktop/workbench/tree/nodes/task_items.h"
#include "desktop/workbench/tree/registration.h"
#include "desktop/workbench/tree/tests/tree_fixture.h"

#include "platform/components/component.h"

namespace velmora {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

constexpr std::int32_t kController = 1, kControllerOs = 2;

template <class Item>
Item* ChildOfType(TDataTreeItem& parent, std::int32_t itemType) {
    parent.LoadItems(false, false, false);
    for (TDataTreeItem* const child : parent.Items()) {
        if (child->ItemType() == itemType) return dynamic_cast<Item*>(child);
    }
    return nullptr;
}

std::vector<std::int32_t> ChildIds(TDataTreeItem& parent) {
    std::vector<std::int32_t> ids;
    for (TDataTreeItem* const child : parent.Items()) ids.push_back(child->ItemId());
    std::ranges::sort(ids);
    return ids;
}

// The bookmarks of the tasks as a grid of the list would pass them.
TStringList TaskRows(TTaskListItem& list, std::initializer_list<std::int32_t> taskIds) {
    auto& tasks = *dynamic_cast<TClientDataSet2*>(list.GetDataSet());
    TStringList rows;
    for (const std::int32_t id : taskIds) {
        EXPECT_TRUE(tasks.Locate("TASK_ID", id));
        rows.Add(BookmarkToStr(tasks.GetBookmark()));
    }
    return rows;
}

class NodeBranch : public TreeTest {
protected:
    NodeBranch() { RegisterProjectTreeBranches(); }
    // What the commands released goes as the loop would free it.
    ~NodeBranch() override { FreeReleasedComponents(); }

    TNodeListItem& Nodes() {
        TNodeListItem* const nodes = ChildOfType<TNodeListItem>(OpenProject(), item_type::kNodeList);
        EXPECT_NE(nodes, nullptr);
        nodes->LoadItems(false, false, false);
        EXPECT_THAT(errors, IsEmpty());
        return *nodes;
    }
};

TEST_F(NodeBranch, ThePointSchemeAndEventChoosersOfferTheNodesListsOfTheirKind) {
    project.AddNode("plc");
    OpenProject();  // the workbench's own tree opens the project on the server before a chooser shows it
    struct Chooser {
        TProjectTreeRootType rootType;
        std::int32_t nodeList;
    };
    const Chooser choosers[] = {{TProjectTreeRootType::rtBrowsePoint, item_type::kPoints},
                                {TProjectTreeRootType::rtBrowseScheme, item_type::kSchemeList},
                                {TProjectTreeRootType::rtBrowseEvent, item_type::kEvents}};
    for (const auto& [rootType, nodeList] : choosers) {
        // A chooser's own tree, as its dialog makes it.
        const Owned<TWorkbenchTreeSource> tree = NewOwned<TWorkbenchTreeSource>();
        tree->SetRootType(rootType);
        TProjectItem* const opened = tree->OpenProject(kServer, project.Guid(), false, project.Name());
        ASSERT_NE(opened, nullptr);
        auto* const nodes = ChildOfType<TNodeListItem>(*opened, item_type::kNodeList);
        ASSERT_NE(nodes, nullptr) << static_cast<int>(rootType);
        nodes->LoadItems(false, false, false);
        ASSERT_EQ(nodes->GetItemCount(), 1);
        EXPECT_NE(ChildOfType<TDataTreeItem>(*nodes->GetItem(0), nodeList), nullptr) << static_cast<int>(rootType);
    }
}

TEST_F(NodeBranch, ANewControllerHasItsDefaultTasksAndLosesThemAsTheyAreDeleted) {
    TNodeListItem& nodes = Nodes();
    TNodeItem* const node = nodes.NewNode(kController, kControllerOs, "Контроллер"_cp);
    ASSERT_NE(node, nullptr);
    EXPECT_THAT(errors, IsEmpty());
    EXPECT_EQ(node->ItemName(), std::string{"Контроллер"_cp});
    EXPECT_EQ(node->GetImageIndex(), 62);

    TTaskListItem* const tasks = ChildOfType<TTaskListItem>(*node, item_type::kTaskList);
    ASSERT_NE(tasks, nullptr);
    tasks->LoadItems(false, false, false);
    EXPECT_EQ(ChildIds(*tasks), (std::vector<std::int32_t>{2, 55, 56, 57, 58, 86, 87}));

    auto* const server = dynamic_cast<TTaskItem*>(tasks->FindChildById(86));
    ASSERT_NE(server, nullptr);
    answers = {TModalResult::mrYes};
    server->DeleteItem();
    EXPECT_EQ(ChildIds(*tasks), (std::vector<std::int32_t>{2, 55, 56, 57, 58})) << "86 takes its partner 87";

    answers = {TModalResult::mrYes};
    tasks->DeleteItems(TaskRows(*tasks, {55, 56, 57}));
    EXPECT_THAT(errors, IsEmpty());
    EXPECT_EQ(ChildIds(*tasks), (std::vector<std::int32_t>{2, 58})) << "all three leave the list";
    EXPECT_THAT(Lines(project, "SELECT TASK_ID FROM CFG_TASKS WHERE NODE_ID = " + std::to_string(node->ItemId()) +
                                   " ORDER BY 1"),
                ElementsAre("2", "58"));
}

// The entry under "Создать узел" of the list's menu, as the user picks it.
const TMenuItem* FindEntry(const std::vector<TMenuItem>& items, std::string_view caption) {
    for (const TMenuItem& item : items) {
        if (item.caption == caption) return &item;
        if (const TMenuItem* found = FindEntry(item.items, caption)) return found;
    }
    return nullptr;
}

TEST_F(NodeBranch, TheCreateMenuOffersTheNodeKindsOfTheCatalogue) {
    RegisterProjectTreeClasses();
    TNodeListItem& nodes = Nodes();
    const std::vector<TMenuItem> menu = nodes.GetPopupMenu();
    const TMenuItem* const controller = FindEntry(menu, "Контроллер"_cp);
    ASSERT_NE(controller, nullptr);
    ASSERT_TRUE(controller->enabled);
    controller->onClick();
    EXPECT_THAT(errors, IsEmpty());
    ASSERT_EQ(nodes.GetItemCount(), 1);
    EXPECT_EQ(nodes.GetItem(0)->ItemName(), std::string{"Контроллер"_cp});
}

TEST_F(NodeBranch, TheAddTaskMenuDisablesTheKindsTheNodeRunsAndOffersTheMissingHalfOfAPair) {
    RegisterProjectTreeClasses();
    TNodeItem* const node = Nodes().NewNode(kController, kControllerOs, "Контроллер"_cp);
    ASSERT_NE(node, nullptr);
    TTaskListItem* const tasks = ChildOfType<TTaskListItem>(*node, item_type::kTaskList);
    ASSERT_NE(tasks, nullptr);
    tasks->LoadItems(false, false, false);
    // The node keeps only the second task of the pair 55/56, whose entry stands under the first one's name.
    answers = {TModalResult::mrYes};
    dynamic_cast<TTaskItem*>(tasks->FindChildById(55))->DeleteItem();
    tasks->GetServerModule()->AddTasks({56}, node->ItemId());
    tasks->LoadItems(false, true, false);
    ASSERT_EQ(ChildIds(*tasks), (std::vector<std::int32_t>{2, 56, 57, 58, 86, 87}));

    const std::vector<TMenuItem> menu = tasks->GetPopupMenu();
    const TMenuItem* const broker = FindEntry(menu, "queuebroker");
    const TMenuItem* const sync = FindEntry(menu, "nodesync");
    const TMenuItem* const watchdog = FindEntry(menu, "watchdog");
    ASSERT_TRUE(broker != nullptr && sync != nullptr && watchdog != nullptr);
    EXPECT_FALSE(broker->enabled) << "the node runs it";
    EXPECT_TRUE(watchdog->enabled);
    ASSERT_TRUE(sync->enabled) << "the node lacks task 55 of the pair";
    sync->onClick();
    EXPECT_THAT(errors, IsEmpty());
    EXPECT_EQ(ChildIds(*tasks), (std::vector<std::int32_t>{2, 55, 56, 57, 58, 86, 87}));
}

TEST_F(NodeBranch, TheResourceMaskChoosesTheFoldersAndRenameAndDeleteReachTheServer) {
    const std::int32_t id = project.AddNode("plc");
    TNodeListItem& nodes = Nodes();
    auto* const node = dynamic_cast<TNodeItem*>(nodes.FindChildById(id));
    ASSERT_NE(node, nullptr);
    node->LoadItems(false, false, false);
    std::vector<std::int32_t> folders;
    for (TDataTreeItem* const child : node->Items()) folders.push_back(child->ItemType());
    EXPECT_THAT(folders, testing::IsSupersetOf({item_type::kDeviceList, item_type::kDeviceList, item_type::kPoints,
                                                item_type::kTaskList}));

    node->ChangeResources(node_resource::kTasks);
    EXPECT_THAT(errors, IsEmpty());
    for (TDataTreeItem* const child : node->Items()) {
        EXPECT_EQ(child->GetVisible(), child->ItemType() == item_type::kTaskList) << child->ItemType();
    }
    EXPECT_EQ(node->GetItemsCount(), 1) << "only the folders the mask shows are counted";
    node->ChangeResources(node_resource::kDefaults);
    EXPECT_EQ(node->Resources(), 123) << "the controller kind's own mask";
    auto* const io = ChildOfType<TDeviceListItem>(*node, item_type::kDeviceList);
    ASSERT_NE(io, nullptr);
    EXPECT_TRUE(io->GetVisible());

    node->RenameItem("Котельная"_cp);
    EXPECT_THAT(Lines(project, "SELECT NODE_NAME FROM CFG_NODES WHERE NODE_ID = " + std::to_string(id)),
                ElementsAre(std::string{"Котельная"_cp}));
    answers = {TModalResult::mrYes};
    node->DeleteItem();
    EXPECT_EQ(boxes.back(), "Вы действительно ходите удалить узел \"Котельная\"?"_cp);
    EXPECT_THAT(Lines(project, "SELECT COUNT(*) FROM CFG_NODES"), ElementsAre("0"));
    EXPECT_EQ(nodes.FindChildById(id), nullptr);
}

}  // namespace
}  // namespace velmora
