#include "platform/firebird/service.h"
#include "server/sql/tests/firebird_server.h"
#include "server/sql/tests/test_project.h"

namespace velmora {
namespace {

// The command-line tool, on the same engine root and lock folder as this process.
ChildProcess StartTool(const std::string& database, const std::string& script) {
    const ChildOptions sameEngine{
        .environment = {"FIREBIRD=" + EngineRootFolder().native(), "FIREBIRD_LOCK=" + EngineLockFolder().native()}};
    ChildProcess tool{{"isql-fb", "-user", kDefaultDatabaseUser, database}, sameEngine};
    tool.WriteInput(script + "\n");
    return tool;
}

TEST_F(Project, OpensInTheCommandLineToolBesideThisProcess) {
    const ChildProcess tool =
        StartTool(values.connection.database, "SELECT * FROM SYS_VERSION_INFO WHERE TABLE_NAME = 'DATABASE'; QUIT;");
    EXPECT_TRUE(tool.WaitForOutput("4.0.56")) << tool.Errors();
    EXPECT_EQ(tool.Wait(), 0);
}

TEST_F(Project, ProcessKilledDuringAnApplyLeavesAWholeConfiguration) {
    constexpr int kPoints = 5000;
    Run(kSmallPlant);
    Apply();
    Run("UPDATE SYS_MAX_ROWS SET MAX_ROWS = 10000 WHERE TABLE_NAME = 'CFG_POINTS'");
    ExecuteSql(transaction,
               "INSERT INTO CFG_POINTS (CONFIG_ID, POINT_ID, POINT_NO, POINT_NAME, IO_TYPE, DA_TYPE) "
               "SELECT 1, POINT_ID + 100, POINT_NO, POINT_NO, 1, 3 FROM PROC_NEW_POINT_ID(1, ?)",
               {kPoints});
    const auto before = Contents(kAppliedConfiguration);
    const auto after = Contents(kEditedConfiguration);
    transaction.Commit();
    connection.Close();

    // The file grows once the old rows are gone and the new points are going in.
    const std::filesystem::path file = values.connection.database;
    const auto size = std::filesystem::file_size(file);
    const ChildProcess tool = StartTool(file, "EXECUTE PROCEDURE PROC_CFG_APPLY('new', 45000, '', ''); COMMIT;");
    ASSERT_TRUE(WaitUntil([&] { return std::filesystem::file_size(file) > size; })) << tool.Errors();
    tool.Kill();

    connection.Open(values.connection);
    transaction.Start();
    const bool applied = Count("PROC_APPLY_CHECK('new')") == 1;
    EXPECT_TRUE(Contents(kAppliedConfiguration) == (applied ? after : before));
    EXPECT_EQ(Count("CFG_CONFIGS WHERE COPY_FLAG <> 0"), 0);
    Apply();
    EXPECT_TRUE(Contents(kAppliedConfiguration) == after);
}

TEST(DatabaseServer, HoldsAProjectForTheAccountThatKnowsItsPassword) {
    const ScratchFolder folder;
    const FirebirdServer server{"two words"};
    const std::string path = folder / "test.fdb";
    const ScriptValues values{.connection = {.database = server.Address() + ":" + path, .password = "two words"}};
    ASSERT_TRUE(CreateDatabase(DB_TYPE_PROJECT, values));

    SqlConnection connection{values.connection};
    SqlTransaction transaction{connection, TransactionMode::ReadWrite};
    EXPECT_EQ(QueryValue(transaction, "SELECT USER_NAME FROM CFG_USERS_A WHERE USER_NO = ?", {2}), "Гость"_cp);
    EXPECT_THAT([&] { ExecuteSql(transaction, "DELETE FROM CFG_CONFIGS"); },
                testing::ThrowsMessage<EIBError>(testing::StrEq("Удаление встроенных конфигураций запрещено"_cp)));
    EXPECT_TRUE(BackUpDatabase({.server = server.Address(), .password = "two words"}, path, path + ".fbk",
                               [](std::string_view) { return true; }));

    EXPECT_THROW(connection.Open({.database = values.connection.database, .password = "wrong"}), EIBError);
    EXPECT_THROW(connection.Open({.database = values.connection.database + "x", .password = "two words"}),
                 EDatabaseMissing);
}

}  // namespace
}  // namespace velmora
