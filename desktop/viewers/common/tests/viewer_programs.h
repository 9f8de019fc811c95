// What the tests of the viewer programs share: an X server for the suite, the project server with a project of one
// node and its archive, the command line with which the workbench starts a viewer, and ways to find windows and to
// read back what a program wrote.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "desktop/common/client/tests/running_service.h"
#include "desktop/viewers/common/tests/workbench_line.h"
#include "platform/os/cp1251.h"
#include "platform/os/folders.h"
#include "tests/support/wait_until.h"
#include "tests/support/x_server.h"

namespace velmora {

class ViewerProgramTest : public testing::Test {
protected:
    static void SetUpTestSuite() { skip_ = XServer::Start("1024x768x24"); }
    static void TearDownTestSuite() { XServer::Stop(); }

    void SetUp() override {
        if (!skip_.empty()) GTEST_SKIP() << skip_;
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
    }

    static std::filesystem::path Program(std::string_view name) {
        return std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path() / "bin" / name;
    }

    std::vector<std::string> WorkbenchLine(std::string_view program) const {
        return velmora::WorkbenchLine(Program(program), project, node, archive);
    }

    static ChildProcess StartProgram(const std::vector<std::string>& words) {
        return ChildProcess{words, {.environment = {"QT_QPA_PLATFORM=xcb"}}};
    }

    static std::vector<std::string> Windows(const std::string& pattern) { return Shown("--name", pattern); }

    // The shown windows whose title (--name) or class (--class) matches.
    static std::vector<std::string> Shown(const std::string& property, const std::string& pattern) {
        std::istringstream found{XServer::Xdotool({"search", "--onlyvisible", property, pattern}).output};
        std::vector<std::string> ids;
        for (std::string id; std::getline(found, id);) ids.push_back(id);
        return ids;
    }

    // Those whose title is exactly `title`, in UTF-8, whatever characters it holds.
    static std::vector<std::string> WindowsNamed(const std::string& title) {
        std::vector<std::string> named;
        for (const std::string& id : Windows(".")) {
            if (TitleOf(id) == title) named.push_back(id);
        }
        return named;
    }

    static std::string TitleOf(const std::string& window) {
        std::string name = XServer::Xdotool({"getwindowname", window}).output;
        if (name.ends_with('\n')) name.pop_back();
        return name;
    }

    // The one window whose title matches, once there is exactly one; empty when none comes.
    static std::string Window(const std::string& pattern) {
        std::vector<std::string> found;
        if (!WaitUntil([&] { return (found = Windows(pattern)).size() == 1; })) return {};
        return found.front();
    }

    // The windows with a title that are not among `before`: dialogs, or a menu that is still up.
    static std::vector<std::string> NewDialogs(const std::vector<std::string>& before) {
        std::vector<std::string> dialogs;
        for (const std::string& id : Windows(".")) {
            if (std::ranges::find(before, id) == before.end() && !TitleOf(id).empty()) dialogs.push_back(id);
        }
        return dialogs;
    }

    // Runs `action` and waits for a dialog that was not there before.
    static std::string AwaitDialog(const std::function<void()>& action) {
        const std::vector<std::string> before = Windows(".");
        action();
        std::vector<std::string> dialogs;
        return WaitUntil([&] { return !(dialogs = NewDialogs(before)).empty(); }) ? dialogs.back() : std::string{};
    }

    // A click at `x`, `y` in the window that opens a menu there, and the menu up: a click or key that came before it
    // would go to the window. The menu is a window that was not shown before the click; one that closed meanwhile,
    // such as the completion list of a file dialog just gone, is not it. Its id, or empty when none came.
    static std::string OpenMenu(const std::string& window, int x, int y) {
        const std::vector<std::string> before = Shown("--class", ".");
        XServer::Xdotool({"mousemove", "--window", window, std::to_string(x), std::to_string(y), "click", "1"});
        std::string menu;
        const auto opened = [&] {
            for (const std::string& id : Shown("--class", ".")) {
                if (std::ranges::find(before, id) == before.end()) menu = id;
            }
            return !menu.empty();
        };
        return WaitUntil(opened) ? menu : std::string{};
    }

    // The menu at `x`, `y` in the window opened, `choose` done in it (keys, or a click on an item), and the menu closed
    // again. A menu bears the program's name as its title: one still up would be taken for the dialog that its item
    // opens.
    static bool ChooseInMenu(const std::string& window, std::pair<int, int> at, const std::function<void()>& choose) {
        const std::string menu = OpenMenu(window, at.first, at.second);
        if (menu.empty()) return false;
        choose();
        return WaitUntil([&] { return std::ranges::count(Shown("--class", "."), menu) == 0; });
    }

    // The key (Ctrl+S, Ctrl+I) in the window, the name typed into the file dialog that it opens, and the dialog gone:
    // a key sent while it is still up would open the next dialog behind a test that has stopped waiting for it.
    static bool ChooseFile(const std::string& window, const std::string& key, const std::filesystem::path& file) {
        return ChooseFile([&] { XServer::Xdotool({"windowfocus", "--sync", window, "key", key}); }, file);
    }

