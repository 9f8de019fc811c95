// The create, link and switch commands on the items they name, over the real project server: what each applies to,
// the chooser it asks first, and which entry of an on/off pair shows.
#include "desktop/workbench/tree/branches/branch_services.h"
#include "desktop/workbench/tree/branches/register_branches.h"
#include "desktop/workbench/tree/devices/device_items.h"
#include "desktop/workbench/tree/folders/aggr_items.h"
#include "desktop/workbench/tree/module/tree_module.h"
#include "desktop/workbench/tree/nodes/node_items.h"
#include "desktop/workbench/tree/programs/program_items.h"
#include "desktop/workbench/tree/schemes/scheme_items.h"
#include "desktop/workbench/tree/tests/tree_fixture.h"
#include "platform/components/component.h"

namespace velmora {
namespace {

using testing::ElementsAre;

template <class T>
T* ChildOf(TWorkbenchTreeItem& parent, std::int32_t id = 0) {
    parent.LoadItems(false, false, false);
    for (TDataTreeItem* const child : parent.Items()) {
        auto* const found = dynamic_cast<T*>(child);
        if (found != nullptr && (id == 0 || found->ItemId() == id)) return found;
    }
    return nullptr;
}

class ObjectActions : public TreeTest {
protected:
    ObjectActions() { RegisterProjectTreeBranches(); }
    ~ObjectActions() override {
        BranchServices() = {};
        source.Reset();
        FreeReleasedComponents();
    }

    TAggrItem& Folder() {
        TAggrListItem* const root = ChildOf<TAggrListItem>(OpenProject());
        TAggrItem* const folder = root != nullptr ? root->NewFolder("Цех"_cp) : nullptr;
        if (folder == nullptr) throw std::runtime_error{"no folder"};
        return *folder;
    }
    std::string One(const std::string& sql) {
        const std::vector<std::string> lines = Lines(project, sql);
        return lines.size() == 1 ? lines.front() : "rows: " + std::to_string(lines.size());
    }

    struct Command {
        std::unique_ptr<TTreeAction> action;
        std::shared_ptr<ITreeCommandTarget> target;

        bool Applies() { return action->HandlesTarget(*target); }
        void Run() { action->ExecuteTarget(*target); }
        // Whether it shows, after its menu looked at the item; an entry that shows can be chosen.
        bool Shows() {
            action->UpdateTarget(*target);
            EXPECT_TRUE(!action->Visible || action->Enabled);
            return action->Visible;
        }
    };
    static Command On(std::string_view className, TWorkbenchTreeItem& item) {
        return {CreateTreeAction(className), ItemTarget(item)};
    }

