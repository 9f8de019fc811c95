// The archive viewers' command line and the order and choice of their windows.
#include "desktop/viewers/common/archive_switches.h"
#include "platform/os/cp1251.h"

namespace velmora {
namespace {

std::vector<std::string> WorkbenchLine(std::string_view driverName) {
    // As the workbench writes it, with every value after its name in the same word; an empty one is the name alone.
    std::vector<std::string> words{"/ServerName=hub", "/ProjectGUID={P}",    "/ProjectName=Plant", "/NodeId=3",
                                   "/NodeName=N1",    "/NodeTcpA1=10.0.0.3", "/ArchiveName=Main",  "/ArchiveGUID={A}"};
    words.push_back("/DriverName=" + std::string{driverName});
    words.push_back("/DatabaseName=/var/lib/a.fdb");
    words.push_back("/Params=user_name=X");
    return words;
}

TEST(ArchiveSwitches, EveryValueOfTheWorkbenchLineIsRead) {
    const ArchiveSwitches switches = ReadArchiveSwitches(WorkbenchLine("Firebird"));
    ASSERT_TRUE(switches.NamesArchive());
    const ArchiveSource source = switches.Source();
    EXPECT_EQ(source.serverName, "hub");
    EXPECT_EQ(source.projectGuid, "{P}");
    EXPECT_EQ(source.projectName, "Plant");
    EXPECT_EQ(source.nodeId, 3);
    EXPECT_EQ(source.nodeName, "N1");
    EXPECT_EQ(source.archiveServerName, "10.0.0.3");
    EXPECT_EQ(source.archiveName, "Main");
    EXPECT_EQ(source.archiveGuid, "{A}");
    EXPECT_EQ(source.driverName, "Firebird");
    EXPECT_EQ(source.databaseName, "/var/lib/a.fdb");
    EXPECT_EQ(source.params, "user_name=X");
}

TEST(ArchiveSwitches, AnEmptyValueDoesNotTakeTheNextSwitch) {
    const ArchiveSource source = ReadArchiveSwitches(WorkbenchLine("")).Source();
    EXPECT_EQ(source.driverName, "");
    EXPECT_EQ(source.databaseName, "/var/lib/a.fdb");
}

TEST(ArchiveSwitches, ANameAloneTakesTheNextWordThatIsNoSwitch) {
    const std::vector<std::string> words{"/DatabaseName=", "/srv/a b.fdb", "-archiveguid={A}", "ServerName=x"};
    const ArchiveSwitches switches = ReadArchiveSwitches(words);
    EXPECT_EQ(switches[ArchiveSwitch::DatabaseName], "/srv/a b.fdb");
    EXPECT_EQ(switches[ArchiveSwitch::ArchiveGUID], "{A}") << "case and a minus do not matter";
    EXPECT_FALSE(switches[ArchiveSwitch::ServerName]) << "a word without slash or minus is no switch";
    EXPECT_FALSE(switches.NamesArchive());
    EXPECT_EQ(FindArchiveSwitch(std::vector<std::string>{"/Params="}, ArchiveSwitch::Params), "");
}

TEST(ArchiveSwitches, ANodeNumberThatIsNoNumberIsZero) {
    EXPECT_EQ(ReadArchiveSwitches(std::vector<std::string>{"/NodeId=x1"}).Source().nodeId, 0);
}

TEST(ArchiveWindows, TheSameArchiveWinsOverAnEmptyWindowAndNeitherGivesANewOne) {
    ArchiveSource wanted;
    wanted.serverName = "hub";
    wanted.archiveGuid = "{A}";
    wanted.databaseName = "a.fdb";
    ArchiveSource other = wanted;
    other.databaseName = "b.fdb";
    const ArchiveSource empty;
    EXPECT_EQ(ChooseArchiveWindow(std::vector{other, empty, wanted}, wanted), 2u);
    EXPECT_EQ(ChooseArchiveWindow(std::vector{other, empty}, wanted), 1u);
    EXPECT_EQ(ChooseArchiveWindow(std::vector{other}, wanted), std::nullopt);
}

TEST(ArchiveWindows, SavedWindowsReopenFromTheHighestNumber) {
    EXPECT_EQ(SavedWindowOrder({"0", "10", "2", "x"}), (std::vector<std::string>{"10", "2", "0", "x"}));
}

TEST(ArchiveWindows, StoredParametersLoseOnlyThePassword) {
    EXPECT_EQ(ParamsWithoutPassword("user_name=A\r\nPASSWORD=secret\r\nlc_ctype=WIN1251\r\n"),
              "user_name=A\r\nlc_ctype=WIN1251\r\n");
    EXPECT_EQ(ParamsWithoutPassword("user_name=A"), "user_name=A");
}

TEST(ArchiveWindows, ACaptionBecomesAFileName) {
    EXPECT_EQ(MakeFileName("Проект - Архив №2 — с 01.02.2026 0:00 до \"x\"/y?"_cp),
              "Проект_-_Архив_#2_-_с_01.02.2026_0_00_до__x__y_"_cp);
}

}  // namespace
}  // namespace velmora
