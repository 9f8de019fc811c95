// The browse tree of project servers against the real project server and its socket service.
#include "desktop/common/browse/project_tree.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <future>

#include "desktop/common/browse/browse_dialogs.h"
#include "desktop/common/browse/history.h"
#include "desktop/common/browse/startup_dialog.h"
#include "desktop/common/client/tests/running_service.h"
#include "platform/controls/services/main_thread.h"
#include "platform/data/client_data_set.h"
#include "platform/data/provider/data_set_provider.h"
#include "platform/data/testing/memory_table.h"
#include "platform/os/settings_store.h"
#include "platform/ui/qt_values.h"
#include "platform/ui/testing/ui_test_bed.h"

namespace velmora {
namespace {

using namespace project_tree;

class ProjectTree : public ::testing::Test, public UiTestBed {
protected:
    ProjectTree() {
        source->SetServers(&servers);
        source->LocalServerInstalled = true;
        node = project.AddNode("plc");
        project.AddArchive(node, "history");
    }

    TDataTreeItem* Child(TDataTreeItem* parent, std::string_view name) {
        parent->LoadItems(false, false, false);
        return parent->FindItemText(std::string{name}, TDataTreeFindParam::fpDisplayName,
                                    {TDataTreeFindOption::foWholeWord, TDataTreeFindOption::foOnlyChildren});
    }

    RunningService service;
    const ProjectOptions options = FreshProject("127.0.0.1");
    ProjectBuilder project{options};
    std::int32_t node = 0;
    TRecentServers servers;
    Owned<TProjectTreeSource> source = NewOwned<TProjectTreeSource>();
};

TEST_F(ProjectTree, ThisComputerListsItsProjectsTheirNodesAndArchives) {
    source->SetSourceType(TProjectTreeSourceType::stArchives);
    TDataTreeItem* root = source->GetRootItem();
    TDataTreeItem* mine = Child(root, "Мой компьютер"_cp);
    ASSERT_NE(mine, nullptr);
    ASSERT_NE(Child(root, "Сеть"_cp), nullptr);
    auto* plant = dynamic_cast<TProjectItem*>(Child(mine, options.name));
    ASSERT_NE(plant, nullptr);
    EXPECT_EQ(plant->ProjectGUID, project.Guid());
    EXPECT_EQ(plant->GetImageIndex(), kLocalProjectImage);
    auto* plc = dynamic_cast<TNodeItem*>(Child(plant, "plc"));
    ASSERT_NE(plc, nullptr);
    EXPECT_EQ(plc->GetNodeID(), node);
    EXPECT_EQ(plc->GetServerName(), "127.0.0.1");
    EXPECT_EQ(plc->GetProjectGUID(), project.Guid());
    EXPECT_TRUE(plc->HasChildren());
    auto* archive = dynamic_cast<TArchiveItem*>(Child(plc, "history"));
    ASSERT_NE(archive, nullptr);
    TStringList values;
    EXPECT_TRUE(archive->GetRecordValues(values));
    EXPECT_EQ(values.Value("ARCHIVE_NAME"), "history");
    EXPECT_TRUE(messageBoxes.empty());
}

TEST_F(ProjectTree, OneNamedProjectMakesATreeOfItsOwn) {
    source->ServerName = "127.0.0.1";
    source->ProjectName = options.name;
    source->ProjectGUID = project.Guid();
    TDataTreeItem* root = source->GetRootItem();
    root->LoadItems(false, false, false);
    ASSERT_EQ(root->GetItemCount(), 1);
    EXPECT_EQ(root->GetItem(0)->GetDisplayName(), options.name + " на Мой компьютер"_cp);
    EXPECT_EQ(root->GetItem(0)->GetImageIndex(), kLocalProjectImage) << "a project of this computer looks it";
    EXPECT_NE(Child(root->GetItem(0), "plc"), nullptr);
    EXPECT_FALSE(root->GetItem(0)->GetItem(0)->HasChildren());  // nodes only, without archives
}

TEST(ProjectTreeOrder, FoldersComeBeforePointsWhateverTheirNames) {
    const Owned<TProjectTreeSource> source = NewOwned<TProjectTreeSource>();
    auto* project = TDataTreeItem::Create<TProjectItem>(source->GetRootItem());
    TDataTreeItem::Create<TPointItem>(project)->SetItemName("alpha");
    TDataTreeItem::Create<TAggrItem>(project)->SetItemName("zone");
    auto* folder = TDataTreeItem::Create<TAggrItem>(project);
    folder->SetItemName("beta");
    TDataTreeItem::Create<TPointItem>(folder)->SetItemName("a");
    TDataTreeItem::Create<TAggrItem>(folder)->SetItemName("b");
    project->SortItems(true);
    EXPECT_EQ(project->GetItem(0)->ItemName(), "beta");
    EXPECT_EQ(project->GetItem(1)->ItemName(), "zone");
    EXPECT_EQ(project->GetItem(2)->ItemName(), "alpha");
    EXPECT_EQ(folder->GetItem(0)->ItemName(), "b");
    EXPECT_EQ(PointImage(2, 1), kPointImage + 5);
    EXPECT_EQ(PointImage(9, 1), kPointImage);
}

TEST(RecordValues, TextsAreCommaTextsBlobsHexAndTheRestAsShown) {
    const std::vector<FieldDef> fields{{.name = "ID", .key = true},
                                       {.name = "NAME", .type = FieldType::String, .size = 40},
                                       {.name = "PARAMS", .type = FieldType::Memo},
                                       {.name = "DATA", .type = FieldType::Blob}};
    Record row;
    AppendValue(row, fields[0], 7);
    AppendValue(row, fields[1], "Pump one");
    AppendValue(row, fields[2], "Host=plc\r\nPort=8717");
    AppendValue(row, fields[3], std::string{"\x01\xAB", 2});
    TClientDataSet data;
    data.SetProvider(std::make_shared<TDataSetProvider>(std::make_shared<MemoryTable>(fields, std::vector{row})));
    data.Open();
    const TStringList values = DataSetToStrings(data);
    ASSERT_EQ(values.Count(), 4);
    EXPECT_EQ(values[0], "ID=7");
    EXPECT_EQ(values[1], "NAME=\"Pump one\"");
    EXPECT_EQ(values[2], "PARAMS=Host=plc,Port=8717");
    EXPECT_EQ(values[3], "DATA=01AB");
}

TEST_F(ProjectTree, TypedServersCanBeRenamedAndDeletedButNotToADuplicate) {
    servers.AddServer("10.1.1.1");
    servers.AddServer("10.1.1.2");
    source->SetReadOnly(false);
    TDataTreeItem* network = Child(source->GetRootItem(), "Сеть"_cp);
    ASSERT_NE(network, nullptr);
    network->LoadItems(false, false, false);
    TDataTreeItem* first = Child(network, "10.1.1.1");
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->CanDelete());
    EXPECT_EQ(first->GetOverlayIndex(), kTypedServerOverlay);

