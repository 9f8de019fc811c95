// A node's archives in a tree over the real project server.
#include "desktop/workbench/tree/archives/archive_items.h"
#include "desktop/workbench/tree/branches/branch_services.h"
#include "desktop/workbench/tree/branches/register_branches.h"
#include "desktop/workbench/tree/nodes/node_items.h"
#include "desktop/workbench/tree/registration.h"
#include "desktop/workbench/tree/tests/tree_fixture.h"
#include "platform/base/format.h"
#include "platform/os/cp1251.h"

#include "platform/components/component.h"

namespace velmora {
namespace {

using testing::ElementsAre;

class ArchiveBranch : public TreeTest {
protected:
    ArchiveBranch() { RegisterProjectTreeBranches(); }
    // What the commands released goes as the loop would free it.
    ~ArchiveBranch() override { FreeReleasedComponents(); }

    TArchiveListItem& Archives(bool withArchive = false) {
        node = project.AddNode("plc", NodeType::Plc, {{"TCP_A1", kServer}});
        if (withArchive) project.AddArchive(node, "history");
        TProjectItem& item = OpenProject();
        TNodeListItem* nodes = nullptr;
        for (TDataTreeItem* const child : item.Items()) {
            if (child->ItemType() == item_type::kNodeList) nodes = dynamic_cast<TNodeListItem*>(child);
        }
        nodes->LoadItems(false, false, false);
        TDataTreeItem* const plc = nodes->FindChildById(node);
        plc->LoadItems(false, false, false);
        TArchiveListItem* archives = nullptr;
        for (TDataTreeItem* const child : plc->Items()) {
            if (child->ItemType() == item_type::kArchiveList) archives = dynamic_cast<TArchiveListItem*>(child);
        }
        EXPECT_NE(archives, nullptr);
        archives->LoadItems(false, false, false);
        return *archives;
    }

