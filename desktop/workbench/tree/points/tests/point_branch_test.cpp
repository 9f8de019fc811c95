// A node's point lists and the points under its devices, in a tree over the real project server.
#include "desktop/common/datagrid/db_grid.h"
#include "desktop/workbench/tree/branches/register_branches.h"
#include "desktop/workbench/tree/devices/device_items.h"
#include "desktop/workbench/tree/editing/item_edits.h"
#include "desktop/workbench/tree/folders/aggr_items.h"
#include "desktop/workbench/tree/nodes/node_items.h"
#include "desktop/workbench/tree/points/point_items.h"
#include "desktop/workbench/tree/tests/tree_fixture.h"
#include "platform/components/component.h"

namespace velmora {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

constexpr std::int32_t kEthernet = 2, kModbusTcpUnit = 7001, kHoldingRegister = 7026;

template <class Item>
Item* ChildOfType(TDataTreeItem& parent, std::int32_t itemType) {
    parent.LoadItems(false, false, false);
    for (TDataTreeItem* const child : parent.Items()) {
        if (child->ItemType() == itemType) return dynamic_cast<Item*>(child);
    }
    return nullptr;
}

class PointBranch : public TreeTest {
protected:
    PointBranch() { RegisterProjectTreeBranches(); }
    ~PointBranch() override { FreeReleasedComponents(); }

    TNodeItem& Node() {
        auto* const nodes = ChildOfType<TNodeListItem>(OpenProject(), item_type::kNodeList);
        nodes->LoadItems(false, false, false);
        auto* const node = dynamic_cast<TNodeItem*>(nodes->FindChildById(nodeId));
        node->LoadItems(false, false, false);
        return *node;
    }

