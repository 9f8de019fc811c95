#include "server/sql/tests/test_project.h"

namespace velmora {
namespace {

// The small plant, applied and loaded by a node, which remembers the change number of each table.
class LoadedPlant : public Project {
protected:
    void SetUp() override {
        Project::SetUp();
        Run(kSmallPlant);
        Apply();
        for (const SqlRow& row : Query("SELECT TABLE_ID, TABLE_IDNO FROM CFG_APPLY_LOG_A ORDER BY APPLY_ID")) {
            loaded_[static_cast<VELDBTABLE>(row[0].AsInteger())] = row[1].AsInteger();
        }
    }

    Rows Since(VELDBTABLE table, const std::string& select) {
        return QueryRows(transaction, select + " WHERE IDNO > ? ORDER BY 1, 2", {loaded_.at(table)});
    }

private:
    std::map<VELDBTABLE, int> loaded_;
};

TEST_F(LoadedPlant, FirstLoadGetsEverythingWithNumbersForIdentifiers) {
    EXPECT_EQ(Contents(kAppliedConfiguration), Contents(kEditedConfiguration));
    EXPECT_EQ(Query("SELECT POINT_NO, NODE_NO, DEVICE_NO, AGGR_NO FROM CFG_POINTS_A WHERE IDNO > 0 ORDER BY 1"),
              (Rows{{1, 1, 3, 2}, {2, {}, {}, {}}, {4, {}, {}, {}}}));
    EXPECT_EQ(Query("SELECT DEVICE_NO, NODE_NO, IE_TYPE, PARENT_NO, POINT_NO FROM CFG_DEVICES_A ORDER BY 1"),
              (Rows{{1, 1, 1, {}, {}}, {2, 1, 1, 1, {}}, {3, 1, 1, 2, 2}}));
    EXPECT_EQ(Query("SELECT PROGRAM_NO, NODE_ID, NODE_NO, EXEC_INDEX FROM CFG_PROGRAMS_A"), (Rows{{1, 10, 1, 1}}));
    EXPECT_EQ(Query("SELECT SCHEME_NO, TEMPLATE_NO, NODE_NO FROM CFG_SCHEMES_A ORDER BY 1"),
              (Rows{{1, {}, {}}, {2, 1, 2}}));
    EXPECT_EQ(Query("SELECT EVENT_NO, LIMIT_POINT_NO FROM CFG_CONDITIONS_A"), (Rows{{1, 4}}));
    EXPECT_EQ(Query("SELECT * FROM PROC_APPLY_DIFF(1)"), Rows{});
}

TEST_F(LoadedPlant, NodeGetsExactlyTheChangesOnceTheyAreApplied) {
    Run("UPDATE CFG_POINTS SET POINT_NAME = 'gate' WHERE CONFIG_ID = 1 AND POINT_NO = 2;"
        "DELETE FROM CFG_POINTS WHERE CONFIG_ID = 1 AND POINT_NO = 1;"
        "UPDATE CFG_POINTS SET POINT_NO = 7 WHERE CONFIG_ID = 1 AND POINT_NO = 4;"
        "UPDATE CFG_POINTS SET POINT_NO = 4 WHERE CONFIG_ID = 1 AND POINT_NO = 7");
    const std::string points = "SELECT POINT_NO, POINT_NAME FROM CFG_POINTS_A";
    EXPECT_EQ(Since(TABLE_CFG_POINTS, points), Rows{});
    EXPECT_EQ(Query("SELECT TABLE_ID FROM PROC_APPLY_DIFF(1)"), (Rows{{2}, {17}}));

    Apply();
    EXPECT_EQ(Since(TABLE_CFG_POINTS, points), (Rows{{2, "gate"}, {4, "flow"}}));
    EXPECT_EQ(Since(TABLE_CFG_POINTS, "SELECT RECORD_NO, 0 FROM CFG_POINTS_P"), (Rows{{1, 0}, {7, 0}}));
    EXPECT_EQ(Since(TABLE_CFG_EVENTS, "SELECT EVENT_NO, SOURCE_POINT_NO FROM CFG_EVENTS_A"), (Rows{{1, {}}}));
    EXPECT_EQ(Since(TABLE_CFG_DEVICES, "SELECT * FROM CFG_DEVICES_A"), Rows{});
    EXPECT_EQ(Contents(kAppliedConfiguration), Contents(kEditedConfiguration));
}

// Whatever the engineer changed, the applied configuration ends up the same as the edited one, and the copy draws no
// change number (the configuration's own row takes two, for the copy flag set and cleared): a row that a deletion
// would have altered in place goes and comes back whole.
TEST_F(LoadedPlant, AppliedConfigurationMatchesTheEditedOneAfterEveryKindOfEdit) {
    const auto generators = [this] {
        std::map<std::string, SqlValue> values;
        for (const SqlRow& row : Query("SELECT TRIM(RDB$GENERATOR_NAME) FROM RDB$GENERATORS WHERE RDB$SYSTEM_FLAG = 0 "
                                       "AND RDB$GENERATOR_NAME NOT IN ('GEN_APPLY_LOG', 'GEN_CONFIGS')")) {
            const std::string name = row[0].AsText();
            values[name] = Value("SELECT GEN_ID(" + name + ", 0) FROM RDB$DATABASE");
        }
        return values;
    };
    constexpr const char* kEdits[] = {
        "UPDATE CFG_POINTS SET POINT_NAME = 'gauge' WHERE CONFIG_ID = 1 AND POINT_ID = 10",    // an event watches it
        "UPDATE CFG_POINTS SET DESCRIPTION = 'shut' WHERE CONFIG_ID = 1 AND POINT_ID = 20",    // a device writes it
        "UPDATE CFG_POINTS SET EU_MAX = 9 WHERE CONFIG_ID = 1 AND POINT_ID = 40",              // a condition's limit
        "UPDATE CFG_DEVICES SET DESCRIPTION = 'rack' WHERE CONFIG_ID = 1 AND DEVICE_ID = 10",  // the top of the tree
        "UPDATE CFG_DEVICES SET PARENT_ID = 10 WHERE CONFIG_ID = 1 AND DEVICE_ID = 30",
        "UPDATE CFG_DEVICES SET POINT_ID = 40 WHERE CONFIG_ID = 1 AND DEVICE_ID = 30",
        "UPDATE CFG_EVENTS SET BASE_TEXT = 'spill' WHERE CONFIG_ID = 1",
        "UPDATE CFG_CONDITIONS SET LIMIT_VALUE = 3 WHERE CONFIG_ID = 1",
        "UPDATE CFG_SEVERITY SET TEXT_COLOR = 7 WHERE CONFIG_ID = 1 AND SEVERITY = 800",
        "UPDATE CFG_SCHEMES SET SRC = 'frame 2', SRC_CRC32 = 56 WHERE CONFIG_ID = 1 AND SCHEME_ID = 10",
        "UPDATE CFG_PROGRAMS SET SIC = 'image', SIC_CRC32 = 1 WHERE CONFIG_ID = 1",
        "UPDATE CFG_TASKS SET OPTIONS = 'fast' WHERE CONFIG_ID = 1",
        "UPDATE CFG_ARCHIVES SET PARAMS = 'days=7' WHERE CONFIG_ID = 1",
        "UPDATE CFG_USERS SET FULL_NAME = 'Ivanov' WHERE CONFIG_ID = 1 AND USER_ID = 30",
        "UPDATE CFG_GROUPS SET GRANT_LEVEL = 8 WHERE CONFIG_ID = 1",
        "UPDATE CFG_STATUS_BITS SET COLOR = 1 WHERE CONFIG_ID = 1 AND BIT_NO = 1",
        "UPDATE CFG_GRANTS SET DESCRIPTION = 'all' WHERE CONFIG_ID = 1 AND GRANT_NO = 1",
        "UPDATE CFG_TIME_ZONE SET TZ_NAME = 'MSK' WHERE CONFIG_ID = 1",
        "UPDATE CFG_NODES SET CYCLE_SIZE = 250 WHERE CONFIG_ID = 1 AND NODE_ID = 20",
        "UPDATE CFG_MEDIA SET FILE_DATA = 'RIFF2', FILE_CRC32 = 2 WHERE CONFIG_ID = 1",
        "UPDATE CFG_AGGRS SET DESCRIPTION = 'tanks' WHERE CONFIG_ID = 1 AND AGGR_ID = 20",
        "INSERT INTO CFG_POINTS (CONFIG_ID, POINT_ID, POINT_NO, POINT_NAME, IO_TYPE, DA_TYPE, DEVICE_ID) "
        "VALUES (1, 50, 5, 'spare', 1, 3, 20)",
        "DELETE FROM CFG_USER_GROUP WHERE CONFIG_ID = 1",
        "DELETE FROM CFG_PROGRAM_NODE WHERE CONFIG_ID = 1",
        "DELETE FROM CFG_SCHEMES WHERE CONFIG_ID = 1 AND SCHEME_TYPE = 1",
        "DELETE FROM CFG_POINTS WHERE CONFIG_ID = 1 AND POINT_ID = 40",
        "DELETE FROM CFG_DEVICES WHERE CONFIG_ID = 1 AND DEVICE_ID = 20",
        "DELETE FROM CFG_NODES WHERE CONFIG_ID = 1 AND NODE_ID = 10",
    };
    for (const char* edit : kEdits) {
        Run(edit);
        const auto drawn = generators();
        Apply();
        EXPECT_EQ(Contents(kAppliedConfiguration), Contents(kEditedConfiguration)) << edit;
        EXPECT_EQ(generators(), drawn) << edit;
    }
}

// Edits made together, where new rows refer to other new rows and references move, reach the applied configuration and
// a restore point whole, and copying either back leaves its target the same as its source.
TEST_F(LoadedPlant, EditsMadeTogetherReachEveryCopyWhole) {
    Run("INSERT INTO CFG_CONFIGS (CONFIG_ID, CONFIG_NAME) VALUES (3, 'before');"
        "EXECUTE PROCEDURE PROC_CFG_COPY(0, 3, 45000)");
    Run("INSERT INTO CFG_DEVICES (CONFIG_ID, NODE_ID, DEVICE_ID, DEVICE_NO, IE_TYPE, HW_TYPE, PARENT_ID) "
        "VALUES (1, 10, 40, 4, 1, 1100, 10);"
        "UPDATE CFG_POINTS SET DEVICE_ID = 40 WHERE CONFIG_ID = 1 AND POINT_ID = 20;"
        "UPDATE CFG_DEVICES SET POINT_ID = 40 WHERE CONFIG_ID = 1 AND DEVICE_ID = 40;"
        "UPDATE CFG_CONDITIONS SET LIMIT_POINT_ID = 20 WHERE CONFIG_ID = 1;"
        "UPDATE CFG_POINTS SET POINT_NO = 9 WHERE CONFIG_ID = 1 AND POINT_ID = 10;"
        "INSERT INTO CFG_POINTS (CONFIG_ID, POINT_ID, POINT_NO, POINT_NAME, IO_TYPE, DA_TYPE, DEVICE_ID) "
        "VALUES (1, 50, 1, 'level 2', 1, 3, 30);"
        "UPDATE CFG_SCHEMES SET TEMPLATE_ID = NULL WHERE CONFIG_ID = 1 AND SCHEME_ID = 20;"
        "INSERT INTO CFG_MEDIA (CONFIG_ID, MEDIA_ID, MEDIA_NO, MEDIA_TYPE, MEDIA_NAME, FILE_DATA, FILE_SIZE) "
        "VALUES (1, 20, 2, 2, 'bell', 'RIFF', 4);"
        "UPDATE CFG_SEVERITY SET SOUND_ID = 20 WHERE CONFIG_ID = 1 AND SEVERITY = 800;"
        "INSERT INTO CFG_AGGRS (CONFIG_ID, AGGR_ID, AGGR_NO, AGGR_NAME, PARENT_ID) VALUES (1, 30, 3, 'pumps', 20);"
        "INSERT INTO CFG_AGGRS (CONFIG_ID, AGGR_ID, AGGR_NO, AGGR_NAME, PARENT_ID) VALUES (1, 40, 4, 'north', 30);"
        "UPDATE CFG_POINTS SET AGGR_ID = 40 WHERE CONFIG_ID = 1 AND POINT_ID = 40;"
        "DELETE FROM CFG_TASKS WHERE CONFIG_ID = 1");
    Apply();
    EXPECT_EQ(Contents(kAppliedConfiguration), Contents(kEditedConfiguration));
    Run("EXECUTE PROCEDURE PROC_CFG_COPY(1, 3, 45000)");
    EXPECT_EQ(Contents(3), Contents(kEditedConfiguration));

    Run("UPDATE CFG_DEVICES SET DESCRIPTION = 'rack' WHERE CONFIG_ID = 1 AND DEVICE_ID = 10;"
        "UPDATE CFG_POINTS SET POINT_NAME = 'gauge' WHERE CONFIG_ID = 1 AND POINT_ID = 40;"
        "EXECUTE PROCEDURE PROC_CFG_COPY(0, 1, 45000)");
    EXPECT_EQ(Contents(kEditedConfiguration), Contents(kAppliedConfiguration));
    Run("EXECUTE PROCEDURE PROC_CFG_COPY(3, 0, 45000)");
    EXPECT_EQ(Contents(kAppliedConfiguration), Contents(3));
}

// A row's version names the transaction that wrote it, so each apply commits.
TEST_F(LoadedPlant, ApplyRewritesOnlyTheRowsThatChanged) {
    const auto versions = [this](const std::string& table, const std::string& key) {
        return Query("SELECT " + key + ", RDB$RECORD_VERSION FROM " + table + " WHERE CONFIG_ID = 0 ORDER BY 1");
    };
    const auto applyAlone = [this] {
        transaction.Commit();
        transaction.Start();
        Apply();
        transaction.Commit();
        transaction.Start();
    };
    applyAlone();
    const Rows points = versions("CFG_POINTS", "POINT_ID");
    const Rows devices = versions("CFG_DEVICES", "DEVICE_ID");
    applyAlone();
    EXPECT_EQ(versions("CFG_POINTS", "POINT_ID"), points);
    EXPECT_EQ(versions("CFG_DEVICES", "DEVICE_ID"), devices);

    Run("UPDATE CFG_POINTS SET POINT_NAME = 'gauge' WHERE CONFIG_ID = 1 AND POINT_ID = 10");
    applyAlone();
    const Rows after = versions("CFG_POINTS", "POINT_ID");
    ASSERT_EQ(after.size(), 3U);
    EXPECT_NE(after[0], points[0]);
    EXPECT_EQ(after[1], points[1]);
    EXPECT_EQ(after[2], points[2]);
    EXPECT_EQ(versions("CFG_DEVICES", "DEVICE_ID"), devices);
    EXPECT_EQ(Value("SELECT POINT_NAME FROM CFG_POINTS WHERE CONFIG_ID = 0 AND POINT_ID = 10"), "gauge");
}

TEST_F(LoadedPlant, MovedDeviceTakesItsChildrenAndPointsToTheOtherNode) {
    Run("UPDATE CFG_DEVICES SET NODE_ID = 20 WHERE CONFIG_ID = 1 AND DEVICE_NO = 1");
    Apply();
    EXPECT_EQ(Since(TABLE_CFG_DEVICES, "SELECT DEVICE_NO, NODE_NO FROM CFG_DEVICES_A"), (Rows{{1, 2}, {2, 2}, {3, 2}}));
    EXPECT_EQ(Since(TABLE_CFG_DEVICES, "SELECT RECORD_NO, NODE_ID FROM CFG_DEVICES_P"),
              (Rows{{1, 10}, {2, 10}, {3, 10}}));
    EXPECT_EQ(Since(TABLE_CFG_POINTS, "SELECT POINT_NO, NODE_NO FROM CFG_POINTS_A"), (Rows{{1, 2}}));
}

TEST_F(LoadedPlant, DeletedNodeTakesWhatItOwnsAndFreesTheRest) {
    Run("DELETE FROM CFG_NODES WHERE CONFIG_ID = 1 AND NODE_NO = 1");
    EXPECT_EQ(Query("SELECT TABLE_ID, NODE_ID, COUNT(*) FROM CFG_DELETED GROUP BY 1, 2"),
              (Rows{{3, 0, 1}, {4, 10, 3}, {5, 10, 1}, {8, 10, 1}, {12, 10, 1}}));
    EXPECT_EQ(Count("CFG_POINTS WHERE CONFIG_ID = 1 AND NODE_ID IS NULL AND DEVICE_ID IS NULL"), 3);
}

TEST_F(LoadedPlant, ProgramIsReloadedWhenCompiledAndForgottenUnderItsOldNumber) {
    Run("UPDATE CFG_PROGRAMS SET SIC = 'image', SIC_CRC32 = 1 WHERE CONFIG_ID = 1");
    EXPECT_EQ(Count("CFG_PROGRAMS WHERE CONFIG_ID = 1 AND IDBLOB = IDNO AND SIC_BUILD = IDNO"), 1);

    Run("UPDATE CFG_PROGRAMS SET PROGRAM_NO = 5 WHERE CONFIG_ID = 1");
    Apply();
    const std::string marks = "SELECT NODE_ID, RECORD_NO FROM CFG_PROGRAMS_P";
    EXPECT_EQ(Since(TABLE_CFG_PROGRAMS, marks), (Rows{{0, 1}, {10, 1}}));
    EXPECT_EQ(Since(TABLE_CFG_PROGRAMS, "SELECT PROGRAM_NO, SIC FROM CFG_PROGRAMS_A"), (Rows{{5, "image"}}));

    Run("DELETE FROM CFG_PROGRAM_NODE WHERE CONFIG_ID = 1");
    Apply();
    EXPECT_EQ(Since(TABLE_CFG_PROGRAMS, marks), (Rows{{0, 1}, {10, 1}, {10, 5}}));
}

TEST_F(LoadedPlant, SchemeTakesItsWholeSourceWhenItsTemplateGoes) {
    Run("DELETE FROM CFG_SCHEMES WHERE CONFIG_ID = 1 AND SCHEME_TYPE = 1");
    EXPECT_EQ(Query("SELECT TEMPLATE_ID, SRC, SRC_CRC32 FROM CFG_SCHEMES WHERE CONFIG_ID = 1 AND IDBLOB = IDNO"),
              (Rows{{{}, "whole", 55}}));
}

TEST_F(LoadedPlant, RightsOfAGroupReachItsMembersAndSoDoesTheirLoss) {
    const std::string rights = "SELECT GRANT_MASK_1, GRANT_MASK_2, GRANT_LEVEL FROM PROC_USERS_A(1)";
    EXPECT_EQ(Query(rights + " WHERE USER_NO = 3"), (Rows{{3, INT32_MAX, 9}}));

    Run("UPDATE CFG_GROUPS SET GRANT_MASK_1 = 0, GRANT_MASK_2 = 0, GRANT_LEVEL = 0 WHERE CONFIG_ID = 1");
    EXPECT_EQ(Since(TABLE_CFG_USERS, rights), (Rows{{1, 0, 5}}));
}

TEST_F(LoadedPlant, NewObjectsFillTheGapsFirst) {
    EXPECT_EQ(Query("SELECT POINT_NO FROM PROC_NEW_POINT_ID(1, 3)"), (Rows{{3}, {5}, {6}}));
    EXPECT_EQ(Query("SELECT POINT_NO FROM PROC_NEW_POINT_ID(1, 0)"), Rows{});
    EXPECT_EQ(Count("PROC_NEW_POINT_ID(1, 97)"), 97);
    EXPECT_THROW(Count("PROC_NEW_POINT_ID(1, 98)"), EIBError);
}

TEST_F(LoadedPlant, RestorePointIsAFullCopyAndLeavesOnlyAMark) {
    Run("INSERT INTO CFG_CONFIGS (CONFIG_ID, CONFIG_NAME) VALUES (2, 'before');"
        "EXECUTE PROCEDURE PROC_CFG_COPY(0, 2, 45000);"
        "EXECUTE PROCEDURE PROC_CFG_COPY(2, 2, 45000)");
    EXPECT_EQ(Contents(2), Contents(kAppliedConfiguration));

    Run("DELETE FROM CFG_CONFIGS WHERE CONFIG_ID = 2");
    EXPECT_THAT(Contents(2), testing::ElementsAre(testing::Pair("CFG_DELETED", testing::SizeIs(1))));
}

// The small plant applied, and node 10 that loads only the rows, marks and code that are newer than its last load, of
// the points and of its programs.
class FollowingNode : public Project {
protected:
    void SetUp() override {
        Project::SetUp();
        Run(kSmallPlant);
        Apply();
        Follow();
    }

