// Copies, transfers, look-ups and the purges after deletions, on a project of the real server.
#include "core/digest/crc.h"
#include "desktop/workbench/server/tests/module_fixture.h"
#include "platform/os/files.h"
#include "tests/support/sandbox.h"

namespace velmora {
namespace {

using testing::ElementsAre;

constexpr std::int32_t kInputPoint = 1, kLreal = 3, kStructuredText = 3, kSound = 2, kImage = 1;
constexpr std::int32_t kLimitEvent = 3;

// Every field of the current row but those that the server fills for a new record.
FieldLines WithoutIdentity(const TDataSet& rows, std::initializer_list<std::string_view> skipped) {
    FieldLines lines;
    DataSetToStrings(rows, lines);
    for (const std::string_view name : skipped) RemoveFieldLine(lines, name);
    for (const std::string_view name : {"IDNO", "IDBLOB"}) RemoveFieldLine(lines, name);
    return lines;
}

TEST_F(ModuleTest, CopiesMatchTheirSourcesButForIdsAndNumbers) {
    const std::int32_t point = module.NewPoint(kInputPoint, kLreal, "level");
    TClientDataSet2& points = module.DataSet("CFG_POINTS");
    ASSERT_TRUE(points.Locate("POINT_ID", point));
    points.Edit();
    points.FieldByName("DESCRIPTION").SetValue("a, \"quoted\" text");
    points.FieldByName("EU_FORMAT").SetValue("0.00");
    points.FieldByName("KA_A").SetValue(0.1);
    points.Post();
    points.ApplyUpdates();
    const FieldLines source = WithoutIdentity(points, {"POINT_ID", "POINT_NO", "POINT_NAME"});
    const std::int32_t copy = module.CopyPoint(0, 0, 0, point);
    ASSERT_TRUE(points.Locate("POINT_ID", copy));
    EXPECT_EQ(WithoutIdentity(points, {"POINT_ID", "POINT_NO", "POINT_NAME"}), source);
    EXPECT_NE(points.FieldByName("POINT_NO").AsInteger(), 0);

    const std::byte sound[] = {std::byte{'R'}, std::byte{'I'}, std::byte{'F'}, std::byte{'F'}, std::byte{0}};
    const std::int32_t media = module.NewMedia(kSound, "bell", sound, "wav");
    TClientDataSet2& files = module.DataSet("CFG_MEDIA");
    ASSERT_TRUE(files.Locate("MEDIA_ID", media));
    const FieldLines sourceMedia = WithoutIdentity(files, {"MEDIA_ID", "MEDIA_NO", "MEDIA_NAME"});
    ASSERT_TRUE(files.Locate("MEDIA_ID", module.CopyMedia(0, media, kSound)));
    EXPECT_EQ(WithoutIdentity(files, {"MEDIA_ID", "MEDIA_NO", "MEDIA_NAME"}), sourceMedia);

    const std::int32_t program = module.NewProgram(kStructuredText, "Pump");
    project.Update("CFG_PROGRAMS", {{"PROGRAM_ID", program}}, {{"SIC_BUILD", 5}, {"SIC_CRC32", 77}});
    TClientDataSet2& programs = module.DataSet("CFG_PROGRAMS");
    programs.Reload();
    const std::string text = programs.FieldByName("SRC").AsString();
    const std::int32_t copied = module.CopyProgram(0, 0, program);
    EXPECT_THAT(
        Lines(project, "SELECT SIC_BUILD, SIC_CRC32 FROM CFG_PROGRAMS WHERE PROGRAM_ID = " + std::to_string(copied)),
        ElementsAre(" 0"));
    ASSERT_TRUE(programs.Locate("PROGRAM_ID", copied));
    EXPECT_EQ(programs.FieldByName("SRC").AsString(), text);

    // A source without its last line break is stored with one, and the copy's size and CRC say so.
    const std::int32_t scheme = module.NewScheme(0, 0, "mimic");
    project.Update("CFG_SCHEMES", {{"SCHEME_ID", scheme}}, {{"SRC", "object Scheme: TScheme\r\nend"}});
    module.DataSet("CFG_SCHEMES").Reload();
    const std::int32_t schemeCopy = module.CopyScheme(0, 0, scheme, 0);
    EXPECT_THAT(
        Lines(project, "SELECT SRC_SIZE, SRC_CRC32 FROM CFG_SCHEMES WHERE SCHEME_ID = " + std::to_string(schemeCopy)),
        ElementsAre("29 " +
                    std::to_string(static_cast<std::int32_t>(Crc32String("object Scheme: TScheme\r\nend\r\n")))));

    EXPECT_EQ(RefusalOf([&] { module.CopyPoint(0, 0, 0, 999); }),
              "Точка не существует.\rВозможно, она удалена другим пользователем"_cp);
}

TEST_F(ModuleTest, FilesGoUpAndComeDownWithTheirProgress) {
    const ScratchFolder folder;
    std::string content(100'000, 0);
    for (std::size_t i = 0; i < content.size(); ++i) content[i] = static_cast<char>(i * 7);
    ASSERT_TRUE(ReplaceFile(folder.Path() / "backup.zip", content));
    std::vector<std::pair<int, int>> progress;
    TVelCallbackLink link;
    link.OnCallback = [&](auto&, const TVelCallbackMessage& message) {
        if (message.msg == CM_PROGRESS_STATE) progress.emplace_back(message.wParam, message.lParam);
    };
    module.Callback().AddLink(link);
    module.OpenProject();  // uploads take a login
    const std::string copy = module.UploadFile(folder.Path() / "backup.zip", "zip");
    module.DownloadFile(copy, folder.Path() / "back.zip");
    EXPECT_EQ(ReadWholeFile(folder.Path() / "back.zip"), content);
    using Step = std::pair<int, int>;
    EXPECT_THAT(progress,
                ElementsAre(Step{8, 65}, Step{8, 100}, Step{8, 100}, Step{9, 65}, Step{9, 100}, Step{9, 100}));
    module.Callback().RemoveLink(link);
}

TEST_F(ModuleOnOwnServer, AServerKilledMidDownloadLeavesNoFileUnderTheTargetsName) {
    const ScratchFolder folder;
    ASSERT_TRUE(ReplaceFile(folder / "backup.zip", std::string(100'000, 'b')));
    module.OpenProject();
    const std::string copy = module.UploadFile(folder / "backup.zip", "zip");
    TVelCallbackLink link;
    link.OnCallback = [&](auto&, const TVelCallbackMessage& message) {
        if (message.msg == CM_PROGRESS_STATE && message.wParam == DB_PROGRESS_DOWNLOAD) server->Kill();
    };
    module.Callback().AddLink(link);
    EXPECT_NE(RefusalOf([&] { module.DownloadFile(copy, folder / "back.zip"); }), "");
    module.Callback().RemoveLink(link);
    EXPECT_THAT(std::vector(std::filesystem::directory_iterator{folder.Path()}, {}),
                ElementsAre(folder / "backup.zip"));
}

TEST_F(ModuleTest, FindsByNameThenByNumberAndDevicesByTheirPaths) {
    const std::int32_t node = module.NewNode(1, 0, "plc");
    const std::int32_t seven = module.NewPoint(kInputPoint, kLreal, "seven");
    for (int i = 0; i < 6; ++i) module.NewPoint(kInputPoint, kLreal, "p" + std::to_string(i));
    const std::int32_t twelve = module.NewPoint(kInputPoint, kLreal, "12");
    std::int32_t found = -1;
    for (const std::string_view empty : {"", "  ", "0"}) {
        EXPECT_TRUE(module.FindPointId(empty, found));
        EXPECT_EQ(found, 0);
    }
    std::int32_t number = 0;
    module.GetPointNo(seven, number);
    EXPECT_TRUE(module.FindPointId(std::to_string(number), found));
    EXPECT_EQ(found, seven);
    EXPECT_TRUE(module.FindPointId("12", found));
    EXPECT_EQ(found, twelve);
    found = -1;
    EXPECT_FALSE(module.FindNodeId("nowhere", found));
    EXPECT_EQ(found, -1);
    std::string name = "kept";
    EXPECT_FALSE(module.GetNodeName(999, name));
    EXPECT_EQ(name, "999");

    const std::int32_t left = project.AddDevice(node, kNoParent, 1, {{"DEVICE_NAME", "left"}});
    const std::int32_t right = project.AddDevice(node, kNoParent, 1, {{"DEVICE_NAME", "right"}});
    const std::int32_t leftBus = project.AddDevice(node, left, 1, {{"DEVICE_NAME", "bus"}});
    const std::int32_t rightBus = project.AddDevice(node, right, 1, {{"DEVICE_NAME", "bus"}});
    module.DataChanged({.changeCode = 132});
    std::int32_t device = 0, owner = 0;
    EXPECT_TRUE(module.FindDeviceId("plc\\right\\bus", 0, device, owner));
    EXPECT_EQ(device, rightBus);
    EXPECT_EQ(owner, node);
    EXPECT_TRUE(module.FindDeviceId("plc\\left\\bus", 0, device, owner));
    EXPECT_EQ(device, leftBus);
    EXPECT_FALSE(module.FindDeviceId("bus", 0, device, owner));
    std::string paths;
    EXPECT_EQ(module.GetPointDevicePaths(seven, 0, paths), 0);
    EXPECT_EQ(paths, "");
}

TEST_F(ModuleTest, ADeletedFolderTreeLeavesNothingInTheOpenDataSets) {
    const std::int32_t top = module.NewAggr(0, "top");
    const std::int32_t middle = module.NewAggr(top, "middle");
    const std::int32_t bottom = module.NewAggr(middle, "bottom");
    const std::int32_t kept = module.NewPoint(kInputPoint, kLreal, "kept");
    std::vector<std::int32_t> points;
    for (const std::int32_t folder : {top, middle, bottom}) {
        const std::int32_t point = module.NewPoint(kInputPoint, kLreal, "in" + std::to_string(folder));
        module.SetPointAggr(point, folder);
        points.push_back(point);
    }
    const std::int32_t program = module.NewProgram(kStructuredText, "Deep");
    module.SetProgramAggr(program, bottom);
    const std::int32_t scheme = module.NewScheme(0, 0, "deep");
    module.SetSchemeAggr(scheme, middle);
    const std::int32_t event = module.NewEvent(kLimitEvent, "deep");
    TClientDataSet2& conditions = module.DataSet("CFG_CONDITIONS");
    module.RefreshDataSet(conditions);
    module.AddDefaultConditions(event, kLimitEvent);
    module.SetEventAggr(event, bottom);
    module.SetEventSourcePoint(event, kept);

    project.Delete("CFG_AGGRS", {{"AGGR_ID", top}});
    module.PurgeAggr(top);
    module.DataChanged({.changeCode = 183});
    for (const auto& [table, field, id] :
         {std::tuple{"CFG_POINTS", "POINT_ID", points[2]}, std::tuple{"CFG_PROGRAMS", "PROGRAM_ID", program},
          std::tuple{"CFG_SCHEMES", "SCHEME_ID", scheme}, std::tuple{"CFG_EVENTS", "EVENT_ID", event},
          std::tuple{"CFG_AGGRS", "AGGR_ID", bottom}}) {
        EXPECT_TRUE(module.DataSet(table).Lookup(field, id, field).IsNull()) << table;
    }
    EXPECT_TRUE(conditions.Lookup("EVENT_ID", event, "EVENT_ID").IsNull());
    std::int32_t found = 0;
    EXPECT_FALSE(module.FindPointId("in" + std::to_string(bottom), found));
    EXPECT_FALSE(module.FindEventId("deep", found));
    EXPECT_TRUE(module.FindPointId("kept", found));
    EXPECT_EQ(module.DataSet("CFG_POINTS").ChangeCount(), 0);
    EXPECT_THAT(Lines(project, "SELECT POINT_NAME FROM CFG_POINTS WHERE CONFIG_ID = 1"), ElementsAre("kept"));
}

TEST_F(ModuleTest, ADeletedDeviceTreeOrNodeIsPurgedFromTheOpenDataSetsAlone) {
    const std::int32_t node = module.NewNode(1, 0, "plc");
    const std::int32_t left = project.AddDevice(node, kNoParent, 1, {{"DEVICE_NAME", "left"}});
    const std::int32_t bus = project.AddDevice(node, left, 1, {{"DEVICE_NAME", "bus"}});
    const std::int32_t other = project.AddDevice(node, kNoParent, 1, {{"DEVICE_NAME", "other"}});
    const std::int32_t onBus = module.NewPoint(kInputPoint, kLreal, "onbus");
    const std::int32_t onOther = module.NewPoint(kInputPoint, kLreal, "onother");
    TClientDataSet2& devices = module.DataSet("CFG_DEVICES");
    module.RefreshDataSet(devices, /*closeFirst=*/true);
    module.SetPointDevice(onBus, bus, node);
    module.SetPointDevice(onOther, other, node);
    TClientDataSet2& points = module.DataSet("CFG_POINTS");
    const auto pointField = [&](std::int32_t point, std::string_view field) {
        return points.Lookup("POINT_ID", point, field).AsInt();
    };
    std::int32_t found = 0, owner = 0;
    ASSERT_TRUE(module.FindDeviceId("plc\\left\\bus", 0, found, owner));

    project.Delete("CFG_DEVICES", {{"DEVICE_ID", left}});
    module.PurgeDevice(left);
    EXPECT_TRUE(devices.Lookup("DEVICE_ID", bus, "DEVICE_ID").IsNull());
    EXPECT_EQ(pointField(onBus, "DEVICE_ID"), 0);
    EXPECT_EQ(pointField(onOther, "DEVICE_ID"), other);
    EXPECT_FALSE(module.FindDeviceId("plc\\left\\bus", 0, found, owner));

    project.Delete("CFG_NODES", {{"NODE_ID", node}});
    module.PurgeNode(node);
    EXPECT_TRUE(devices.Lookup("DEVICE_ID", other, "DEVICE_ID").IsNull());
    EXPECT_EQ(pointField(onOther, "DEVICE_ID"), 0);
    EXPECT_EQ(pointField(onOther, "NODE_ID"), 0);
    EXPECT_FALSE(module.FindDeviceId("plc\\other", 0, found, owner));
    EXPECT_EQ(devices.ChangeCount() + points.ChangeCount(), 0);
}

TEST_F(ModuleTest, TrendChannelsTakeTheirPointsParameters) {
    const std::int32_t point = module.NewPoint(kInputPoint, kLreal, "level");
    TTrendServerChannel& channel = module.TrendServer().AcquireChannel(point, 10);
    EXPECT_EQ(channel.PointName(), "level");
    EXPECT_EQ(channel.EuMax(), 100);
    TTrendServerChannel& gone = module.TrendServer().AcquireChannel(999, 10);
    EXPECT_EQ(gone.PointName(), "");
    EXPECT_EQ(gone.EuMax(), 0);
    // What the scheme designer's channel dialog reads: the point, told apart from one that is not there.
    TrendPointInfo found{.pointId = point};
    TrendPointInfo missing{.pointId = 999};
    EXPECT_TRUE(module.GetPointInfo(found) && found.found);
    EXPECT_TRUE(module.GetPointInfo(missing) && !missing.found);
    NameList formats;
    ASSERT_TRUE(module.GetEuFormatList(kLreal, formats));
    EXPECT_EQ(formats.front().name, "0");
}

TEST_F(ModuleTest, ASoundThatIsGoneIsClearedFromEventsAndConditions) {
    const std::byte sound[] = {std::byte{1}};
    const std::int32_t bell = module.NewMedia(kSound, "bell", sound, "wav");
    const std::int32_t event = module.NewEvent(kLimitEvent, "loud");
    TClientDataSet2& events = module.DataSet("CFG_EVENTS");
    ASSERT_TRUE(events.Locate("EVENT_ID", event));
    events.Edit();
    events.FieldByName("SOUND_ID").SetValue(bell);
    events.Post();
    events.ApplyUpdates();
    project.Delete("CFG_MEDIA", {{"MEDIA_ID", bell}});
    module.PurgeMedia(bell, kImage);
    EXPECT_EQ(events.FieldByName("SOUND_ID").AsInteger(), bell);
    module.PurgeMedia(bell, kSound);
    ASSERT_TRUE(events.Locate("EVENT_ID", event));
    EXPECT_EQ(events.FieldByName("SOUND_ID").AsInteger(), 0);
    EXPECT_EQ(events.ChangeCount(), 0);
    EXPECT_THAT(Lines(project, "SELECT SOUND_ID FROM CFG_EVENTS WHERE CONFIG_ID = 1"), ElementsAre(""));
}

}  // namespace
}  // namespace velmora
