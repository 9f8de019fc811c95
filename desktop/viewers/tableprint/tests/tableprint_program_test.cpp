// tableprint under Xvfb with real keys and clicks, on the archive database that the project server holds at the same
// time, and on a private Firebird server: what it shows and writes is read back with isql-fb, Python's csv, xmllint,
// pdfinfo and pdftotext, and the clipboard with xclip.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "core/time/date_time.h"
#include "core/time/time_zone.h"
#include "desktop/common/client/tests/archive_rows.h"
#include "desktop/viewers/common/tests/viewer_programs.h"
#include "desktop/viewers/tableprint/text/sql_history.h"
#include "platform/base/date_time.h"
#include "platform/base/scope_exit.h"
#include "platform/firebird/engine.h"
#include "platform/firebird/statement.h"
#include "platform/os/cp1251.h"
#include "platform/os/folders.h"
#include "platform/os/settings_store.h"
#include "server/sql/day_tables.h"
#include "server/sql/tests/firebird_server.h"

namespace velmora {
namespace {

constexpr int kEvents = 30;
constexpr char kTables[] =
    "CREATE TABLE T1 (ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(20), F DOUBLE PRECISION, B BLOB)";

// Where things are in the window, from its top left corner.
constexpr int kEditorX = 300, kEditorY = 100;
constexpr int kFileMenuX = 25, kFileMenuY = 9;
constexpr int kCloseItemX = 94, kCloseItemY = 51;
constexpr int kQueryMenuX = 74, kQueryMenuY = 9;
constexpr int kReadOnlyItemX = 128, kReadOnlyItemY = 123;
constexpr int kNameCellX = 148, kFirstRowY = 213, kHeaderY = 194;

// The options file of the folder, written beside it and renamed over it so that no program reads half of it.
void WriteOptions(const std::filesystem::path& folder, std::string_view userName) {
    std::ofstream{folder / "tableprint.ini.new"} << "[Options4]\r\nDateTimeFields=time_stamp\r\n"
                                                 << (userName.empty() ? "" : "DefaultUserName=") << userName << "\r\n";
    std::filesystem::rename(folder / "tableprint.ini.new", folder / "tableprint.ini");
}

// The installation's etc seen from the home's, with the options file beside it.
// Made beside it and renamed, so that the project server never sees a home's etc without its files; once for the
// process, whose tests share the home.
void MakeOptionsFile() {
    const std::filesystem::path etc = *HomeFolder() / "etc", made = *HomeFolder() / "etc.new";
    if (std::filesystem::exists(etc)) return;
    std::filesystem::create_directories(made);
    for (const auto& entry : std::filesystem::directory_iterator{InstallationFolder() / "etc"}) {
        std::filesystem::create_symlink(entry.path(), made / entry.path().filename());
    }
    WriteOptions(made, kDefaultDatabaseUser);
    std::filesystem::rename(made, etc);
}

class TablePrintProgram : public ViewerProgramTest {
protected:
    void SetUp() override {
        ViewerProgramTest::SetUp();
        if (IsSkipped()) return;
        MakeOptionsFile();
        project.Update("CFG_TIME_ZONE", {}, {{"POSIX_TZ", std::string{"UTC0"}}});
        PrepareEngine();
        SqlConnection database{{.database = archive.databaseName}};
        for (int event = 0; event < kEvents; ++event) {
            const double time = day_ + (event + 0.5) / kEvents;
            InsertArchiveRow(database, kEventHistory, time,
                             "(IDNO, NODE_ID, EVENT_ID, TIME_STAMP, CHANGE_MASK, EVENT_STATE, SEVERITY, MSG_TEXT, "
                             "CONDITION_TYPE, POINT_ID, ACK_COOKIE, ACK_USER_ID) "
                             "VALUES (0, ?, 1, ?, 1, 3, 800, ?, 4, ?, 0, 0)",
                             {node, time, "event " + std::to_string(event), level});
        }
        SqlTransaction transaction{database, TransactionMode::ReadWrite};
        SqlStatement::ExecuteVerbatim(transaction, kTables);
        SqlStatement::ExecuteVerbatim(transaction, std::string{kTables}.replace(13, 2, "T2"));
        transaction.Commit();
        transaction.Start();
        ExecuteSql(transaction, "INSERT INTO T1 VALUES (1, 'O''Brien', 0.1, 'one blob')");
        ExecuteSql(transaction, "INSERT INTO T1 VALUES (2, 'Second', ?, 'two')", {1.0 / 3});
        transaction.Commit();
    }