    void Follow() {
        for (const auto& [table, rows, marks] : kFollowed) {
            const int since = loaded_[table];
            for (const SqlRow& mark : QueryRows(transaction, std::string{marks} + " AND IDNO > ?", {since})) {
                held_[table].erase(mark[0].AsInteger());
            }
            for (const SqlRow& row : QueryRows(transaction, std::string{rows} + " AND IDNO > ?", {since})) {
                held_[table][row[0].AsInteger()] = row;
            }
        }
        // Code comes again only when the node has none or its blob number is newer than the last load.
        std::map<int, SqlValue> code;
        for (const SqlRow& row : Query("SELECT PROGRAM_NO, IDBLOB, SIC FROM CFG_PROGRAMS_A WHERE NODE_ID = 10")) {
            const int number = row[0].AsInteger();
            if (!held_[TABLE_CFG_PROGRAMS].contains(number)) continue;
            const bool outdated = !code_.contains(number) || row[1].AsInteger() > loaded_[TABLE_CFG_PROGRAMS];
            code[number] = outdated ? row[2] : code_.at(number);
        }
        code_ = code;
        for (const SqlRow& row : Query("SELECT TABLE_ID, TABLE_IDNO FROM CFG_APPLY_LOG "
                                       "WHERE APPLY_NO = (SELECT MAX(APPLY_NO) FROM CFG_APPLY_LOG)")) {
            loaded_[static_cast<VELDBTABLE>(row[0].AsInteger())] = row[1].AsInteger();
        }
    }

