// Copy, paste, duplicate and move of devices, on projects of the real project server.
#include "desktop/workbench/tree/devices/device_transfer.h"

#include "desktop/workbench/server/tests/module_fixture.h"
#include "desktop/workbench/tree/devices/device_names.h"
#include "desktop/workbench/tree/editing/payload.h"

namespace velmora {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

constexpr std::int32_t kEthernet = 2, kModbusTcpUnit = 7001, kHoldingRegister = 7026, kModbusTask = 34;
constexpr std::int32_t kSerialPort = 1;
constexpr std::int32_t kInputPoint = 1, kLreal = 3;

std::vector<TBookmark> BookmarksOf(TClientDataSet2& rows, std::string_view key, std::vector<std::int32_t> ids) {
    std::vector<TBookmark> bookmarks;
    for (const std::int32_t id : ids) {
        EXPECT_TRUE(rows.Locate(key, id)) << id;
        bookmarks.push_back(rows.GetBookmark());
    }
    return bookmarks;
}

class DeviceTransfer : public ModuleTest {
protected:
    DeviceTransfer() {
        node = project.AddNode("plc");
        network = project.AddDevice(node, kNoParent, kEthernet);
        unit = project.AddDevice(node, network, kModbusTcpUnit, {{"S_INDEX", "127.0.0.1"}});
        reg = project.AddDevice(node, unit, kHoldingRegister, {{"N_INDEX", 40001}});
        level = project.AddPoint("level", {{"NODE_ID", node}, {"DEVICE_ID", reg}});
        module.OpenProject();
        Reread();
    }

    // What the project builder wrote reaches the module's data sets when they are read anew.
    void Reread() {
        module.RefreshDataSet(module.DataSet("CFG_DEVICES"), true);
        module.RefreshDataSet(module.DataSet("CFG_POINTS"), true);
    }

    FieldLines CopyOf(std::vector<std::int32_t> devices) {
        TClientDataSet2& rows = module.DataSet("CFG_DEVICES");
        return CopyDevicesToList(module, BookmarksOf(rows, "DEVICE_ID", std::move(devices)), 1);
    }

    std::vector<std::string> Failures;
    DeviceTransferReport report = [this](std::string_view pattern, const std::exception& error) {
        Failures.push_back(std::string{pattern} + error.what());
    };