    std::int32_t nodeId = project.AddNode("plc");
    std::int32_t network = project.AddDevice(nodeId, kNoParent, kEthernet);
    std::int32_t unit = project.AddDevice(nodeId, network, kModbusTcpUnit, {{"S_INDEX", "127.0.0.1"}});
    std::int32_t reg = project.AddDevice(nodeId, unit, kHoldingRegister, {{"N_INDEX", 40001}});
    std::int32_t level = project.AddPoint("level", {{"NODE_ID", nodeId}, {"DEVICE_ID", reg}, {"IO_TYPE", 1}});
};

TEST_F(PointBranch, PointsTakenOutOfTheNodesListVanishFromUnderTheirDevicesToo) {
    TNodeItem& node = Node();
    auto* const devices = ChildOfType<TDeviceListItem>(node, item_type::kDeviceList);
    ASSERT_NE(devices, nullptr);
    TDataTreeItem* const net = ChildOfType<TDeviceItem>(*devices, item_type::kDevice);
    TDataTreeItem* const modbus = ChildOfType<TDeviceItem>(*net, item_type::kDevice);
    auto* const registerItem = ChildOfType<TDeviceItem>(*modbus, item_type::kDevice);
    ASSERT_NE(registerItem, nullptr);
    registerItem->LoadItems(false, false, false);
    ASSERT_NE(registerItem->FindChild(item_type::kPoint, level), nullptr);

    auto* const points = ChildOfType<TPointsItem>(node, item_type::kPoints);
    ASSERT_NE(points, nullptr);
    points->LoadItems(false, false, false);
    auto& rows = *dynamic_cast<TClientDataSet2*>(points->GetDataSet());
    ASSERT_TRUE(rows.Locate("POINT_ID", level));
    TStringList selected;
    selected.Add(BookmarkToStr(rows.GetBookmark()));
    answers = {TModalResult::mrYes};
    points->DeleteItems(selected);
    EXPECT_THAT(errors, IsEmpty());
    EXPECT_THAT(boxes.back(), testing::StartsWith("Вы действительно хотите удалить привязку точки?"_cp));
    EXPECT_EQ(registerItem->FindChild(item_type::kPoint, level), nullptr) << "the notice without a point reloads";
    EXPECT_EQ(points->FindPointChild(level, 0), nullptr);
    EXPECT_THAT(Lines(project, "SELECT COALESCE(NODE_ID, 0), COALESCE(DEVICE_ID, 0) FROM CFG_POINTS WHERE POINT_ID = " +
                                   std::to_string(level)),
                ElementsAre("0 0"))
        << "the point stays in the project";
}

// A device list reads each row through fields found once for its pass; every device shows what reading its row by
// name shows.
TEST_F(PointBranch, DevicesShowWhatReadingTheirRowsByNameShows) {
    project.Update("CFG_DEVICES", {{"DEVICE_ID", unit}}, {{"DESCRIPTION", std::string{"the pump's unit"}}});
    TNodeItem& node = Node();
    auto* const devices = ChildOfType<TDeviceListItem>(node, item_type::kDeviceList);
    ASSERT_NE(devices, nullptr);
    auto* const net = ChildOfType<TDeviceItem>(*devices, item_type::kDevice);
    ASSERT_NE(net, nullptr);
    auto* const modbus = ChildOfType<TDeviceItem>(*net, item_type::kDevice);
    ASSERT_NE(modbus, nullptr);
    auto* const registerItem = ChildOfType<TDeviceItem>(*modbus, item_type::kDevice);
    ASSERT_NE(registerItem, nullptr);
    EXPECT_EQ(modbus->GetItemDescription(), "the pump's unit");
    TClientDataSet2& rows = devices->GetServerModule()->DataSet("CFG_DEVICES");
    for (const TDeviceItem* device : {net, modbus, registerItem}) {
        ASSERT_TRUE(rows.Locate("DEVICE_ID", device->ItemId()));
        EXPECT_EQ(device->ItemNo(), IntegerOf(rows, "DEVICE_NO"));
        EXPECT_EQ(device->ItemName(), TextOf(rows, "DEVICE_NAME"));
        EXPECT_EQ(device->GetItemDescription(), TextOf(rows, "DESCRIPTION"));
        EXPECT_EQ(device->AddrId(), IntegerOf(rows, "ADDR_ID"));
        EXPECT_EQ(device->IndexType(), IntegerOf(rows, "INDEX_TYPE"));
        EXPECT_EQ(device->NIndex(), IntegerOf(rows, "N_INDEX"));
        EXPECT_EQ(device->SIndex(), TextOf(rows, "S_INDEX"));
        EXPECT_EQ(device->OutputPoint(), IntegerOf(rows, "POINT_ID"));
        EXPECT_EQ(device->IoDisabled(), IntegerOf(rows, "F_IO_DISABLED") != 0);
        EXPECT_EQ(device->HwType(), IntegerOf(rows, "HW_TYPE"));
        EXPECT_EQ(device->HwName(), TextOf(rows, "HW_NAME"));
        EXPECT_EQ(device->IoType(), IntegerOf(rows, "IO_TYPE"));
    }
    EXPECT_EQ(registerItem->NIndex(), 40001);
    EXPECT_EQ(modbus->SIndex(), "127.0.0.1");
}

// Each sub-list of a node holds the node's points of its own I/O type and no other, in name order.
TEST_F(PointBranch, ANodesSubListsHoldItsPointsOfTheirIoType) {
    const std::int32_t valve = project.AddPoint("valve", {{"NODE_ID", nodeId}, {"IO_TYPE", 2}});
    const std::int32_t alarm = project.AddPoint("alarm", {{"NODE_ID", nodeId}, {"IO_TYPE", 2}});
    const std::int32_t flow = project.AddPoint("flow", {{"NODE_ID", nodeId}, {"IO_TYPE", 1}});
    project.AddPoint("remote", {{"NODE_ID", project.AddNode("other")}, {"IO_TYPE", 2}});
    auto* const points = ChildOfType<TPointsItem>(Node(), item_type::kPoints);
    ASSERT_NE(points, nullptr);
    points->LoadItems(false, false, true);
    std::vector<std::vector<std::int32_t>> shown;
    for (TDataTreeItem* const child : points->Items()) {
        auto* const list = dynamic_cast<TPointListItem*>(child);
        if (list == nullptr) continue;
        list->LoadItems(false, false, false);
        std::vector<std::int32_t>& ids = shown.emplace_back();
        for (const TDataTreeItem* const point : list->Items()) ids.push_back(point->ItemId());
    }
    EXPECT_THAT(shown, ElementsAre(ElementsAre(flow, level), ElementsAre(alarm, valve), IsEmpty(), IsEmpty()));
}

// The grid asks a point, or the project, for its own row when it is selected and again when the module's rows close.
// Opening them while the module is disconnected would dial the server from the main thread, which then waits out
// the connect time whenever the server's computer does not answer: a view never connects the module again, and
// shows that there is no connection.
TEST_F(PointBranch, APointAndTheProjectOfADisconnectedModuleShowNoRowsAndDoNotConnectIt) {
    TProjectItem& projectItem = OpenProject();
    auto* const points = ChildOfType<TPointsItem>(Node(), item_type::kPoints);
    ASSERT_NE(points, nullptr);
    points->LoadItems(false, false, true);
    TDataTreeItem* point = nullptr;
    for (TDataTreeItem* const list : points->Items()) {
        list->LoadItems(false, false, false);
        for (TDataTreeItem* const child : list->Items()) {
            if (child->ItemType() == item_type::kPoint && child->ItemId() == level) point = child;
        }
    }
    ASSERT_NE(point, nullptr);
    TDataSet* const row = point->GetDataSet();
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->RecordCount(), 1);
    ASSERT_NE(projectItem.GetDataSet(), nullptr);
    const std::string pointText = point->GetEmptyText();

