// The tree of several projects: this computer, the network and its servers, and the selection across refreshes.
#include <set>

#include "desktop/workbench/tree/tests/tree_fixture.h"

namespace velmora {
namespace {

// A view that remembers what the source selected and opened.
class TFakeView : public ITreeViewBinding {
public:
    IDataTreeView* View() override { return nullptr; }
    TDataTreeItem* SelectedItem() override { return selected.Get(); }
    bool SelectItem(TDataTreeItem& item) override {
        selected = &item;
        return true;
    }
    bool IsExpanded(TDataTreeItem& item) override { return expanded.contains(&item); }
    void Expand(TDataTreeItem& item) override {
        expanded.insert(&item);
        item.LoadItems(false, false, false);
    }
    void SelectFirstAndExpandTop() override {}

    Ref<TDataTreeItem> selected;
    std::set<const TDataTreeItem*> expanded;
};

class TServers : public IServerList {
public:
    int Count() const override { return static_cast<int>(names.size()); }
    std::string Server(int index) const override { return names.at(index); }
    void AddServer(const std::string& name) override {
        if (std::ranges::find(names, name) == names.end()) names.push_back(name);
    }
    void Remove(const std::string& name) override { std::erase(names, name); }
    std::vector<std::string> names;
};

class ExpertTree : public TreeTest {
protected:
    ExpertTree() {
        source->SetDataTree(&view);
        source->SetServers(&servers);
        source->SetRootType(TProjectTreeRootType::rtExpert);
    }
    ~ExpertTree() override { source->SetDataTree(nullptr); }

    TDataTreeItem& Child(TDataTreeItem& parent, std::int32_t itemType) {
        parent.LoadItems(false, false, false);
        for (TDataTreeItem* const child : parent.Items()) {
            if (child->ItemType() == itemType) return *child;
        }
        ADD_FAILURE() << "no child of type " << itemType;
        return parent;
    }

