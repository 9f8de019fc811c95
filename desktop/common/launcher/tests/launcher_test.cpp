#include <gtest/gtest.h>

#include <QCoreApplication>
#include <cstdlib>
#include <regex>

#include "desktop/common/launcher/launcher_entry.h"
#include "platform/os/cp1251.h"
#include "platform/os/files.h"
#include "platform/os/folders.h"
#include "platform/os/process.h"
#include "tests/support/child_process.h"

namespace velmora {
namespace {

int Count(const std::string& text, const std::string& part) {
    int count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

class RecentLaunchers : public testing::Test {
protected:
    std::filesystem::path folder = UserDataFolder() / "recent";
    std::filesystem::path list = UserDataFolder().parent_path() / "recently-used.xbel";
    RecentLauncher launcher{.program = "/opt/velmora/bin/workbench",
                            .arguments = SplitCommandLine("\"plant 1;{A0}\" -x 50%"),
                            .workingDirectory = "/opt/velmora/bin",
                            .title = "Завод на Мой компьютер"_cp,
                            .description = "Завод (сервер проектов 127.0.0.1)"_cp};
};

TEST_F(RecentLaunchers, ALauncherIsADesktopEntryThatRunsTheProgramWithItsWords) {
    EXPECT_EQ(launcher.arguments, (std::vector<std::string>{"plant 1;{A0}", "-x", "50%"}));
    const std::filesystem::path file = AddRecentLauncher(launcher, folder, list);
    const std::optional<std::string> entry = ReadWholeFile(file);
    ASSERT_TRUE(entry);
    EXPECT_NE(entry->find("[Desktop Entry]\nType=Application\n"), std::string::npos);
    EXPECT_NE(entry->find("\nName=" + ToUtf8("Завод на Мой компьютер"_cp) + "\n"), std::string::npos);
    EXPECT_NE(entry->find("\nExec=/opt/velmora/bin/workbench \"plant 1;{A0}\" -x 50%%\n"), std::string::npos) << *entry;
    EXPECT_NE(entry->find("\nPath=/opt/velmora/bin\n"), std::string::npos);
    const ProgramResult check = RunProgram({"desktop-file-validate", file.string()});
    EXPECT_EQ(check.exitCode, 0) << check.output << check.errors;

    // A new list of recently used files names its launcher with the desktop's own prefixes.
    const std::string text = ReadWholeFile(list).value_or("");
    EXPECT_NE(text.find("<bookmark href=\"file://" + file.string() + "\""), std::string::npos) << text;
    EXPECT_NE(text.find("<bookmark:applications>"), std::string::npos) << text;
    EXPECT_NE(text.find("<mime:mime-type type=\"application/x-desktop\"/>"), std::string::npos) << text;
    const ProgramResult wellFormed = RunProgram({"xmllint", "--noout", list.string()});
    EXPECT_EQ(wellFormed.exitCode, 0) << wellFormed.errors;
}

// The desktop's list keeps what others put there; the same launcher again is one entry, and a list that cannot be
// read is left alone.
TEST_F(RecentLaunchers, TheListKeepsOneBookmarkPerLauncherBesideTheOthers) {
    ASSERT_TRUE(ReplaceFile(
        list, std::string_view{"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                               "<xbel version=\"1.0\"\n"
                               "      xmlns:bookmark=\"http://www.freedesktop.org/standards/desktop-bookmarks\"\n"
                               "      xmlns:mime=\"http://www.freedesktop.org/standards/shared-mime-info\"\n>\n"
                               "  <bookmark href=\"file:///home/u/report.pdf\" added=\"2026-01-01T00:00:00Z\" "
                               "modified=\"2026-01-01T00:00:00Z\" visited=\"2026-01-01T00:00:00Z\">\n"
                               "    <info><metadata owner=\"http://freedesktop.org\">"
                               "<mime:mime-type type=\"application/pdf\"/></metadata></info>\n"
                               "  </bookmark>\n"
                               "</xbel>\n"}));
    const std::filesystem::path file = AddRecentLauncher(launcher, folder, list);
    AddRecentLauncher(launcher, folder, list);
    const std::string text = ReadWholeFile(list).value_or("");
    EXPECT_EQ(Count(text, "<bookmark "), 2) << text;
    EXPECT_EQ(Count(text, "href=\"file://" + file.string() + "\""), 1) << text;
    EXPECT_EQ(Count(text, "href=\"file:///home/u/report.pdf\""), 1);
    EXPECT_EQ(Count(text, "<mime:mime-type type=\"application/x-desktop\"/>"), 1) << text;
    EXPECT_EQ(Count(text, "<bookmark:application name=\"workbench\""), 1) << text;
    EXPECT_EQ(Count(text, "\n\n"), 0) << "no blank lines pile up";

    ASSERT_TRUE(ReplaceFile(list, std::string_view{"<xbel><bookmark"}));
    AddRecentLauncher(launcher, folder, list);
    EXPECT_EQ(ReadWholeFile(list), "<xbel><bookmark");
}

TEST(LauncherProgress, TheProgressGoesOutOnTheSessionBus) {
    int argc = 1;
    char name[] = "launcher_test";
    char* argv[] = {name, nullptr};
    const QCoreApplication application{argc, argv};
    const ChildProcess daemon{{"dbus-daemon", "--session", "--nofork", "--print-address"}};
    ASSERT_TRUE(daemon.WaitForOutput("\n")) << daemon.Errors();
    const std::string address = daemon.Output().substr(0, daemon.Output().find('\n'));
    const ChildProcess monitor{
        {"dbus-monitor", "--address", address, "type='signal',interface='com.canonical.Unity.LauncherEntry'"}};
    ASSERT_TRUE(monitor.WaitForOutput("NameAcquired")) << monitor.Errors();
    setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);
    ASSERT_TRUE(PublishLauncherProgress(LauncherEntryUri("velmora-workbench"),
                                        {.fraction = 0.4, .visible = true, .urgent = false}));
    ASSERT_TRUE(monitor.WaitForOutput("member=Update")) << monitor.Output();
    ASSERT_TRUE(monitor.WaitForOutput("boolean false")) << monitor.Output();
    const std::string seen = monitor.Output();
    EXPECT_NE(seen.find("string \"application://velmora-workbench.desktop\""), std::string::npos) << seen;
    EXPECT_TRUE(std::regex_search(seen, std::regex{"\"progress\"\\s+variant\\s+double 0\\.4"})) << seen;
    EXPECT_TRUE(std::regex_search(seen, std::regex{"\"progress-visible\"\\s+variant\\s+boolean true"})) << seen;
}

}  // namespace
}  // namespace velmora
