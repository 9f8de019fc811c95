// Whoever lacks the right, or works on a read-only project, is refused and changes nothing.
#include <chrono>
#include <utility>

#include "platform/base/format.h"
#include "platform/base/system_info.h"
#include "platform/os/files.h"
#include "tests/support/project/test_project.h"
#include "tests/support/wait_until.h"

namespace velmora {
namespace {

using testing::HasSubstr;

constexpr std::int32_t kManage = 1;
constexpr std::int32_t kEdit = 2;
constexpr std::int32_t kArchives = 4;
constexpr std::int32_t kAdministrator = 0x40000000;

constexpr const char* kNoRight = "недостаточно прав"_cp;
constexpr const char* kReadOnly = "Только чтение"_cp;

struct GuardedCall {
    std::string name;
    std::int32_t right;
    std::function<void(IVelDatabase&)> call;
};

std::vector<GuardedCall> GuardedCalls() {
    const std::pair<std::int32_t, std::vector<std::string>> providers[] = {
        {kEdit,
         {"CFG_NODES",        "CFG_TASKS",       "CFG_DEVICES",  "CFG_POINTS", "CFG_TIME_ZONE", "CFG_STATUS_BITS",
          "CFG_PROGRAMS",     "CFG_SCHEMES",     "CFG_MEDIA",    "CFG_AGGRS",  "CFG_EVENTS",    "CFG_CONDITIONS",
          "CFG_PROGRAM_NODE", "CFG_SCHEME_NODE", "CFG_SEVERITY", "INF_NODES",  "INF_TASKS",     "INF_TASK_NODES",
          "INF_EU_FORMATS",   "INF_EU_UNITS",    "INF_DEVICES"}},
        {kArchives, {"CFG_ARCHIVES"}},
        {kAdministrator, {"CFG_USERS", "CFG_GROUPS", "CFG_USER_GROUP", "CFG_GRANTS"}},
        {kManage, {"SYS_MAX_ROWS", "SYS_VERSION_INFO"}},
    };
    std::vector<GuardedCall> calls;
    for (const auto& [right, names] : providers) {
        for (const std::string& name : names) {
            calls.push_back({name, right, [name](IVelDatabase& database) { database.AS_ApplyUpdates(name, {}); }});
        }
    }
    // A number handed out is gone for good.
    for (const auto& [name, right] :
         {std::pair{"PROC_NEW_POINT_ID", kEdit}, std::pair{"PROC_NEW_ARCHIVE_ID", kArchives},
          std::pair{"PROC_NEW_USER_ID", kAdministrator}}) {
        calls.push_back({name, right, [name](IVelDatabase& database) {
                             database.AS_Execute(name, {.params = {{"RECORD_COUNT", 1}}});
                         }});
    }
    calls.push_back({"apply", kEdit, [](IVelDatabase& database) {
                         database.AS_Execute("PROC_CFG_APPLY", {.params = {{"APPLY_GUID", CreateGUIDText()}}});
                     }});
    calls.push_back(
        {"SetVersion", kManage, [](IVelDatabase& database) { database.SetVersion("PROJECT_SERVER", "1"); }});
    return calls;
}

class Rights : public testing::Test {
protected:
    void AddUser(const std::string& name, std::int32_t mask1, std::int32_t mask2 = 0, std::int32_t level = 0) {
        project.Insert("CFG_USERS", {{"USER_NAME", name},
                                     {"USER_TYPE", 1},
                                     {"PASSWD", StoredPassword("")},
                                     {"GRANT_MASK_1", mask1},
                                     {"GRANT_MASK_2", mask2},
                                     {"GRANT_LEVEL", level}});
    }

    // Every change leaves a journal row or shows in the versions.
    std::vector<std::string> State() {
        return Lines(project, "SELECT (SELECT COUNT(*) FROM SYS_EVENT_LOG), V.* FROM SYS_VERSION_INFO V ORDER BY 2");
    }

