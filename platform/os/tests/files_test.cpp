#include "platform/os/files.h"

#include <gtest/gtest.h>

#include "platform/os/folders.h"
#include "tests/support/sandbox.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;

TEST(Files, ReplacementShowsOnlyWhenCommittedAndKeepsPermissionsAndLinks) {
    const ScratchFolder folder;
    ASSERT_TRUE(ReplaceFile(folder / "file", "old"));
    fs::permissions(folder / "file", fs::perms{0600});
    fs::create_symlink("file", folder / "link");
    {
        const FileReplacement abandoned{folder / "file"};
        ASSERT_TRUE(WriteToFile(abandoned.Fd(), "half"));
    }
    EXPECT_EQ(ReadWholeFile(folder / "file"), "old");

    ASSERT_TRUE(ReplaceFile(folder / "link", "new"));
    EXPECT_EQ(ReadWholeFile(folder / "file"), "new");
    EXPECT_EQ(fs::status(folder / "file").permissions(), fs::perms{0600});
    EXPECT_EQ(std::distance(fs::directory_iterator{folder.Path()}, {}), 2);

    EXPECT_FALSE(ReplaceFile(folder / "missing/file", "text"));
    EXPECT_EQ(errno, ENOENT);
}

TEST(Files, LockedFileIsNeitherTakenNorEmptied) {
    const ScratchFolder folder;
    Descriptor writer = OpenLockedFile(folder / "data", FileAccess::CreateNew);
    ASSERT_TRUE(WriteToFile(writer.Fd(), "record"));
    EXPECT_FALSE(OpenLockedFile(folder / "data", FileAccess::Read, FileLock::Shared, std::chrono::milliseconds{5}));
    EXPECT_FALSE(OpenLockedFile(folder / "data", FileAccess::Overwrite));
    EXPECT_EQ(errno, EBUSY);
    EXPECT_EQ(ReadWholeFile(folder / "data"), "record");

    writer.Close();
    EXPECT_TRUE(OpenLockedFile(folder / "data", FileAccess::Overwrite));
    EXPECT_EQ(ReadWholeFile(folder / "data"), "");
}

TEST(Folders, HomeRootsEverythingThatIsWritten) {
    const ScopedHome home;
    for (const auto folder : {UserSettingsFolder, UserDataFolder, MachineSettingsFolder, MachineDataFolder,
                              ProjectsFolder, RunFolder, AutostartFolder, TemporaryFolder}) {
        EXPECT_TRUE(folder().string().starts_with(home.Path().string() + '/')) << folder();
    }
    EXPECT_EQ(EtcFolder(), InstallationFolder() / "etc");
    ASSERT_TRUE(EnsureFolder(home.Path() / "etc"));
    EXPECT_EQ(EtcFolder(), home.Path() / "etc");
}

TEST(Folders, WithoutAHomeTheUsualVariablesDecide) {
    const ScopedVariable variables[] = {
        {kHomeVariable, std::nullopt},   {"HOME", "/home/op"}, {"XDG_CONFIG_HOME", "/cfg"},
        {"XDG_DATA_HOME", std::nullopt}, {"TEMP", ""},         {"TMPDIR", "/scratch/"},
    };
    EXPECT_EQ(UserSettingsFolder(), "/cfg/velmora");
    EXPECT_EQ(UserDataFolder(), "/home/op/.local/share/velmora");
    EXPECT_EQ(TemporaryFolder(), "/scratch");
}

}  // namespace
}  // namespace velmora
