// The cells of the devices grid, on a project of the real project server.
#include "desktop/workbench/tree/frames/devices_grid.h"

#include "desktop/workbench/server/tests/module_fixture.h"
#include "desktop/workbench/tree/editing/item_edits.h"

namespace velmora {
namespace {

using testing::ElementsAre;

constexpr std::int32_t kEthernet = 2, kModbusTcpUnit = 7001, kHoldingRegister = 7026;

TEST(DevicesGrid, APermissionMaskReadsAsNumbersAndRuns) {
    EXPECT_EQ(PermissionMaskText(0b10111), "1-3;5");
    EXPECT_EQ(PermissionMaskText(1 << 30), "31");
    EXPECT_EQ(PermissionMaskText(0), "");
    EXPECT_EQ(PermissionMaskText(0b1010), "2;4");
}

class DevicesGridCells : public ModuleTest {
protected:
    DevicesGridCells() {
        const std::int32_t node = project.AddNode("plc");
        const std::int32_t network = project.AddDevice(node, kNoParent, kEthernet);
        const std::int32_t unit = project.AddDevice(node, network, kModbusTcpUnit, {{"S_INDEX", "127.0.0.1"}});
        reg = project.AddDevice(node, unit, kHoldingRegister, {{"N_INDEX", 40001}});
        module.OpenProject();
        module.RefreshDataSet(module.DataSet("CFG_DEVICES"), true);
        module.RefreshDataSet(module.DataSet("CFG_POINTS"), true);
    }

    TClientDataSet2& Row(std::int32_t deviceId) {
        TClientDataSet2& rows = module.DataSet("CFG_DEVICES");
        EXPECT_TRUE(rows.Locate("DEVICE_ID", deviceId));
        return rows;
    }

    std::int32_t reg = 0;
};

TEST_F(DevicesGridCells, ARegisterShowsItsAddressAtTheUnitsWidthAndItsCodedCellsByName) {
    TClientDataSet2& row = Row(reg);
    EXPECT_EQ(DevicesCellText(devices_column::kAddress, row, {.registerWidth = 6}), "040001");
    EXPECT_EQ(DevicesCellText(devices_column::kState, row, {}), "Включено"_cp);
    EXPECT_EQ(DevicesCellText(devices_column::kIoType, row, {}), "Чтение"_cp);
    EXPECT_EQ(DevicesEditToFieldText(devices_column::kState, "отключено"_cp, row), "1");
    EXPECT_THROW(DevicesEditToFieldText(devices_column::kState, "нигде"_cp, row), EDataSetError);
    EXPECT_TRUE(DevicesCellReadOnly(devices_column::kPointOut, row)) << "an input register has no output point";
    EXPECT_FALSE(DevicesCellReadOnly(devices_column::kPointIn, row));
}

TEST_F(DevicesGridCells, ADescriptionTellsOnlyTheChangeAndAnEmptyInputListUnlinksEveryPoint) {
    project.AddPoint("level", {{"DEVICE_ID", reg}});
    module.RefreshDataSet(module.DataSet("CFG_POINTS"), true);
    codes.clear();
    WriteDevicesCell(module, Row(reg), devices_column::kDescription, "уровень"_cp);
    EXPECT_THAT(codes, ElementsAre(131));
    EXPECT_THAT(Lines(project, "SELECT DESCRIPTION FROM CFG_DEVICES WHERE DEVICE_ID = " + std::to_string(reg)),
                ElementsAre(std::string{"уровень"_cp}));

    WriteDevicesCell(module, Row(reg), devices_column::kPointIn, "");
    EXPECT_THAT(Lines(project, "SELECT COUNT(*) FROM CFG_POINTS WHERE DEVICE_ID = " + std::to_string(reg)),
                ElementsAre("0"));
}

// The grid edits through its own view of the devices, while the tree reads the notice's row: that row is the one
// edited, with its new address, wherever the devices' own cursor stood.
TEST_F(DevicesGridCells, AnAddressEditedInTheGridReachesTheTreeOnItsOwnRow) {
    const std::int32_t unit = IntegerOf(Row(reg), "PARENT_ID");
    const std::int32_t other =
        project.AddDevice(IntegerOf(Row(reg), "NODE_ID"), unit, kHoldingRegister, {{"N_INDEX", 40002}});
    module.RefreshDataSet(module.DataSet("CFG_DEVICES"), true);
    std::vector<std::pair<std::int32_t, std::int32_t>> notified;
    module.Callback().OnChange = [&, own = module.Callback().OnChange](auto& sender, const ChangeNotice& notice) {
        own(sender, notice);
        if (notice.changeCode == 131 && notice.dataSet != nullptr) {
            notified.emplace_back(IntegerOf(*notice.dataSet, "DEVICE_ID"), IntegerOf(*notice.dataSet, "N_INDEX"));
        }
    };
    TClientDataSet2& view = module.DataSet("CFG_DEVICES").GetDetailDataSet(TClientDataSet2::kViewDetail);
    ASSERT_TRUE(view.Locate("DEVICE_ID", reg));
    Row(other);
    WriteDevicesCell(module, view, devices_column::kAddress, "40003");
    EXPECT_THAT(notified, ElementsAre(std::pair{reg, 40003}));
}

}  // namespace
}  // namespace velmora
