#include "platform/firebird/service.h"
#include "server/sql/day_tables.h"
#include "server/sql/tests/test_database.h"

namespace velmora {
namespace {

constexpr double kDay = 44545;  // 2021-12-15

class Archive : public TestDatabase<DB_TYPE_ARCHIVE> {
protected:
    void MakeDay(const HistoryKind& kind, double firstTime) {
        CreateDayTable(transaction, kind, firstTime);
        transaction.Commit();
        transaction.Start();
    }

    SqlValue RecordLength(const std::string& table) {
        return Value(
            "SELECT SUM(F.RDB$FIELD_LENGTH) FROM RDB$RELATION_FIELDS R JOIN RDB$FIELDS F "
            "ON R.RDB$FIELD_SOURCE = F.RDB$FIELD_NAME WHERE R.RDB$RELATION_NAME = '" +
            table + "'");
    }

    Rows Versions() { return Query("SELECT * FROM SYS_VERSION_INFO ORDER BY 1"); }

    // Takes away what the versions after the first added.
    void MakeFirstVersion() {
        Run("DROP PROCEDURE PROC_POINT_CUR; DROP TABLE POINT_0000_00_00; DROP TABLE EVENT_0000_00_00;"
            "DROP TABLE EVENT_EXT; ALTER TABLE POINT_EXT DROP S_VALUE; ALTER TABLE POINT_EXT ADD S_VALUE CHAR(32);"
            "UPDATE SYS_VERSION_INFO SET METADATA_VERSION = '4.0.0' WHERE METADATA_VERSION STARTING '4.0.'; COMMIT");
        connection.Close();
    }

    SqlValue Version() {
        connection.Open(values.connection);
        transaction.Start();
        SqlValue version = Value("SELECT METADATA_VERSION FROM SYS_VERSION_INFO WHERE TABLE_NAME = 'DATABASE'");
        transaction.Commit();
        connection.Close();
        return version;
    }
};

TEST_F(Archive, DayTableIsMadeOnDemandAndOnlyGrows) {
    EXPECT_EQ(DayTableToRead(transaction, kPointHistory, kDay), "POINT_0000_00_00");
    MakeDay(kPointHistory, kDay + 0.75);
    MakeDay(kEventHistory, kDay + 1);
    Run("INSERT INTO POINT_2021_12_15 (POINT_ID, TIME_STAMP, N_VALUE) VALUES (7, 44545.75, 1.5);"
        "INSERT INTO EVENT_2021_12_16 (EVENT_ID, TIME_STAMP) VALUES (8, 44546)");

    EXPECT_EQ(Query("SELECT IDNO, N_VALUE FROM " + DayTableToRead(transaction, kPointHistory, kDay + 0.999999999)),
              (Rows{{1, 1.5}}));
    EXPECT_EQ(Query("SELECT EVENT_ID FROM " + DayTableToRead(transaction, kEventHistory, kDay + 1)), (Rows{{8}}));
    EXPECT_EQ(Count(DayTableToRead(transaction, kEventHistory, kDay)), 0);
    EXPECT_EQ(Query("SELECT TABLE_NAME, CURSOR_ID, EXPIRE_TIME FROM ARC_TABLES WHERE DROP_TYPE = 1 ORDER BY 1"),
              (Rows{{"EVENT_2021_12_16", 2, kDay + 366}, {"POINT_2021_12_15", 3, kDay + 31.75}}));
    EXPECT_EQ(Value("SELECT EVENT_MESSAGE FROM SYS_EVENT_LOG WHERE EVENT_ID = 2"),
              "Создана таблица архива \"POINT_2021_12_15\", срок хранения 31 дней"_cp);

    EXPECT_EQ(Refusal("DELETE FROM POINT_2021_12_15"), ToUtf8("Удаление записей из архива запрещено"_cp));
    EXPECT_EQ(Refusal("UPDATE EVENT_2021_12_16 SET STATUS = 1"), ToUtf8("Изменение записей в архиве запрещено"_cp));
    EXPECT_THROW(CreateDayTable(transaction, kPointHistory, kDay), ESQLScript);
}

TEST_F(Archive, IsRestoredWithItsExternalTablesThoughTheirFilesAreOutOfReach) {
    MakeDay(kPointHistory, kDay);
    const auto quietly = [](std::string_view) { return true; };
    const std::string backup = folder / "backup.fbk";
    const std::string restored = folder / "restored.fdb";
    BackUpDatabase({}, values.connection.database, backup, quietly);
    RestoreDatabase({}, {backup}, restored, quietly);

    connection.Open({.database = restored});
    transaction.Start();
    EXPECT_TRUE(RelationExists(transaction, "POINT_2021_12_15"));
    EXPECT_EQ(RecordLength("POINT_EXT"), 220);
    EXPECT_EQ(RecordLength("EVENT_EXT"), 582);
}

TEST_F(Archive, OfTheFirstVersionIsUpdatedToWhatANewOneHas) {
    const Rows versions = Versions();
    EXPECT_EQ(versions.size(), 22U);
    MakeFirstVersion();

    const auto failHalfway = [](std::string_view line) {
        if (line.starts_with("UPDATE OR INSERT")) Abort();
    };
    EXPECT_THROW(UpdateDatabase(UpdateChain(DB_TYPE_ARCHIVE, "4.0.0"), values, {.log = failHalfway}), EAbort);
    ASSERT_TRUE(UpdateDatabase(UpdateChain(DB_TYPE_ARCHIVE, "4.0.0"), values));

    connection.Open(values.connection);
    transaction.Start();
    EXPECT_EQ(Versions(), versions);
    EXPECT_EQ(RecordLength("POINT_EXT"), 220);
    EXPECT_EQ(Count("SYS_EVENT_LOG WHERE EVENT_CATEGORY = 2"), 2);
    MakeDay(kEventHistory, kDay);
}

// A cancel stops an update between two steps. One that comes while the last step runs stops nothing, and the update has
// done all it was to do.
TEST_F(Archive, AnUpdateCancelledInAStepStopsOnlyBeforeTheNext) {
    MakeFirstVersion();
    bool cancelled = false;
    const ScriptJobEvents cancelledInTheFirstStep{.log = [&](std::string_view) { cancelled = true; },
                                                  .cancelled = [&] { return cancelled; }};
    EXPECT_FALSE(UpdateDatabase(UpdateChain(DB_TYPE_ARCHIVE, "4.0.0"), values, cancelledInTheFirstStep));
    EXPECT_EQ(Version(), "4.0.1");

    cancelled = false;
    EXPECT_TRUE(UpdateDatabase(UpdateChain(DB_TYPE_ARCHIVE, "4.0.1"), values, cancelledInTheFirstStep));
    EXPECT_EQ(Version(), "4.0.2");
}

}  // namespace
}  // namespace velmora
