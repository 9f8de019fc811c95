// The tree source and the project item over the real project server.
#include "desktop/workbench/tree/nodes/node_items.h"
#include "desktop/workbench/tree/points/point_items.h"
#include "desktop/workbench/tree/tests/tree_fixture.h"
#include "platform/base/scope_exit.h"

namespace velmora {
namespace {

TEST_F(TreeTest, OpensTheProjectAsTheOnlyChildOfTheRootAndReadsItsInfo) {
    TProjectItem& item = OpenProject();
    EXPECT_EQ(errors, std::vector<std::string>{});
    ASSERT_EQ(source->GetRootItem()->GetItemCount(), 1);
    EXPECT_EQ(source->GetRootItem()->GetItem(0), &item);
    EXPECT_TRUE(item.ItemsLoaded());
    EXPECT_EQ(item.ItemName(), project.Name());
    EXPECT_EQ(item.GetDisplayName(), project.Name() + " на "_cp + "Мой компьютер"_cp);
    EXPECT_NE(item.DatabaseName(), "");
    EXPECT_GT(item.ItemId(), 1'700'000'000) << "seconds since 1970 of a project made today";
    EXPECT_EQ(source->GetProjectName(), project.Name());
    EXPECT_EQ(source->OpenProject(kServer, project.Guid(), true, "other"), &item) << "the same project stays";
}

TEST_F(TreeTest, AnEmptyServerGuidOrNameOpensNothing) {
    EXPECT_EQ(source->OpenProject("", project.Guid(), false, project.Name()), nullptr);
    EXPECT_EQ(source->OpenProject(kServer, "", false, project.Name()), nullptr);
    EXPECT_EQ(source->OpenProject(kServer, project.Guid(), false, ""), nullptr);
    EXPECT_EQ(source->GetRootItem()->GetItemCount(), 0);
    EXPECT_EQ(source->AddServer("far", false), nullptr) << "servers are listed only in the expert tree";
}

TEST_F(TreeTest, RenamingReachesTheServerAndTheProjectStaysOpen) {
    TProjectItem& item = OpenProject();
    project.LetGo();  // the server renames only a project that no one else holds
    int changes = 0;
    source->OnChangeProject = [&](TObject&) { ++changes; };
    item.RenameItem("Завод 2"_cp);
    EXPECT_EQ(errors, std::vector<std::string>{});
    EXPECT_EQ(item.ItemName(), std::string{"Завод 2"_cp});
    EXPECT_EQ(changes, 1);
    item.UpdateInfo(*item.GetServerModule());
    EXPECT_EQ(item.ItemName(), std::string{"Завод 2"_cp}) << "as the server now has it";
}

TEST_F(TreeTest, ANewProjectOpensOnlyWhenTheWizardIsLeftCheckedForIt) {
    TProjectItem& item = OpenProject();
    constexpr char kNewGuid[] = "{0F0F0F0F-0000-4000-8000-000000000001}";
    bool openIt = false;
    TreeServices().newEmptyProject = [&](std::string&, std::string& guid, std::string& name, bool& open) {
        guid = kNewGuid;
        name = "Новый"_cp;
        open = openIt;
        return true;
    };
    std::string server = kServer;
    EXPECT_EQ(source->NewEmptyProject(server), nullptr);
    ASSERT_EQ(source->GetRootItem()->GetItemCount(), 1);
    EXPECT_EQ(source->GetRootItem()->GetItem(0), &item) << "the open project stays";

    openIt = true;
    TProjectItem* const opened = source->NewEmptyProject(server);
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(opened->GetProjectGUID(), kNewGuid);
    EXPECT_EQ(source->GetRootItem()->GetItemCount(), 1);
}

}  // namespace
}  // namespace velmora

namespace velmora {
namespace {

class THistory : public IProjectList {
public:
    int Count() const override { return static_cast<int>(entries.size()); }
    ProjectEntry Entry(int index) const override { return entries.at(index); }
    void AddProject(const std::string& server, const std::string& guid, const std::string& name) override {
        RemoveProject(server, guid);
        entries.insert(entries.begin(), {server, guid, name});
    }
    void RemoveProject(const std::string& server, const std::string& guid) override {
        std::erase_if(entries, [&](const ProjectEntry& entry) { return entry.server == server && entry.guid == guid; });
    }
    void Clear() override { entries.clear(); }
    std::vector<ProjectEntry> entries;
};

TEST_F(TreeTest, DeletingTheProjectRemovesItFromTheServerAndTheHistory) {
    THistory history;
    source->SetHistory(&history);
    TProjectItem& item = OpenProject();
    ASSERT_EQ(history.Count(), 1);
    EXPECT_EQ(history.Entry(0).name, project.Name());
    project.LetGo();

    answers = {TModalResult::mrNo};
    item.DeleteItem();
    EXPECT_EQ(history.Count(), 1) << "No keeps everything";

    answers = {TModalResult::mrYes};
    item.DeleteItem();
    FreeReleasedComponents();
    EXPECT_EQ(errors, std::vector<std::string>{});
    EXPECT_EQ(history.Count(), 0);
    EXPECT_EQ(source->GetRootItem()->GetItemCount(), 0);
    TVelServerModule& server = ServerModuleList().FindOrCreateServer(kServer);
    server.ConnectServer();
    TStringList projects;
    projects.SetCommaText(server.GetProjectListIntf()->GetProjectList(0xFF));
    EXPECT_EQ(projects.IndexOfName(project.Guid()), -1);
    source->SetHistory(nullptr);
}

}  // namespace
}  // namespace velmora

namespace velmora {
namespace {

TEST_F(TreeTest, ARefreshWhoseProjectCannotBeReopenedIsAbandonedWithItsMessage) {
    TProjectItem& item = OpenProject();
    item.GetServerModule()->Disconnect(false);
    service.Kill();
    EXPECT_THROW(source->Refresh(false), EAbort);
    ASSERT_EQ(errors.size(), 1U);
    EXPECT_TRUE(errors[0].starts_with(
        Format("Не удается обновить проект \"%s\" на \"%s\":\r\r"_cp, project.Name(), std::string{kServer})))
        << errors[0];
    EXPECT_EQ(source->RefreshCount(), 0) << "the views leave their refresh state";
}

// The questions of an item's context go up through workbench items, of any class, and stop at an item of another kind.
TEST(TreeItemContext, IsAskedOfWorkbenchItemsAloneUpTheTree) {
    TDataTreeItem* const plain = TDataTreeItem::Create<TDataTreeItem>(nullptr);
    const ScopeExit free{[&] { plain->Free(); }};
    auto* const node = TDataTreeItem::Create<TNodeItem>(plain);
    auto* const points = TDataTreeItem::Create<TPointListItem>(node);
    EXPECT_EQ(points->GetNodeItem(), node);
    EXPECT_EQ(points->GetAggrItem(), nullptr);
    EXPECT_EQ(node->GetProjectItem(), nullptr) << "the plain item above answers for nothing";
    EXPECT_EQ(points->GetServerModule(), nullptr);
    EXPECT_EQ(points->GetProjectName(), "");
    EXPECT_EQ(points->GetServerName(), "");
}

}  // namespace
}  // namespace velmora
