// trendarchive as the workbench starts it, against the real project server and its archive, under Xvfb: one window
// on the archive, which asks for its first point, and the same window after a restart with and without the line; two
// points chosen in it and saved from its table; its picture saved in every format, and printing without a printer.
#include <gtest/gtest.h>

#include <cmath>
#include <csignal>
#include <filesystem>
#include <fstream>

#include "core/time/date_time.h"
#include "desktop/common/client/tests/archive_rows.h"
#include "desktop/viewers/common/archive_switches.h"
#include "desktop/viewers/common/tests/viewer_programs.h"
#include "platform/firebird/engine.h"
#include "platform/os/settings_store.h"
#include "server/sql/day_tables.h"

namespace velmora {
namespace {

constexpr double kMinute = 1.0 / 1440;
constexpr std::pair kFileMenu{20, 9};  // from the window's top left corner

std::string Listing(const std::filesystem::path& folder) {
    std::string names;
    for (const auto& entry : std::filesystem::directory_iterator{folder})
        names += entry.path().filename().string() + "\n";
    return names;
}

class TrendArchiveProgram : public ViewerProgramTest {
protected:
    void SetUp() override {
        ViewerProgramTest::SetUp();
        if (IsSkipped()) return;
        // The windows that an earlier test left are of another project, and would ask for their own points.
        SettingsKey{SettingsRoot::User, "Software\\Quendal\\Velmora\\4.0\\Trendarchive"}.Remove();
        project.Update("CFG_TIME_ZONE", {}, {{"POSIX_TZ", std::string{"UTC0"}}});
        PrepareEngine();
        SqlConnection database{{.database = archive.databaseName}};
        const auto store = [&](std::int32_t point, double time, double value) {
            InsertArchiveRow(database, kPointHistory, time,
                             "(IDNO, POINT_ID, TIME_STAMP, STATUS, N_VALUE) VALUES (0, ?, ?, 0, ?)",
                             {point, time, value});
        };
        store(level, ten_, 1.5);
        store(level, ten_ + 5 * kMinute, 2.5);
        store(flow, ten_ + 5 * kMinute, 20);
        store(flow, ten_ + 10 * kMinute, 30);
    }

    std::string ArchiveWindow() const {
        const std::vector<std::string> found = Windows("^" + ToUtf8(project.Name()) + " - history - ");
        return found.size() == 1 ? found.front() : std::string{};
    }

    // The chooser that a new window shows by itself, and then one for each Insert: it opens with the keys in its
    // field, where the point's name is typed and taken by Enter; the points are "level" and "zflow", in that order.
    void ChoosePoints(const std::string& window, int count) const {
        static const char* const kNames[] = {"level", "zflow"};
        for (int item = 0; item < count; ++item) {
            if (item > 0) XServer::Xdotool({"windowfocus", "--sync", window, "key", "Insert"});
            const std::string chooser = Window(Titled("Выбор точки"_cp));
            ASSERT_FALSE(chooser.empty());
            XServer::Xdotool({"windowfocus", "--sync", chooser, "type", "--delay", "30", kNames[item]});
            XServer::Xdotool({"windowfocus", "--sync", chooser, "key", "Return"});
            XServer::Xdotool({"keyup", "Return"});  // the chooser may close before xdotool lets the key go
            ASSERT_TRUE(Gone(Titled("Выбор точки"_cp)));
        }
    }

    // "Сохранить как изображение" from the file menu, the fifth of its items, with the name typed. The item is reached
    // by arrow keys, which every keymap holds: xdotool sends a key that the keymap lacks, such as the item's Cyrillic
    // accelerator, by binding it to a spare key for the moment of the press, and a viewer that reads the key after
    // the binding is gone sees nothing. `held`, when given, is such a viewer: stopped while the keys are sent.
    static bool SavePicture(const std::string& window, const std::filesystem::path& file,
                            const ChildProcess* held = nullptr) {
        return ChooseFile(
            [&] {
                ChooseInMenu(window, kFileMenu, [&] {
                    if (held != nullptr) held->Signal(SIGSTOP);
                    XServer::Xdotool({"key", "Down", "Down", "Down", "Down", "Down", "Return"});
                    if (held != nullptr) held->Signal(SIGCONT);
                });
            },
            file);
    }