    void ExpectEverythingRefused(const std::string& text) {
        const std::vector<std::string> before = State();
        IVelDatabase& database = project.Database();
        for (const GuardedCall& guarded : GuardedCalls()) {
            EXPECT_THAT(RefusalOf([&] { guarded.call(database); }), HasSubstr(text)) << guarded.name;
        }
        EXPECT_THAT(RefusalOf([&] { project.AddPoint("level"); }), HasSubstr(text));

        std::string log;
        EXPECT_THAT(RefusalOf([&] { database.CreateDatabase("", "", log); }), HasSubstr(text));
        EXPECT_THAT(RefusalOf([&] { database.Restore("", "", "none.zip", log); }), HasSubstr(text));
        database.Connect();
        EXPECT_THAT(RefusalOf([&] { database.Update("", log); }), HasSubstr(text));
        database.Disconnect(false);
        EXPECT_EQ(State(), before);
    }

    ProjectBuilder project{FreshProject()};
};

TEST_F(Rights, WithoutALoginNothingChangesWhateverTheClientClaims) {
    IVelDatabase& database = project.Database();
    database.Logout();
    database.SetUserName(kAdministratorName);
    database.SetUserGrantMask1(kAdministrator);
    ExpectEverythingRefused(kNoRight);

    std::string zip;
    std::string log;
    database.Connect();
    EXPECT_THAT(RefusalOf([&] { database.Backup("", zip, log); }), HasSubstr(kNoRight));
    database.Disconnect(false);

    database.SetDatabaseType(DB_TYPE_ARCHIVE);
    database.SetDatabaseGUID(CreateGUIDText());
    ExpectEverythingRefused(kNoRight);
}

TEST_F(Rights, ReadOnlyProjectRefusesEvenItsAdministrator) {
    const auto projects = project.Client().GetProjectListIntf();
    TStringList info;
    info.SetCommaText(projects->GetProjectInfo(project.Guid()));
    info.SetValue("Attributes", std::to_string(DB_ATTRIBUTE_READONLY));
    projects->SetProjectInfo(project.Guid(), info.CommaText());
    ExpectEverythingRefused(kReadOnly);
    project.Database().SetDatabaseGUID(CreateGUIDText());
    ExpectEverythingRefused(kReadOnly);
}

TEST_F(Rights, EachRightOpensItsOwnCallsAndNoOthers) {
    for (const std::int32_t right : {kManage, kEdit, kArchives}) AddUser(std::to_string(right), right);
    for (const std::int32_t right : {kManage, kEdit, kArchives}) {
        project.Login("plant\\" + std::to_string(right));
        const std::string refusal =
            Format("У пользователя \"%d\" недостаточно прав для выполнения данной операции"_cp, right);
        for (const GuardedCall& guarded : GuardedCalls()) {
            EXPECT_EQ(RefusalOf([&] { guarded.call(project.Database()); }), guarded.right == right ? "" : refusal)
                << guarded.name;
        }
    }
}

// A lock keeps everybody out of the project, its nodes too: it takes the right to manage or to edit it.
TEST_F(Rights, ALockTakesTheRightToManageOrToEditTheProject) {
    for (const std::int32_t right : {kManage, kEdit, kArchives}) AddUser(std::to_string(right), right);
    IVelDatabase& database = project.Database();
    database.Logout();
    EXPECT_THAT(RefusalOf([&] { database.LockDatabase("x"); }), HasSubstr(kNoRight));
    for (const std::int32_t right : {kManage, kEdit, kArchives}) {
        project.Login(std::to_string(right));
        EXPECT_EQ(RefusalOf([&] { database.LockDatabase("x"); }).empty(), right != kArchives) << right;
        database.UnlockDatabase();
    }
}

TEST_F(Rights, LoginNeedsThePasswordAndDoesNotCarryOverToAnotherProject) {
    constexpr const char* kWrong = "Неверное имя пользователя или пароль"_cp;
    AddUser("retired", kEdit);
    project.Update("CFG_USERS", {{"USER_NAME", "retired"}}, {{"F_DISABLED", 1}});
    project.Database().SetVersion("DATABASE", "4.0.1");
    EXPECT_EQ(RefusalOf([&] { project.Login("retired"); }), "Учетная запись пользователя \"retired\" отключена"_cp);
    EXPECT_EQ(RefusalOf([&] { project.Login("retired", "guess"); }), kWrong);
    EXPECT_EQ(RefusalOf([&] { project.Login(kAdministratorName, "guess"); }), kWrong);

    project.Login(kAdministratorName);
    const ProjectBuilder other{FreshProject()};
    project.Client().GetProjectListIntf()->Open(other.Guid());
    EXPECT_THAT(RefusalOf([&] { project.AddPoint("level"); }), HasSubstr(kNoRight));
}

// The second login of a session skips the slow check only for the password that passed against the same stored text.
TEST_F(Rights, ALoginAgainGoesByThePasswordStoredNow) {
    constexpr const char* kWrong = "Неверное имя пользователя или пароль"_cp;
    AddUser("operator", kEdit);
    const Columns user{{"USER_NAME", std::string{"operator"}}};
    project.Update("CFG_USERS", user, {{"PASSWD", StoredPassword("first")}});
    project.Login("operator", "first");
    project.Login("operator", "first");
    EXPECT_EQ(RefusalOf([&] { project.Login("operator", "second"); }), kWrong);
    project.Login("operator", "first");

    const auto change = [&](const Columns& changes) {
        project.Login(kAdministratorName);
        project.Update("CFG_USERS", user, changes);
    };
    change({{"PASSWD", StoredPassword("second")}});
    EXPECT_EQ(RefusalOf([&] { project.Login("operator", "first"); }), kWrong);
    project.Login("operator", "second");
    change({{"F_DISABLED", 1}});
    EXPECT_EQ(RefusalOf([&] { project.Login("operator", "second"); }),
              "Учетная запись пользователя \"operator\" отключена"_cp);
}

TEST_F(Rights, FailedLoginsAreLoggedAndAGuesserIsSlowedDown) {
    using namespace std::chrono_literals;
    using Clock = std::chrono::steady_clock;
    // The wait of a guess runs from the end of the one before, which the client sees only after it has ended: what
    // is sure is the time from the start of the one before to the end of this one. A busy machine only adds to it.
    Clock::time_point before = Clock::now();
    const auto guess = [&] {
        const Clock::time_point start = Clock::now();
        EXPECT_EQ(RefusalOf([&] { project.Login(kAdministratorName, "guess"); }),
                  "Неверное имя пользователя или пароль"_cp);
        return Clock::now() - std::exchange(before, start);
    };
    for (int free = 0; free < 3; ++free) guess();
    EXPECT_GE(guess(), 250ms);
    EXPECT_GE(guess(), 500ms);
    project.Login(kAdministratorName);
    // A success starts the count again: the next three guesses are free. Without it they would wait 1, 2 and 4 s,
    // far beyond what three password checks take on a slow machine.
    const Clock::time_point afterSuccess = Clock::now();
    for (int free = 0; free < 3; ++free) guess();
    EXPECT_LT(Clock::now() - afterSuccess, 7s);

    const std::string line = Format("Неудачная попытка входа пользователя \"%s\" с адреса 127.0.0.1 в проект \"%s\""_cp,
                                    GetComputerNameStr() + '\\' + kAdministratorName, project.Name());
    const std::filesystem::path log = project.Client().GetAppServer()->GetLogFileName();
    EXPECT_TRUE(WaitUntil([&] { return ReadWholeFile(log).value_or("").find(line) != std::string::npos; })) << line;
}

TEST_F(Rights, ProtectedRowGoesByWhatIsStoredAndNotByThePacket) {
    AddUser("junior", kEdit, 0x1, 4);
    project.Login("junior");
    const int high = project.AddPoint("high", {{"GRANT_LEVEL", 5}});
    const int foreign = project.AddPoint("foreign", {{"GRANT_MASK", 0x2}});
    const int own = project.AddPoint("own", {{"GRANT_MASK", 0x3}, {"GRANT_LEVEL", 4}});
    for (const int point : {high, foreign, own}) {
        const ChangePacket bare{
            .fields = {{.name = "CONFIG_ID"}, {.name = "POINT_ID"}},
            .rows = {{.kind = UpdateKind::Delete, .oldValues = Record::Of({1, point}), .newValues = {}}}};
        EXPECT_EQ(project.Database().AS_ApplyUpdates("CFG_POINTS", bare).error.has_value(), point != own);
    }
    EXPECT_THAT(Lines(project, "SELECT POINT_NAME FROM CFG_POINTS ORDER BY 1"),
                testing::ElementsAre("foreign", "high"));
}

// What changes a project's entry in the list, adds to its journal or reloads its nodes takes a login on that project
// with the right; the journal itself no client changes.
TEST_F(Rights, EntryJournalAndNodesTakeALoginOnTheProjectItself) {
    ProjectOptions options = FreshProject();
    options.adminPassword = "secret";
    ProjectBuilder guarded{options};
    IVelDatabase& database = guarded.Database();
    const auto projects = guarded.Client().GetProjectListIntf();
    const std::string guid = guarded.Guid();
    const auto attributes = [&] {
        TStringList info;
        info.SetCommaText(projects->GetProjectInfo(guid));
        return info.Value("Attributes");
    };
    struct Call {
        std::string name;
        std::function<void()> call;
        std::function<bool()> done;
    };
    const std::string renamed = guarded.Name() + "_renamed";
    const Call calls[] = {
        {"Rename", [&] { projects->Rename(guid, renamed); },
         [&] { return projects->GetProjectList(0x88).find(renamed) != std::string::npos; }},
        {"SetProjectInfo", [&] { projects->SetProjectInfo(guid, "Attributes=1"); },
         [&] { return attributes() == "1"; }},
        {"ReportEvent", [&] { database.ReportEvent(0, 1, "Главный инженер обновил проект"_cp, ""); },
         [&] {
             return Lines(guarded, "SELECT EVENT_MESSAGE FROM SYS_EVENT_LOG WHERE EVENT_MESSAGE STARTING WITH '" +
                                       GetComputerNameStr() + '\\' + kAdministratorName + ": Главный инженер'"_cp)
                        .size() == 1;
         }},
        {"Forceupdate", [&] { database.Forceupdate(); }, [] { return true; }},
        {"Remove", [&] { projects->Remove(guid, false); },
         [&] { return projects->GetProjectList(0x8F).find(guid) == std::string::npos; }},
    };
    const ChangePacket rewrite{
        .fields = {{.name = "EVENT_ID", .key = true}, {.name = "EVENT_MESSAGE", .type = FieldType::String}},
        .rows = {{.kind = UpdateKind::Modify, .oldValues = Record::Of({1, "x"}), .newValues = Record::Of({1, "y"})}}};
    const auto rewritten = [&] {
        RefusalOf([&] { database.AS_ApplyUpdates("SYS_EVENT_LOG", rewrite); });
        return !Lines(guarded, "SELECT EVENT_ID FROM SYS_EVENT_LOG WHERE EVENT_MESSAGE = 'y'").empty();
    };

    // Logged in on another project, and claiming this one.
    project.Database().SetDatabaseGUID(guid);
    EXPECT_THAT(RefusalOf([&] { project.Client().GetProjectListIntf()->Rename(guid, renamed); }), HasSubstr(kNoRight));
    project.Database().SetDatabaseGUID(project.Guid());

    database.Logout();
    for (const std::string password : {"", "guess"}) {
        if (!password.empty()) {
            EXPECT_NE(RefusalOf([&] { guarded.Login(kAdministratorName, password); }), "");
        }
        for (const Call& call : calls) {
            EXPECT_THAT(RefusalOf(call.call), HasSubstr(kNoRight)) << call.name << " " << password;
        }
        EXPECT_FALSE(rewritten());
    }
    EXPECT_EQ(attributes(), "0");

    guarded.Login(kAdministratorName, "secret");
    EXPECT_FALSE(rewritten());
    for (const Call& call : calls) {
        EXPECT_EQ(RefusalOf(call.call), "") << call.name;
        EXPECT_TRUE(call.done()) << call.name;
    }
}

TEST_F(Rights, PasswordHashesReachOnlyWhoManagesTheUsers) {
    AddUser("junior", kEdit | kManage);
    std::string renamed = "SELECT * FROM (SELECT * FROM CFG_USERS) D (";
    for (int column = 1; column <= 23; ++column) renamed += (column == 1 ? "C" : ", C") + std::to_string(column);
    renamed += ")";
    const std::vector<std::string> reads = {"SELECT * FROM CFG_USERS", "SELECT * FROM PROC_USERS_A(1)",
                                            "SELECT * FROM CFG_USERS_A",
                                            "WITH U AS (SELECT * FROM CFG_USERS) SELECT U.* FROM U", renamed};
    const auto hashes = [&](const DataPacket& packet) {
        std::vector<std::string> texts;
        for (const Record& row : packet.rows) {
            for (std::size_t i = 0; i < row.Size(); ++i) {
                const std::string text = row[i].ToVariant().AsString();
                if (text.starts_with("$2$")) texts.push_back(text);
            }
        }
        return texts;
    };
    const auto provided = [&](const std::string& provider) {
        return project.Database().AS_GetRecords(provider, {.maxRows = 100});
    };

    for (const std::string& sql : reads)
        EXPECT_THAT(hashes(project.Query(sql)), testing::Not(testing::IsEmpty())) << sql;
    EXPECT_EQ(hashes(provided("CFG_USERS")).size(), 3u);  // the edited configuration

    project.Login("junior");
    for (const std::string& sql : reads) EXPECT_THAT(hashes(project.Query(sql)), testing::IsEmpty()) << sql;
    for (const char* provider : {"CFG_USERS", "CFG_USERS_A"}) {
        EXPECT_THAT(hashes(provided(provider)), testing::IsEmpty()) << provider;
    }
    for (const char* sql : {"SELECT PASSWD AS X FROM CFG_USERS", "SELECT USER_NAME FROM CFG_USERS WHERE passwd > ''",
                            "EXECUTE BLOCK RETURNS (X VARCHAR(48)) AS BEGIN EXECUTE STATEMENT 'SELECT FIRST 1 PASS' || "
                            "'WD FROM CFG_USERS' INTO X; SUSPEND; END",
                            "SELECT * FROM RULES.FREE_NUMBERS('CFG_USERS', 'USER_NO', 1, 1)"}) {
        EXPECT_THAT(RefusalOf([&] { project.Query(sql); }), HasSubstr("паролей"_cp)) << sql;
    }
}

// A number that a generator has handed out is gone for good, even from a transaction that cannot write.
TEST_F(Rights, ClientsOwnSqlHandsOutNoNumbers) {
    AddUser("junior", kEdit);
    const std::string current = "SELECT GEN_ID(GEN_POINTS, 0) FROM RDB$DATABASE";
    project.Login(kAdministratorName);
    const std::vector<std::string> before = Lines(project, current);
    project.Login("junior");
    // A comment's or a literal's mark inside a literal hides nothing that comes after it, a line comment ends at a
    // carriage return too, and a literal left open hides nothing either.
    for (const char* sql :
         {"SELECT GEN_ID(GEN_POINTS, 1000000) FROM RDB$DATABASE",
          "SELECT next /* */ value\n for GEN_POINTS FROM RDB$DATABASE", "SELECT * FROM PROC_NEW_POINT_ID(1, 5)",
          "SELECT * FROM \"PROC_NEW_POINT_ID\"(1, 5)", "SELECT '--', GEN_ID(GEN_POINTS, 1000000) FROM RDB$DATABASE",
          "SELECT '/*', GEN_ID(GEN_POINTS, 1000000), '*/' FROM RDB$DATABASE",
          "SELECT 'it''s --', gen_id(GEN_POINTS, 1000000) FROM RDB$DATABASE",
          "SELECT q'{'}', GEN_ID(GEN_POINTS, 1000000), '-' FROM RDB$DATABASE",
          "SELECT \"--\", GEN_ID(GEN_POINTS, 1000000) FROM RDB$DATABASE",
          "SELECT 1 FROM RDB$DATABASE -- a note\r WHERE GEN_ID(GEN_POINTS, 1000000) > 0",
          "SELECT q'{ ', gen_id(GEN_POINTS, 1000000), ' FROM RDB$DATABASE"}) {
        EXPECT_THAT(RefusalOf([&] { project.Query(sql); }), HasSubstr(kNoRight)) << sql;
        EXPECT_THAT(RefusalOf([&] { project.Database().AS_Execute("SQL_COMMAND", {.commandText = sql}); }),
                    HasSubstr(kNoRight))
            << sql;
    }
    // The words in a literal, a quoted name or a comment take nothing: such a read is anybody's.
    EXPECT_EQ(Lines(project,
                    "SELECT 'GEN_ID(GEN_POINTS, 1)', q'[PROC_NEW_]', \"next value for\" FROM RDB$DATABASE "
                    "/* PROC_NEW_POINT_ID */ -- next value for GEN_POINTS"),
              (std::vector<std::string>{"GEN_ID(GEN_POINTS, 1) PROC_NEW_ next value for"}));
    project.Login(kAdministratorName);
    EXPECT_EQ(Lines(project, current), before);
}

TEST_F(Rights, ClientsOwnSqlCannotWrite) {
    const std::vector<std::string> before = State();
    const std::string statements[] = {
        "DELETE FROM SYS_EVENT_LOG",
        "DROP TABLE INF_EU_UNITS",
        "COMMIT",
        "UPDATE SYS_VERSION_INFO SET METADATA_VERSION = '1' WHERE TABLE_NAME = 'DATABASE' RETURNING TABLE_NAME",
        "EXECUTE BLOCK RETURNS (N INTEGER) AS BEGIN DELETE FROM SYS_EVENT_LOG; SUSPEND; END",
        "EXECUTE BLOCK RETURNS (N INTEGER) AS BEGIN IN AUTONOMOUS TRANSACTION DO DELETE FROM SYS_EVENT_LOG; SUSPEND; "
        "END",
        "EXECUTE BLOCK RETURNS (N INTEGER) AS BEGIN "
        "EXECUTE STATEMENT 'DELETE FROM SYS_EVENT_LOG' WITH AUTONOMOUS TRANSACTION; SUSPEND; END",
        "EXECUTE BLOCK RETURNS (N INTEGER) AS BEGIN EXECUTE STATEMENT 'DELETE FROM SYS_EVENT_LOG' ON EXTERNAL '" +
            project.DatabaseName() + "' AS USER 'VELMORA4' PASSWORD 'any' WITH AUTONOMOUS TRANSACTION; SUSPEND; END",
    };
    for (const std::string& sql : statements) {
        EXPECT_NE(RefusalOf([&] { project.Query(sql); }), "") << sql;
        EXPECT_NE(RefusalOf([&] { project.Database().AS_Execute("SQL_COMMAND", {.commandText = sql}); }), "") << sql;
    }
    EXPECT_EQ(State(), before);
}

}  // namespace
}  // namespace velmora