    first->RenameItem("10.1.1.2");
    ASSERT_EQ(messageBoxes.size(), 1u);
    EXPECT_EQ(messageBoxes[0].text, "Сервер проектов \"10.1.1.2\" уже существует в списке серверов."_cp);
    EXPECT_EQ(first->ItemName(), "10.1.1.1");

    answers = {TModalResult::mrYes};
    first->DeleteItem();
    EXPECT_EQ(servers.IndexOf("10.1.1.1"), -1);
    EXPECT_EQ(Child(network, "10.1.1.1"), nullptr);
}

}  // namespace
}  // namespace velmora

namespace velmora {
namespace {

using namespace project_tree;

TEST_F(ProjectTree, TheNodeDialogTakesTheNodeChosenInItsTree) {
    TBrowseNodeDialog dialog;
    dialog.Source().LocalServerInstalled = true;
    dialog.Source().SetSourceType(TProjectTreeSourceType::stNodes);
    Show(dialog);
    ASSERT_TRUE(ProcessEventsUntil([&] { return dialog.Tree().topLevelItemCount() == 2; }));
    TDataTreeItem* mine = dialog.Tree().GetSelectedItem();
    ASSERT_NE(mine, nullptr);
    EXPECT_EQ(mine->ItemType(), kMyComputer);
    TDataTreeItem* plant = Child(mine, options.name);
    ASSERT_NE(plant, nullptr);
    dialog.Tree().NodeOf(plant)->setExpanded(true);
    TDataTreeItem* plc = Child(plant, "plc");
    ASSERT_NE(plc, nullptr);
    EXPECT_EQ(dialog.focusWidget(), &dialog.Tree()) << "the keys start in the tree, the field only shows the choice";
    const QPalette field = dialog.FolderEdit().palette();
    EXPECT_EQ(field.color(QPalette::Base), field.color(QPalette::Window)) << "a field that takes no typing looks it";
    dialog.Tree().SelectNode(dialog.Tree().NodeOf(plc));
    EXPECT_EQ(FromQt(dialog.FolderEdit().text()), "plc");
    ProcessEvents();
    SavePicture(Screenshot(dialog), "browse_node_dialog");
}

// A point inside a closed folder is found by what the user types in the field, by name or by number; a text that is
// no point keeps the dialog open with a message at the field.
TEST_F(ProjectTree, ThePointDialogTakesATypedNameOrNumber) {
    const std::int32_t tanks = project.Insert("CFG_AGGRS", {{"AGGR_NAME", "Tanks"}});
    const std::int32_t level =
        project.AddPoint("LEVEL", {{"AGGR_ID", tanks}, {"DESCRIPTION", "Tank level"}, {"EU_MAX", 4.5}});
    const std::int32_t levelNo = project.Find("CFG_POINTS", {{"POINT_ID", level}}).Get("POINT_NO").AsInt();
    struct Case {
        std::string typed;
        std::int32_t pointId;
    };
    for (const Case& c : {Case{"LEVEL", level}, Case{std::to_string(levelNo), level}, Case{"FLOW", 0}}) {
        SCOPED_TRACE(c.typed);
        messageBoxes.clear();
        TBrowseArchivePointDialog dialog{"127.0.0.1", project.Guid(), options.name, true};
        Show(dialog);
        ASSERT_TRUE(ProcessEventsUntil([&] { return dialog.Tree().topLevelItemCount() == 1; }));
        ASSERT_TRUE(ProcessEventsUntil([&] { return dialog.focusWidget() == &dialog.FolderEdit(); }));
        EXPECT_NE(dialog.FolderEdit().palette().color(QPalette::Base), dialog.palette().color(QPalette::Window));
        TypeText(c.typed);
        PressKey(TKey::Return);
        if (c.pointId != 0) {
            EXPECT_EQ(dialog.ModalResult(), TModalResult::mrOk);
            EXPECT_EQ(dialog.Chosen().pointId, c.pointId);
            EXPECT_EQ(dialog.Chosen().pointName, "LEVEL");
            EXPECT_EQ(dialog.Chosen().fields.Value("DESCRIPTION"), "\"Tank level\"");
            EXPECT_TRUE(messageBoxes.empty());
        } else {
            EXPECT_NE(dialog.ModalResult(), TModalResult::mrOk);
            ASSERT_EQ(messageBoxes.size(), 1u);
            EXPECT_EQ(messageBoxes[0].text, "\"FLOW\" - неизвестная точка."_cp);
        }
    }
}

// The choosers keep their placement under the workbench's key, where the workbench keeps its own window's.
TEST_F(ProjectTree, AChooserNeitherTakesNorMovesTheWorkbenchWindow) {
    const SettingsKey workbench{SettingsRoot::User, std::string{kProductSettingsKey} + "\\ProjectEditor"};
    const std::pair<std::string_view, std::int32_t> window[] = {
        {"WindowLeft", 0}, {"WindowTop", 0}, {"WindowWidth", 1400}, {"WindowHeight", 870}};
    for (const auto& [name, value] : window) ASSERT_TRUE(workbench.Write(name, value));
    {
        TBrowseArchiveDialog dialog;
        Show(dialog);
        EXPECT_LT(dialog.width(), 1400);
        dialog.move(200, 150);
        dialog.resize(420, 460);
        ProcessEvents();
        dialog.reject();
    }
    for (const auto& [name, value] : window) EXPECT_EQ(workbench.ReadInteger(name), value) << name;
    TBrowseNodeDialog again;
    Show(again);
    EXPECT_EQ(again.size(), QSize(420, 460)) << "a chooser opens as it was closed";
    workbench.Remove();
}

TEST_F(ProjectTree, TheStartupDialogShowsItsList) {
    TStartupDialog dialog{std::filesystem::path{::testing::TempDir()} / "startup_picture.cfg"};
    dialog.AutoRunBox().setChecked(true);
    dialog.AskNode = [&](TChosenNode& chosen) {
        chosen = {.serverName = "127.0.0.1",
                  .projectGuid = project.Guid(),
                  .projectName = options.name,
                  .nodeName = "plc",
                  .nodeId = node};
        return true;
    };
    dialog.AddNode();
    Show(dialog);
    ProcessEvents();
    SavePicture(Screenshot(dialog), "startup_dialog");
    EXPECT_EQ(dialog.List().Count(), 1);
}

}  // namespace
}  // namespace velmora

