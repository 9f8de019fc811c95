// Editing a project through the real server: numbers, names, references, the journal and applying.
#include <limits>

#include "platform/base/format.h"
#include "platform/base/system_info.h"
#include "platform/firebird/engine.h"
#include "platform/firebird/statement.h"
#include "tests/support/child_process.h"
#include "tests/support/project/test_project.h"

namespace velmora {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;

constexpr std::int32_t kSerialPortTemplate = 1;
constexpr std::int32_t kModbusInputTask = 34;

Columns Point(const std::string& name, std::int32_t number = 0) {
    return {{"POINT_NAME", name}, {"POINT_NO", number}, {"IO_TYPE", 1}, {"DA_TYPE", 3}};
}

class Editing : public testing::Test {
protected:
    // The journal names the user as the workbench logs in: the computer's name, a backslash and the user's.
    static std::string Row(std::string_view category, std::string_view text) {
        return Format("%s %s\\%s %s", category, GetComputerNameStr(), kAdministratorName, text);
    }

    std::string LastJournalRow(const std::string& columns = "EVENT_CATEGORY, EVENT_MESSAGE") {
        return Lines(project, "SELECT FIRST 1 " + columns + " FROM SYS_EVENT_LOG ORDER BY EVENT_ID DESC").front();
    }

    std::vector<std::string> Edited(const std::string& table, const std::string& columns) {
        return Lines(project, "SELECT " + columns + " FROM " + table + " WHERE CONFIG_ID = 1 ORDER BY 1");
    }

    std::string Rename(const std::string& table, const std::string& prefix, std::int32_t id, const std::string& name) {
        return RefusalOf([&] { project.Update(table, {{prefix + "_ID", id}}, {{prefix + "_NAME", name}}); });
    }

