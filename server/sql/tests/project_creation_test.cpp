#include <filesystem>

#include "platform/firebird/service.h"
#include "platform/os/cp1251.h"
#include "server/sql/device_catalogue.h"
#include "server/sql/tests/test_project.h"

namespace velmora {
namespace {

using testing::HasSubstr;
using testing::Not;

TEST_F(Project, StartsAppliedWithItsReferenceRows) {
    EXPECT_EQ(Contents(kAppliedConfiguration), Contents(kEditedConfiguration));
    const std::pair<std::string, int> counts[] = {
        {"PROC_APPLY_DIFF(1)", 0},
        {"CFG_APPLY_LOG WHERE APPLY_NO = 1", 22},
        {"SYS_VERSION_INFO", 168},
        {"SYS_MAX_ROWS", 20},
        {"MON$DATABASE WHERE MON$FORCED_WRITES = 1 AND MON$SQL_DIALECT = 1 AND MON$PAGE_SIZE = 4096", 1},
        {"INF_TASKS", 56},
        {"INF_TASK_NODES", 28},
        {"INF_TASK_NODES WHERE F_REQUIRED = 1 AND TASK_ID IN (2, 57)", 8},
        {"INF_DEVICES", static_cast<int>(BuiltInCatalogue().size())},
        {"INF_DEVICE_TREE WHERE ADDR_ID = 5", 2},
        {"CFG_STATUS_BITS_A WHERE IDNO > 0", 21},
        {"CFG_SEVERITY_A WHERE IDNO > 0", 6},
        {"CFG_TIME_ZONE_A WHERE IDNO > 0", 1},
        {"CFG_GRANTS_A WHERE IDNO > 0", 30},
        {"RDB$TRIGGERS WHERE RDB$TRIGGER_NAME STARTING 'ON_'", 67},
    };
    for (const auto& [source, count] : counts) EXPECT_EQ(Count(source), count) << source;

    EXPECT_EQ(Query("SELECT USER_NAME, PASSWD, GRANT_MASK_1, F_DISABLED FROM PROC_USERS_A(1) WHERE IDNO > 0"),
              (Rows{{"Администратор"_cp, "admin-hash", INT32_MAX, 0}, {"Гость"_cp, "guest-hash", 0, 1}}));
    EXPECT_EQ(Query("SELECT * FROM PROC_NEW_USER_ID(1, 1)"), (Rows{{3, 3}}));
    EXPECT_EQ(Query("SELECT GRANT_MASK, GRANT_NAME, SHORT_NAME FROM CFG_GRANTS_A WHERE GRANT_NO = 30"),
              (Rows{{1 << 30, "Разрешение 30"_cp, "30"}}));
    EXPECT_EQ(Query("SELECT EVENT_ID, EVENT_MESSAGE FROM SYS_EVENT_LOG"),
              (Rows{{1, "O'Neil создал базу данных версии 4.0.56 ошибок 0"_cp}}));
    EXPECT_EQ(Query("SELECT * FROM PROC_APPLY_LAST"), (Rows{{kTestGuid, 22, 1}}));
    EXPECT_THAT(Value("SELECT OPTIONS FROM INF_TASKS WHERE TASK_ID = 57").AsText(), HasSubstr("2000\r\nImpulseReset"));
}

TEST_F(Project, SurvivesBackupAndRestore) {
    Run(kSmallPlant);
    const auto contents = Contents(kEditedConfiguration);
    transaction.Commit();
    const auto quietly = [](std::string_view) { return true; };
    const std::string backup = folder / "backup.fbk";
    const std::string restored = folder / "restored.fdb";

    BackUpDatabase({}, values.connection.database, backup, quietly);
    RestoreDatabase({}, {backup}, restored, quietly);

    connection.Open({.database = restored});
    transaction.Start();
    Apply();
    EXPECT_EQ(Contents(kAppliedConfiguration), contents);
}

TEST(Creation, ReplacesADatabaseAndKeepsTheAccountOutOfTheLog) {
    const ScratchFolder folder;
    const ScriptValues values{
        .connection = {.database = FromUtf8(folder.Path().native()) + "/Цех d'Or.fdb"_cp, .password = "se'cret word"}};
    std::string log;
    int percent = 0;
    const ScriptJobEvents events{.log = [&](std::string_view line) { log.append(line).append("\n"); },
                                 .progress = [&](int reached) { percent = reached; },
                                 .cancelled = [&] { return percent > 50; }};

    const std::filesystem::path file = ToUtf8(values.connection.database);

    EXPECT_FALSE(CreateDatabase(DB_TYPE_ARCHIVE, values, events));
    EXPECT_THAT(log, HasSubstr("USER '****************' PASSWORD '********';\n\nStatement failed, SQLCODE = -902\n"));
    EXPECT_THAT(log, Not(testing::AnyOf(HasSubstr("cret"), HasSubstr("VELMORA4"), HasSubstr("EVENT_EXT"))));
    EXPECT_FALSE(std::filesystem::exists(file)) << "a cancel after the file was made takes the unfinished file away";

    EXPECT_TRUE(CreateDatabase(DB_TYPE_ARCHIVE, values));
    EXPECT_FALSE(CreateDatabase(DB_TYPE_ARCHIVE, values, {.cancelled = [] { return true; }}));
    EXPECT_TRUE(std::filesystem::exists(file)) << "a cancel before the first statement leaves the database there";
}

TEST(Creation, FailsAtTheFirstErrorThatCounts) {
    const ScriptValues values{.connection = {.database = "/nowhere/test.fdb"}};
    EXPECT_THAT([&] { CreateDatabase(DB_TYPE_PROJECT, values); },
                testing::ThrowsMessage<ESQLScript>(testing::StartsWith("Statement failed, SQLCODE = -902\r\n")));
    EXPECT_THROW(CreateDatabase(DB_TYPE_TEMPORARY, values), Exception);
}

}  // namespace
}  // namespace velmora
