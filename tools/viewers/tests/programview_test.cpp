#include "platform/os/files.h"
#include "tools/viewers/tests/viewed_node.h"

namespace velmora {
namespace {

using ProgramView = ViewedNode;

TEST_F(ProgramView, ShowsProgramsTheirStateAndTheirImages) {
    const std::filesystem::path copy = folder.Path() / "main.sic";
    ExpectRuns({
        {{"programview", "Main"}, {"Name:             Main\n", "Status:           WORK \n"}},
        {{"programview", "-r"}, {"  NO   ID NAME ", "\n   1 1001 Main     ", "   WORK\n"}},
        {{"programview", "-r", "-N"}, {"     1 \n"}},
        {{"programview", "-s"},
         {"Program No:       1\nSIC Offset:       ", "SIC Label:        SIC4\n", "Header Block:     0:216\n",
          "Sys CSP           ", "Stop Reason:      ", "Found 1 program(s).\n"}},
        {{"programview", "-a", "Main", "2"}, {"00000: "}},
        {{"programview", "-e", "1"}, {"vars[0:00000]: ", "Found "}},
        {{"programview", "-d", copy, "1"}},
        {{"programview", "-d", folder.Path() / "no/such", "1"}, {"Unable to create file"}, 1},
        {{"programview", "-a", "2"}, {"Unable to get program \"\" (2) SIC."}},
        {{"programview", "-d", copy, "2"}, {"Unable to get program \"\" (2) SIC."}, 1},
        {{"programview", "-e"}, {"No program specified.\n"}, 1},
        {{"programview", "-C", "-r"}, {"Conf SHM hasn't required Programs Area.\n"}, 1},
    });
    EXPECT_EQ(ReadWholeFile(copy)->size(), SmallImage().size());
}

TEST_F(ProgramView, TakesNoImageThatItsDirectoryPlacesBeyondTheArea) {
    BmArea& area = *node.Shm().programBlobs;
    BmSlot& slot = reinterpret_cast<BmSlot*>(&area + 1)[1];
    const BmSlot kept = slot;
    const int size = area.size;
    const std::filesystem::path copy = folder.Path() / "main.sic";
    const std::string unavailable = "Unable to get program \"Main\" (1) SIC.";
    // Too long for the area, and beyond its end.
    for (const auto& [offset, length] : {std::pair{+kept.offset, size}, std::pair{size, +kept.length}}) {
        slot.offset = offset;
        slot.length = length;
        ExpectRuns({
            {{"programview", "-d", copy, "1"}, {unavailable}, 1},
            {{"programview", "-s", "1"}, {unavailable, "Found 1 program(s).\n"}},
        });
        EXPECT_FALSE(std::filesystem::exists(copy));
    }
    slot = kept;
    area.size = sizeof(BmArea) + sizeof(BmSlot);
    ExpectRuns({{{"programview", "-a", "1"}, {unavailable}}});
    area.size = size;
}

}  // namespace

}  // namespace velmora