    ProjectBuilder project{FreshProject()};
};

TEST_F(Editing, AppliedPlantIsSeenByTheCommandLineTool) {
    const int node = project.AddNode("plc");
    project.AddTask(node, kModbusInputTask);
    const int port = project.AddDevice(node, kNoParent, kSerialPortTemplate);
    project.AddPoint("level", {{"DEVICE_ID", port}});
    project.Apply("first");
    EXPECT_EQ(LastJournalRow("EVENT_CATEGORY, EVENT_MESSAGE, EVENT_DATA"),
              Row("8", "применил изменения конфигурации APPLY_COMMENT=\"first\""_cp));

    PrepareEngine();
    const ProgramResult tool =
        RunProgram({"isql-fb", "-user", "VELMORA4", project.DatabaseName()},
                   "SELECT N.NODE_NAME || '/' || T.TASK_NAME || '/' || D.S_INDEX || '/' || P.POINT_NAME "
                   "FROM CFG_POINTS P, CFG_DEVICES D, CFG_NODES N, CFG_TASKS T "
                   "WHERE P.CONFIG_ID = 0 AND D.CONFIG_ID = 0 AND N.CONFIG_ID = 0 AND T.CONFIG_ID = 0 "
                   "AND D.DEVICE_ID = P.DEVICE_ID AND N.NODE_ID = P.NODE_ID AND T.NODE_ID = N.NODE_ID;\n");
    EXPECT_THAT(tool.output, HasSubstr("plc/modbusio/COM1/level")) << tool.errors;
}

TEST_F(Editing, OneBadRowUndoesItsPacketAndItsJournalRows) {
    const std::string journal = LastJournalRow("EVENT_ID");
    Columns orphan = Point("orphan");
    orphan.Set("NODE_ID", 777);
    EXPECT_EQ(RefusalOf([&] { project.InsertAll("CFG_POINTS", {Point("good"), orphan}); }), kRecordNotFoundText);
    EXPECT_THAT(Edited("CFG_POINTS", "POINT_NAME"), ElementsAre());
    EXPECT_EQ(LastJournalRow("EVENT_ID"), journal);
}

TEST_F(Editing, NewObjectsGetFreeNumbersAndNames) {
    const std::string longest(32, 'x');
    project.InsertAll("CFG_POINTS", {Point("p", 1), Point("p", 2), Point("p_4", 4), Point("p"), Point(longest, 5),
                                     Point("p"), Point(longest)});
    EXPECT_THAT(
        Edited("CFG_POINTS", "POINT_NO, POINT_NAME"),
        ElementsAre("1 p", "2 p_2", "3 p_3", "4 p_4", "5 " + longest, "6 p_5", "7 " + longest.substr(2) + "_2"));

    project.AddNode("plc");
    project.AddNode("plc");
    EXPECT_THAT(Edited("CFG_NODES", "NODE_NO, NODE_NAME"), ElementsAre("1 plc", "2 plc (2)"));
    project.Insert("CFG_PROGRAMS", {{"PROGRAM_NAME", "program"}, {"SRC", ";"}});
    EXPECT_THAT(Edited("CFG_PROGRAMS", "PROGRAM_NAME"), ElementsAre("program_2"));
}

TEST_F(Editing, WhatAPacketFreesIsTakenAgainAndComesBackToTheClient) {
    project.InsertAll("CFG_POINTS", {Point("p"), Point("p")});
    TClientDataSet& points = project.Client().AddDataSet("CFG_POINTS");
    const auto append = [&](std::int32_t id) {
        points.Append();
        const Columns values{{"CONFIG_ID", 1},    {"POINT_ID", id}, {"POINT_NO", 0},
                             {"POINT_NAME", "p"}, {"IO_TYPE", 1},   {"DA_TYPE", 3}};
        for (const auto& [name, value] : values.Items()) points.FieldByName(name).SetValue(value);
        points.Post();
    };
    points.Open();
    append(901);
    ASSERT_TRUE(points.Locate("POINT_NAME", "p_2"));
    points.Delete();
    append(902);
    project.Delete("CFG_POINTS", {{"POINT_NAME", "p"}});
    ASSERT_TRUE(points.Locate("POINT_NO", 1));
    points.Delete();  // gone already, which is no error
    points.ApplyUpdates();
    EXPECT_EQ(points.Lookup("POINT_ID", 901, "POINT_NO;POINT_NAME"), (VarArray{1, "p"}));
    EXPECT_EQ(points.Lookup("POINT_ID", 902, "POINT_NO;POINT_NAME"), (VarArray{2, "p_2"}));
}

// What the server knows of a table's numbers outlives the packet; what changed them since, from anywhere, counts.
TEST_F(Editing, NumbersFreedOrTakenBetweenPacketsAreSeen) {
    const auto insert = [&](int count) { project.InsertAll("CFG_POINTS", std::vector<Columns>(count, Point("p"))); };
    const auto newNumbers = [&](int count) {
        std::vector<std::int32_t> numbers;
        const DataPacket given =
            project.Database().AS_GetRecords("PROC_NEW_POINT_ID", {.params = {{"RECORD_COUNT", count}}});
        for (const Record& row : given.rows) numbers.push_back(row[1].Integer());
        return numbers;
    };
    for (int i = 0; i < 5; ++i) insert(1);
    project.Delete("CFG_POINTS", {{"POINT_NO", 2}});
    project.Update("CFG_POINTS", {{"POINT_NO", 4}}, {{"POINT_NO", 9}});
    {
        SqlConnection outside{{.database = project.DatabaseName()}};
        SqlTransaction writing{outside, TransactionMode::ReadWrite};
        ExecuteSql(writing,
                   "INSERT INTO CFG_POINTS (CONFIG_ID, POINT_ID, POINT_NO, POINT_NAME, IO_TYPE, DA_TYPE) "
                   "VALUES (1, 900, 6, 'outside', 1, 3)");
        ExecuteSql(writing, "DELETE FROM CFG_POINTS WHERE CONFIG_ID = 1 AND POINT_NO = 1");
        writing.Commit();
    }
    EXPECT_THAT(newNumbers(4), ElementsAre(1, 2, 4, 7));
    Columns orphan = Point("orphan");
    orphan.Set("NODE_ID", 777);
    EXPECT_EQ(RefusalOf([&] {
                  project.InsertAll("CFG_POINTS", {Point("p"), Point("p"), orphan});
              }),
              kRecordNotFoundText);
    insert(3);
    EXPECT_THAT(Edited("CFG_POINTS", "POINT_NO"), ElementsAre("1", "2", "3", "4", "5", "6", "9"));
    project.SetLimit(TABLE_CFG_POINTS, 8);
    EXPECT_THAT(newNumbers(1), ElementsAre(7));
    EXPECT_THAT(RefusalOf([&] { newNumbers(3); }), HasSubstr("Исчерпан лимит точек проекта"_cp));
    EXPECT_THAT(RefusalOf([&] { newNumbers(std::numeric_limits<std::int32_t>::max()); }),
                HasSubstr("Исчерпан лимит точек проекта"_cp));
}

// Two clients edit one project in turns while a third holds a delete open across their packets: each number and name
// is given once, and the number that the late commit frees is given again.
TEST_F(Editing, InterleavedClientsShareOneNumberingAndSeeALateFree) {
    ProjectBuilder other{{.guid = project.Guid(), .databaseName = project.DatabaseName(), .existing = true}};
    const auto insert = [](ProjectBuilder& client) { client.Insert("CFG_POINTS", Point("p")); };
    for (ProjectBuilder* client : {&project, &other, &project, &other}) insert(*client);
    other.Delete("CFG_POINTS", {{"POINT_NO", 2}});
    insert(project);
    project.Delete("CFG_POINTS", {{"POINT_NO", 3}});
    insert(other);
    EXPECT_THAT(Edited("CFG_POINTS", "POINT_NO"), ElementsAre("1", "2", "3", "4"));

    SqlConnection outside{{.database = project.DatabaseName()}};
    SqlTransaction writing{outside, TransactionMode::ReadWrite};
    ExecuteSql(writing, "DELETE FROM CFG_POINTS WHERE CONFIG_ID = 1 AND POINT_NO = 1");
    for (ProjectBuilder* client : {&project, &other, &project, &other}) insert(*client);
    writing.Commit();
    insert(other);
    insert(project);
    EXPECT_THAT(Edited("CFG_POINTS", "POINT_NO"), ElementsAre("1", "2", "3", "4", "5", "6", "7", "8", "9"));
    EXPECT_THAT(Edited("CFG_POINTS", "COUNT(DISTINCT POINT_NAME)"), ElementsAre("9"));
}

TEST_F(Editing, TakenAndReservedNamesAreRefused) {
    const int level = project.AddPoint("level");
    project.AddPoint("flow");
    EXPECT_EQ(Rename("CFG_POINTS", "POINT", level, "flow"), "Точка с именем \"flow\" уже существует"_cp);
    EXPECT_EQ(Rename("CFG_POINTS", "POINT", level, "FLOW"), "");

    const int main = project.Insert("CFG_PROGRAMS", {{"PROGRAM_NAME", "main"}, {"SRC", ";"}});
    EXPECT_EQ(Rename("CFG_PROGRAMS", "PROGRAM", main, "Program"), "\"PROGRAM\" - зарезервирование слово"_cp);
    EXPECT_THAT(RefusalOf([&] {
                    project.Update("CFG_PROGRAMS", {}, {{"SRC", " \r\n"}});
                }),
                HasSubstr("не может быть пустым"_cp));

    const int top = project.Insert("CFG_AGGRS", {{"AGGR_NAME", "pumps"}});
    const int inner = project.Insert("CFG_AGGRS", {{"AGGR_NAME", "inner"}, {"PARENT_ID", top}});
    EXPECT_EQ(Rename("CFG_AGGRS", "AGGR", inner, "pumps"), "");
    EXPECT_EQ(RefusalOf([&] {
                  project.Update("CFG_AGGRS", {{"AGGR_ID", inner}}, {{"PARENT_ID", Variant::Null()}});
              }),
              "Папка с именем \"pumps\" уже существует"_cp);

    const auto addArchive = [&](const std::string& node, const std::string& file) {
        project.Insert("CFG_ARCHIVES", {{"NODE_ID", project.AddNode(node)},
                                        {"ARCHIVE_NAME", "history"},
                                        {"ARCHIVE_GUID", node},
                                        {"DATABASE_NAME", file}});
    };
    addArchive("one", "/a.fdb");
    EXPECT_EQ(RefusalOf([&] { addArchive("two", "/A.FDB"); }),
              "База данных \"/A.FDB\" уже используется архивом \"history\" узла \"one\""_cp);
    EXPECT_EQ(RefusalOf([&] {
                  project.Insert("CFG_SEVERITY", {{"SEVERITY", 800}, {"SEVERITY_NO", 30}});
              }),
              "Уровень важности \"800\" уже существует"_cp);
}

TEST_F(Editing, JournalNamesTheUserTheObjectAndTheValues) {
    const int point = project.AddPoint("level");
    const std::string key = "CONFIG_ID=1;POINT_ID=" + std::to_string(point);
    EXPECT_EQ(LastJournalRow(), Row("6", "создал новую точку \"level\" (номер 1)"_cp));
    project.Update("CFG_POINTS", {}, {{"POINT_NAME", "depth"}, {"EU_MAX", 2.5}, {"EU_MIN", Variant::Null()}});
    EXPECT_EQ(LastJournalRow("EVENT_DATA"), key + ";POINT_NAME=\"depth\";EU_MIN=NULL;EU_MAX=2.5");
    project.Delete("CFG_POINTS", {});
    EXPECT_EQ(LastJournalRow("EVENT_CATEGORY, EVENT_DATA"), "7 " + key);
    project.Update("CFG_STATUS_BITS", {{"BIT_MASK", 0x10000}}, {{"COLOR", 1}});
    EXPECT_EQ(LastJournalRow(), Row("5", "изменил бит статуса 0x00010000"_cp));
    project.SetLimit(TABLE_CFG_POINTS, 500);
    EXPECT_EQ(LastJournalRow(), Row("5", "изменил лимит записей таблицы \"Точки\" (номер 2)"_cp));

    const Columns binding{{"NODE_ID", project.AddNode("plc")},
                          {"PROGRAM_ID", project.Insert("CFG_PROGRAMS", {{"PROGRAM_NAME", "main"}, {"SRC", ";"}})}};
    EXPECT_THAT(LastJournalRow("EVENT_DATA"), HasSubstr(";SRC=BLOB;"));
    project.Insert("CFG_PROGRAM_NODE", binding);
    EXPECT_EQ(LastJournalRow(),
              Row("6", "добавил программу \"main\" (номер 1) в список программ узла \"plc\" (номер 1)"_cp));
    const std::string last = LastJournalRow("EVENT_ID");
    project.Insert("CFG_PROGRAM_NODE", binding);
    EXPECT_EQ(LastJournalRow("EVENT_ID"), last);
}

TEST_F(Editing, EveryProjectProviderOpens) {
    const std::vector<std::string> names = project.Database().AS_GetProviderNames();
    EXPECT_EQ(names.size(), 53);
    for (const std::string& name : names) {
        if (name.starts_with("ARC_") || name == "SQL_COMMAND" || name == "PROC_CFG_APPLY") continue;
        EXPECT_EQ(RefusalOf([&] {
                      project.Database().AS_GetRecords(name, {.params = {{"RECORD_COUNT", 1}}});
                  }),
                  "")
            << name;
    }
    const Columns port{{"ADDR_ID", kSerialPortTemplate}};
    project.Update("INF_DEVICES", port, {{"DESCRIPTION", "changed"}, {"ADDR_PARENT", 2}});
    EXPECT_EQ(project.Find("INF_DEVICES", port).Get("DESCRIPTION"), Variant{"changed"});
    EXPECT_FALSE(project.Find("INF_DEVICES", port).Find("ADDR_PARENT"));
}

}  // namespace
}  // namespace velmora
