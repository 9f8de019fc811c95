#include "runtime/link/archive/archive_writer.h"

#include <gmock/gmock.h>
#include <sys/resource.h>

#include <cmath>
#include <csignal>

#include "core/queues/link_packing.h"
#include "runtime/link/testing/linked_nodes.h"
#include "tests/support/log_capture.h"

namespace velmora {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;

constexpr double kNoon = 45000.5;

class Archive : public testing::Test {
protected:
    Archive() {
        root->dataDir = scratch.Path().string();
        header.nodeNo = 1;
        nodes[1].nodeId = 101;
        nodes[1].nodeName = "Plc";
        points[1].pointId = 201;
        points[1].pointName = "Level";
        points[1].flags = PointFlags::Archive;
        tables.root = root.get();
        tables.header = &header;
        tables.nodes = nodes;
        tables.points = points;
        tables.events = events;
        archive = MakePointArchive(tables);
    }

    void Write(std::initializer_list<double> values, double time = kNoon, int pointNo = 1) {
        LinkPacketBuilder packet{LinkPacketType::Points};
        for (const double value : values) packet.Add(pointNo, PointRuntime{time, value, {}, TBasicType::Lreal});
        packet.Header().time = time;
        archive->WriteOwn(packet.Bytes());
    }

    std::string Content(std::string_view name) const { return ReadWholeFile(folder / name).value_or(""); }

    std::vector<double> Values() const {
        std::vector<double> values;
        for (const ArchivedPoint& point : ArchivedPoints(folder)) {
            if (point.pointNo != 0) values.push_back(point.value);
        }
        return values;
    }

    const LogCapture log;
    const ScratchFolder scratch;
    const std::filesystem::path folder = scratch / "archive";
    const std::unique_ptr<RootEntry> root = std::make_unique<RootEntry>();
    SegmentHeader header;
    NodeRecord nodes[2];
    PointRecord points[3];
    EventRecord events[1];
    TablePointers tables;
    std::unique_ptr<ArchiveWriter> archive;
};

TEST_F(Archive, PointRecordHasItsColumnsInBothFilesAndTheFileIsLockedUntilClosed) {
    Write({-1234.5});
    const std::string record =
        StrPrintf("%-12s%-12s%-24s%-12s%-24s%-12s%-6s%-24s%-80s%-12s\r\n", "1", "101", "4.500050000000000E+004", "201",
                  "4.500050000000000E+004", "0", "3", "-1.234500000000000E+003", "-1.234500000000000E+003", "0");
    EXPECT_EQ(Content("00000001.pnt"), record);
    EXPECT_EQ(Content("00000001.cur").size(), 3 * record.size());
    EXPECT_EQ(Content("00000001.cur").substr(record.size(), record.size()), record);
    EXPECT_FALSE(TakeDataFile(folder / "00000001.pnt"));

    archive->Close(CloseReason::Request);
    EXPECT_TRUE(TakeDataFile(folder / "00000001.pnt"));
    EXPECT_EQ(Content("00000001.pnt").substr(record.size(), 24), "0           101         ");
}

TEST_F(Archive, ARequestHandsOverTheCurrentValuesBeforeTheHistory) {
    Write({1});
    archive->Close(CloseReason::Request);
    const std::string text = log.Text();
    EXPECT_LT(text.find("CURRENT data file \"00000001.cur\" is ready"),
              text.find("POINT data file \"00000001.pnt\" is ready"));
}

TEST_F(Archive, EventRecordKeepsATinyLimitButNotATinyValue) {
    EventRuntime event;
    event.time = kNoon;
    event.text = "High";
    event.limitValue = 1e-300;
    event.pointValue = 1e-300;
    event.valueType = TBasicType::Lreal;
    event.pointNo = 1;
    event.pointStatus = PointStatus::Calibration;
    LinkPacketBuilder packet{LinkPacketType::Events};
    packet.Add(0, event);
    MakeEventArchive(tables)->WriteOwn(packet.Bytes());

    const std::string record = Content("00000001.evt");
    ASSERT_EQ(record.size(), 582U);
    EXPECT_EQ(record.substr(126, 5), "High ");
    EXPECT_EQ(record.substr(290, 78), StrPrintf("%-24s%-12s%-12s%-6s%-24s", "1.000000000000000E-300", "201",
                                                "-2147483648", "3", "0.000000000000000E+000"));
    EXPECT_EQ(record.substr(484), StrPrintf("%-32s%-64s\r\n", "Plc", "Level"));
}

TEST_F(Archive, LeavesOutWhatIsNotToBeArchivedOrNotANumber) {
    Write({1, std::nan(""), 2});
    Write({3}, kNoon, 2);
    Write({4}, kNoon, 3);
    EXPECT_THAT(Values(), ElementsAre(1, 2));
    EXPECT_THAT(log.Text(),
                HasSubstr("point 1 at 15/03/2023 12:00:00.000 (UTC) to the archive: 'nan' - invalid point value"));
}

TEST_F(Archive, FilesEndAtTheirSizeAndAtEveryChangeOfDayAndOnlyTheNewestAreKept) {
    ASSERT_TRUE(EnsureFolder(folder));
    for (const char* name : {"00000009.pnt", "00000041.pnt.bad"}) ASSERT_TRUE(ReplaceFile(folder / name, ""));
    archive->SetLimits({.records = 2, .files = 2});
    Write({1, 2, 3});
    Write({4}, kNoon + 1);
    Write({5}, kNoon);

    EXPECT_THAT(FileNames(folder, ".pnt"), ElementsAre("00000011.pnt", "00000012.pnt", "00000013.pnt"));
    EXPECT_THAT(Values(), ElementsAre(3, 4, 5));
    EXPECT_THAT(log.Text(), HasSubstr("\"00000009.pnt\" is deleted due to file number limit (2), data lost"));
    EXPECT_EQ(FileNames(folder, ".cur").size(), 3U);
}

TEST_F(Archive, FullDiskLeavesWholeRecordsOnly) {
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit roomy{};
    ::getrlimit(RLIMIT_FSIZE, &roomy);
    const rlimit twoAndAHalfRecords{550, roomy.rlim_max};
    ::setrlimit(RLIMIT_FSIZE, &twoAndAHalfRecords);
    Write({1, 2, 3, 4});
    ::setrlimit(RLIMIT_FSIZE, &roomy);

    EXPECT_EQ(Content("00000001.pnt").size(), 440U);
    EXPECT_THAT(FileNames(folder), ElementsAre("00000001.pnt"));
    EXPECT_THAT(log.Text(), HasSubstr("Unable to write POINT data file"));
    Write({5});
    EXPECT_THAT(Values(), ElementsAre(1, 2, 5));
}

}  // namespace
}  // namespace velmora