    // What the node holds, table by table and then the code, against what a complete load would give it.
    std::vector<Rows> Held() const {
        std::vector<Rows> held;
        for (const auto& [table, rows, marks] : kFollowed) {
            Rows& copy = held.emplace_back();
            for (const auto& [number, row] : held_.at(table)) copy.push_back(row);
        }
        Rows& code = held.emplace_back();
        for (const auto& [number, value] : code_) code.push_back({value});
        return held;
    }
    std::vector<Rows> Applied() {
        std::vector<Rows> applied;
        for (const auto& [table, rows, marks] : kFollowed) applied.push_back(Query(std::string{rows} + " ORDER BY 1"));
        applied.push_back(Query("SELECT SIC FROM CFG_PROGRAMS_A WHERE NODE_ID = 10 ORDER BY PROGRAM_NO"));
        return applied;
    }

    // A restore point keeps the change numbers its rows had, older than the node's last load, and knows nothing of
    // what was added after it; the node must still end up with exactly the restored rows and code.
    void RestoreAndApply() {
        Run("INSERT INTO CFG_CONFIGS (CONFIG_ID, CONFIG_NAME) VALUES (2, 'before');"
            "EXECUTE PROCEDURE PROC_CFG_COPY(0, 2, 45000)");
        Run("UPDATE CFG_POINTS SET POINT_NAME = 'gate' WHERE CONFIG_ID = 1 AND POINT_NO = 2;"
            "DELETE FROM CFG_POINTS WHERE CONFIG_ID = 1 AND POINT_NO = 1;"
            "INSERT INTO CFG_POINTS (CONFIG_ID, POINT_ID, POINT_NO, POINT_NAME, IO_TYPE, DA_TYPE) "
            "VALUES (1, 50, 5, 'spare', 1, 3);"
            "UPDATE CFG_PROGRAMS SET SIC = 'new code', SIC_CRC32 = 2 WHERE CONFIG_ID = 1 AND PROGRAM_NO = 1;"
            "INSERT INTO CFG_PROGRAMS (CONFIG_ID, PROGRAM_ID, PROGRAM_NO, PROGRAM_NAME) VALUES (1, 20, 2, 'spare');"
            "INSERT INTO CFG_PROGRAM_NODE (CONFIG_ID, PROGRAM_ID, NODE_ID) VALUES (1, 20, 10)");
        Apply();
        Follow();
        ASSERT_EQ(Held(), Applied());

        Run("EXECUTE PROCEDURE PROC_CFG_COPY(2, 1, 45001)");
        EXPECT_EQ(Query("SELECT POINT_NAME FROM CFG_POINTS WHERE CONFIG_ID = 1 ORDER BY POINT_NO"),
                  (Rows{{"level"}, {"valve"}, {"flow"}}));
        Apply();
        Follow();
        EXPECT_EQ(Held(), Applied());
        EXPECT_EQ(Held().back(), Rows{{SqlValue{}}}) << "the restored program has no code";

        // An ordinary edit afterwards reaches the node as before.
        Run("UPDATE CFG_POINTS SET POINT_NAME = 'inflow' WHERE CONFIG_ID = 1 AND POINT_NO = 4");
        Apply();
        Follow();
        EXPECT_EQ(Held(), Applied());
    }

private:
    struct Followed {
        VELDBTABLE table;
        std::string_view rows;  // the record number first
        std::string_view marks;
    };
    static constexpr Followed kFollowed[] = {
        {TABLE_CFG_POINTS, "SELECT POINT_NO, POINT_NAME, DEVICE_NO FROM CFG_POINTS_A WHERE 1 = 1",
         "SELECT RECORD_NO FROM CFG_POINTS_P WHERE 1 = 1"},
        {TABLE_CFG_PROGRAMS, "SELECT PROGRAM_NO, PROGRAM_NAME, EXEC_INDEX FROM CFG_PROGRAMS_A WHERE NODE_ID = 10",
         "SELECT RECORD_NO FROM CFG_PROGRAMS_P WHERE NODE_ID IN (0, 10)"},
    };
    std::map<VELDBTABLE, int> loaded_;
    std::map<VELDBTABLE, std::map<int, SqlRow>> held_;
    std::map<int, SqlValue> code_;
};

TEST_F(FollowingNode, HoldsExactlyARestorePointOnceItIsCopiedBackAndApplied) {
    RestoreAndApply();
}

// A project made before copies of restore points caught up has a copy that keeps every change number and a rules
// package without the catching up. The update brings both.
TEST_F(FollowingNode, OfTheVersionBeforeCatchesUpOnceUpdated) {
    const auto source = [this](const std::string& column, const std::string& table, const std::string& name) {
        return Value("SELECT " + column + " FROM " + table + " WHERE " + name).AsText();
    };
    const auto without = [](std::string text, std::string_view from, std::string_view to) {
        const std::size_t begin = text.find(from);
        return text.erase(begin, text.find(to, begin) - begin);
    };
    const std::string copy =
        "ALTER PROCEDURE PROC_CFG_COPY (SOURCE_CONFIG_ID INTEGER, TARGET_CONFIG_ID INTEGER, "
        "COPY_TIME DOUBLE PRECISION) AS " +
        without(source("RDB$PROCEDURE_SOURCE", "RDB$PROCEDURES",
                       "RDB$PROCEDURE_NAME = 'PROC_CFG_COPY' AND RDB$PACKAGE_NAME IS NULL"),
                "IF (TARGET_CONFIG_ID = 1", "UPDATE CFG_CONFIGS");
    const auto rules = [&](const std::string& column) {
        return without(source(column, "RDB$PACKAGES", "RDB$PACKAGE_NAME = 'RULES'"), "PROCEDURE RENEW_CHANGED",
                       "PROCEDURE FREE_NUMBERS");
    };
    const std::string header = "CREATE OR ALTER PACKAGE RULES AS " + rules("RDB$PACKAGE_HEADER_SOURCE");
    const std::string body = "RECREATE PACKAGE BODY RULES AS " + rules("RDB$PACKAGE_BODY_SOURCE");
    Run("SET TERM ^ ;" + copy + "^" + header + "^" + body +
        "^ SET TERM ; ^"
        "UPDATE SYS_VERSION_INFO SET METADATA_VERSION = '4.0.55' WHERE TABLE_NAME = 'DATABASE'");
    transaction.Commit();
    connection.Close();

    const std::vector<UpdateStep> chain = UpdateChain(DB_TYPE_PROJECT, "4.0.55");
    ASSERT_EQ(chain.size(), 1U);
    ASSERT_TRUE(UpdateDatabase(chain, values));
    connection.Open(values.connection);
    transaction.Start();
    EXPECT_EQ(Value("SELECT METADATA_VERSION FROM SYS_VERSION_INFO WHERE TABLE_NAME = 'DATABASE'"), "4.0.56");
    RestoreAndApply();
}

}  // namespace
}  // namespace velmora
