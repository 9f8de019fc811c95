#include <future>

#include "server/projecthub/archive/data_records.h"
#include "server/projecthub/tests/hub_test.h"

namespace velmora {
namespace {

constexpr double kDay = 44545;  // 2021-12-15
constexpr int kPointRecord = 220;
constexpr int kEventRecord = 582;

struct Loaded {
    int records = 0;
    int skipped = 0;
    std::string refusal{};
};

Loaded Load(HubClient& client, std::string_view content, int type = FILE_TYPE_POINTS, int version = kPointRecord) {
    const std::string name = "data" + std::to_string(client.server->ClientID());
    client.Upload(name, content);
    client.database->Connect();
    client.database->BeginLoad(0);
    Loaded loaded;
    loaded.records = client.database->LoadFile("/anywhere/" + name, type, version, loaded.refusal, loaded.skipped);
    return loaded;
}

std::string EventLine() {
    std::string line;
    for (const RecordColumn& column : kEventArchiveRecord.columns) {
        line += column.kind == ColumnKind::Real ? "44545.5" : "7";
        line.resize(line.size() + column.width - (column.kind == ColumnKind::Real ? 7 : 1), ' ');
    }
    return line + "\r\n";
}

class ArchiveLoad : public HubTest {
protected:
    ArchiveLoad() { client->CreateArchive(file); }

    void CutBackToFirstVersion() const {
        for (const char* sql :
             {"DROP PROCEDURE PROC_POINT_CUR", "DROP TABLE POINT_0000_00_00", "DROP TABLE EVENT_0000_00_00",
              "DROP TABLE EVENT_EXT",
              "UPDATE SYS_VERSION_INFO SET METADATA_VERSION = '4.0.0' WHERE METADATA_VERSION STARTING '4.0.'"}) {
            RunSql(file, sql);
        }
    }

    void StartUpdate() {
        Database().Connect();
        Database().Update("", log);
    }

