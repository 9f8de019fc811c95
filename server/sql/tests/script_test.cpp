#include <gmock/gmock.h>

#include "server/sql/script_macros.h"
#include "server/sql/script_resources.h"
#include "server/sql/sql_script.h"

namespace velmora {
namespace {

using testing::ElementsAre;

// Writes down what a script asks of a database.
class RecordedScript : public TIBDDLScript {
public:
    explicit RecordedScript(std::string text) { Script = std::move(text); }

    std::vector<std::string> calls;

private:
    void Connect(const std::string&, const std::string& name) override { calls.push_back("connect " + name); }
    void Commit(bool) override { calls.emplace_back("commit"); }
    void ExecuteSql(const std::string& statement) override {
        if (statement == "FAIL") throw EIBError{-803, "failed"};
        calls.push_back(statement);
    }
};

TEST(SqlScript, SplitsOnlyOutsideStringsAndComments) {
    RecordedScript script{R"(
        A 'x;/*'; /* it's; nothing */; B "*/" /* ; */ 'y'';';
        SET TERM ^ ; /* goes */ C begin /* stays */ X; END^ SET TERM ; ^
        connect 'it''s.fdb' USER 'u'; COMMIT WORK; D /* unclosed; E)"};
    script.Execute();
    EXPECT_THAT(script.calls, ElementsAre("A 'x;/*'", "B \"*/\"  'y'';'", "C begin /* stays */ X; END",
                                          "connect it's.fdb", "commit", "D"));
}

TEST(SqlScript, CommitsDefinitionsWhileAutoDdlIsOn) {
    RecordedScript script{"CREATE A; CREATED; SET AUTODDL; DROP B; SET AUTODDL on; alter C"};
    script.Execute();
    EXPECT_THAT(script.calls, ElementsAre("CREATE A", "commit", "CREATED", "DROP B", "alter C", "commit"));
}

TEST(SqlScript, ReportsErrorsAndGoesOnUntilTerminated) {
    RecordedScript script{"FAIL; SET AUTODDL maybe; SET SQL DIALECT 0; SET TERM; A; STOP; B"};
    std::vector<std::string> errors;
    script.OnError = [&](int code, const std::string& text) { errors.push_back(std::to_string(code) + " " + text); };
    script.OnStatement = [&](const std::string& statement) {
        if (statement == "STOP") script.Terminate();
    };
    script.Execute();
    EXPECT_THAT(errors, ElementsAre("-803 failed", "-104 invalid toggle value (maybe)",
                                    "-104 invalid SQL dialect value (0)", "-104 invalid terminator value ()"));
    EXPECT_THAT(script.calls, ElementsAre("A"));

    script.OnError = nullptr;
    script.RaiseOnError = true;
    EXPECT_THROW(script.Execute(), ESQLScript);
}

TEST(ScriptMacros, NeverLookInsideAValue) {
    ScriptValues values{.connection = {.database = "host:/a.b/c\\n%Password%.fdb", .password = "'; DROP"}};
    EXPECT_EQ(DatabaseMacros(values).Expand("'%' %databasename% '%PASSWORD%'\\n%count_points% %pointext% %EventExt%"),
              "'%' host:/a.b/c\\n%Password%.fdb '''; DROP'\r\n100 %pointext% /a.b/c\\n%Password%.evt");

    values.connection.charSet = "NONE; DROP DATABASE";
    EXPECT_THROW(DatabaseMacros(values), Exception);
}

TEST(UpdateChain, LeadsFromTheCurrentVersionToTheLimit) {
    const auto reaches = [](const char* version) { return testing::Field(&UpdateStep::toVersion, version); };
    EXPECT_THAT(UpdateChain(DB_TYPE_ARCHIVE, "4.0"), ElementsAre(reaches("4.0.1"), reaches("4.0.2")));
    EXPECT_THAT(UpdateChain(DB_TYPE_ARCHIVE, "4.0.0", "4.0.1"), ElementsAre(reaches("4.0.1")));
    EXPECT_THAT(UpdateChain(DB_TYPE_ARCHIVE, "4.0.2"), ElementsAre());
    EXPECT_THAT(UpdateChain(DB_TYPE_PROJECT, "4.0.0"), ElementsAre(reaches("4.0.56")));
    EXPECT_THAT(UpdateChain(DB_TYPE_PROJECT, "4.0.56"), ElementsAre());
}

}  // namespace
}  // namespace velmora