    TVelServerModule& module = points->ServerModule();
    module.Disconnect(/*notify=*/false);
    EXPECT_EQ(point->GetDataSet(), nullptr);
    EXPECT_EQ(projectItem.GetDataSet(), nullptr);
    EXPECT_FALSE(module.IsConnected());
    // The empty view says why rather than passing for one that was read.
    const std::string noServer = "Нет соединения с сервером проектов"_cp;
    EXPECT_EQ(point->GetEmptyText(), noServer);
    EXPECT_EQ(projectItem.GetEmptyText(), noServer);
    EXPECT_NE(pointText, noServer);
}

// The notices of a paste come as one batch, for which each list reads its rows once; none of them is left behind.
TEST_F(PointBranch, PastedPointsShowInEveryLoadedList) {
    TNodeItem& node = Node();
    auto* const nodePoints = ChildOfType<TPointsItem>(node, item_type::kPoints);
    ASSERT_NE(nodePoints, nullptr);
    nodePoints->LoadItems(false, false, false);
    auto* const inputs = ChildOfType<TPointListItem>(*nodePoints, item_type::kPointList);
    ASSERT_NE(inputs, nullptr);
    inputs->LoadItems(false, false, false);
    TDataTreeItem* const resources = ChildOfType<TDataTreeItem>(OpenProject(), item_type::kResources);
    ASSERT_NE(resources, nullptr);
    auto* const projectPoints = ChildOfType<TPointsItem>(*resources, item_type::kPoints);
    ASSERT_NE(projectPoints, nullptr);
    projectPoints->LoadItems(false, false, false);
    const std::vector<TPointListItem*> lists{nodePoints, inputs, projectPoints};

    TVelServerModule& module = *nodePoints->GetServerModule();
    TClientDataSet2& rows = module.DataSet("CFG_POINTS");
    ASSERT_TRUE(rows.Locate("POINT_ID", level));
    FieldLines lines;
    module.WriteHeaderSection(TransferKind::Point, lines);
    lines.push_back("PointCount=2");
    for (const char* const section : {"Point1", "Point2"}) module.WriteRecordSection(rows, section, lines);
    EXPECT_EQ(inputs->PastePoints(lines), 2);
    EXPECT_THAT(errors, IsEmpty());

    const std::vector<std::string> pasted =
        Lines(project, "SELECT POINT_ID, NODE_ID, IO_TYPE FROM CFG_POINTS WHERE POINT_ID <> " + std::to_string(level));
    ASSERT_EQ(pasted.size(), 2u);
    for (const std::string& row : pasted) {
        EXPECT_THAT(row, testing::EndsWith(Format(" %d 1", nodeId)));
        const std::int32_t id = std::stoi(row);
        for (TPointListItem* const list : lists) {
            EXPECT_NE(list->FindChildById(id), nullptr) << list->GetDisplayName() << " " << id;
        }
    }
}

// What every loaded list and device shows, in order: kind, key, name and number of each child.
void Shown(TDataTreeItem& item, std::vector<std::string>& lines) {
    if (!item.ItemsLoaded()) return;
    for (TDataTreeItem* const child : item.Items()) {
        lines.push_back(Format("%d/%d: %d %d %s %d", item.ItemType(), item.ItemId(), child->ItemType(), child->ItemId(),
                               child->ItemName(), child->ItemNo()));
        Shown(*child, lines);
    }
}
std::vector<std::string> Shown(TDataTreeItem& item) {
    std::vector<std::string> lines;
    Shown(item, lines);
    return lines;
}

// Every loaded list and device of the tree reads all its rows again.
void ReloadAll(TDataTreeItem& item) {
    if (!item.ItemsLoaded()) return;
    if (dynamic_cast<TWorkbenchListItem*>(&item) != nullptr || dynamic_cast<TCustomDeviceItem*>(&item) != nullptr) {
        item.LoadItems(false, true, false);
    }
    for (TDataTreeItem* const child : std::vector{item.Items()}) ReloadAll(*child);
}

void ExpandAll(TDataTreeItem& item) {
    item.LoadItems(false, false, false);
    for (TDataTreeItem* const child : std::vector{item.Items()}) ExpandAll(*child);
}

