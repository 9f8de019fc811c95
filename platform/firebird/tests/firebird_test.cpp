#include <dlfcn.h>
#include <gmock/gmock.h>
#include <link.h>

#include <cstdio>
#include <cstdlib>

#include "platform/firebird/engine.h"
#include "platform/firebird/named_parameters.h"
#include "platform/firebird/service.h"
#include "platform/firebird/statement.h"
#include "platform/os/cp1251.h"
#include "tests/support/sandbox.h"
#include "tests/support/wait_until.h"

namespace velmora {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;

class Firebird : public testing::Test {
protected:
    void Create(const std::string& definition, int dialect = 1) {
        options.dialect = dialect;
        connection.Create(options);
        transaction.Start();
        SqlStatement::ExecuteVerbatim(transaction, definition);
        transaction.Commit();
        transaction.Start();
    }

    std::string PathOf(std::string_view name) const { return folder.Path().native() + "/" + std::string{name}; }

    ScratchFolder folder;
    ConnectionOptions options{.database = PathOf("Котельная.fdb"_cp)};
    SqlConnection connection;
    SqlTransaction transaction{connection};
};

TEST(NamedParameters, AreFoundOnlyOutsideStringsAndComments) {
    const PositionalSql sql = ReplaceNamedParameters("x=:a_1 ':no' /* :no ' */ ? -- :no\n:A_1 \":no");
    EXPECT_EQ(sql.text, "x=? ':no' /* :no ' */ ? -- :no\n? \":no");
    EXPECT_THAT(sql.names, ElementsAre("A_1", "", "A_1"));
}

TEST_F(Firebird, ValuesAndNullsComeBackAsTheyWentIn) {
    Create(
        "CREATE TABLE T (S SMALLINT, I INTEGER, D DOUBLE PRECISION, V VARCHAR(8), C CHAR(8), "
        "M BLOB SUB_TYPE 1, B BLOB)");
    std::string large(100'000, '\0');
    for (std::size_t i = 0; i < large.size(); ++i) large[i] = static_cast<char>(i % 251);
    const std::vector<SqlRow> rows = {{-7, INT32_MIN, 0.1, "Ёж's "_cp, "Щуп"_cp, "Текст\r\n"_cp, large},
                                      {{}, {}, {}, {}, {}, {}, {}},
                                      {0, 0, 0.0, "", "", "", ""}};

    SqlStatement insert{transaction, "INSERT INTO T VALUES (?, ?, ?, ?, ?, ?, ?)"};
    for (const SqlRow& row : rows) {
        insert.BindAll(row);
        insert.Execute();
    }

    EXPECT_TRUE(QueryRows(transaction, "SELECT * FROM T") == rows);
    EXPECT_TRUE(std::filesystem::exists(folder / ToUtf8("Котельная.fdb"_cp)));
    EXPECT_EQ(ExecuteSql(transaction, "DELETE FROM T WHERE I = :N OR S = :n OR :N IS NULL", {-7}), 1);
    EXPECT_THROW(ExecuteSql(transaction, "INSERT INTO T (V) VALUES (?)", {"nine long"}), EIBError);
    EXPECT_THROW(ExecuteSql(transaction, "INSERT INTO T (S) VALUES (?)", {70000}), EIBError);
}

TEST_F(Firebird, DescribesAndReadsTheTypesOfDialect3) {
    Create("CREATE TABLE T (N NUMERIC(12, 2), L BIGINT NOT NULL, T TIMESTAMP, D DATE, H TIME, F BOOLEAN, V CHAR(5))",
           3);
    ExecuteSql(transaction, "INSERT INTO T VALUES (?, ?, ?, '1970-01-01', ?, ?, ?)",
               {1.25, 1L << 40, 2.5, 0.25, 1, 12});

    SqlStatement query{transaction, "SELECT N, L AS \"Long\", T, D, H, F, V FROM T"};
    query.Execute();
    ASSERT_TRUE(query.Fetch());
    EXPECT_TRUE(query.Row() == (SqlRow{1.25, 1L << 40, 2.5, 25569.0, 0.25, 1, "12"}));
    EXPECT_FALSE(query.Fetch());

    EXPECT_THAT(query.Columns()[1], testing::FieldsAre("Long", "T", "L", SqlType::BigInt, 8, false));
    EXPECT_THAT(query.Columns()[6], testing::FieldsAre("V", "T", "V", SqlType::Text, 5, true));
    EXPECT_EQ(query.Columns()[0].type, SqlType::Double);
    EXPECT_EQ(connection.Info().dialect, 3);
}

TEST_F(Firebird, ReadOnlyTransactionKeepsItsSnapshotAndCannotWrite) {
    Create("CREATE TABLE T (I INTEGER)");
    SqlConnection other{options};
    SqlTransaction reader{other, TransactionMode::ReadOnly};
    SqlStatement select{reader, "SELECT I FROM T"};
    ExecuteSql(transaction, "INSERT INTO T VALUES (1)");
    transaction.Commit();

    select.Execute();
    EXPECT_FALSE(select.Fetch());
    EXPECT_THROW(ExecuteSql(reader, "INSERT INTO T VALUES (2)"), EIBError);

    // The statement serves the next transaction, also when the last one ended under its open cursor.
    for (int pass = 0; pass < 2; ++pass) {
        reader.Commit();
        reader.Start();
        select.Execute();
        EXPECT_TRUE(select.Fetch());
    }
}

TEST_F(Firebird, ClosingRollsBackAndProcedureGivesOneRow) {
    Create("CREATE TABLE T (I INTEGER)");
    ExecuteSql(transaction, "INSERT INTO T VALUES (1)");
    connection.Open(options);
    EXPECT_FALSE(transaction.IsActive());

    transaction.Start();
    EXPECT_TRUE(QueryRows(transaction, "SELECT I FROM T").empty());
    EXPECT_TRUE(QueryRows(transaction, "INSERT INTO T VALUES (5) RETURNING I") == std::vector<SqlRow>{{5}});
}

TEST_F(Firebird, OnlySelectsAreQueriesWhateverWordsTheyHold) {
    Create("CREATE TABLE T (I INTEGER PRIMARY KEY)");
    const std::pair<std::string_view, bool> statements[] = {
        {"select I from T", true},
        {"SELECT I FROM T FOR UPDATE", true},
        {"INSERT INTO T SELECT I + 1 FROM T", false},
        {"DELETE FROM T WHERE I IN (SELECT I FROM T)", false},
        {"UPDATE T SET I = 2", false},
    };
    for (const auto& [sql, query] : statements) EXPECT_EQ(SqlStatement(transaction, sql).IsQuery(), query) << sql;
}

TEST_F(Firebird, ALockHeldElsewhereFailsAfterTheTimeOut) {
    Create("CREATE TABLE T (I INTEGER PRIMARY KEY)");
    ExecuteSql(transaction, "INSERT INTO T VALUES (1)");
    transaction.Commit();
    transaction.Start();
    ExecuteSql(transaction, "UPDATE T SET I = 2");

    SqlConnection other{options};
    SqlTransaction writer{other};
    writer.SetLockTimeout(std::chrono::seconds{1});
    writer.Start();
    EXPECT_THROW(ExecuteSql(writer, "UPDATE T SET I = 3"), EIBError);
}

TEST_F(Firebird, MissingFileIsAnErrorOfItsOwn) {
    EXPECT_THAT([&] { connection.Open(options); },
                testing::ThrowsMessage<EDatabaseMissing>(HasSubstr("Котельная.fdb"_cp)));
}

TEST_F(Firebird, AnAttachmentThatTheServerEndedIsLostAndSaysSo) {
    Create("CREATE TABLE T (I INTEGER)");
    transaction.Commit();
    SqlConnection other{options};
    SqlTransaction killer{other, TransactionMode::ReadWrite};
    ExecuteSql(killer, "DELETE FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID <> CURRENT_CONNECTION");
    killer.Commit();
    EXPECT_TRUE(connection.Lost());
    EXPECT_FALSE(other.Lost());

    EXPECT_THROW(
        {
            transaction.Start();
            QueryRows(transaction, "SELECT I FROM T");
        },
        EConnectionLost);
    // An ordinary failure is not a lost connection.
    killer.Start();
    try {
        ExecuteSql(killer, "INSERT INTO NOWHERE VALUES (1)");
        ADD_FAILURE() << "no such table";
    } catch (const EIBError& error) {
        EXPECT_EQ(dynamic_cast<const EConnectionLost*>(&error), nullptr) << error.what();
    }
    EXPECT_NO_THROW(QueryRows(killer, "SELECT I FROM T"));
}

// The database of a program that ends in a test of its exit.
std::string endingDatabase;

// Registered before the program's first attachment, this runs at its exit after what that attachment registered, and
// says what the engine's own clean-up then finds: the engine shut down, and its code still in place.
void ReportEngineAtExit() {
    const std::filesystem::path engine = EngineRootFolder() / "plugins" / "libEngine12.so";
    const bool loaded = dlopen(engine.c_str(), RTLD_NOW | RTLD_NOLOAD) != nullptr;
    std::string attach = "admitted";
    try {
        const SqlConnection again{ConnectionOptions{.database = endingDatabase}};
    } catch (const EIBError& error) {
        attach = error.what();
    }
    std::fprintf(stderr, "engine %s, attach: %s\n", loaded ? "loaded" : "unloaded", attach.c_str());
}

// The engine ends an attachment that another one ended in a thread that nobody waits for. A program that goes on to
// its end, whether it shut the engine down itself or not, finds the engine's code still in place for that thread; so
// does one that tried a server before it opened a database of its own, when the engine was not loaded yet.
TEST(FirebirdEngine, AProgramWhoseAttachmentWasEndedEndsCleanly) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    enum class Ending { byProgram, atExit, atExitAfterAServer };
    for (const auto& [ending, name] :
         {std::pair{Ending::byProgram, "shut down by the program"}, std::pair{Ending::atExit, "shut down at exit"},
          std::pair{Ending::atExitAfterAServer, "shut down at exit, a server tried first"}}) {
        SCOPED_TRACE(name);
        const auto endAfterLoss = [ending] {
            std::atexit(ReportEngineAtExit);
            const ScratchFolder folder;
            endingDatabase = folder.Path().native() + "/ended.fdb";
            if (ending == Ending::atExitAfterAServer) {
                try {
                    const SqlConnection remote{ConnectionOptions{.database = "127.0.0.1/1:" + endingDatabase}};
                } catch (const EIBError&) {
                }
            }
            SqlConnection ended;
            ended.Create(ConnectionOptions{.database = endingDatabase});
            SqlConnection other{ConnectionOptions{.database = endingDatabase}};
            SqlTransaction killer{other, TransactionMode::ReadWrite};
            ExecuteSql(killer, "DELETE FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID <> CURRENT_CONNECTION");
            killer.Commit();
            const bool lost = ended.Lost();
            if (ending == Ending::byProgram) ShutDownEngine();
            std::exit(lost ? EXIT_SUCCESS : EXIT_FAILURE);
        };
        EXPECT_EXIT(endAfterLoss(), testing::ExitedWithCode(EXIT_SUCCESS), "engine loaded, attach: .*shutdown");
    }
}

int FindEngine(dl_phdr_info* info, std::size_t /*size*/, void* /*unused*/) {
    return std::string_view{info->dlpi_name}.ends_with("/libEngine12.so") ? 1 : 0;
}

// The client library unloads an engine that nothing has used for a while, and loads it afresh for the next database;
// the engine loaded again is still ended at exit before its own handlers unload it.
TEST(FirebirdEngine, OpensDatabasesAgainAfterTheIdleEngineWasUnloaded) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const auto openAfterIdle = [] {
        std::atexit(ReportEngineAtExit);
        const ScratchFolder folder;
        endingDatabase = folder.Path().native() + "/idle.fdb";
        const ConnectionOptions options{.database = endingDatabase};
        SqlConnection{}.Create(options);
        constexpr std::chrono::minutes kUnloadedAfterIdle{3};
        if (!WaitUntil([] { return dl_iterate_phdr(FindEngine, nullptr) == 0; }, kUnloadedAfterIdle)) {
            std::exit(EXIT_FAILURE);
        }
        SqlConnection again{options};
        SqlTransaction transaction{again};
        transaction.Start();
        std::exit(QueryRows(transaction, "SELECT 1 FROM RDB$DATABASE").size() == 1 ? EXIT_SUCCESS : EXIT_FAILURE);
    };
    EXPECT_EXIT(openAfterIdle(), testing::ExitedWithCode(EXIT_SUCCESS), "engine loaded, attach: .*shutdown");
}