    void Start() {
        program_.emplace(StartProgram({Program("tableprint").string()}));
        window_ = Window("^TablePrint$");
        ASSERT_FALSE(window_.empty()) << program_->Errors();
    }

    void Click(int x, int y, int count = 1, const std::string& button = "1") const {
        XServer::Xdotool({"mousemove", "--window", window_, std::to_string(x), std::to_string(y), "click", "--repeat",
                          std::to_string(count), "--delay", "80", button});
    }

    // "Подробнее...", the last entry of the header's menu.
    std::string OpenColumnChooser() const {
        return AwaitDialog([&] {
            Click(kNameCellX, kHeaderY, 1, "3");
            XServer::Xdotool({"key", "Up", "Return"});
        });
    }

    // Ctrl+O with the name typed, then the login with the password typed.
    void Connect(const std::string& database, const std::string& password = {}) const {
        const std::string dialog = AwaitDialog([&] {
            XServer::Xdotool({"windowfocus", "--sync", window_, "key", "ctrl+o"});
        });
        ASSERT_EQ(TitleOf(dialog), ToUtf8("Открыть базу данных"_cp)) << program_->Errors();
        const std::string login = AwaitDialog([&] {
            XServer::Xdotool({"windowfocus", "--sync", dialog, "type", "--delay", "10", database});
            XServer::Xdotool({"key", "Return"});
        });
        ASSERT_EQ(TitleOf(login), ToUtf8("Вход в базу данных"_cp)) << program_->Errors();
        if (!password.empty()) XServer::Xdotool({"windowfocus", "--sync", login, "type", "--delay", "10", password});
        XServer::Xdotool({"windowfocus", "--sync", login, "key", "Return"});
        ASSERT_TRUE(Gone(Titled("Вход в базу данных"_cp)));
    }

    void Execute(const std::string& sql) const {
        Click(kEditorX, kEditorY);
        XServer::Xdotool({"key", "ctrl+a", "BackSpace", "type", "--delay", "5", sql});
        XServer::Xdotool({"key", "ctrl+e"});
    }

    // The rows that isql-fb prints for a query.
    static std::string Isql(const std::string& database, const std::string& sql) {
        const ProgramResult tool =
            RunProgram({"isql-fb", "-user", kDefaultDatabaseUser, "-pag", "0", database}, "SET LIST ON;\n" + sql);
        return tool.output + tool.errors;
    }

    static std::optional<int> IsqlCount(const std::string& database, const std::string& table) {
        const std::string output = Isql(database, "SELECT COUNT(*) AS N FROM " + table + ";");
        std::smatch number;
        if (!std::regex_search(output, number, std::regex{R"(N +(\d+))"})) return std::nullopt;
        return std::stoi(number[1]);
    }

