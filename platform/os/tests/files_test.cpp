#include "platform/os/files.h"

#include <gtest/gtest.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>

#include <csignal>
#include <cstddef>

#include "platform/os/folders.h"
#include "tests/support/sandbox.h"
#include "tests/support/wait_until.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;

// In a child whose kernel answers every write of the file with 0 written and no error.
[[noreturn]] void WriteWhereNothingIsWritten(int fd) {
    const auto file = static_cast<std::uint32_t>(fd);
    sock_filter filter[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, AUDIT_ARCH_X86_64, 0, 5),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_write, 0, 3),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args[0])),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, file, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    const sock_fprog program{.len = std::size(filter), .filter = filter};
    if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 ||
        ::syscall(SYS_seccomp, SECCOMP_SET_MODE_FILTER, 0, &program) != 0) {
        ::_exit(2);
    }
    const bool written = WriteToFile(fd, "record");
    ::_exit(!written && errno == ENOSPC ? 0 : 1);
}

TEST(Files, WriteThatWritesNothingFailsAsAFullDisk) {
    const ScratchFolder folder;
    const Descriptor file = OpenFile(folder / "file", FileAccess::CreateNew);
    ASSERT_TRUE(file);
    const pid_t child = ::fork();
    if (child == 0) WriteWhereNothingIsWritten(file.Fd());
    int status = 0;
    const bool ended = WaitUntil([&] { return ::waitpid(child, &status, WNOHANG) == child; });
    if (!ended) {
        ::kill(child, SIGKILL);
        ::waitpid(child, &status, 0);
    }
    ASSERT_TRUE(ended) << "the write went on for ever";
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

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

TEST(Files, AWriterKilledBeforeTheCommitLeavesNothingBehind) {
    const ScratchFolder folder;
    ASSERT_TRUE(ReplaceFile(folder / "package", "good"));
    const pid_t child = ::fork();
    if (child == 0) {
        const FileReplacement replacement{folder / "package"};
        std::ignore = WriteToFile(replacement.Fd(), "half of the next one");
        ::raise(SIGKILL);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(std::distance(fs::directory_iterator{folder.Path()}, {}), 1);
    EXPECT_EQ(ReadWholeFile(folder / "package"), "good");
}

TEST(Files, AReplacementCanKeepTheFileThatItReplacesAndTakeModesOfItsOwn) {
    const ScratchFolder folder;
    ASSERT_TRUE(ReplaceFile(folder / "a.zip", "older"));
    ASSERT_TRUE(ReplaceFile(folder / "a.~zip", "oldest"));
    for (const std::string_view content : {"newer", "newest"}) {
        FileReplacement replacement{folder / "a.zip", 0600};
        ASSERT_TRUE(replacement);
        ASSERT_TRUE(WriteToFile(replacement.Fd(), content));
        // Until the commit the earlier file is whole in its place.
        EXPECT_NE(ReadWholeFile(folder / "a.zip"), content);
        ASSERT_TRUE(replacement.Commit(folder / "a.~zip"));
    }
    EXPECT_EQ(ReadWholeFile(folder / "a.zip"), "newest");
    EXPECT_EQ(ReadWholeFile(folder / "a.~zip"), "newer");
    EXPECT_EQ(fs::status(folder / "a.zip").permissions(), fs::perms{0600});
    EXPECT_EQ(std::distance(fs::directory_iterator{folder.Path()}, {}), 2);

    FileReplacement first{folder / "b.zip"};
    ASSERT_TRUE(first.Commit(folder / "b.~zip"));
    EXPECT_FALSE(fs::exists(folder / "b.~zip"));  // there was nothing to keep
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