namespace velmora {
namespace {

class NetworkDialog : public ::testing::Test, public UiTestBed {};

TEST(NeighbourTable, OnlyCompleteEntriesAreComputersOnceEach) {
    constexpr std::string_view kTable =
        "IP address       HW type     Flags       HW address            Mask     Device\n"
        "192.168.5.20     0x1         0x2         52:54:00:12:34:56     *        eth0\n"
        "192.168.5.21     0x1         0x0         00:00:00:00:00:00     *        eth0\n"
        "192.168.5.22     0x1         0x6         52:54:00:12:34:57     *        eth0\n"
        "192.168.5.20     0x1         0x2         52:54:00:12:34:56     *        eth1\n"
        "garbage\n";
    EXPECT_EQ(NeighbourAddresses(kTable), (std::vector<std::string>{"192.168.5.20", "192.168.5.22"}));
    EXPECT_TRUE(NeighbourAddresses("").empty());
}

// The computers arrive from the enumeration's thread; the tree is busy until it has ended, and a load lists anew.
TEST_F(NetworkDialog, TheNetworkListsTheComputersItsThreadFinds) {
    std::atomic<int> runs = 0;
    TBrowseWNetServerDialog dialog;
    dialog.Source().ListComputers = [&runs](const std::function<bool(const std::string&)>& found) {
        found(++runs == 1 ? "plc2" : "plc3");
        found("\\\\plc1");
        found("plc1");
    };
    EXPECT_EQ(dialog.Tree().cursor().shape(), Qt::BusyCursor);
    Show(dialog);
    ASSERT_TRUE(ProcessEventsUntil([&] { return !dialog.Source().Busy() && runs == 1; }));
    ASSERT_TRUE(ProcessEventsUntil([&] { return dialog.Tree().topLevelItemCount() == 1; }));
    QTreeWidgetItem* const network = dialog.Tree().topLevelItem(0);
    ASSERT_TRUE(ProcessEventsUntil([&] { return network->childCount() == 2; }));
    EXPECT_EQ(FromQt(network->child(0)->text(0)), "plc1");
    EXPECT_EQ(FromQt(network->child(1)->text(0)), "plc2");
    EXPECT_NE(dialog.Tree().cursor().shape(), Qt::BusyCursor);

    dialog.Source().Refresh(false);
    ASSERT_TRUE(ProcessEventsUntil([&] { return runs == 2 && !dialog.Source().Busy(); }));
    ASSERT_TRUE(ProcessEventsUntil([&] {
        QTreeWidgetItem* const again = dialog.Tree().topLevelItem(0);
        return again != nullptr && again->childCount() == 2 && FromQt(again->child(1)->text(0)) == "plc3";
    }));
}

// A name may still be looked up when the chooser closes and the program ends: from then on the thread posts nothing
// to the main thread, whose queue may be gone.
TEST_F(NetworkDialog, AClosedChooserHearsNothingMoreFromItsThread) {
    std::promise<void> closed;
    std::atomic<bool> entered = false;
    std::weak_ptr<int> thread;
    {
        auto alive = std::make_shared<int>();
        thread = alive;
        TBrowseWNetServerDialog dialog;
        dialog.Source().ListComputers = [&entered, alive = std::move(alive),
                                         wait = closed.get_future().share()](const auto& found) {
            entered = true;
            wait.wait();
            found("plc1");
        };
        Show(dialog);
        ASSERT_TRUE(ProcessEventsUntil([&] { return entered.load(); }));
    }
    std::atomic<int> posted = 0;
    SetPostHook([&posted] {
        ++posted;
        QMetaObject::invokeMethod(qApp, RunPostedCalls, Qt::QueuedConnection);
    });
    closed.set_value();
    const bool ended = ProcessEventsUntil([&] { return thread.expired(); });
    SetPostHook([] { QMetaObject::invokeMethod(qApp, RunPostedCalls, Qt::QueuedConnection); });
    ASSERT_TRUE(ended);
    EXPECT_EQ(posted, 0);
}

TEST_F(NetworkDialog, TheNetworkAndItsComputersHavePictures) {
    TBrowseWNetServerDialog dialog;
    Show(dialog);
    ASSERT_TRUE(ProcessEventsUntil([&] { return dialog.Tree().topLevelItemCount() == 1; }));
    auto* network = dynamic_cast<wnet_tree::TWNetNetworkItem*>(dialog.Tree().GetSelectedItem());
    ASSERT_NE(network, nullptr);
    EXPECT_EQ(dialog.focusWidget(), &dialog.FolderEdit()) << "a typed address goes into the field";
    network->AddServer("\\\\plc7");
    ProcessEvents();
    EXPECT_FALSE(dialog.Tree().topLevelItem(0)->icon(0).isNull());
    ASSERT_EQ(dialog.Tree().topLevelItem(0)->childCount(), 1);
    EXPECT_EQ(FromQt(dialog.Tree().topLevelItem(0)->child(0)->text(0)), "plc7");
    EXPECT_FALSE(dialog.Tree().topLevelItem(0)->child(0)->icon(0).isNull());
    dialog.Tree().setCurrentItem(dialog.Tree().topLevelItem(0)->child(0));
    EXPECT_EQ(FromQt(dialog.FolderEdit().text()), "plc7");
    SavePicture(Screenshot(dialog), "network_dialog");
}

}  // namespace
}  // namespace velmora
