#include "runtime/admin/startup/startup_ini_file.h"

#include <gtest/gtest.h>

#include "platform/base/exception.h"
#include "platform/os/files.h"
#include "platform/os/folders.h"
#include "runtime/admin/common/startup_list.h"
#include "tests/support/sandbox.h"

namespace velmora {
namespace {

TEST(StartupIniFile, LoadsEverySectionAndSavesThemRenumbered) {
    const ScopedHome home;
    const std::filesystem::path path = home.Path() / "list.cfg";
    ASSERT_TRUE(ReplaceFile(path, "[Old]\nProjectGUID={A}\nNodeID=x\n[Other]\nProjectServer=s1,s2\nNodeID=2\nKey=1\n"));

    TStartupIniFile list{path};
    EXPECT_EQ(list.IndexOf("{A}", 0), 0);
    EXPECT_EQ(list.IndexOf("{a}", 0), -1);
    list.Move(0, 1);
    list.SaveFile();
    EXPECT_EQ(
        ReadWholeFile(path),
        std::string{kStartupListHeader} +
            "\r\n[Project1]\r\nProjectServer=s1,s2\r\nProjectName=\r\nProjectGUID=\r\nNodeName=\r\nNodeID=2\r\n"
            "\r\n[Project2]\r\nProjectServer=\r\nProjectName=\r\nProjectGUID={A}\r\nNodeName=\r\nNodeID=0\r\n\r\n");
}

TEST(StartupIniFile, AutostartEntryComesAndGoesWhileTheDelaysStay) {
    const ScopedHome home;
    TStartupIniFile settings;
    EXPECT_FALSE(settings.AutoRun());
    EXPECT_EQ(settings.ZDelay(), 10);

    settings.SetZDelay(-5);
    settings.SetAutoRun(true);
    settings.SaveRegistry(SettingsRoot::User);
    EXPECT_TRUE(ReadWholeFile(AutostartFolder() / "velmora-runtime.desktop")->ends_with("/velmora\" -s -z0 -y1\n"));
    EXPECT_TRUE(TStartupIniFile{}.AutoRun());

    settings.SetAutoRun(false);
    settings.SaveRegistry(SettingsRoot::User);
    EXPECT_FALSE(TStartupIniFile{}.AutoRun());
    EXPECT_EQ(TStartupIniFile{}.ZDelay(), 0);
}

TEST(StartupIniFile, AFailedSaveThrows) {
    const ScopedHome home;
    const TStartupIniFile list{home.Path() / "folder" / "list.cfg"};
    ASSERT_TRUE(ReplaceFile(home.Path() / "folder", "a file in the folder's place"));
    EXPECT_THROW(list.SaveFile(), Exception);
}

}  // namespace
}  // namespace velmora