    const std::int32_t level = project.AddPoint("level", {{"NODE_ID", node}, {"EU_MAX", 10}});
    const std::int32_t flow = project.AddPoint("zflow", {{"NODE_ID", node}, {"EU_MAX", 50}});
    const double ten_ = std::floor(DtGetUtcTime()) + 10.0 / 24;
};

TEST_F(TrendArchiveProgram, TheWorkbenchLineOpensOneWindowThatTheNextStartsBringBack) {
    for (const bool withSwitches : {true, false, true}) {
        const ChildProcess viewer =
            StartProgram(withSwitches ? WorkbenchLine("trendarchive") : std::vector{Program("trendarchive").string()});
        std::string window;
        // Exactly one window on the archive; the empty values did not swallow the next switch.
        EXPECT_TRUE(WaitUntil([&] { return !(window = ArchiveWindow()).empty(); })) << viewer.Errors();
        // A new trend asks for its first point.
        EXPECT_TRUE(WaitUntil([&] { return !Windows(Titled("Выбор точки"_cp)).empty(); })) << viewer.Errors();
        EXPECT_EQ(viewer.Stop(), 0);
    }
}

TEST_F(TrendArchiveProgram, TwoChosenPointsMakeOneTableRowForEachSampleTimeAndComeBackAfterARestart) {
    std::string window;
    std::vector<std::vector<std::string>> rows;
    {
        const ChildProcess viewer = StartProgram(WorkbenchLine("trendarchive"));
        ASSERT_TRUE(WaitUntil([&] { return !(window = ArchiveWindow()).empty(); })) << viewer.Errors();
        ASSERT_NO_FATAL_FAILURE(ChoosePoints(window, 2));
        XServer::Xdotool({"windowfocus", "--sync", window, "key", "ctrl+Tab"});
        const std::filesystem::path csv = folder_ / "t.csv";
        // The values may still be on their way at the first save.
        EXPECT_TRUE(WaitUntil([&] { return SaveAs(window, csv) && (rows = ReadCsv(csv)).size() == 4; }))
            << viewer.Errors();
        const std::filesystem::path xml = folder_ / "t.xml";
        ASSERT_TRUE(SaveAs(window, xml));
        EXPECT_EQ(RunProgram({"xmllint", "--noout", xml.string()}).exitCode, 0);
        Screenshot("table");
        EXPECT_EQ(viewer.Stop(), 0) << viewer.Errors();
    }
    // One row an instant: each channel's value where it has a sample at that time, and nothing where not.
    const std::vector<std::vector<std::string>> expected{{ToUtf8("Время изменения"_cp), "level", "zflow"},
                                                         {"10:00:00.000", "1.5", ""},
                                                         {"10:05:00.000", "2.5", "20"},
                                                         {"10:10:00.000", "", "30"}};
    ASSERT_EQ(rows.size(), expected.size());
    EXPECT_EQ(rows[0], expected[0]);
    for (std::size_t i = 1; i < rows.size(); ++i) {
        ASSERT_EQ(rows[i].size(), 3U) << i;
        EXPECT_TRUE(rows[i][0].ends_with(" " + expected[i][0])) << rows[i][0];
        EXPECT_EQ(rows[i][1], expected[i][1]) << i;
        EXPECT_EQ(rows[i][2], expected[i][2]) << i;
    }

    // Without switches the window comes back with its range and channels; with them, it is still the one window.
    for (const bool withSwitches : {false, true}) {
        const ChildProcess viewer =
            StartProgram(withSwitches ? WorkbenchLine("trendarchive") : std::vector{Program("trendarchive").string()});
        ASSERT_TRUE(WaitUntil([&] { return !(window = ArchiveWindow()).empty(); })) << viewer.Errors();
        const std::filesystem::path again = folder_ / "again.csv";
        EXPECT_TRUE(WaitUntil([&] { return SaveAs(window, again) && ReadCsv(again) == rows; })) << viewer.Errors();
        EXPECT_EQ(WindowsNamed(TitleOf(window)).size(), 1U);
        EXPECT_TRUE(Windows(Titled("Выбор точки"_cp)).empty());
        Screenshot(withSwitches ? "restarted-with-switches" : "restarted");
        EXPECT_EQ(viewer.Stop(), 0) << viewer.Errors();
    }
}

// The export proposes the caption as the file's name, Cyrillic and all, in the home folder of a program that has
// saved nothing yet, and writes what the filter shown says: the first filter is tab-separated text.
TEST_F(TrendArchiveProgram, TheProposedExportFileIsTheCaptionInTheFormatOfTheFilterShown) {
    const ChildProcess viewer{WorkbenchLine("trendarchive"),
                              {.environment = {"QT_QPA_PLATFORM=xcb", "HOME=" + folder_.string()}}};
    std::string window;
    ASSERT_TRUE(WaitUntil([&] { return !(window = ArchiveWindow()).empty(); })) << viewer.Errors();
    ASSERT_NO_FATAL_FAILURE(ChoosePoints(window, 1));
    const std::filesystem::path proposed = folder_ / (ToUtf8(MakeFileName(FromUtf8(TitleOf(window)))) + ".txt");
    ASSERT_NE(proposed.string().find(ToUtf8("_с_"_cp)), std::string::npos) << proposed;
    const std::string dialog = AwaitDialog([&] {
        XServer::Xdotool({"windowfocus", "--sync", window, "key", "ctrl+s"});
    });
    ASSERT_FALSE(dialog.empty()) << viewer.Errors();
    Screenshot("proposed");
    // The first Enter may only close the completion list.
    EXPECT_TRUE(WaitUntil([&] {
        if (std::ranges::count(Windows("."), dialog) != 0) XServer::Xdotool({"key", "Return"});
        return std::filesystem::exists(proposed) && WindowsNamed(ToUtf8("Печать"_cp)).empty();
    })) << viewer.Errors()
        << Listing(folder_);
    std::ifstream saved{proposed};
    std::string header;
    std::getline(saved, header);
    EXPECT_EQ(header, "Время изменения\tlevel\r"_cp) << viewer.Errors();
    EXPECT_EQ(viewer.Stop(), 0) << viewer.Errors();
}

TEST_F(TrendArchiveProgram, ThePictureIsSavedInEveryFormatAndAnUnknownOneIsRefused) {
    const ChildProcess viewer = StartProgram(WorkbenchLine("trendarchive"));
    std::string window;
    ASSERT_TRUE(WaitUntil([&] { return !(window = ArchiveWindow()).empty(); })) << viewer.Errors();
    ASSERT_NO_FATAL_FAILURE(ChoosePoints(window, 1));
    const std::string caption = TitleOf(window);
    // The first while the viewer reads its keys late, as on a loaded machine.
    for (const char* extension : {".bmp", ".wmf", ".emf", ".gif", ".JPG", ".png", ".pdf"}) {
        const std::filesystem::path file = folder_ / (std::string{"picture"} + extension);
        ASSERT_TRUE(SavePicture(window, file, extension == std::string_view{".bmp"} ? &viewer : nullptr)) << extension;
        ASSERT_TRUE(WaitUntil([&] { return std::filesystem::exists(file) && std::filesystem::file_size(file) > 0; }))
            << extension << viewer.Errors();
    }
    // Every picture opens in the imaging library, the metafiles by their headers; the PNG's title is the caption.
    const ProgramResult opened = RunPython(
        "import sys\nfrom PIL import Image\n"
        "for name in sys.argv[1:]:\n"
        "    image = Image.open(name)\n"
        "    print(image.format, image.info.get('Title', ''))\n",
        {(folder_ / "picture.bmp").string(), (folder_ / "picture.wmf").string(), (folder_ / "picture.emf").string(),
         (folder_ / "picture.gif").string(), (folder_ / "picture.JPG").string(), (folder_ / "picture.png").string()});
    EXPECT_EQ(opened.output, "BMP \nWMF \nWMF \nGIF \nJPEG \nPNG " + caption + "\n") << opened.errors;
    std::map<std::string, std::string> info = PdfInfo(folder_ / "picture.pdf");
    EXPECT_EQ(info["Pages"], "1");
    EXPECT_EQ(info["Title"], caption);

    // An unknown extension: an error box, and no file.
    const std::filesystem::path unknown = folder_ / "picture.xyz";
    ASSERT_TRUE(SavePicture(window, unknown));
    ASSERT_TRUE(WaitUntil([&] { return WindowsNamed(caption).size() == 2; })) << viewer.Errors();
    Screenshot("unknown-type");
    XServer::Xdotool({"key", "Return"});
    EXPECT_TRUE(WaitUntil([&] { return WindowsNamed(caption).size() == 1; }));
    EXPECT_FALSE(std::filesystem::exists(unknown));

    // Without a printer Ctrl+P warns and shows no print dialog.
    const std::size_t shown = Windows(".").size();
    XServer::Xdotool({"windowfocus", "--sync", window, "key", "ctrl+p"});
    ASSERT_TRUE(WaitUntil([&] { return Windows(".").size() == shown + 1; })) << viewer.Errors();
    Screenshot("no-printer");
    XServer::Xdotool({"key", "Return"});
    EXPECT_TRUE(WaitUntil([&] { return Windows(".").size() == shown; }));
    EXPECT_EQ(viewer.Stop(), 0) << viewer.Errors();
}

}  // namespace
}  // namespace velmora
