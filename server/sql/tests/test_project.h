// A new project, and a small plant with a row in every table of the edited configuration.
#pragma once

#include <map>

#include "server/sql/tests/test_database.h"

namespace velmora {

inline constexpr int kAppliedConfiguration = 0;
inline constexpr int kEditedConfiguration = 1;

// Identifiers are ten times the numbers, so that a view which returns the wrong one shows.
inline constexpr char kSmallPlant[] = R"(
    INSERT INTO CFG_NODES (CONFIG_ID, NODE_ID, NODE_NO, NODE_TYPE, NODE_OS, NODE_NAME, GUID)
        VALUES (1, 10, 1, 1, 2, 'plc', 'g1');
    INSERT INTO CFG_NODES (CONFIG_ID, NODE_ID, NODE_NO, NODE_TYPE, NODE_OS, NODE_NAME, GUID)
        VALUES (1, 20, 2, 2, 2, 'station', 'g2');
    INSERT INTO CFG_TASKS (CONFIG_ID, NODE_ID, TASK_ID, TASK_NO) VALUES (1, 10, 34, 1);
    INSERT INTO CFG_ARCHIVES (CONFIG_ID, NODE_ID, ARCHIVE_ID, ARCHIVE_NO, ARCHIVE_NAME, ARCHIVE_GUID)
        VALUES (1, 10, 10, 1, 'history', 'g3');
    INSERT INTO CFG_AGGRS (CONFIG_ID, AGGR_ID, AGGR_NO, AGGR_NAME) VALUES (1, 10, 1, '20');
    INSERT INTO CFG_AGGRS (CONFIG_ID, AGGR_ID, AGGR_NO, AGGR_NAME, PARENT_ID) VALUES (1, 20, 2, '20', 10);
    INSERT INTO CFG_DEVICES (CONFIG_ID, NODE_ID, DEVICE_ID, DEVICE_NO, IE_TYPE, HW_TYPE, PARENT_ID)
        VALUES (1, 10, 10, 1, 1, 2, NULL);
    INSERT INTO CFG_DEVICES (CONFIG_ID, NODE_ID, DEVICE_ID, DEVICE_NO, IE_TYPE, HW_TYPE, PARENT_ID)
        VALUES (1, 20, 20, 2, 2, 13, 10);
    INSERT INTO CFG_DEVICES (CONFIG_ID, NODE_ID, DEVICE_ID, DEVICE_NO, IE_TYPE, HW_TYPE, PARENT_ID)
        VALUES (1, 10, 30, 3, 1, 1100, 20);
    INSERT INTO CFG_POINTS (CONFIG_ID, POINT_ID, POINT_NO, POINT_NAME, IO_TYPE, DA_TYPE, DEVICE_ID, AGGR_ID)
        VALUES (1, 10, 1, 'level', 1, 3, 30, 20);
    INSERT INTO CFG_POINTS (CONFIG_ID, POINT_ID, POINT_NO, POINT_NAME, IO_TYPE, DA_TYPE) VALUES (1, 20, 2, 'valve', 2, 1);
    INSERT INTO CFG_POINTS (CONFIG_ID, POINT_ID, POINT_NO, POINT_NAME, IO_TYPE, DA_TYPE) VALUES (1, 40, 4, 'flow', 1, 3);
    UPDATE CFG_DEVICES SET POINT_ID = 20 WHERE CONFIG_ID = 1 AND DEVICE_ID = 30;
    INSERT INTO CFG_PROGRAMS (CONFIG_ID, PROGRAM_ID, PROGRAM_NO, PROGRAM_NAME, SRC) VALUES (1, 10, 1, 'main', 'x := 1');
    INSERT INTO CFG_PROGRAM_NODE (CONFIG_ID, PROGRAM_ID, NODE_ID) VALUES (1, 10, 10);
    INSERT INTO CFG_SCHEMES (CONFIG_ID, SCHEME_ID, SCHEME_NO, SCHEME_TYPE, SCHEME_NAME, SRC, SRC_SIZE, SRC_CRC32)
        VALUES (1, 10, 1, 1, 'frame', 'whole', 5, 55);
    INSERT INTO CFG_SCHEMES (CONFIG_ID, SCHEME_ID, SCHEME_NO, SCHEME_TYPE, SCHEME_NAME, TEMPLATE_ID, SRC, SRC_CRC32)
        VALUES (1, 20, 2, 0, 'tank', 10, 'differences', 66);
    INSERT INTO CFG_SCHEME_NODE (CONFIG_ID, SCHEME_ID, NODE_ID) VALUES (1, 20, 20);
    INSERT INTO CFG_MEDIA (CONFIG_ID, MEDIA_ID, MEDIA_NO, MEDIA_TYPE, MEDIA_NAME, FILE_DATA, FILE_SIZE)
        VALUES (1, 10, 1, 2, 'horn', 'RIFF', 4);
    UPDATE CFG_SEVERITY SET SOUND_ID = 10 WHERE CONFIG_ID = 1 AND SEVERITY = 800;
    INSERT INTO CFG_EVENTS (CONFIG_ID, NODE_ID, EVENT_ID, EVENT_NO, EVENT_NAME, SOURCE_POINT_ID, SOUND_ID)
        VALUES (1, 10, 10, 1, 'overflow', 10, 10);
    INSERT INTO CFG_CONDITIONS (CONFIG_ID, EVENT_ID, CONDITION_ID, CONDITION_NO, CONDITION_NAME, LIMIT_POINT_ID)
        VALUES (1, 10, 10, 1, 'high', 40);
    INSERT INTO CFG_USERS (CONFIG_ID, USER_ID, USER_NO, USER_TYPE, USER_NAME, GRANT_MASK_1, DENY_MASK_1, GRANT_LEVEL)
        VALUES (1, 30, 3, 1, 'operator', 1, 4, 5);
    INSERT INTO CFG_GROUPS (CONFIG_ID, GROUP_ID, GROUP_NO, GROUP_NAME, GRANT_MASK_1, GRANT_MASK_2, GRANT_LEVEL)
        VALUES (1, 10, 1, 'shift', 6, -1, 9);
    INSERT INTO CFG_USER_GROUP VALUES (1, 30, 10);
)";

class Project : public TestDatabase<DB_TYPE_PROJECT> {
protected:
    void Apply() { Run("EXECUTE PROCEDURE PROC_CFG_APPLY('guid', 45000, 'engineer', '')"); }

    // The rows of a configuration by table, without their CONFIG_ID.
    std::map<std::string, Rows> Contents(int configuration) {
        std::map<std::string, Rows> tables;
        for (const SqlRow& table : Query("SELECT TRIM(RDB$RELATION_NAME) FROM RDB$RELATIONS WHERE RDB$VIEW_BLR IS NULL "
                                         "AND RDB$RELATION_NAME STARTING 'CFG_' "
                                         "AND RDB$RELATION_NAME NOT IN ('CFG_CONFIGS', 'CFG_APPLY_LOG')")) {
            const std::string name = table[0].AsText();
            const std::string order = name == "CFG_DELETED" ? "2, 3, 4" : "2, 3";
            for (const SqlRow& row :
                 QueryRows(transaction, "SELECT * FROM " + name + " WHERE CONFIG_ID = ? ORDER BY " + order,
                           {configuration})) {
                tables[name].emplace_back(row.begin() + 1, row.end());
            }
        }
        return tables;
    }
};

}  // namespace velmora