    // The state is the binding's on each node: what changes the object's own record, a rename or a compile, leaves it.
    template <class Item, class List>
    void SwitchesFollowTheBindingOfTheirNode(TAggrItem& folder, std::int32_t id, std::string_view disable,
                                             std::string_view enable) {
        TVelServerModule& module = *folder.GetServerModule();
        for (const std::int32_t nodeId : {node, other}) {
            if constexpr (std::is_same_v<Item, TProgramItem>) {
                module.SetProgramNode(id, nodeId);
            } else {
                module.SetSchemeNode(id, nodeId);
            }
        }
        const auto bound = [&](std::int32_t nodeId) {
            TNodeItem* const nodeItem = ChildOf<TNodeItem>(*ChildOf<TNodeListItem>(*folder.GetProjectItem()), nodeId);
            List* const list = nodeItem != nullptr ? ChildOf<List>(*nodeItem) : nullptr;
            return list != nullptr ? ChildOf<Item>(*list, id) : nullptr;
        };
        Item* const item = bound(node);
        Item* const elsewhere = bound(other);
        ASSERT_NE(item, nullptr);
        ASSERT_NE(elsewhere, nullptr);
        const auto shown = [&](Item& of) { return std::pair{On(disable, of).Shows(), On(enable, of).Shows()}; };
        EXPECT_EQ(shown(*item), std::pair(true, false));
        item->SetEnabled(true);
        EXPECT_EQ(shown(*item), std::pair(false, true));
        EXPECT_EQ(shown(*elsewhere), std::pair(true, false));
        elsewhere->RenameItem("Renamed");
        EXPECT_EQ(shown(*item), std::pair(false, true));
        EXPECT_EQ(item->GetOverlayIndex(), 1);
        EXPECT_EQ(shown(*elsewhere), std::pair(true, false));
        item->SetEnabled(false);
        EXPECT_EQ(shown(*item), std::pair(true, false));
    }
    std::int32_t node = 0, other = 0;  // the two nodes the object is bound to
};

TEST_F(ObjectActions, ASchemeOnAChosenTemplateAsksForItAndACancelMakesNone) {
    TAggrItem& folder = Folder();
    TVelServerModule& module = *folder.GetServerModule();
    const std::int32_t base = module.NewScheme(1, 0, "Base");
    std::vector<std::string> asked;
    bool accept = false;
    BranchServices().chooseTemplate = [&](const ProjectRef& project, std::int32_t& templateId) {
        asked.push_back(project.projectGuid);
        templateId = base;
        return accept;
    };
    Command choose = On("TNewScheme", folder);
    choose.action->TemplateId = -1;
    ASSERT_TRUE(choose.Applies());
    choose.Run();
    EXPECT_THAT(asked, ElementsAre(project.Guid()));
    EXPECT_EQ(One("SELECT COUNT(*) FROM CFG_SCHEMES WHERE SCHEME_TYPE = 0"), "0");
    accept = true;
    choose.Run();
    EXPECT_EQ(One("SELECT TEMPLATE_ID FROM CFG_SCHEMES WHERE SCHEME_TYPE = 0"), std::to_string(base));
}

TEST_F(ObjectActions, PointsAndEventsAreLinkedIntoAFolderAndMadeBesideAPointOrAProgram) {
    // Made before the tree reads the points, which it does at once for the root's list of what lies in no folder.
    const std::int32_t point = project.AddPoint("level");
    TAggrItem& folder = Folder();
    TVelServerModule& module = *folder.GetServerModule();
    const std::int32_t event = module.NewEvent(5, "zone");
    std::int32_t chosen = 0;
    BranchServices().browse = [&](BrowseKind, const ProjectRef&, std::int32_t& id) {
        id = chosen;
        return true;
    };
    for (const auto& [command, id, table] : {std::tuple{"TLinkPoint", point, "CFG_POINTS WHERE POINT_ID = "},
                                             std::tuple{"TLinkEvent", event, "CFG_EVENTS WHERE EVENT_ID = "}}) {
        Command link = On(command, folder);
        ASSERT_TRUE(link.Shows()) << command;
        chosen = id;
        link.Run();
        EXPECT_EQ(One(std::string{"SELECT AGGR_ID FROM "} + table + std::to_string(id)),
                  std::to_string(folder.ItemId()))
            << command;
    }

    auto* const points = dynamic_cast<TWorkbenchTreeItem*>(folder.ObjectList(item_type::kPointList));
    ASSERT_NE(points, nullptr);
    TWorkbenchTreeItem* const pointItem = ChildOf<TWorkbenchTreeItem>(*points, point);
    ASSERT_NE(pointItem, nullptr);
    EXPECT_TRUE(On("TNewPoint", *pointItem).Applies());
    TWorkbenchTreeItem* const program = folder.NewProgram(3, "Pump");
    ASSERT_NE(program, nullptr);
    EXPECT_TRUE(On("TNewProgram", *program).Applies());
}

TEST_F(ObjectActions, OfAProgramsOnOffPairOnlyTheEntryThatChangesItShows) {
    node = project.AddNode("plc");
    other = project.AddNode("hmi");
    TAggrItem& folder = Folder();
    const std::int32_t id = folder.NewProgram(3, "Pump")->ItemId();
    SwitchesFollowTheBindingOfTheirNode<TProgramItem, TProgramListItem>(folder, id, "TProgramDisable",
                                                                        "TProgramEnable");
}

TEST_F(ObjectActions, OfASchemesOnOffPairOnlyTheEntryThatChangesItShows) {
    node = project.AddNode("plc");
    other = project.AddNode("hmi");
    TAggrItem& folder = Folder();
    const std::int32_t id = folder.NewScheme(0, "Mimic")->ItemId();
    SwitchesFollowTheBindingOfTheirNode<TSchemeItem, TSchemeListItem>(folder, id, "TSchemeDisable", "TSchemeEnable");
}

}  // namespace
}  // namespace velmora

namespace velmora {
namespace {

// A view that shows none of the items it is asked to select, as a grid of other rows does.
class TBlindTarget : public ITreeCommandTarget {
public:
    explicit TBlindTarget(TWorkbenchTreeItem& item) : item_{item} {}
    TWorkbenchTreeItem* CurrentItem(int /*flags*/) override { return &item_; }
    IDataTreeView* View() override { return nullptr; }
    bool SelectItem(TWorkbenchTreeItem& item) override {
        asked.push_back(&item);
        return false;
    }
    std::vector<TWorkbenchTreeItem*> asked;

private:
    TWorkbenchTreeItem& item_;
};

TEST_F(ObjectActions, ADeviceTheViewCannotShowLeavesItsParentSelected) {
    constexpr std::int32_t kEthernet = 2, kModbusTcpUnit = 7001;
    const std::int32_t node = project.AddNode("plc");
    const std::int32_t network = project.AddDevice(node, 0, kEthernet);
    auto* const nodeItem = ChildOf<TNodeItem>(*ChildOf<TNodeListItem>(OpenProject()), node);
    ASSERT_NE(nodeItem, nullptr);
    auto* const devices = ChildOf<TDeviceListItem>(*nodeItem);
    ASSERT_NE(devices, nullptr);
    auto* const ethernet = ChildOf<TDeviceItem>(*devices, network);
    ASSERT_NE(ethernet, nullptr);
    ethernet->LoadItems(false, false, false);
    const std::unique_ptr<TTreeAction> action = CreateTreeAction("TNewDevice");
    action->AddrId = kModbusTcpUnit;
    TBlindTarget target{*ethernet};
    ASSERT_TRUE(action->HandlesTarget(target));
    action->ExecuteTarget(target);
    EXPECT_THAT(errors, testing::IsEmpty());
    ASSERT_EQ(target.asked.size(), 2u);
    EXPECT_EQ(target.asked[0]->ParentItem(), ethernet);
    EXPECT_EQ(target.asked[1], ethernet);
    EXPECT_EQ(One("SELECT COUNT(*) FROM CFG_DEVICES WHERE PARENT_ID = " + std::to_string(network)), "1");
}

}  // namespace
}  // namespace velmora
