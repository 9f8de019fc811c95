// eventarchive as the workbench starts it, against the real project server and its archive, under Xvfb with real
// keys and clicks: the window lists the day's events and saves them one line an event; a filter lowers the count;
// a column hidden in the chooser is missing from a PDF export, which has the pages and the rows of the list.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>

#include "core/time/date_time.h"
#include "desktop/viewers/common/tests/viewer_programs.h"
#include "platform/firebird/engine.h"
#include "platform/firebird/statement.h"
#include "server/sql/day_tables.h"

namespace velmora {
namespace {

constexpr int kEvents = 10'000;
constexpr int kAlarmEvery = 4;       // of the events, every fourth is an alarm
constexpr int kLoadingPatience = 4;  // times the usual: ten thousand events load slowly on a loaded machine

// Menus and their items, from the window's top left corner.
constexpr std::pair<int, int> kEventsMenu{116, 9}, kViewMenu{65, 9};
constexpr std::pair<int, int> kEnableFilterItem{178, 143}, kEditFilterItem{168, 165}, kColumnsItem{133, 52};
constexpr std::pair<int, int> kFilterPanel{565, 469}, kHeader{300, 60};
// In the dialogs, on the screen: they are centred on it.
constexpr std::pair<int, int> kFilterOk{588, 540}, kPointColumnMark{312, 286}, kColumnsOk{551, 501};

class EventArchiveProgram : public ViewerProgramTest {
protected:
    void SetUp() override {
        ViewerProgramTest::SetUp();
        if (IsSkipped()) return;
        project.Update("CFG_TIME_ZONE", {}, {{"POSIX_TZ", std::string{"UTC0"}}});
        PrepareEngine();
        SqlConnection database{{.database = archive.databaseName}};
        SqlTransaction transaction{database, TransactionMode::ReadWrite};
        CreateDayTable(transaction, kEventHistory, today_);
        transaction.Commit();
        transaction.Start();
        SqlStatement insert{transaction,
                            "INSERT INTO " + DayTableName(kEventHistory, today_) +
                                " (IDNO, NODE_ID, EVENT_ID, TIME_STAMP, CHANGE_MASK, EVENT_STATE, SEVERITY, MSG_TEXT, "
                                "CONDITION_TYPE, POINT_ID, ACK_COOKIE, ACK_USER_ID) "
                                "VALUES (0, ?, 1, ?, 1, 3, 800, ?, 4, ?, 0, 0)"};
        for (int event = 0; event < kEvents; ++event) {
            const std::string text = (event % kAlarmEvery == 0 ? "alarm " : "event ") + std::to_string(event);
            insert.Execute({node, today_ + (event + 0.5) / kEvents, text, level});
        }
        transaction.Commit();
    }

    // Of the day's table, as isql-fb counts it.
    int CountInArchive() const {
        const ProgramResult tool =
            RunProgram({"isql-fb", "-user", kDefaultDatabaseUser, archive.databaseName},
                       "SET LIST ON; SELECT COUNT(*) AS N FROM " + DayTableName(kEventHistory, today_) + ";\n");
        std::smatch number;
        return std::regex_search(tool.output, number, std::regex{R"(N +(\d+))"}) ? std::stoi(number[1]) : -1;
    }

    std::string ArchiveWindow() const { return Window("^" + ToUtf8(project.Name()) + " - history - "); }

    static void ClickMenu(const std::string& window, std::pair<int, int> menu, std::pair<int, int> item) {
        ASSERT_TRUE(ChooseInMenu(window, menu, [&] {
            XServer::Xdotool({"mousemove", "--window", window, std::to_string(item.first), std::to_string(item.second),
                              "click", "1"});
        }));
    }

    static int Lines(const std::filesystem::path& file) {
        std::ifstream in{file};
        int lines = 0;
        for (std::string line; std::getline(in, line);) ++lines;
        return lines;
    }