    TFakeView view;
    TServers servers;
};

TEST_F(ExpertTree, ThisComputerListsTheServersProjectsAndOpeningOneSelectsAndOpensIt) {
    TDataTreeItem& root = *source->GetRootItem();
    TDataTreeItem& mine = Child(root, item_type::kMyComputer);
    Child(root, item_type::kNetwork);
    mine.LoadItems(false, false, false);
    EXPECT_EQ(errors, std::vector<std::string>{});
    auto* const listed = dynamic_cast<TProjectItem*>(
        mine.FindItemText(project.Name(), TDataTreeFindParam::fpItemName, {TDataTreeFindOption::foOnlyChildren}));
    ASSERT_NE(listed, nullptr);
    EXPECT_EQ(listed->GetServerName(), "127.0.0.1");
    EXPECT_EQ(listed->GetImageIndex(), item_image::kLocalProject);

    TProjectItem* const opened = source->OpenProject(kServer, project.Guid(), true, project.Name());
    EXPECT_EQ(opened, listed) << "the listed item, not a second one";
    EXPECT_EQ(view.selected.Get(), listed);
    EXPECT_TRUE(listed->ItemsLoaded());
}

TEST_F(ExpertTree, TheNetworkListsHandAddedServersOnceAndNeverThisComputer) {
    servers.names = {"plc-host", "localhost"};
    TNetworkItem& network = dynamic_cast<TNetworkItem&>(Child(*source->GetRootItem(), item_type::kNetwork));
    network.LoadItems(false, false, false);
    ASSERT_EQ(network.GetItemCount(), 1);
    EXPECT_EQ(network.GetItem(0)->ItemName(), "plc-host");
    EXPECT_EQ(network.FindOrAddServer("PLC-HOST"), network.GetItem(0)) << "display texts compare without case";
    EXPECT_EQ(network.FindOrAddServer("127.0.0.1"), nullptr);
    TServerItem* const found = network.FindOrAddServer("10.0.0.5", "scada");
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(network.FindOrAddServer("10.0.0.6", "SCADA"), found) << "one server announced twice";
    EXPECT_FALSE(found->CanDelete()) << "a server that discovery found";
    EXPECT_FALSE(found->CanRename());
    EXPECT_EQ(found->GetOverlayIndex(), -1);
    auto& added =
        dynamic_cast<TServerItem&>(*network.GetItem(network.IndexOfItem(network.FindOrAddServer("plc-host"))));
    EXPECT_TRUE(added.CanDelete());
    EXPECT_EQ(added.GetOverlayIndex(), 0);
}

TEST_F(ExpertTree, AHandAddedServerIsRenamedUnlessTheNameIsTakenAndIsDeletedFromTheList) {
    servers.names = {"alpha", "beta"};
    TNetworkItem& network = dynamic_cast<TNetworkItem&>(Child(*source->GetRootItem(), item_type::kNetwork));
    network.LoadItems(false, false, false);
    auto* const alpha = network.FindOrAddServer("alpha");
    alpha->RenameItem("BETA");
    EXPECT_EQ(alpha->ItemName(), "alpha");
    EXPECT_EQ(boxes, std::vector<std::string>{"Сервер проектов \"BETA\" уже существует в списке серверов."_cp});
    alpha->RenameItem("   ");
    EXPECT_EQ(alpha->ItemName(), "alpha") << "a server without a name would be remembered as such";
    EXPECT_EQ(servers.names, (std::vector<std::string>{"alpha", "beta"}));
    alpha->RenameItem("gamma");
    EXPECT_EQ(alpha->ItemName(), "gamma");
    EXPECT_EQ(servers.names, (std::vector<std::string>{"beta", "gamma"}));

    answers = {TModalResult::mrNo};
    alpha->DeleteItem();
    EXPECT_EQ(servers.names.size(), 2U);
    answers = {TModalResult::mrYes};
    alpha->DeleteItem();
    FreeReleasedComponents();
    EXPECT_EQ(servers.names, std::vector<std::string>{"beta"});
    EXPECT_EQ(network.GetItemCount(), 1);
}

TEST_F(ExpertTree, AServerThatCannotBeReachedShowsItsErrorUntilAReloadClearsIt) {
    TNetworkItem& network = dynamic_cast<TNetworkItem&>(Child(*source->GetRootItem(), item_type::kNetwork));
    network.LoadItems(false, false, false);
    TServerItem* const far = network.FindOrAddServer("nohost.invalid");
    ASSERT_NE(far, nullptr);
    far->LoadItems(false, false, false);
    ASSERT_EQ(errors.size(), 1U);
    EXPECT_TRUE(errors[0].starts_with("Не удается загрузить список проектов с сервера \"nohost.invalid\":\r\r"_cp));
    EXPECT_TRUE(far->Error());
    EXPECT_TRUE(far->GetEmptyText().starts_with("Ошибка открытия проекта. "_cp)) << far->GetEmptyText();
    EXPECT_FALSE(far->IsAutoLoad()) << "views do not retry by themselves";
    far->LoadItems(false, true, false);
    EXPECT_FALSE(far->Error()) << "a reload request only clears the error";
    EXPECT_EQ(errors.size(), 1U);
}

TEST_F(ExpertTree, ARefreshKeepsTheSelectedProjectOpenAndSelected) {
    TProjectItem* const opened = source->OpenProject(kServer, project.Guid(), true, project.Name());
    ASSERT_NE(opened, nullptr);
    TVelServerModule& module = *opened->GetServerModule();
    source->Refresh(false);
    EXPECT_EQ(errors, std::vector<std::string>{});
    EXPECT_TRUE(module.IsConnected()) << "a plain refresh only closes the data sets";
    EXPECT_EQ(view.selected.Get(), opened);

    source->Refresh(true);
    auto* const reselected = dynamic_cast<TProjectItem*>(view.selected.Get());
    ASSERT_NE(reselected, nullptr) << "the project is selected again in the rebuilt tree";
    EXPECT_EQ(reselected->ProjectGUID, project.Guid());
    EXPECT_EQ(source->RefreshCount(), 0);
}

TEST_F(TreeTest, ACreationTimeThatIsNoDateGivesTheKeyOfDateTimeZero) {
    EXPECT_EQ(TProjectItem::CreationTimeToId(25569 + 1.5), 129600);
    EXPECT_EQ(TProjectItem::CreationTimeToId(0), static_cast<std::int32_t>(static_cast<std::uint32_t>(-2209161600LL)));
}

}  // namespace
}  // namespace velmora
