// The configuration tables whose rows are objects with an identifier, a number that users see, and a name.
#pragma once

#include <string_view>

#include "server/interfaces/constants.h"

namespace velmora {

struct ObjectTable {
    std::string_view table;
    std::string_view id;
    std::string_view number;
    std::string_view name;
    VELDBTABLE kind;  // of its deletion marks and row limit
};

inline constexpr ObjectTable kNodes{"CFG_NODES", "NODE_ID", "NODE_NO", "NODE_NAME", TABLE_CFG_NODES};
inline constexpr ObjectTable kTasks{"CFG_TASKS", "TASK_ID", "TASK_NO", "TASK_NAME", TABLE_CFG_TASKS};
inline constexpr ObjectTable kDevices{"CFG_DEVICES", "DEVICE_ID", "DEVICE_NO", "DEVICE_NAME", TABLE_CFG_DEVICES};
inline constexpr ObjectTable kPoints{"CFG_POINTS", "POINT_ID", "POINT_NO", "POINT_NAME", TABLE_CFG_POINTS};
inline constexpr ObjectTable kPrograms{"CFG_PROGRAMS", "PROGRAM_ID", "PROGRAM_NO", "PROGRAM_NAME", TABLE_CFG_PROGRAMS};
inline constexpr ObjectTable kSchemes{"CFG_SCHEMES", "SCHEME_ID", "SCHEME_NO", "SCHEME_NAME", TABLE_CFG_SCHEMES};
inline constexpr ObjectTable kMedia{"CFG_MEDIA", "MEDIA_ID", "MEDIA_NO", "MEDIA_NAME", TABLE_CFG_MEDIA};
inline constexpr ObjectTable kFolders{"CFG_AGGRS", "AGGR_ID", "AGGR_NO", "AGGR_NAME", TABLE_CFG_AGGRS};
inline constexpr ObjectTable kArchives{"CFG_ARCHIVES", "ARCHIVE_ID", "ARCHIVE_NO", "ARCHIVE_NAME", TABLE_CFG_ARCHIVES};
inline constexpr ObjectTable kUsers{"CFG_USERS", "USER_ID", "USER_NO", "USER_NAME", TABLE_CFG_USERS};
inline constexpr ObjectTable kGroups{"CFG_GROUPS", "GROUP_ID", "GROUP_NO", "GROUP_NAME", TABLE_CFG_GROUPS};
inline constexpr ObjectTable kSeverities{"CFG_SEVERITY", "SEVERITY", "SEVERITY_NO", "SEVERITY_NAME",
                                         TABLE_CFG_SEVERITY};
inline constexpr ObjectTable kEvents{"CFG_EVENTS", "EVENT_ID", "EVENT_NO", "EVENT_NAME", TABLE_CFG_EVENTS};
inline constexpr ObjectTable kConditions{"CFG_CONDITIONS", "CONDITION_ID", "CONDITION_NO", "CONDITION_NAME",
                                         TABLE_CFG_CONDITIONS};

}  // namespace velmora