    std::int32_t node = 0, network = 0, unit = 0, reg = 0, level = 0;
};

TEST_F(DeviceTransfer, APayloadListsEachDeviceBeforeItsChildrenGenerationByGeneration) {
    const std::int32_t port = project.AddDevice(node, kNoParent, kSerialPort);
    const std::int32_t second = project.AddDevice(node, network, kModbusTcpUnit, {{"S_INDEX", "127.0.0.2"}});
    const std::int32_t secondReg = project.AddDevice(node, second, kHoldingRegister, {{"N_INDEX", 40002}});
    Reread();
    const PayloadReader payload{CopyOf({network, port})};
    std::vector<std::int32_t> ids;
    for (int i = 1; payload.HasSection(PayloadReader::Numbered("Device", i)); ++i) {
        ids.push_back(payload.Integer(PayloadReader::Numbered("Device", i), "DEVICE_ID", 0));
    }
    EXPECT_THAT(ids, ElementsAre(network, unit, second, reg, secondReg, port));
    EXPECT_EQ(payload.Value("Header", "DeviceCount"), "6");
    EXPECT_EQ(payload.Value("Header", "Format"), TransferFormatName(TransferKind::Device));
    EXPECT_EQ(ReadIdSection(payload, "PointList").at(level), "level");
}

TEST_F(DeviceTransfer, PasteIntoAnotherProjectTakesNewIdsItsTasksAndItsPointsByName) {
    ProjectBuilder other{FreshProject()};
    const std::int32_t otherNode = other.AddNode("target");
    const std::int32_t otherLevel = other.AddPoint("level");
    TVelServerModule target;
    target.SetServerName("");
    target.SetProjectGUID(other.Guid());
    const FieldLines payload = CopyOf({network});

    EXPECT_EQ(PasteDevices(target, payload, {.nodeId = otherNode, .ieType = 1}, report), 3);
    EXPECT_THAT(Failures, IsEmpty());
    const std::vector<std::string> rows =
        Lines(other,
              "SELECT d.HW_TYPE, d.NODE_ID, (SELECT p.HW_TYPE FROM CFG_DEVICES p WHERE p.DEVICE_ID = d.PARENT_ID) "
              "FROM CFG_DEVICES d ORDER BY d.HW_TYPE");
    EXPECT_THAT(rows,
                ElementsAre(testing::StartsWith("9 " + std::to_string(otherNode)),
                            "13 " + std::to_string(otherNode) + " 9", "1100 " + std::to_string(otherNode) + " 13"));
    EXPECT_THAT(Lines(other, "SELECT COUNT(*) FROM CFG_DEVICES WHERE DEVICE_ID IN (" + std::to_string(network) + "," +
                                 std::to_string(unit) + "," + std::to_string(reg) + ") AND DEVICE_NO = 0"),
                ElementsAre("0"));
    EXPECT_THAT(Lines(other, "SELECT TASK_ID FROM CFG_TASKS WHERE NODE_ID = " + std::to_string(otherNode) +
                                 " AND TASK_ID IN (34, 35) ORDER BY TASK_ID"),
                ElementsAre("34", "35"));
    EXPECT_THAT(Lines(other,
                      "SELECT p.NODE_ID, d.HW_TYPE FROM CFG_POINTS p JOIN CFG_DEVICES d ON d.DEVICE_ID = "
                      "p.DEVICE_ID WHERE p.POINT_ID = " +
                          std::to_string(otherLevel)),
                ElementsAre(std::to_string(otherNode) + " 1100"));
}

TEST_F(DeviceTransfer, PasteIntoTheSameProjectLinksNoPointsAndRefusesAWrongFirstDevice) {
    codes.clear();
    EXPECT_EQ(PasteDevices(module, CopyOf({unit}), {.nodeId = node, .parentId = network, .ieType = 1}, report), 2);
    EXPECT_THAT(Lines(project, "SELECT COUNT(*) FROM CFG_POINTS WHERE DEVICE_ID IS NOT NULL AND DEVICE_ID <> 0"),
                ElementsAre("1"));
    EXPECT_THAT(codes, testing::Contains(132));

    const DeviceTarget refusing{.nodeId = node,
                                .parentId = reg,
                                .ieType = 1,
                                .displayName = "Регистр (40001)"_cp,
                                .catalogAllowed = [](std::int32_t) { return false; }};
    EXPECT_EQ(
        RefusalOf([&] { PasteDevices(module, CopyOf({unit}), refusing, report); }),
        "Устройство \"Устройство Modbus TCP (127.0.0.1)\" не может быть вставлено в устройство \"Регистр (40001)\""_cp);
    EXPECT_THAT(Lines(project, "SELECT COUNT(*) FROM CFG_DEVICES"), ElementsAre("5"));

    FieldLines empty = CopyOf({unit});
    SetFieldLine(empty, "DeviceCount", "0");
    codes.clear();
    EXPECT_EQ(PasteDevices(module, empty, {.nodeId = node, .ieType = 1}, report), 0);
    EXPECT_THAT(codes, IsEmpty());
}

TEST_F(DeviceTransfer, DuplicateWithPointsCopiesAndLinksThemAndAFailureLeavesEverythingAsItWas) {
    const std::int32_t plain = DuplicateDevice(module, unit, /*withPoints=*/false);
    ASSERT_NE(plain, 0);
    EXPECT_THAT(Lines(project, "SELECT COUNT(*) FROM CFG_POINTS"), ElementsAre("1"));

    const std::int32_t copy = DuplicateDevice(module, unit, /*withPoints=*/true);
    EXPECT_THAT(Lines(project,
                      "SELECT COUNT(*) FROM CFG_POINTS p JOIN CFG_DEVICES r ON r.DEVICE_ID = p.DEVICE_ID "
                      "WHERE r.PARENT_ID = " +
                          std::to_string(copy)),
                ElementsAre("1"));

    const std::vector<std::string> devicesBefore = Lines(project, "SELECT DEVICE_ID FROM CFG_DEVICES ORDER BY 1");
    project.SetLimit(TABLE_CFG_POINTS, 2);
    EXPECT_NE(
        RefusalOf([&] { DuplicateDevice(module, unit, true); }).find("Ошибка дублирования точек устройства.\r"_cp),
        std::string::npos);
    EXPECT_EQ(Lines(project, "SELECT DEVICE_ID FROM CFG_DEVICES ORDER BY 1"), devicesBefore);
    EXPECT_EQ(module.DataSet("CFG_DEVICES").RecordCount(), static_cast<int>(devicesBefore.size()));
}

TEST_F(DeviceTransfer, AMoveToAnotherNodeTakesTheDescendantsAndTheirPoints) {
    const std::int32_t otherNode = project.AddNode("other");
    const std::int32_t otherNetwork = project.AddDevice(otherNode, kNoParent, kEthernet);
    Reread();
    codes.clear();
    MoveDevice(module, unit, otherNode, otherNetwork);
    EXPECT_THAT(codes, ElementsAre(122, 135, 135, 136, 136));  // the unit's task joins the node first
    EXPECT_THAT(Lines(project, "SELECT NODE_ID FROM CFG_POINTS WHERE POINT_ID = " + std::to_string(level)),
                ElementsAre(std::to_string(otherNode)));
    TClientDataSet2& points = module.DataSet("CFG_POINTS");
    ASSERT_TRUE(points.Locate("POINT_ID", level));
    EXPECT_EQ(points.FieldByName("NODE_ID").AsInteger(), otherNode);
    EXPECT_EQ(points.ChangeCount(), 0);
    EXPECT_THAT(Lines(project, "SELECT TASK_ID FROM CFG_TASKS WHERE NODE_ID = " + std::to_string(otherNode) +
                                   " AND TASK_ID = 34"),
                ElementsAre("34"));
}

TEST(DeviceNames, RegistersReadByTheirWidthAndOthersByTheirAddress) {
    EXPECT_EQ(DeviceDisplayName({.hwName = "Регистр"_cp, .indexType = 1, .nIndex = 40001, .registerWidth = 6}),
              "Регистр (040001)"_cp);
    EXPECT_EQ(DeviceDisplayName({.deviceName = "Регистр хранения 4X WORD"_cp,
                                 .hwName = "Регистр"_cp,
                                 .indexType = 1,
                                 .nIndex = 40002,
                                 .registerWidth = 5}),
              "Регистр хранения 4X WORD (40002)"_cp);
    EXPECT_EQ(DeviceDisplayName({.hwName = "Порт"_cp, .indexType = 2, .sIndex = "COM2"}), "Порт (COM2)"_cp);
    EXPECT_EQ(DeviceDisplayName({.deviceName = "Насос"_cp, .hwName = "Порт"_cp, .indexType = 1}), "Насос"_cp);
    EXPECT_EQ(DeviceAddressText({.indexType = 1, .nIndex = 7}), "7");
    EXPECT_EQ(RegisterAddressWidth(3), 5);
    EXPECT_EQ(RegisterAddressWidth(6), 6);
    EXPECT_TRUE(IsBitRegister(100001, 6));
    EXPECT_FALSE(IsBitRegister(400001, 6));
    EXPECT_EQ(AddrModeOfOptions("Timeout=100\r\nAddrMode=6\r\n"), 6);
}

}  // namespace
}  // namespace velmora
