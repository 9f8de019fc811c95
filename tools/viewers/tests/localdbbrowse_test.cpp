#include "core/retention/dboper.h"
#include "platform/os/files.h"
#include "runtime/admin/dbsave/format.h"
#include "tools/viewers/tests/viewed_node.h"

namespace velmora {
namespace {

class LocalDbBrowse : public ViewedNode {
protected:
    std::string Saved() const { return (node.DataFolder() / kDbsaveFileName).string(); }

    // A copy of the saved configuration, changed by `edit`.
    std::string Edited(const std::function<void(std::string&)>& edit) {
        std::string content = *ReadWholeFile(Saved());
        edit(content);
        const std::filesystem::path path = folder.Path() / ("edited" + std::to_string(++copies_) + ".bin");
        ReplaceFile(path, content);
        return path.string();
    }

    int copies_ = 0;
};

// The blocks of records, without the lines around them.
std::string RecordsOf(const std::string& output) {
    const std::size_t first = output.find("Point No:");
    const std::size_t last = output.rfind("---------------------------------------\n");
    return first == std::string::npos || last < first ? "" : output.substr(first, last - first);
}

TEST_F(LocalDbBrowse, PrintsTheSavedPointsAsTheConfSegmentHoldsThem) {
    const std::string saved = RecordsOf(OutputOf({"localdbbrowse", "-t", "cfg_points", Saved()}));
    EXPECT_TRUE(Contains(saved, ToUtf8("Name:             Уровень\n"_cp)));
    EXPECT_EQ(saved, RecordsOf(OutputOf({"pointview", "-C"})));
}

TEST_F(LocalDbBrowse, ShowsHeadMapTablesAndBlobFiles) {
    ExpectRuns({
        {{"localdbbrowse", "-H", Saved()}, {"File Type:        dbsave database\n", "Time Zone:        MSK-3\n"}},
        {{"localdbbrowse", "-M", "-t", "3", Saved()},
         {"Table:            CFG_NODES\n", "Record Size:      564 bytes\n"}},
        {{"localdbbrowse", "-t", "0x5", "-t", "CFG_USERS", "-N", Saved()},
         {"Task No:          1 \n", "Access Hours:     0xFF000003 \n"}},
        {{"localdbbrowse", "-r", "0", "-t", "CFG_AGGRS", Saved()}, {"Aggr No:          0 (Empty record)\n"}},
        {{"localdbbrowse", "-t", "CFG_ARCHIVES", Saved()}, {"password=************,"}},
        {{"localdbbrowse", "-t", "32", Saved()}, {"Invalid argument \"32\" for option \"t\".\n"}, 1},
        {{"localdbbrowse", "-t", "CFG_NONE", Saved()}, {"Invalid argument \"CFG_NONE\" for option \"t\".\n"}, 1},
        {{"localdbbrowse", (node.DataFolder() / "db000001.t10").string()},
         {"File Type:        dbsave BLOB data\n", "Table:            CFG_MEDIA\n", "Data Size:        4 bytes\n"}},
        {{"localdbbrowse"}, {"Please specify the database file name.\n"}, 1},
        {{"localdbbrowse", folder.Path() / "none.bin"}, {"Unable to open file"}, 1},
    });
}

TEST_F(LocalDbBrowse, RefusesDamagedFilesWithAMessage) {
    constexpr std::size_t kPointsEntry = sizeof(DbsaveHeader) + 2 * sizeof(DbsaveTableEntry);
    const auto put = [](std::size_t offset, std::int32_t value) {
        return [=](std::string& content) { std::memcpy(content.data() + offset, &value, sizeof(value)); };
    };
    ExpectRuns({
        {{"localdbbrowse", Edited([](std::string& c) { c.resize(100); })}, {"Unable to read file header.\n"}, 1},
        {{"localdbbrowse", Edited([](std::string& c) { c.resize(3); })}, {"Unable to read file label.\n"}, 1},
        {{"localdbbrowse", Edited([](std::string& c) { c[0] = 'X'; })},
         {"File is not valid dbsave or dboper file or format not supported.\n"},
         1},
        {{"localdbbrowse", Edited([](std::string& c) { c.pop_back(); })}, {"Invalid file size (found "}, 1},
        {{"localdbbrowse", Edited(put(kPointsEntry + 4, 500))},
         {"Warning: file header is corrupt.\n", "Invalid offset"},
         1},
        {{"localdbbrowse", Edited(put(kPointsEntry + 4, -492))}, {"Invalid file size"}, 1},
        {{"localdbbrowse", "-t", "CFG_NODES", Edited([](std::string& c) {
              // The same bytes, but in records too small for a node.
              constexpr std::size_t kNodesEntry = sizeof(DbsaveHeader) + 3 * sizeof(DbsaveTableEntry);
              DbsaveTableEntry nodes;
              std::memcpy(&nodes, c.data() + kNodesEntry, sizeof(nodes));
              nodes.capacity *= nodes.recordSize / 4;
              nodes.recordSize = 4;
              std::memcpy(c.data() + kNodesEntry, &nodes, sizeof(nodes));
          })},
         {"Unknown table 3. Table skipped.\n"}},
        {{"localdbbrowse", Edited(put(8, 402))}, {"Unsupported version of file (found 402, required 403).\n"}, 1},
        {{"localdbbrowse", Edited([](std::string& c) {
              DbsaveTableEntry points;
              std::memcpy(&points, c.data() + kPointsEntry, sizeof(points));
              c[points.offset + points.recordSize + offsetof(PointRecord, description)] ^= 1;
          })},
         {"Warning: table CFG_POINTS data is corrupt.\n", "Unknown table 18. Table skipped.\n"}},
    });
}

TEST_F(LocalDbBrowse, PrintsRetainedRecords) {
    const std::filesystem::path dump = folder.Path() / "dboper.bin";
    ExpectRuns({{{"livetableview", "-w", "7:+EMUL", "3"}}, {{"livetableview", "-d", dump}}});
    ExpectRuns({
        {{"localdbbrowse", dump}, {"Point No:         3 \n", "Status:           EMUL \n", "Found 2 point(s).\n"}},
        {{"localdbbrowse", "-H", dump}, {"File Type:        dboper database\n"}},
        {{"localdbbrowse", "-r", "2", dump}, {"Point No:         2 (Empty record)\n"}},
    });
    const std::string longer = *ReadWholeFile(dump) + std::string(20, '\0');
    ReplaceFile(folder.Path() / "longer.bin", longer);
    ExpectRuns({{{"localdbbrowse", folder.Path() / "longer.bin"}, {"Invalid file size (found "}, 1}});
}

}  // namespace

}  // namespace velmora