    const std::int32_t level = project.AddPoint("level", {{"NODE_ID", node}});
    const double day_ = std::floor(DtGetUtcTime());
    std::optional<ChildProcess> program_;
    std::string window_;
};

TEST_F(TablePrintProgram, TheArchiveThatTheServerHoldsIsQueriedEditedAndWritten) {
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_NO_FATAL_FAILURE(Connect(archive.databaseName));
    Screenshot("connected");

    // A day's events: as many rows as isql-fb counts, the time column in local time.
    PrepareEngine();
    const std::string table = DayTableName(kEventHistory, day_);
    Execute("SELECT TIME_STAMP, MSG_TEXT FROM " + table);
    const std::filesystem::path events = folder_ / "events.csv";
    ASSERT_TRUE(SaveAs(window_, events)) << program_->Errors();
    Screenshot("events");
    const std::vector<std::vector<std::string>> rows = ReadCsv(events);
    ASSERT_EQ(IsqlCount(archive.databaseName, table), kEvents);
    ASSERT_EQ(rows.size(), kEvents + 1U);
    const std::regex localTime{R"(\d\d\.\d\d\.\d{4} \d\d:\d\d:\d\d\.\d{3})"};
    for (std::size_t row = 1; row < rows.size(); ++row) {
        ASSERT_EQ(rows[row].size(), 2U);
        EXPECT_TRUE(std::regex_match(rows[row][0], localTime)) << rows[row][0];
    }
    const std::string firstTime = FormatDateTime("dd.mm.yyyy hh:nn:ss.zzz", DtUtcTimeToLocalTime(day_ + 0.5 / kEvents));
    EXPECT_EQ(rows[1][0], firstTime);

    // Read-only off from the menu, and a value changed in the value editor reaches the database at once.
    Execute("SELECT * FROM T1");
    Click(kQueryMenuX, kQueryMenuY);
    Click(kReadOnlyItemX, kReadOnlyItemY);
    Click(kNameCellX, kFirstRowY, 2);
    const std::string editorTitle = Titled("Редактор значения поля: NAME"_cp);
    const std::string editor = Window(editorTitle);
    ASSERT_FALSE(editor.empty()) << program_->Errors();
    XServer::Xdotool({"windowfocus", "--sync", editor, "key", "ctrl+a", "type", "--delay", "10", "Changed"});
    XServer::Xdotool({"key", "Tab", "Return"});
    ASSERT_TRUE(Gone(editorTitle));
    EXPECT_TRUE(WaitUntil([&] {
        return Isql(archive.databaseName, "SELECT NAME FROM T1 WHERE ID = 1;").find("Changed") != std::string::npos;
    })) << program_->Errors();
    Screenshot("edited");

    // With tableprint on the database, eventarchive still reads the archive through the server, F5 too.
    {
        const ChildProcess viewer = StartProgram(WorkbenchLine("eventarchive"));
        const std::string events = Window("^" + ToUtf8(project.Name()) + " - history - ");
        ASSERT_FALSE(events.empty()) << viewer.Errors();
        const std::filesystem::path listed = folder_ / "listed.csv";
        const auto lines = [&] { return ReadCsv(listed).size(); };
        EXPECT_TRUE(WaitUntil([&] { return SaveAs(events, listed) && lines() == kEvents + 1U; })) << viewer.Errors();
        XServer::Xdotool({"windowfocus", "--sync", events, "key", "F5"});
        EXPECT_TRUE(WaitUntil([&] { return SaveAs(events, listed) && lines() == kEvents + 1U; })) << viewer.Errors();
        EXPECT_EQ(viewer.Stop(), 0) << viewer.Errors();
    }

    // A statement that holds SELECT but is no query runs and is committed.
    Execute("INSERT INTO T2 SELECT * FROM T1");
    EXPECT_TRUE(WaitUntil([&] { return IsqlCount(archive.databaseName, "T2") == 2; })) << program_->Errors();
    Screenshot("inserted");
    EXPECT_EQ(program_->Stop(), 0) << program_->Errors();
}

TEST_F(TablePrintProgram, CopiedRowsLoadIntoATwinAndTheSavedTableReadsBack) {
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_NO_FATAL_FAILURE(Connect(archive.databaseName));
    Execute("SELECT * FROM T1");
    Click(kNameCellX, kFirstRowY);
    XServer::Xdotool({"key", "ctrl+a", "ctrl+c"});
    std::string copied;
    ASSERT_TRUE(WaitUntil([&] {
        copied = RunProgram({"xclip", "-o", "-selection", "clipboard"}).output;
        return copied.find("INSERT INTO T1") != std::string::npos;
    })) << program_->Errors();
    Screenshot("copied");

    // The statements load into an empty twin with the same values; the blob, left out, stays NULL there.
    const std::string twin = (folder_ / "twin.fdb").string();
    {
        SqlConnection database;
        database.Create({.database = twin});
        SqlTransaction transaction{database, TransactionMode::ReadWrite};
        SqlStatement::ExecuteVerbatim(transaction, kTables);
        transaction.Commit();
    }
    const ProgramResult load =
        RunProgram({"isql-fb", "-bail", "-user", kDefaultDatabaseUser, twin}, copied + "COMMIT;\n");
    ASSERT_EQ(load.exitCode, 0) << copied << load.errors;
    const auto rowsOf = [](const std::string& database) {
        SqlConnection connection{{.database = database}};
        SqlTransaction reader{connection, TransactionMode::ReadOnly};
        return QueryRows(reader, "SELECT ID, NAME, F FROM T1 ORDER BY ID");
    };
    EXPECT_TRUE(rowsOf(twin) == rowsOf(archive.databaseName)) << copied;

    // Saved in three formats, each read by its own tool.
    const std::filesystem::path csv = folder_ / "t.csv", xml = folder_ / "t.xml", pdf = folder_ / "t.pdf";
    for (const std::filesystem::path& file : {csv, xml, pdf}) ASSERT_TRUE(SaveAs(window_, file)) << file;
    const std::vector<std::vector<std::string>> saved = ReadCsv(csv);
    ASSERT_EQ(saved.size(), 3U);
    EXPECT_EQ(saved[0], (std::vector<std::string>{"ID", "NAME", "F", "B"}));
    EXPECT_EQ(saved[1][1], "O'Brien");
    EXPECT_EQ(RunProgram({"xmllint", "--noout", xml.string()}).exitCode, 0);
    EXPECT_TRUE(WaitUntil([&] {
        return RunProgram({"pdfinfo", pdf.string()}).output.find("Pages:") != std::string::npos;
    }));
    EXPECT_NE(RunProgram({"pdftotext", pdf.string(), "-"}).output.find("O'Brien"), std::string::npos);

    // The packet loads back as the same rows, from a file.
    ASSERT_TRUE(ChooseFile(window_, "ctrl+i", xml));
    const std::filesystem::path again = folder_ / "again.csv";
    ASSERT_TRUE(WaitUntil([&] { return SaveAs(window_, again) && ReadCsv(again).size() == saved.size(); }));
    EXPECT_EQ(ReadCsv(again), saved);
    Screenshot("file");
    // Closed from the file menu: no connection, and nothing to save.
    Click(kFileMenuX, kFileMenuY);
    Click(kCloseItemX, kCloseItemY);
    XServer::Xdotool({"windowfocus", "--sync", window_, "key", "ctrl+s"});
    Screenshot("closed");
    EXPECT_TRUE(Windows(".").size() == 1);
    EXPECT_EQ(program_->Stop(), 0) << program_->Errors();
}

// A statement that runs long shows its time and can be cancelled; the window stays usable meanwhile and afterwards.
TEST_F(TablePrintProgram, ALongStatementShowsItsProgressAndIsCancelled) {
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_NO_FATAL_FAILURE(Connect(archive.databaseName));
    const std::string progress =
        AwaitDialog([&] { Execute("SELECT COUNT(*) FROM RDB$FIELDS A, RDB$FIELDS B, RDB$FIELDS C, RDB$FIELDS D"); });
    ASSERT_EQ(TitleOf(progress), ToUtf8("Выполнение запроса"_cp)) << program_->Errors();
    Screenshot("running");
    const std::string told = AwaitDialog([&] {
        XServer::Xdotool({"windowfocus", "--sync", progress, "key", "Escape"});
    });
    ASSERT_FALSE(told.empty()) << program_->Errors();
    EXPECT_TRUE(Windows(Titled("Выполнение запроса"_cp)).empty());
    Screenshot("cancelled");
    XServer::Xdotool({"windowfocus", "--sync", told, "key", "Return"});
    ASSERT_TRUE(WaitUntil([&] { return Windows(".").size() == 1; }));
    Execute("SELECT ID, NAME FROM T1");
    const std::filesystem::path csv = folder_ / "after.csv";
    ASSERT_TRUE(SaveAs(window_, csv)) << program_->Errors();
    EXPECT_EQ(ReadCsv(csv).size(), 3U);
    EXPECT_EQ(program_->Stop(), 0) << program_->Errors();
}

// The header's menu leads to the column chooser: Cancel keeps the columns, OK hides what was unmarked in the grid and
// in what is saved, and no other menu is left open to take the keys.
TEST_F(TablePrintProgram, TheColumnChooserHidesTheUnmarkedColumns) {
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_NO_FATAL_FAILURE(Connect(archive.databaseName));
    Execute("SELECT ID, NAME FROM T1");
    const std::filesystem::path csv = folder_ / "columns.csv";
    const std::string title = Titled("Столбцы таблицы"_cp);
    std::string chooser = OpenColumnChooser();
    ASSERT_EQ(TitleOf(chooser), ToUtf8("Столбцы таблицы"_cp)) << program_->Errors();
    XServer::Xdotool({"windowfocus", "--sync", chooser, "key", "space", "Escape"});
    ASSERT_TRUE(Gone(title));
    ASSERT_TRUE(SaveAs(window_, csv)) << program_->Errors();
    EXPECT_EQ(ReadCsv(csv)[0], (std::vector<std::string>{"ID", "NAME"}));

    // Space unmarks the first column; Tab reaches OK past the disabled "С&крыть".
    chooser = OpenColumnChooser();
    ASSERT_FALSE(chooser.empty()) << program_->Errors();
    Screenshot("chooser");
    XServer::Xdotool({"windowfocus", "--sync", chooser, "key", "space", "Tab", "Tab", "Return"});
    ASSERT_TRUE(Gone(title));
    ASSERT_TRUE(SaveAs(window_, csv)) << program_->Errors();
    Screenshot("chosen");
    EXPECT_EQ(ReadCsv(csv), (std::vector<std::vector<std::string>>{{"NAME"}, {"O'Brien"}, {"Second"}}));
    EXPECT_EQ(program_->Stop(), 0) << program_->Errors();
}

// A new result is seen from its first column, wherever the cursor stood in the one before, also after a failure.
TEST_F(TablePrintProgram, ANewResultStartsAtItsFirstColumn) {
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_NO_FATAL_FAILURE(Connect(archive.databaseName));
    Execute("SELECT * FROM RDB$RELATIONS");
    Click(kNameCellX, kFirstRowY);
    XServer::Xdotool({"key", "End"});
    const std::string error = AwaitDialog([&] { Execute("SELECT * FROM NO_SUCH_TABLE"); });
    ASSERT_FALSE(error.empty()) << program_->Errors();
    XServer::Xdotool({"windowfocus", "--sync", error, "key", "Return"});
    ASSERT_TRUE(WaitUntil([&] { return Windows(".").size() == 1; }));
    Execute("SELECT * FROM RDB$FIELDS");
    Click(kNameCellX, kFirstRowY, 2);
    const std::string editor = Window("^" + ToUtf8("Редактор значения поля: "_cp) + R"(RDB\$FIELD_NAME$)");
    ASSERT_FALSE(editor.empty()) << program_->Errors();
    Screenshot("first-column");
    XServer::Xdotool({"windowfocus", "--sync", editor, "key", "Escape"});
    EXPECT_EQ(program_->Stop(), 0) << program_->Errors();
}

// Without a user name in the options the login's name is empty and has the focus: the name typed there is the one
// that the database sees.
TEST_F(TablePrintProgram, WithoutAUserNameInTheOptionsTheLoginTakesTheTypedOne) {
    const std::filesystem::path etc = *HomeFolder() / "etc";
    WriteOptions(etc, {});
    const ScopeExit restore{[&] { WriteOptions(etc, kDefaultDatabaseUser); }};
    ASSERT_NO_FATAL_FAILURE(Start());
    const std::string dialog = AwaitDialog([&] {
        XServer::Xdotool({"windowfocus", "--sync", window_, "key", "ctrl+o"});
    });
    ASSERT_FALSE(dialog.empty()) << program_->Errors();
    const std::string login = AwaitDialog([&] {
        XServer::Xdotool({"windowfocus", "--sync", dialog, "type", "--delay", "10", archive.databaseName});
        XServer::Xdotool({"key", "Return"});
    });
    ASSERT_EQ(TitleOf(login), ToUtf8("Вход в базу данных"_cp)) << program_->Errors();
    Screenshot("login-without-user");
    XServer::Xdotool({"windowfocus", "--sync", login, "type", "--delay", "10", "tester"});
    XServer::Xdotool({"windowfocus", "--sync", login, "key", "Return"});
    ASSERT_TRUE(Gone(Titled("Вход в базу данных"_cp)));
    Execute("SELECT CURRENT_USER AS WHO FROM RDB$DATABASE");
    Click(kNameCellX, kFirstRowY);
    XServer::Xdotool({"key", "ctrl+a", "ctrl+c"});
    std::string copied;
    EXPECT_TRUE(WaitUntil([&] {
        copied = RunProgram({"xclip", "-o", "-selection", "clipboard"}).output;
        return copied.find("TESTER") != std::string::npos;
    })) << copied
        << program_->Errors();
    EXPECT_EQ(copied.find(kDefaultDatabaseUser), std::string::npos) << copied;
    EXPECT_EQ(program_->Stop(), 0) << program_->Errors();
}

// A name that fails to open stays in the dialog's list, where it can be chosen again and mended.
TEST_F(TablePrintProgram, ADatabaseThatFailsToOpenStaysInTheListOfTheDialog) {
    const std::string missing = (folder_ / "missing.fdb").string();
    ASSERT_NO_FATAL_FAILURE(Start());
    const std::string error = AwaitDialog([&] { ASSERT_NO_FATAL_FAILURE(Connect(missing)); });
    ASSERT_FALSE(error.empty()) << program_->Errors();
    XServer::Xdotool({"windowfocus", "--sync", error, "key", "Return"});
    ASSERT_TRUE(WaitUntil([&] { return std::ranges::count(Windows("."), error) == 0; }));
    EXPECT_EQ(program_->Stop(), 0) << program_->Errors();
    const SettingsKey history = SettingsKey{SettingsRoot::User, kTablePrintSettingsKey}.Child(kDatabaseHistoryKey);
    const std::vector<std::string> names = history.ValueNames();
    std::vector<std::string> remembered;
    for (const std::string& name : names) remembered.push_back(history.ReadText(name).value_or(""));
    EXPECT_NE(std::ranges::find(remembered, missing), remembered.end()) << testing::PrintToString(remembered);
}

TEST_F(TablePrintProgram, AHostAndPortReachAFirebirdServer) {
    const std::string password = "Pw" + std::to_string(::getpid());
    const FirebirdServer server{password};
    const std::string remote = FirebirdServer::Address() + ":" + (folder_ / "remote.fdb").string();
    {
        SqlConnection database;
        database.Create({.database = remote, .password = password});
        SqlTransaction transaction{database, TransactionMode::ReadWrite};
        SqlStatement::ExecuteVerbatim(transaction, kTables);
        transaction.Commit();
        transaction.Start();
        ExecuteSql(transaction, "INSERT INTO T1 VALUES (7, 'remote', 2.5, NULL)");
        transaction.Commit();
    }
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_NO_FATAL_FAILURE(Connect(remote, password));
    Execute("SELECT ID, NAME FROM T1");
    const std::filesystem::path csv = folder_ / "remote.csv";
    ASSERT_TRUE(SaveAs(window_, csv)) << program_->Errors();
    EXPECT_EQ(ReadCsv(csv), (std::vector<std::vector<std::string>>{{"ID", "NAME"}, {"7", "remote"}}));
    Screenshot("remote");
    EXPECT_EQ(program_->Stop(), 0) << program_->Errors();
}

}  // namespace
}  // namespace velmora