    // The name typed into the file dialog that `open` brings up, and Enter. Now and then a name typed fast into the
    // dialog comes out wrong, since its completion list and its list of files race for the name box; then the name
    // is not found, or the box is left empty under the completion list. As a person would, the test cancels the
    // dialog, each Escape closing one layer over it, and types the name again.
    static bool ChooseFile(const std::function<void()>& open, const std::filesystem::path& file) {
        constexpr int kAttempts = 4;
        for (int attempt = 0; attempt < kAttempts; ++attempt) {
            const std::string dialog = AwaitDialog(open);
            if (dialog.empty()) return false;
            const auto gone = [&](std::chrono::milliseconds patience) {
                return WaitUntil([&] { return std::ranges::count(Windows("."), dialog) == 0; }, patience);
            };
            XServer::Xdotool({"windowfocus", "--sync", dialog, "type", "--delay", "10", file.string()});
            // The first Enter may only close the completion list.
            for (int enter = 0; enter < 2; ++enter) {
                XServer::Xdotool({"key", "Return"});
                if (gone(std::chrono::seconds{5})) return true;
            }
            for (int layer = 0; layer < 4 && !gone(std::chrono::seconds{1}); ++layer) {
                XServer::Xdotool({"key", "Escape"});
            }
            if (!gone(std::chrono::seconds{1})) return false;
        }
        return false;
    }

    // Ctrl+S to a new file, written whole: the export's progress window, which holds the window's keys while it
    // writes, is gone. False when no file comes.
    static bool SaveAs(const std::string& window, const std::filesystem::path& file) {
        std::filesystem::remove(file);
        return ChooseFile(window, "ctrl+s", file) &&
               WaitUntil([&] { return std::filesystem::exists(file) && WindowsNamed(ToUtf8("Печать"_cp)).empty(); });
    }

    static bool Gone(const std::string& pattern) {
        return WaitUntil([&] { return Windows(pattern).empty(); });
    }

    // The title of a window as a pattern of xdotool's: the whole of it, in UTF-8.
    static std::string Titled(std::string_view title) { return "^" + ToUtf8(title) + "$"; }

    // The rows of a saved table as Python's csv module reads them.
    static std::vector<std::vector<std::string>> ReadCsv(const std::filesystem::path& file) {
        const ProgramResult read =
            RunProgram({"python3", "-c",
                        "import csv, sys\n"
                        "for row in csv.reader(open(sys.argv[1], newline='', encoding='cp1251')):\n"
                        "    print('\\x1f'.join(row))\n",
                        file.string()});
        std::vector<std::vector<std::string>> rows;
        std::istringstream lines{read.output};
        for (std::string line; std::getline(lines, line);) {
            std::vector<std::string>& row = rows.emplace_back();
            std::istringstream cells{line + '\x1f'};
            for (std::string cell; std::getline(cells, cell, '\x1f');) row.push_back(cell);
        }
        return rows;
    }

    // What pdfinfo says of a file, by the names of its lines.
    static std::map<std::string, std::string> PdfInfo(const std::filesystem::path& file) {
        std::map<std::string, std::string> info;
        std::istringstream lines{RunProgram({"pdfinfo", file.string()}).output};
        for (std::string line; std::getline(lines, line);) {
            const std::size_t colon = line.find(':');
            if (colon == std::string::npos) continue;
            const std::size_t value = line.find_first_not_of(' ', colon + 1);
            info[line.substr(0, colon)] = value == std::string::npos ? std::string{} : line.substr(value);
        }
        return info;
    }

    // Debian's Python, which has the imaging library.
    static ProgramResult RunPython(const std::string& script, std::vector<std::string> arguments) {
        arguments.insert(arguments.begin(), {"/usr/bin/python3", "-c", script});
        return RunProgram(arguments);
    }

    // Of the whole screen, for a person to look at after the run, when the test's own folder is gone.
    void Screenshot(const std::string& name) const {
        const std::filesystem::path shots = std::filesystem::path{testing::TempDir()} / TestPath();
        std::filesystem::create_directories(shots);
        RunPython("import sys\nfrom PIL import ImageGrab\nImageGrab.grab(xdisplay=sys.argv[1]).save(sys.argv[2])\n",
                  {std::getenv("DISPLAY"), (shots / (name + ".png")).string()});
    }

    static std::filesystem::path TestPath() {
        const testing::TestInfo& test = *testing::UnitTest::GetInstance()->current_test_info();
        return std::filesystem::path{test.test_suite_name()} / test.name();
    }

    RunningService service;
    ProjectBuilder project{FreshProject()};
    const std::int32_t node = project.AddNode("plc");
    const BuiltArchive archive = project.AddArchive(node, "history");
    // Of this run of this test alone: the tests of a suite run side by side, and so may two runs of one test.
    const std::filesystem::path folder_ = TemporaryFolder() / TestPath();

private:
    static inline std::string skip_;
};

}  // namespace velmora
