// One module builds a project through the real server with the workbench's defaults, and the database holds them.
#include "desktop/workbench/server/tests/module_fixture.h"

namespace velmora {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;

constexpr std::int32_t kController = 1, kLinux = 0;
constexpr std::int32_t kInputPoint = 1, kBool = 1, kLreal = 3;
constexpr std::int32_t kStructuredText = 3;
constexpr std::int32_t kImage = 1;
constexpr std::int32_t kLimitEvent = 3;
constexpr std::int32_t kIoDevices = 1;

// A catalogue device that brings default children.
std::pair<std::int32_t, int> DeviceWithDefaults(ProjectBuilder& project) {
    const auto rows = Lines(project,
                            "SELECT T.ADDR_PARENT FROM INF_DEVICE_TREE T JOIN INF_DEVICES D ON D.ADDR_ID = T.ADDR_ID "
                            "WHERE D.F_DEFAULT <> 0");
    EXPECT_FALSE(rows.empty());
    const std::int32_t parent = std::stoi(rows.front());
    return {parent, 0};
}

TEST_F(ModuleTest, BuildsAProjectWithTheWorkbenchDefaultsAndAnnouncesEachStep) {
    const std::int32_t node = module.NewNode(kController, kLinux, "plc");
    module.AddNodeTypeTasks(node, kController);
    const std::int32_t addrId = DeviceWithDefaults(project).first;
    std::int32_t taskId = 0;
    const std::int32_t port = module.NewDevice(addrId, node, taskId, "COM1", 0, kIoDevices);
    const std::int32_t children = module.AddDefaultDevices(addrId, node, port, kIoDevices);
    const std::int32_t flag = module.NewPoint(kInputPoint, kBool, "flag");
    const std::int32_t level = module.NewPoint(kInputPoint, kLreal, "level");
    module.SetPointDevice(level, port, node);
    const std::int32_t program = module.NewProgram(kStructuredText);
    const std::int32_t scheme = module.NewScheme(0, 0);
    const std::byte picture[] = {std::byte{0x89}, std::byte{'P'}, std::byte{'N'}, std::byte{'G'}};
    const std::int32_t media = module.NewMedia(kImage, "logo", picture, "png");
    const std::int32_t event = module.NewEvent(kLimitEvent, "alarm");
    module.AddDefaultConditions(event, kLimitEvent);

    EXPECT_THAT(codes, ElementsAre(112, 122, 132, 142, 142, 141, 145, 145, 144, 144, 152, 162, 172, 222));
    EXPECT_GT(children, 0);
    EXPECT_THAT(Lines(project, "SELECT COUNT(*) FROM CFG_DEVICES WHERE CONFIG_ID = 1 AND PARENT_ID IS NOT NULL"),
                ElementsAre(std::to_string(children)));
    EXPECT_THAT(Isql("SELECT 'row', EU_MIN, EU_MAX, POINT_NO, STAT_CONTROL FROM CFG_POINTS WHERE POINT_ID = " +
                     std::to_string(flag)),
                HasSubstr("row 0.000000000000000 2.000000000000000 1 3997696"));
    EXPECT_THAT(
        Isql("SELECT 'row', DEVICE_ID, NODE_ID, DEADBAND FROM CFG_POINTS WHERE POINT_ID = " + std::to_string(level)),
        HasSubstr("row " + std::to_string(port) + " " + std::to_string(node) + " 0.2000"));
    EXPECT_THAT(Lines(project, "SELECT CONDITION_INDEX FROM CFG_CONDITIONS WHERE EVENT_ID = " + std::to_string(event) +
                                   " ORDER BY CONDITION_INDEX"),
                ElementsAre("1", "2", "3", "4", "5", "6", "7", "8", "2147483647"));
    EXPECT_THAT(Lines(project,
                      "SELECT PROGRAM_NAME, SIC_CRC32 FROM CFG_PROGRAMS WHERE PROGRAM_ID = " + std::to_string(program)),
                ElementsAre("ST_Program 0"));
    EXPECT_THAT(
        Lines(project, "SELECT SCHEME_NAME, SRC_SIZE FROM CFG_SCHEMES WHERE SCHEME_ID = " + std::to_string(scheme)),
        ElementsAre("Scheme 29"));
    EXPECT_THAT(
        Lines(project, "SELECT FILE_SIZE, TRANS_COLOR FROM CFG_MEDIA WHERE MEDIA_ID = " + std::to_string(media)),
        ElementsAre("4 536870912"));
    EXPECT_THAT(Lines(project, "SELECT COUNT(*) FROM CFG_TASKS WHERE NODE_ID = " + std::to_string(node)),
                ElementsAre(testing::Ne("0")));
}

}  // namespace
}  // namespace velmora
