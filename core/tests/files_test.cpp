#include "core/files/files.h"

#include <gtest/gtest.h>

#include <set>

#include "core/errors/errors.h"
#include "core/files/directory.h"
#include "core/files/paths.h"
#include "core/install/folders.h"
#include "core/install/task_kinds.h"
#include "platform/os/files.h"
#include "platform/os/folders.h"
#include "platform/os/settings_store.h"
#include "tests/support/sandbox.h"

namespace velmora {
namespace {

TEST(Paths, AreJoinedAndSplitAsText) {
    EXPECT_EQ(StrMakePath("/data", "x.log").native(), "/data/x.log");
    EXPECT_EQ(StrMakePath("/data/", "x.log").native(), "/data/x.log");
    EXPECT_EQ(StrMakePath("", "x.log"), "x.log");
    EXPECT_EQ(StrExtractFileDir("/a/b"), "/a");
    EXPECT_EQ(StrExtractFileDir("/b"), "/");
    EXPECT_EQ(StrExtractFileDir("b"), "");
    EXPECT_EQ(StrExtractFileName("/a.b/file.tar.gz", false), "file.tar");
    EXPECT_EQ(StrExtractFileName("/a/.hidden", false), ".hidden");
    EXPECT_EQ(StrExtractFileExt("/a.b/file.tar.gz", true), ".gz");
    EXPECT_EQ(StrExtractFileExt(".hidden", false), "");
    EXPECT_EQ(StrChangeFileExt("/a.b/file", ".0"), "/a.0");
}

TEST(Files, FolderChainsAreCreatedAndFailuresLeaveTheirCode) {
    const ScratchFolder scratch;
    EXPECT_EQ(SysMakeDirectory(scratch / "a/b/c/"), 0);
    ASSERT_TRUE(ReplaceFile(scratch / "a/b/c/file", "one\r\ntwo"));
    EXPECT_EQ(SysReadTextFile(scratch / "a/b/c/file"), "one\r\ntwo");

    EXPECT_EQ(SysMakeDirectory(scratch / "a/b/c/file"), -1);
    EXPECT_EQ(_wingeterrno(), kErrorFileExists);
    EXPECT_EQ(SysMakeDirectory(""), -1);
    EXPECT_EQ(_wingeterrno(), _winmaperr(kEINVAL));
    EXPECT_EQ(SysMakeDirectory(scratch / std::string(5000, 'x')), -1);
    EXPECT_FALSE(SysReadTextFile(scratch / "missing"));
    EXPECT_EQ(_wingeterrno(), kErrorFileNotFound);
}

TEST(Files, TemporaryNamesDoNotRepeatAndCreateOnlyTheFolder) {
    const ScratchFolder scratch;
    const auto prefixed = StrCreateTmpFileName(scratch / "new", "prefix").value();
    EXPECT_EQ(fnmatch("pre[0-9a-f]????.tmp", prefixed.filename().native(), 0), 0) << prefixed;
    EXPECT_TRUE(std::filesystem::is_empty(scratch / "new"));
    EXPECT_NE(StrCreateTmpFileName(scratch.Path(), ""), StrCreateTmpFileName(scratch.Path(), ""));
}

TEST(Files, RewoundListingSeesNewEntries) {
    const ScratchFolder scratch;
    std::optional<DirectoryListing> listing = opendir(scratch.Path());
    ASSERT_TRUE(ReplaceFile(scratch / "new", ""));
    rewinddir(listing.value());
    std::set<std::string> names;
    while (const auto name = readdir(*listing)) names.insert(*name);
    EXPECT_EQ(names, (std::set<std::string>{".", "..", "new"}));

    EXPECT_EQ(closedir(listing), 1);
    EXPECT_EQ(closedir(listing), -1);
    EXPECT_FALSE(opendir(""));
    EXPECT_EQ(_wingeterrno(), kErrorInvalidParameter);
}

TEST(Files, WildcardFlagsHaveOurOwnNumbers) {
    EXPECT_EQ(fnmatch("*.tmp", "dir/a.tmp", 0), 0);
    EXPECT_EQ(fnmatch("*.tmp", "dir/a.tmp", 1), 1);
    EXPECT_EQ(fnmatch("*", ".x", 2), 1);
    EXPECT_EQ(fnmatch("\\*", "\\a", 4), 0);
    EXPECT_EQ(fnmatch("\\*", "\\a", 0), 1);
}

TEST(TaskKinds, GiveDefaultCommandsUntilTheyAreReplaced) {
    EXPECT_EQ(VelGetTaskCmd(2), "\"$(BIN_DIR)/queuebroker\" -A$(ADM_ID)");
    EXPECT_EQ(VelGetTaskCmd(54), "\"$(BIN_DIR)/mercuryio\" -A$(ADM_ID)");
    EXPECT_EQ(VelGetTaskName(54), "mercuryio230");
    for (const int kind : {-1, 0, 90}) {
        EXPECT_EQ(VelSetTaskCmd(kind, "other"), -1);
        EXPECT_EQ(VelGetTaskName(kind), "");
        EXPECT_EQ(VelGetTaskCmd(kind), "");
    }
    EXPECT_EQ(VelSetTaskCmd(89, "other"), 0);
    EXPECT_EQ(VelGetTaskCmd(89), "other");
    EXPECT_EQ(VelGetRootTask(2), kTaskKindConfigLoader);
    EXPECT_EQ(VelGetRootTask(16), 0);
}

TEST(SpecialFolders, SettingsOverrideTheDefaultsUserFirst) {
    const ScopedHome home;
    const SettingsKey user{SettingsRoot::User, kProductSettingsKey};
    const SettingsKey machine{SettingsRoot::Machine, kProductSettingsKey};
    EXPECT_EQ(VelGetSpecialDir(SpecialDir::CommonData), MachineDataFolder() / "data");

    machine.Write("ProgramData", "/srv/plant/ ");
    user.Write("ProgramData", "/x");  // too short to count
    EXPECT_EQ(VelGetSpecialDir(SpecialDir::Common).native(), "/srv/plant");
    user.Write("ProgramData", "/own");
    EXPECT_EQ(VelGetSpecialDir(SpecialDir::CommonEtc), "/own/etc");

    user.Write("ProjectsDir", "/ignored");
    EXPECT_EQ(VelGetSpecialDir(SpecialDir::Projects), ProjectsFolder());
    EXPECT_EQ(VelGetSpecialDir(SpecialDir{13}), "");
}

TEST(SpecialFolders, HomeMayBringItsOwnEtc) {
    const ScopedHome home;
    EXPECT_EQ(VelGetSpecialDir(SpecialDir::Etc), InstallationFolder() / "etc");
    SysMakeDirectory(home.Path() / "etc");
    EXPECT_EQ(VelGetSpecialDir(SpecialDir::Etc), home.Path() / "etc");
}

}  // namespace
}  // namespace velmora
