// The configuration tables whose rows are objects with an identifier, a number that users see, and a name.
#pragma once

#include <string_view>

namespace velmora {

struct ObjectTable {
    std::string_view table;
    std::string_view id;
    std::string_view number;
    std::string_view name;
};

inline constexpr ObjectTable kNodes{"CFG_NODES", "NODE_ID", "NODE_NO", "NODE_NAME"};
inline constexpr ObjectTable kTasks{"CFG_TASKS", "TASK_ID", "TASK_NO", "TASK_NAME"};
inline constexpr ObjectTable kDevices{"CFG_DEVICES", "DEVICE_ID", "DEVICE_NO", "DEVICE_NAME"};
inline constexpr ObjectTable kPoints{"CFG_POINTS", "POINT_ID", "POINT_NO", "POINT_NAME"};
inline constexpr ObjectTable kPrograms{"CFG_PROGRAMS", "PROGRAM_ID", "PROGRAM_NO", "PROGRAM_NAME"};
inline constexpr ObjectTable kSchemes{"CFG_SCHEMES", "SCHEME_ID", "SCHEME_NO", "SCHEME_NAME"};
inline constexpr ObjectTable kMedia{"CFG_MEDIA", "MEDIA_ID", "MEDIA_NO", "MEDIA_NAME"};
inline constexpr ObjectTable kFolders{"CFG_AGGRS", "AGGR_ID", "AGGR_NO", "AGGR_NAME"};
inline constexpr ObjectTable kArchives{"CFG_ARCHIVES", "ARCHIVE_ID", "ARCHIVE_NO", "ARCHIVE_NAME"};
inline constexpr ObjectTable kUsers{"CFG_USERS", "USER_ID", "USER_NO", "USER_NAME"};
inline constexpr ObjectTable kGroups{"CFG_GROUPS", "GROUP_ID", "GROUP_NO", "GROUP_NAME"};
inline constexpr ObjectTable kSeverities{"CFG_SEVERITY", "SEVERITY", "SEVERITY_NO", "SEVERITY_NAME"};
inline constexpr ObjectTable kEvents{"CFG_EVENTS", "EVENT_ID", "EVENT_NO", "EVENT_NAME"};
inline constexpr ObjectTable kConditions{"CFG_CONDITIONS", "CONDITION_ID", "CONDITION_NO", "CONDITION_NAME"};

}  // namespace velmora
