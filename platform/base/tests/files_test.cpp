#include "platform/os/files.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/base/exception.h"
#include "platform/base/file_names.h"
#include "platform/base/ini_file.h"
#include "platform/base/system_info.h"
#include "platform/os/cp1251.h"
#include "platform/os/folders.h"
#include "platform/os/last_error.h"

namespace velmora {
namespace {

using Names = TCustomIniFile::Names;

TEST(FileNames, ShortenPathDropsTheInnerFoldersFirstAndKeepsTheHead) {
    EXPECT_EQ(ShortenPath(R"(C:\Program Files\Data\Projects\Demo\project.cfg)", 30), R"(C:\...\project.cfg)");
    EXPECT_EQ(ShortenPath(R"(\\server\share\a\b\c\file.txt)", 20), R"(\\server\...\file.txt)");
    EXPECT_EQ(ShortenPath(R"(C:\a\b.txt)", 5), "b.txt");
    EXPECT_EQ(ShortenPath("/var/lib/velmora/projects/a.fdb", 20), "/var/lib/.../a.fdb");
    EXPECT_EQ(ShortenPath("/a-long-name.txt", 5), "/a-long-name.txt");
}

TEST(FileNames, NamesAndExtensions) {
    EXPECT_EQ(MakeValidFileName("Насос №1: вход"_cp, '_'), "Насос_#1__вход"_cp);
    EXPECT_FALSE(IsValidFileName("  "));
    EXPECT_FALSE(IsValidFileName("a/b"));
    EXPECT_EQ(GetBackupFileName("report.xlsx"), "report.~xlsx");
    EXPECT_EQ(GetBackupFileName("/dir.old/readme"), "/dir.old/readme.~");
    EXPECT_EQ(ExtractFileExtEx("archive.tar.gz", true), ".gz");
    EXPECT_EQ(ExtractFileNameEx("/a.b/archive.tar.gz", false), "archive.tar");
}

TEST(FileNames, ComputerPathsAndCommandLinesSplit) {
    const std::tuple<const char*, const char*, const char*> cases[] = {
        {R"( srv:{1}\Demo )", "srv", R"({1}\Demo)"},
        {R"(\\srv\a\b)", "srv", R"(a\b)"},
        {R"(\\srv)", "srv", ""},
        {R"(C:\a)", "", R"(C:\a)"},
        {"/a:b", "", "/a:b"},
        {"plain", "", "plain"},
    };
    for (const auto& [text, computer, path] : cases) {
        EXPECT_EQ(ExtractComputerNameDef(text, ""), computer) << text;
        EXPECT_EQ(ExtractLocalPath(text), path) << text;
    }
    std::string program;
    std::string parameters;
    SplitCommandLine(R"( "/opt/my tool" -s 1)", program, parameters);
    EXPECT_EQ(program, "/opt/my tool");
    EXPECT_EQ(parameters, "-s 1");
}

TEST(FileNames, TemporaryFileIsCreatedAndItsBackupReplacesAnOlderOne) {
    const auto folder = TemporaryFolder() / "a/b/";
    EXPECT_TRUE(CreateTempFileName(folder, "MSD").empty());
    ASSERT_TRUE(ForceDirectoriesEx(folder));
    const auto file = CreateTempFileName(folder, "MSD");
    EXPECT_FALSE(ForceDirectoriesEx(file / "below"));

    const std::string backup = GetBackupFileName(file.native());
    ASSERT_TRUE(ReplaceFile(backup, "older"));
    EXPECT_TRUE(RenameToBackup(file));
    EXPECT_EQ(ReadWholeFile(backup), "");
    EXPECT_TRUE(RenameToBackup(file));
    EXPECT_FALSE(ForceDirectoriesEx(""));
    EXPECT_EQ(GetSystemError(), kErrorInvalidName);
}

void ExpectNestedSections(TCustomIniFile& ini) {
    ini.WriteInteger("Trend\\Channel1", "Color", 255);
    ini.WriteString("Trend\\Channel2\\Scale", "Имя"_cp, " padded ");
    ini.WriteBool("Trends", "On", true);
    EXPECT_EQ(ini.ReadString("trend\\channel1", "COLOR"), "255");
    EXPECT_EQ(ini.ReadString("Trend\\Channel2\\Scale", "ИМЯ"_cp), " padded ");
    EXPECT_EQ(ini.ReadSubSections("Trend"), (Names{"Channel1", "Channel2"}));

    ini.EraseSection("Trend");
    EXPECT_FALSE(ini.SectionExists("Trend"));
    EXPECT_TRUE(ini.ReadBool("Trends", "On", false));
    ini.DeleteKey("Trends", "On");
    EXPECT_EQ(ini.ReadInteger("Trends", "On", 7), 7);
    ini.WriteFloat("", "Own", 0.5);
    EXPECT_EQ(ini.ReadFloat("", "Own", 0), 0.5);
}

TEST(IniFile, FileAndSettingsKeyNestSectionsAlike) {
    TIniFile file{TemporaryFolder() / "new/test.ini"};
    ExpectNestedSections(file);
    TSettingsIniFile settings{SettingsKey{SettingsRoot::User, "Test"}};
    ExpectNestedSections(settings);
}

TEST(IniFile, ChangesKeepCommentsAndAValueCannotAddALine) {
    TMemIniFile ini{"; top\n[A]\n;x=0\n x = '1' \n\n[B]\n"};
    EXPECT_EQ(ini.ReadInteger("a", "X", 0), 1);
    ini.WriteString("A", "y", "2\r\n[Evil]");
    EXPECT_EQ(ini.Text(), "; top\r\n[A]\r\n;x=0\r\n x = '1' \r\ny=2 [Evil]\r\n\r\n[B]\r\n");
    EXPECT_THROW(TIniFile{"/proc/none/a.ini"}.WriteBool("A", "x", true), EInOutError);
}

TEST(SystemInfo, DescribesOurProgramsAndErrors) {
    EXPECT_TRUE(GetFileVersionString("", "FileVersion").starts_with("4."));
    EXPECT_EQ(GetFileVersionString("/bin/sh", "FileVersion", "none"), "none");
    EXPECT_EQ(GetExceptionText(EListError{"Bad"}), "Exception EListError in module base_test.\r\nBad.");
    EXPECT_EQ(GetErrorText(7654321), "Unknown error 7654321");
    // The windows name an error in their language; the journals keep the English text.
    EXPECT_EQ(GetErrorText(SystemErrorFromErrno(ENOENT)), "Нет такого файла или объекта"_cp);
    EXPECT_EQ(SystemErrorText(kErrorFileNotFound), "No such file or object");
}

// A server whose file an upgrade replaces while it runs still gives its version, which every client checks.
TEST(SystemInfo, AProgramWhoseFileIsReplacedKeepsItsVersion) {
    if (std::getenv("VELMORA_TEST_FILE_GONE")) {
        std::filesystem::remove(RunningProgram());
        EXPECT_TRUE(GetFileVersionString("", "FileVersion").starts_with("4."));
        return;
    }
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("files_test." + std::to_string(getpid()));
    std::filesystem::create_directories(folder / "bin");
    std::filesystem::copy_file(RunningProgram(), folder / "bin" / "base_test");
    const std::string command =
        "VELMORA_TEST_FILE_GONE=1 LD_LIBRARY_PATH=" + (RunningProgram().parent_path().parent_path() / "lib").string() +
        " " + (folder / "bin" / "base_test").string() +
        " --gtest_filter=SystemInfo.AProgramWhoseFileIsReplacedKeepsItsVersion >/dev/null";
    EXPECT_EQ(std::system(command.c_str()), 0);
    std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace velmora