TEST_F(Firebird, BackupIsRestoredUnderANewName) {
    Create("CREATE TABLE T (I INTEGER)");
    ExecuteSql(transaction, "INSERT INTO T VALUES (42)");
    transaction.Commit();
    std::string printed;
    const auto output = [&](std::string_view line) { return !printed.append(line).empty(); };
    const std::string backup = PathOf("копия.fbk"_cp);
    const std::string restored = PathOf("новая.fdb"_cp);

    ASSERT_TRUE(BackUpDatabase({}, options.database, backup, output));
    ASSERT_TRUE(RestoreDatabase({}, {backup}, restored, output));
    EXPECT_THAT(printed, HasSubstr("restoring table T"));
    EXPECT_THROW(RestoreDatabase({}, {backup}, restored, output), EIBError);
    EXPECT_THAT(connection.ServerVersion(), HasSubstr("Firebird"));

    // The engine cannot stop a service: whoever stops listening still gets back a file that is no longer written.
    const std::string stopped = PathOf("прерванная.fbk"_cp);
    EXPECT_FALSE(BackUpDatabase({}, options.database, stopped, [](std::string_view) { return false; }));
    const std::string again = PathOf("ещё.fdb"_cp);
    ASSERT_TRUE(RestoreDatabase({}, {stopped}, again, output));

    for (const std::string& file : {restored, again}) {
        connection.Open({.database = file});
        transaction.Start();
        EXPECT_EQ(QueryValue(transaction, "SELECT I FROM T").AsInteger(), 42) << file;
        transaction.Commit();
    }
}

}  // namespace
}  // namespace velmora