// A paste names the rows it made, and the lists and devices read just those: what they show is what reading all gives,
// also after another client's change has come in with a refresh.
TEST_F(PointBranch, ListsThatReadOnlyThePastedRowsShowWhatReadingAllShows) {
    TNodeItem& node = Node();
    const std::int32_t otherNode = project.AddNode("plc2");
    project.AddPoint("remote", {{"NODE_ID", otherNode}, {"IO_TYPE", 2}});
    TProjectItem& projectItem = *node.GetProjectItem();
    ExpandAll(projectItem);
    auto* const nodePoints = ChildOfType<TPointsItem>(node, item_type::kPoints);
    auto* const inputs = ChildOfType<TPointListItem>(*nodePoints, item_type::kPointList);
    ASSERT_NE(inputs, nullptr);
    TVelServerModule& module = *node.GetServerModule();
    TClientDataSet2& rows = module.DataSet("CFG_POINTS");
    const auto paste = [&](std::string_view name) {
        ASSERT_TRUE(rows.Locate("POINT_ID", level));
        FieldLines lines;
        module.WriteHeaderSection(TransferKind::Point, lines);
        lines.push_back("PointCount=2");
        for (const char* const section : {"Point1", "Point2"}) module.WriteRecordSection(rows, section, lines);
        *std::ranges::find_if(lines, [](const std::string& line) { return line.starts_with("POINT_NAME="); }) =
            "POINT_NAME=" + std::string{name};  // the first copy's
        EXPECT_EQ(inputs->PastePoints(lines), 2);
        EXPECT_THAT(errors, IsEmpty());
    };

    paste("aaa");  // sorts first
    const std::vector<std::string> afterPaste = Shown(projectItem);
    const auto shows = [](const std::vector<std::string>& lines, std::string_view parent, std::string_view name) {
        return std::ranges::any_of(lines, [&](const std::string& line) {
            return line.starts_with(parent) && line.find(" " + std::string{name} + " ") != std::string::npos;
        });
    };
    const std::string underDevice = Format("%d/%d:", item_type::kDevice, reg);
    const std::string inNodeList = Format("%d/%d:", item_type::kPoints, 0);
    EXPECT_TRUE(shows(afterPaste, underDevice, "aaa")) << "the copy keeps the device of its point";
    EXPECT_TRUE(shows(afterPaste, inNodeList, "aaa"));
    ReloadAll(projectItem);
    EXPECT_EQ(Shown(projectItem), afterPaste);

    project.AddPoint("zzz", {{"NODE_ID", nodeId}, {"DEVICE_ID", reg}, {"IO_TYPE", 1}});  // another client's
    module.CloseDataSets();
    ReloadAll(projectItem);
    paste("mmm");
    const std::vector<std::string> afterRefresh = Shown(projectItem);
    for (const char* const name : {"zzz", "mmm"}) EXPECT_TRUE(shows(afterRefresh, underDevice, name)) << name;
    ReloadAll(projectItem);
    EXPECT_EQ(Shown(projectItem), afterRefresh);
}

TEST_F(PointBranch, AFoldersListThatCannotLoadKeepsItsErrorQuietlyWhileTheNodesListSaysSo) {
    TNodeItem& node = Node();
    auto* const root = ChildOfType<TAggrListItem>(*node.GetProjectItem(), item_type::kAggrList);
    ASSERT_NE(root, nullptr);
    TAggrItem* const folder = root->NewFolder({});
    ASSERT_NE(folder, nullptr);
    auto* const folderPoints = ChildOfType<TPointListItem>(*folder, item_type::kPointList);
    auto* const nodePoints = ChildOfType<TPointsItem>(node, item_type::kPoints);
    ASSERT_NE(folderPoints, nullptr);
    ASSERT_NE(nodePoints, nullptr);
    ASSERT_THAT(errors, IsEmpty());

    node.GetServerModule()->Disconnect(false);
    service.Kill();
    folderPoints->LoadItems(false, folderPoints->ItemsLoaded(), false);
    EXPECT_TRUE(folderPoints->Error());
    EXPECT_THAT(errors, IsEmpty()) << "a folder's list keeps its failure to its empty text";
    nodePoints->LoadItems(false, nodePoints->ItemsLoaded(), false);
    ASSERT_EQ(errors.size(), 1U);
    EXPECT_THAT(errors[0], testing::StartsWith(nodePoints->ItemsLoaded() ? "Не удается обновить список точек:"_cp
                                                                         : "Не удается загрузить список точек:"_cp));
}

}  // namespace
}  // namespace velmora
