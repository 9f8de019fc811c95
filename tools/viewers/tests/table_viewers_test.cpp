#include <sys/stat.h>

#include "platform/os/files.h"
#include "tools/viewers/tests/viewed_node.h"

namespace velmora {
namespace {

using TableViewers = ViewedNode;

TEST_F(TableViewers, PrintTheirRecordsWithSecretsHidden) {
    ExpectRuns({
        {{"nodeview"}, {"Node Type:        ATRCHIVE\n", "Found 1 node(s).\n"}},
        {{"nodeview", "-N", "-C", "1"}, {"Node Type:        3\n", "Work Cycle:       20 \n"}},
        {{"deviceview", "1", "2"},
         {"Hardware Type:    39\n",
          "Options:          Speed=9600;AdminPassword=************;COMMUNITY=************\n"}},
        {{"deviceview", "-i"}, {"Found 2 device(s).\n"}},
        {{"deviceview", "-e", "-a", "10.0"}, {"Device No:        3 \n", "Device Group:     Data Server\n"}},
        {{"deviceview", "-a", "nowhere"}, {"No devices found.\n"}},
        {{"deviceview", "ttyS0"}, {"Device \"ttyS0\" not found.\n"}, 1},
        {{"archiveview"}, {"Params:           user_name=SYSDBA,password=************,lc_ctype=WIN1251\n"}},
        {{"userview", "1"}, {"Passwd:           \n", "Access Hours:     \n"}},
        {{"userview", "2"}, {"Passwd:           $1$salt$hash\n", "Access Hours:     0 1 \n"}},
        {{"userview", "-N", "2"}, {"Access Hours:     0xFF000003 \n"}},
        {{"statusview", "0x10", "16"}, {"Bit Mask:         0x00000010\n", "Found 2 status bit(s).\n"}},
        {{"statusview", "10"}, {"Status bit \"10\" not found.\n"}, 1},
        {{"severityview", "700"}, {"Severity:         700\n"}},
        {{"aggrview", "Boiler"}, {"Name:             Boiler\n", "Found 1 aggregate(s).\n"}},
        {{"aggrview", "-A0"}, {"Invalid argument \"0\" for option \"A\".\n"}, 1},
        {{"aggrview", "-q"}, {"Unknown option \"q\".\n"}, 1},
        {{"aggrview", "-?"}, {"Velmora-4 Runtime aggregates viewer.\nVersion 4.0.27.2\n", "Usage: aggrview"}},
    });
}

TEST_F(TableViewers, LocateAndCopyTheDataOfSchemesAndMedia) {
    const std::filesystem::path copy = folder.Path() / "horn.wav";
    ExpectRuns({
        {{"schemeview", "Overview"}, {"Scheme Type:      SCHEME\n", "SRC Size:         "}},
        {{"schemeview", "-s"}, {"Scheme No:        1\nSRC Offset:       ", "Found 1 scheme(s).\n"}},
        {{"mediaview", "-s", "-N", "Horn"}, {"Data Size:       4 \n"}},
        {{"mediaview", "Horn"}, {"IDNO:            "}},
        {{"mediaview", "-d", copy, "Horn", "Horn"}},
        {{"mediaview", "-d", ""}, {"Invalid argument \"\" for option \"d\".\n\n"}, 1},
        {{"mediaview", "-d", copy}, {"No media file specified.\n"}, 1},
        {{"mediaview", "-d", folder.Path() / "no/such", "1"}, {"Unable to create file"}, 1},
        {{"mediaview", "-d", copy, "2"}, {"Unable to get media file \"\" (2) data."}, 1},
    });
    EXPECT_EQ(ReadWholeFile(copy), "RIFF");
    struct stat status {};
    ASSERT_EQ(::stat(copy.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0222, 0U);
}

}  // namespace

}  // namespace velmora