    std::string log;
};

TEST_F(ArchiveLoad, ADayStartsWithTheCurrentValuesAndSkipsUnreadableRecords) {
    const std::string current = PointLine(0, kDay - 1, "0") + PointLine(5, kDay - 2, "1") + PointLine(5, kDay - 1, "2");
    EXPECT_EQ(Load(*client, current, FILE_TYPE_CURRENT).records, 3);
    EXPECT_EQ(Count("POINT_CUR"), 1);

    std::string history = PointLine(6, kDay + 0.75, "1.5");
    for (const char* bad : {"", "x", "inf", "1e999"}) history += PointLine(6, kDay + 0.8, bad);
    const Loaded loaded = Load(*client, history + PointLine(6, kDay + 1.25, "-2.5E3"));
    EXPECT_EQ(loaded.records, 6);
    EXPECT_EQ(loaded.skipped, 4);
    EXPECT_EQ(RunSql(file, "SELECT N_VALUE, S_VALUE FROM POINT_2021_12_15 ORDER BY IDNO"),
              (std::vector<SqlRow>{{2.0, "2"}, {1.5, "1.5"}, {-2500.0, "-2.5E3"}}));
    EXPECT_EQ(RunSql(file, "SELECT START_TIME, END_TIME FROM ARC_CURSOR WHERE CURSOR_ID = 3"),
              (std::vector<SqlRow>{{kDay + 0.75, kDay + 1.25}}));

    EXPECT_EQ(Load(*client, EventLine(), FILE_TYPE_EVENTS, kEventRecord).records, 1);
    EXPECT_EQ(Count("EVENT_2021_12_15 WHERE EVENT_ID = 7 AND ACK_USER_NAME = '7'"), 1);
}

TEST_F(ArchiveLoad, WhatWasStoredBeforeIsNotStoredAgain) {
    const std::string first = PointLine(1, kDay + 0.5, "1") + PointLine(2, kDay + 0.5, "1");
    EXPECT_EQ(Load(*client, first).records, 2);
    EXPECT_EQ(Load(*client, first).records, 2);
    // A node restarted sends what it had sent, among values that came later but are older.
    EXPECT_EQ(Load(*client, PointLine(2, kDay + 0.75, "3") + PointLine(2, kDay + 0.5, "1") +
                                PointLine(2, kDay + 0.5, "2") + PointLine(2, kDay + 0.4, "3"))
                  .records,
              4);
    EXPECT_EQ(RunSql(file, "SELECT TIME_STAMP, N_VALUE FROM POINT_2021_12_15 WHERE POINT_ID = 2 ORDER BY IDNO"),
              (std::vector<SqlRow>{{kDay + 0.5, 1.0}, {kDay + 0.75, 3.0}, {kDay + 0.5, 2.0}, {kDay + 0.4, 3.0}}));

    for (int load = 0; load < 2; ++load) Load(*client, EventLine(), FILE_TYPE_EVENTS, kEventRecord);
    EXPECT_EQ(Count("EVENT_2021_12_15"), 1);
}

TEST_F(ArchiveLoad, AFaultyFileIsRefused) {
    const std::string line = PointLine(1, kDay, "1");
    EXPECT_EQ(Load(*client, "").records, 0);
    EXPECT_EQ(Load(*client, line + ' ').records, -1);
    EXPECT_THAT(Load(*client, line, FILE_TYPE_REPORTS).refusal, HasSubstr("Тип файла не поддерживается (4)"_cp));
    EXPECT_THAT(Load(*client, line, FILE_TYPE_EVENTS).refusal, HasSubstr("версия файла 220, ожидается 582"_cp));
    EXPECT_THAT(Load(*client, line + std::string(kPointRecord, 'x')).refusal, HasSubstr("Неверный формат времени"_cp));
    EXPECT_THAT(Load(*client, PointLine(1, 0.5, "1")).refusal, HasSubstr("Недопустимое время данных"_cp));
    EXPECT_EQ(Count("ARC_TABLES"), 0);
}

TEST_F(ArchiveLoad, TwoFirstLoadsOfADayTakeTurns) {
    const auto load = [&](int pointId) {
        HubClient node;
        node.OpenArchive(file);
        return Load(node, PointLine(pointId, kDay, "1")).records;
    };
    auto other = std::async(std::launch::async, load, 2);
    EXPECT_EQ(load(1), 1);
    EXPECT_EQ(other.get(), 1);
    EXPECT_EQ(Count("POINT_2021_12_15"), 2);
}

TEST_F(ArchiveLoad, KilledInTheMiddleLoadsAllOrNothing) {
    constexpr int kRecords = 30000;
    std::string content;
    for (int i = 0; i < kRecords; ++i) content += PointLine(i, kDay, "1");
    auto loading = std::async(std::launch::async, [&] { Load(*client, content); });
    EXPECT_TRUE(WaitUntil([&] { return Count("ARC_TABLES") > 0; }));
    hub->Kill();
    loading.wait();

    Restart();
    // A record that the killed load did not hold: one that it held is not stored again if that load was whole.
    client->OpenArchive(file);
    EXPECT_EQ(Load(*client, PointLine(kRecords, kDay, "1")).records, 1);
    EXPECT_THAT(Count("POINT_2021_12_15"), testing::AnyOf(1, kRecords + 1));
}

TEST_F(ArchiveLoad, AnOldArchiveIsRefusedUntilItIsUpdatedAlsoAfterAKilledUpdate) {
    CutBackToFirstVersion();
    EXPECT_THAT(Refusal([&] { Load(*client, EventLine(), FILE_TYPE_EVENTS, kEventRecord); }),
                HasSubstr("устаревший формат (версия архива 4.0.0, требуется версия 4.0.2"_cp));
    std::string version;
    EXPECT_EQ(Database().GetAvailableUpdates(version), "4.0.1,4.0.2");

    // The server dies while the second step, its tables made, waits for the client's own transaction to let go of
    // a row that it records them in: the holder and the one who waits die together. A kill inside the embedded
    // engine's commit is another matter: the new table's page records stay behind, and the table cannot be made
    // again until the archive is restored from a backup.
    Database().Connect();
    Database().StartTransaction();
    Database().SetVersion("EVENT_EXT", "4.0.0");
    Database().Update("", log);
    EXPECT_TRUE(WaitUntil(
        [&] { return Count("MON$STATEMENTS WHERE MON$STATE = 1 AND MON$SQL_TEXT CONTAINING '(''EVENT_EXT'''") == 1; }));
    // Killed before its client goes: a client that left first would let go of the row, and the step would commit.
    hub->Kill();
    Restart();
    EXPECT_EQ(Count("RDB$RELATIONS WHERE RDB$RELATION_NAME IN ('EVENT_EXT', 'EVENT_0000_00_00')"), 0);
    client->OpenArchive(file);
    Database().Connect();
    EXPECT_EQ(Database().GetAvailableUpdates(version), "4.0.2");
    EXPECT_EQ(version, "4.0.1");

    StartUpdate();
    const JobOutcome outcome = client->FinishJob();
    EXPECT_EQ(outcome.state, DB_PROGRESS_COMPLETE) << ToUtf8(outcome.message);
    EXPECT_EQ(Load(*client, EventLine(), FILE_TYPE_EVENTS, kEventRecord).records, 1);
}

// A load that ends once it has made its day table, as one killed or refused in its last step does, leaves the table
// without rows; the day's next load gives it the current values older than its file, as the first load of a day does.
TEST_F(ArchiveLoad, ADayTableLeftEmptyStillStartsWithTheCurrentValues) {
    // The load waits for the test's own transaction to let go of the cursor row that it moves, with its day table
    // made and given the current values, of which there are none yet; the test's change of that row then refuses it.
    SqlConnection holder{{.database = file}};
    SqlTransaction holding{holder, TransactionMode::ReadWrite};
    ExecuteSql(holding, "UPDATE ARC_CURSOR SET LAST_UPDATE = 0 WHERE CURSOR_ID = 3");
    const std::string history = PointLine(6, kDay + 0.75, "1.5");
    auto loading = std::async(std::launch::async, [&] { return Load(*client, history); });
    EXPECT_TRUE(WaitUntil([&] {
        return Count(
                   "MON$STATEMENTS WHERE MON$STATE = 1 AND MON$ATTACHMENT_ID <> CURRENT_CONNECTION AND "
                   "MON$SQL_TEXT CONTAINING 'UPDATE ARC_CURSOR SET START_TIME'") == 1;
    }));
    holding.Commit();
    EXPECT_THAT(loading.get().refusal, HasSubstr("Ошибка загрузки данных в таблицу \"POINT_2021_12_15\""_cp));
    EXPECT_EQ(Count("POINT_2021_12_15"), 0);

    EXPECT_EQ(Load(*client, PointLine(5, kDay - 1, "2"), FILE_TYPE_CURRENT).records, 1);
    EXPECT_EQ(Load(*client, history).records, 1);
    EXPECT_EQ(RunSql(file, "SELECT N_VALUE FROM POINT_2021_12_15 ORDER BY IDNO"), (std::vector<SqlRow>{{2.0}, {1.5}}));
}

// The data files in the server's temporary folder are their uploaders' own: another client loads none of them.
TEST_F(ArchiveLoad, TakesOnlyAFileOfItsOwnClient) {
    const std::string name = "data" + std::to_string(client->server->ClientID());
    client->Upload(name, PointLine(7, kDay + 0.5, "1"));
    HubClient other;
    other.CreateArchive(folder / "other.fdb");
    other.database->Connect();
    other.database->BeginLoad(0);
    std::string refusal;
    std::int32_t skipped = 0;
    EXPECT_THAT(Refusal([&] { other.database->LoadFile(name, FILE_TYPE_POINTS, kPointRecord, refusal, skipped); }),
                HasSubstr("Ошибка открытия файла"_cp));
    EXPECT_EQ(Load(*client, PointLine(7, kDay + 0.5, "1")).records, 1);
}

}  // namespace
}  // namespace velmora
