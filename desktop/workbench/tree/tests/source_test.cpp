// The tree source and the project item over the real project server.
#include "desktop/workbench/tree/tests/tree_fixture.h"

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
    project.Client().Disconnect();  // the server renames only a project that no one else holds
    int changes = 0;
    source->OnChangeProject = [&](TObject&) { ++changes; };
    item.RenameItem("Завод 2"_cp);
    EXPECT_EQ(errors, std::vector<std::string>{});
    EXPECT_EQ(item.ItemName(), std::string{"Завод 2"_cp});
    EXPECT_EQ(changes, 1);
    item.UpdateInfo(*item.GetServerModule());
    EXPECT_EQ(item.ItemName(), std::string{"Завод 2"_cp}) << "as the server now has it";
}

}  // namespace
}  // namespace velmora