    const std::int32_t level = project.AddPoint("level", {{"NODE_ID", node}});
    const double today_ = std::floor(DtGetUtcTime());
};

TEST_F(EventArchiveProgram, TheDaysEventsAreListedFilteredAndExported) {
    const ChildProcess viewer = StartProgram(WorkbenchLine("eventarchive"));
    const std::string window = ArchiveWindow();
    ASSERT_FALSE(window.empty()) << viewer.Errors();
    const std::filesystem::path csv = folder_ / "e.csv";
    // The events may still be loading at the first try.
    const bool listed =
        WaitUntil([&] { return SaveAs(window, csv) && Lines(csv) == kEvents + 1; }, kPatience * kLoadingPatience);
    if (!listed) Screenshot("not-listed");
    ASSERT_TRUE(listed) << Lines(csv) << viewer.Errors();
    EXPECT_EQ(CountInArchive(), kEvents);
    Screenshot("listed");

    // A right click on the header opens its menu alone: once Escape closes it, the keys reach the window again.
    const std::size_t shown = Shown("--class", ".").size();
    XServer::Xdotool(
        {"mousemove", "--window", window, std::to_string(kHeader.first), std::to_string(kHeader.second), "click", "3"});
    ASSERT_TRUE(WaitUntil([&] { return Shown("--class", ".").size() > shown; })) << viewer.Errors();
    XServer::Xdotool({"key", "Escape"});
    EXPECT_TRUE(SaveAs(window, csv) && Lines(csv) == kEvents + 1) << viewer.Errors();

    // A filter of one key word: a quarter of the events, and the panel says that it is on; off and on again.
    ClickMenu(window, kEventsMenu, kEditFilterItem);
    const std::string filter = Window(Titled("Фильтр событий"_cp));
    ASSERT_FALSE(filter.empty()) << viewer.Errors();
    XServer::Xdotool({"windowfocus", "--sync", filter, "type", "--delay", "10", "alarm"});
    XServer::Xdotool({"mousemove", std::to_string(kFilterOk.first), std::to_string(kFilterOk.second), "click", "1"});
    ASSERT_TRUE(Gone(Titled("Фильтр событий"_cp)));
    constexpr int kAlarms = kEvents / kAlarmEvery;
    EXPECT_TRUE(SaveAs(window, csv) && Lines(csv) == kAlarms + 1) << Lines(csv);
    Screenshot("filtered");
    // A double click on the filter's panel edits the filter.
    XServer::Xdotool({"mousemove", "--window", window, std::to_string(kFilterPanel.first),
                      std::to_string(kFilterPanel.second), "click", "--repeat", "2", "--delay", "80", "1"});
    ASSERT_FALSE(Window(Titled("Фильтр событий"_cp)).empty()) << viewer.Errors();
    XServer::Xdotool({"key", "Escape"});
    ASSERT_TRUE(Gone(Titled("Фильтр событий"_cp)));
    ClickMenu(window, kEventsMenu, kEnableFilterItem);
    EXPECT_TRUE(SaveAs(window, csv) && Lines(csv) == kEvents + 1) << Lines(csv);
    ClickMenu(window, kEventsMenu, kEnableFilterItem);
    EXPECT_TRUE(SaveAs(window, csv) && Lines(csv) == kAlarms + 1) << Lines(csv);

    // The point's column hidden in the chooser, and the list to PDF.
    ClickMenu(window, kViewMenu, kColumnsItem);
    ASSERT_FALSE(Window(Titled("Столбцы таблицы"_cp)).empty()) << viewer.Errors();
    for (const auto& [x, y] : {kPointColumnMark, kColumnsOk}) {
        XServer::Xdotool({"mousemove", std::to_string(x), std::to_string(y), "click", "1", "sleep", "0.3"});
    }
    ASSERT_TRUE(Gone(Titled("Столбцы таблицы"_cp)));
    Screenshot("no-point-column");
    const std::filesystem::path pdf = folder_ / "e.pdf";
    ASSERT_TRUE(SaveAs(window, pdf));
    std::map<std::string, std::string> info;
    ASSERT_TRUE(WaitUntil([&] { return !(info = PdfInfo(pdf))["Pages"].empty(); }));
    const std::string text = RunProgram({"pdftotext", "-layout", pdf.string(), "-"}).output;
    EXPECT_NE(text.find(ToUtf8("Страница 1 из "_cp) + info["Pages"]), std::string::npos) << info["Pages"];
    const std::regex alarm{R"(alarm \d+)"};
    const auto alarms = std::distance(std::sregex_iterator(text.begin(), text.end(), alarm), std::sregex_iterator());
    EXPECT_EQ(alarms, kAlarms);
    EXPECT_EQ(text.find("level"), std::string::npos);
    EXPECT_EQ(text.find(ToUtf8("Точка"_cp)), std::string::npos);

    // The text of the first page starts at the left margin of 25 mm.
    const std::string boxes = RunProgram({"pdftotext", "-bbox", "-f", "1", "-l", "1", pdf.string(), "-"}).output;
    double left = 1e9;
    const std::regex word{R"-(xMin="([0-9.]+)")-"};
    for (auto match = std::sregex_iterator(boxes.begin(), boxes.end(), word); match != std::sregex_iterator();
         ++match) {
        left = std::min(left, std::stod((*match)[1]));
    }
    constexpr double kPointsPerMillimetre = 72 / 25.4;
    EXPECT_NEAR(left, 25 * kPointsPerMillimetre, 1.0);
    // The list is printed in an eight-point font: a word's box is about a line of it high.
    const std::regex height{R"-(yMin="([0-9.]+)" xMax="[0-9.]+" yMax="([0-9.]+)")-"};
    for (auto match = std::sregex_iterator(boxes.begin(), boxes.end(), height); match != std::sregex_iterator();
         ++match) {
        EXPECT_NEAR(std::stod((*match)[2]) - std::stod((*match)[1]), 9.5, 2.0) << match->str();
    }
    EXPECT_EQ(viewer.Stop(), 0) << viewer.Errors();
}

}  // namespace
}  // namespace velmora