    std::int32_t node = 0;
};

TEST_F(ArchiveBranch, TheCurrentArchiveIsMarkedAndAFileInUseIsNotAttachedAgain) {
    const BuiltArchive archive = project.AddArchive(node = project.AddNode("other"), "history");
    project.Update("CFG_ARCHIVES", {{"ARCHIVE_ID", archive.id}}, {{"NODE_ID", project.AddNode("plc2")}});
    TArchiveListItem& archives = Archives();
    EXPECT_EQ(archives.GetItemCount(), 0) << "the archive belongs to another node";

    answers = {TModalResult::mrYes};
    EXPECT_THROW(archives.AttachArchiveFile(archive.databaseName), EAbort);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_THAT(errors.front(),
                testing::StartsWith(Format("Не удается подключить архив \"%s\" к узлу:\r\r"_cp, archive.databaseName)));
    EXPECT_NE(errors.front().find("Этот файл уже используется архивом \"history\" узла \"plc2\""_cp), std::string::npos)
        << errors.front();
    EXPECT_THAT(Lines(project, "SELECT COUNT(*) FROM CFG_ARCHIVES"), ElementsAre("1"));
}

TEST_F(ArchiveBranch, TheArchiveUsingTheFileIsNamedBeforeOneThatHoldsACopyOfIt) {
    node = project.AddNode("other");
    const BuiltArchive file = project.AddArchive(project.AddNode("plc2"), "copy");
    project.Update("CFG_ARCHIVES", {{"ARCHIVE_ID", file.id}}, {{"DATABASE_NAME", std::string{"/elsewhere/copy.fdb"}}});
    const BuiltArchive user = project.AddArchive(project.AddNode("plc3"), "user");
    project.Update("CFG_ARCHIVES", {{"ARCHIVE_ID", user.id}}, {{"DATABASE_NAME", file.databaseName}});

    answers = {TModalResult::mrYes};
    EXPECT_THROW(Archives().AttachArchiveFile(file.databaseName), EAbort);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors.front().find("Этот файл уже используется архивом \"user\" узла \"plc3\""_cp), std::string::npos)
        << errors.front();
}

TEST_F(ArchiveBranch, ANewArchiveJoinsTheShownListWhichStaysOpenAndBecomesCurrentWhenAlone) {
    TArchiveListItem& archives = Archives();
    TDataSet* const shown = archives.GetDataSet();
    ASSERT_NE(shown, nullptr);
    const auto restore = BranchServices().newArchive;
    BranchServices().newArchive = [&](const NewArchiveRequest& request, std::int32_t& archiveId) {
        archiveId = archives.ServerModule().NewArchive(request.nodeId, "history", false, {}, "history.fdb",
                                                       "Firebird Embedded", "{5F0C0A22-3A6B-4E59-9C11-2B7C0C8E1A01}");
        return true;
    };
    TArchiveItem* const made = archives.NewArchive();
    BranchServices().newArchive = restore;
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(shown->Active()) << "the grid's rows stay under it";
    shown->First();
    EXPECT_EQ(shown->FieldByName("ARCHIVE_NAME").AsString(), "history");
    EXPECT_THAT(Lines(project, Format("SELECT F_ACTIVE FROM CFG_ARCHIVES WHERE ARCHIVE_ID = %d", made->ItemId())),
                ElementsAre("1"));
}

TEST_F(ArchiveBranch, TheCurrentArchiveShowsItsMenuEntryChecked) {
    RegisterProjectTreeClasses();
    TArchiveListItem& archives = Archives();
    const auto restore = BranchServices().newArchive;
    BranchServices().newArchive = [&](const NewArchiveRequest& request, std::int32_t& archiveId) {
        archiveId = archives.ServerModule().NewArchive(request.nodeId, "history", false, {}, "history.fdb",
                                                       "Firebird Embedded", "{5F0C0A22-3A6B-4E59-9C11-2B7C0C8E1A01}");
        return true;
    };
    TArchiveItem* const current = archives.NewArchive();
    BranchServices().newArchive = restore;
    ASSERT_NE(current, nullptr);
    // The entry's check in the item's pop-up menu and in its main menu.
    const auto checked = [](TArchiveItem& archive) {
        std::vector<bool> marks;
        for (const std::vector<TMenuItem>& menu : {archive.GetPopupMenu(), archive.GetMainMenu(nullptr).at(0).items}) {
            const auto entry =
                std::ranges::find(menu, std::string{"&Назначить текущим архивом"_cp}, &TMenuItem::caption);
            if (entry != menu.end()) marks.push_back(entry->checked);
        }
        return marks;
    };
    ASSERT_TRUE(current->Active);
    EXPECT_THAT(checked(*current), ElementsAre(true, true));
    current->SetActive(false);
    archives.LoadItems(true, false, false);
    ASSERT_FALSE(current->Active);
    EXPECT_THAT(checked(*current), ElementsAre(false, false));
}

// A list whose rows cannot be read while the server is down says so; selected again, it reads them again.
TEST_F(ArchiveBranch, RowsLostWithTheServerAreShownAsTheLoadErrorAndReadAgainOnceItIsBack) {
    TArchiveListItem& archives = Archives(/*withArchive=*/true);
    ASSERT_EQ(archives.GetItemCount(), 1);
    service.Kill();
    // The connection is seen lost at once; its rows close once the module has taken the loss in, in the loop.
    TVelServerModule& module = archives.ServerModule();
    ASSERT_TRUE(RunUntil([&] { return !module.IsConnected() && !module.DataSet("CFG_ARCHIVES").Active(); }));
    EXPECT_THROW(archives.GetDataSet(), Exception);
    EXPECT_THAT(archives.GetEmptyText(), testing::StartsWith(std::string{"Ошибка загрузки списка архивов. "_cp}));
    EXPECT_EQ(archives.GetDataSet(), nullptr) << "the error is told once";

    const RunningService again;
    archives.LoadItems(false, false, false);
    EXPECT_FALSE(archives.Error());
    TDataSet* const shown = archives.GetDataSet();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->RecordCount(), 1);
}

// A module disconnected by the user, or at the server's request to leave, stays so: the list's rows are not read
// behind the user's back, the list says why it has none.
TEST_F(ArchiveBranch, AListOfADisconnectedModuleDoesNotConnectItAgain) {
    TArchiveListItem& archives = Archives(/*withArchive=*/true);
    ASSERT_EQ(archives.GetItemCount(), 1);
    archives.ServerModule().Disconnect(/*notify=*/false);
    EXPECT_THROW(archives.GetDataSet(), Exception);
    EXPECT_FALSE(archives.ServerModule().IsConnected());
    EXPECT_THAT(archives.GetEmptyText(), testing::StartsWith(std::string{"Ошибка загрузки списка архивов. "_cp}));
}

TEST(ArchiveViewer, EveryValueIsOneArgumentWhateverItHolds) {
    const ArchiveIdentity archive{
        .archiveName = std::string{"Котёл \"1\""_cp}, .archiveGuid = "{G}", .nodeName = "a b"};
    const std::vector<std::string> words = ArchiveViewerWords("/bin/trendarchive", archive, "srv", "{P}", "Plant A", 7);
    ASSERT_EQ(words.size(), 12u);
    EXPECT_EQ(words[0], "/bin/trendarchive");
    EXPECT_EQ(words[3], "/ProjectName=Plant A");
    EXPECT_EQ(words[4], "/NodeId=7");
    EXPECT_EQ(words[7], ToUtf8("/ArchiveName=Котёл \"1\""_cp));
}

}  // namespace
}  // namespace velmora
