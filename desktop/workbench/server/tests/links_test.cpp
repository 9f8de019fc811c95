// Bindings of programs to nodes, paired tasks, archives of nodes, device trees and object payloads.
#include "desktop/workbench/server/tests/module_fixture.h"
#include "platform/controls/services/desktop_services.h"

namespace velmora {
namespace {

using testing::ElementsAre;

constexpr std::int32_t kController = 1, kLinux = 0;
constexpr std::int32_t kStructuredText = 3;
constexpr std::int32_t kVirtualMachineTask = 23;
constexpr std::int32_t kIoDevices = 1, kInputDevices = 1;
constexpr std::int32_t kInputPoint = 1, kOutputPoint = 2, kBool = 1, kLreal = 3;

class Links : public ModuleTest {
protected:
    std::vector<int> CodesAfter(const std::function<void()>& action) {
        codes.clear();
        action();
        return codes;
    }
};

TEST_F(Links, ANodeListReplacesTheBindingsAndAddsTheTaskThatRunsThem) {
    const std::int32_t plc = module.NewNode(kController, kLinux, "plc");
    const std::int32_t spare = module.NewNode(kController, kLinux, "spare");
    const std::int32_t program = module.NewProgram(kStructuredText, "Pump");
    EXPECT_THAT(CodesAfter([&] { module.SetProgramNodes(program, std::to_string(plc) + ";" + std::to_string(spare)); }),
                ElementsAre(154, 154, 122, 122));
    std::string names;
    EXPECT_EQ(module.GetProgramNodeNames(program, names), 2);
    EXPECT_EQ(names, "plc;spare");
    EXPECT_THAT(Lines(project, "SELECT COUNT(*) FROM CFG_TASKS WHERE CONFIG_ID = 1 AND TASK_ID = " +
                                   std::to_string(kVirtualMachineTask)),
                ElementsAre("2"));

    EXPECT_THAT(CodesAfter([&] { module.SetProgramNodes(program, ""); }), ElementsAre(154, 154));
    EXPECT_THAT(Lines(project, "SELECT COUNT(*) FROM CFG_PROGRAM_NODE WHERE CONFIG_ID = 1"), ElementsAre("0"));
    EXPECT_THAT(CodesAfter([&] { module.AddTask(kVirtualMachineTask, plc); }), ElementsAre(122));
}

TEST_F(Links, OnlyOneArchiveOfANodeIsCurrent) {
    const std::int32_t node = module.NewNode(kController, kLinux, "plc");
    const std::int32_t first = module.NewArchive(node, "first", true, "", "a.fdb", kEmbeddedDriver, CreateGUIDText());
    const std::int32_t second =
        module.NewArchive(node, "second", false, "", "b.fdb", kEmbeddedDriver, CreateGUIDText());
    module.SetCurrentArchive(node, second, true);
    EXPECT_THAT(Lines(project, "SELECT ARCHIVE_ID, F_ACTIVE FROM CFG_ARCHIVES WHERE CONFIG_ID = 1 ORDER BY ARCHIVE_ID"),
                ElementsAre(std::to_string(first) + " 0", std::to_string(second) + " 1"));
    module.SetCurrentArchive(node, first, false);
    EXPECT_THAT(Lines(project, "SELECT F_ACTIVE FROM CFG_ARCHIVES WHERE CONFIG_ID = 1 ORDER BY ARCHIVE_ID"),
                ElementsAre("0", "1"));
    EXPECT_EQ(RefusalOf([&] { module.SetCurrentArchive(node, 999, true); }),
              "Архив не существует.\rВозможно, он удален другим пользователем"_cp);
}

TEST_F(Links, AnArchiveDatabaseIsAttachedToANodeAndMarkedAsThisProjects) {
    const std::int32_t node = module.NewNode(kController, kLinux, "plc");
    const BuiltArchive archive = project.AddArchive(project.AddNode("other"), "history");
    project.Delete("CFG_ARCHIVES", {{"ARCHIVE_ID", archive.id}});  // an archive database that no node uses
    module.ProjectName = "Plant";
    const std::int32_t attached =
        module.AttachArchive(node, "plc", "", archive.databaseName, kEmbeddedDriver, archive.guid, "history", "");
    EXPECT_THAT(
        Lines(project, "SELECT NODE_ID, F_ACTIVE FROM CFG_ARCHIVES WHERE ARCHIVE_ID = " + std::to_string(attached)),
        ElementsAre(std::to_string(node) + " 0"));
    TVelServerModule& checker = ServerModuleList().FindOrCreate("", archive.guid);
    checker.OpenDatabase(DB_TYPE_ARCHIVE, kEmbeddedDriver, archive.databaseName, "", DB_ATTRIBUTE_NORMAL, "history",
                         archive.guid);
    EXPECT_TRUE(checker.CheckArchiveDatabase(project.Guid(), archive.guid, ""));
    EXPECT_EQ(RefusalOf([&] { checker.CheckArchiveDatabase(CreateGUIDText(), archive.guid, ""); }),
              "База данных архива используется другим проектом"_cp);
    checker.CloseDatabase();
    ServerModuleList().Clear();
}

TEST_F(Links, DeviceTreesListEachNodesDevicesUnderTheirParents) {
    const std::int32_t node = module.NewNode(kController, kLinux, "plc");
    module.NewNode(kController, kLinux, "empty");
    const std::int32_t port = project.AddDevice(node, kNoParent, 1, {{"DEVICE_NAME", "port"}, {"IO_TYPE", 0}});
    project.AddDevice(node, port, 1, {{"DEVICE_NAME", "b"}, {"IO_TYPE", 1}});
    project.AddDevice(node, port, 1, {{"DEVICE_NAME", "a"}, {"IO_TYPE", 1}});
    project.AddDevice(node, port, 1, {{"DEVICE_NAME", "out"}, {"IO_TYPE", 2}});
    NameList tree;
    ASSERT_TRUE(module.GetNodeDeviceTree(kInputDevices, kIoDevices, tree));
    std::vector<std::string> shown;
    for (const NamedId& item : tree) shown.push_back(item.name);
    EXPECT_THAT(shown, ElementsAre("plc", "   port", "      a", "      b"));
}

TEST_F(Links, OutputDevicesAreLinkedAllOrNothingAndPointsFollowTheirDevice) {
    const std::int32_t node = module.NewNode(kController, kLinux, "plc");
    const std::int32_t first = project.AddDevice(node, kNoParent, 1, {{"DEVICE_NAME", "first"}, {"IO_TYPE", 2}});
    const std::int32_t second = project.AddDevice(node, kNoParent, 1, {{"DEVICE_NAME", "second"}, {"IO_TYPE", 2}});
    const std::int32_t input = project.AddDevice(node, kNoParent, 1, {{"DEVICE_NAME", "input"}, {"IO_TYPE", 1}});
    const std::int32_t valve = module.NewPoint(kOutputPoint, kBool, "valve");
    TClientDataSet2& devices = module.DataSet("CFG_DEVICES");
    module.RefreshDataSet(devices, /*closeFirst=*/true);
    const auto list = [](std::initializer_list<std::int32_t> ids) {
        std::string text;
        for (const std::int32_t id : ids) text += std::to_string(id) + ";";
        return text;
    };
    EXPECT_THAT(CodesAfter([&] { module.SetPointOutDevices(list({first}), valve); }), ElementsAre(134));
    EXPECT_EQ(RefusalOf([&] {
                  module.SetPointOutDevices(list({second, input}), valve);
              }),
              "Устройство \"plc\\input\" не поддерживает запись данных и не может использоваться как устройство "
              "вывода точки"_cp);
    EXPECT_EQ(devices.ChangeCount(), 0);
    EXPECT_THAT(Lines(project, "SELECT DEVICE_ID FROM CFG_DEVICES WHERE POINT_ID = " + std::to_string(valve)),
                ElementsAre(std::to_string(first)));
    EXPECT_THAT(CodesAfter([&] { module.SetPointOutDevices(list({second, second}), valve); }), ElementsAre(134, 134));
    std::string paths;
    EXPECT_EQ(module.GetPointDevicePaths(valve, 0, paths), 1);
    EXPECT_EQ(paths, "plc\\second");

    const std::int32_t level = module.NewPoint(kInputPoint, kLreal, "level");
    EXPECT_THAT(CodesAfter([&] { module.SetDevicePoints(list({level}), input, node); }), ElementsAre(145, 144));
    EXPECT_THAT(CodesAfter([&] { module.SetDevicePoints(list({level}), input, node); }), ElementsAre());
    EXPECT_THAT(Lines(project, "SELECT DEVICE_ID, NODE_ID FROM CFG_POINTS WHERE POINT_ID = " + std::to_string(level)),
                ElementsAre(std::to_string(input) + " " + std::to_string(node)));
    EXPECT_THAT(CodesAfter([&] { module.SetDevicePoints("", input, node); }), ElementsAre(145));
    EXPECT_THAT(Lines(project, "SELECT DEVICE_ID FROM CFG_POINTS WHERE POINT_ID = " + std::to_string(level)),
                ElementsAre(""));
}

TEST_F(Links, PayloadsAreRecognisedByTheirFormatOrByTheirHeader) {
    module.ProjectName = "Plant";
    FieldLines lines;
    module.WriteHeaderSection(TransferKind::Event, lines);
    EXPECT_EQ(lines[0], "[Header]");
    EXPECT_EQ(lines[1], "Label=Велмора-САУ"_cp);
    EXPECT_THAT(lines[4], testing::MatchesRegex(R"(DateTime=[0-9]{2}\.[0-9]{2}\.[0-9]{4} [0-9]{2}:[0-9]{2}:[0-9]{2})"));
    EXPECT_EQ(lines.back(), "Format=Velmora 4.0 Event");
    module.SetClipboardLines(TransferKind::Event, lines);
    EXPECT_TRUE(module.ClipboardHasFormat(TransferKind::Event));
    EXPECT_FALSE(module.ClipboardHasFormat(TransferKind::Point));

    module.SetClipboardLines(TransferKind::Point, {"no header"});
    EXPECT_TRUE(module.ClipboardHasFormat(TransferKind::Point));
    Clipboard().SetText("[Header]\r\nLabel=Велмора-САУ \r\nFormat=Velmora 4.0 Event\r\n"_cp);
    FieldLines seen;
    EXPECT_FALSE(module.ClipboardHasFormat(TransferKind::Event, &seen));
    EXPECT_EQ(seen.size(), 3u);
}

}  // namespace
}  // namespace velmora
