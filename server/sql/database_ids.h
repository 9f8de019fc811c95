// The numbers by which the databases, the project server and its clients name kinds of databases and tables.
#pragma once

namespace velmora {

enum class DatabaseType { Unknown = 0, Project = 1, Archive = 2 };

// As in SYS_MAX_ROWS, CFG_APPLY_LOG and CFG_DELETED. A Size is the total of a table's large objects.
enum class ProjectTable {
    Configs = 1,
    Points = 2,
    Nodes = 3,
    Devices = 4,
    Tasks = 5,
    TimeZone = 6,
    StatusBits = 7,
    Programs = 8,
    Schemes = 9,
    Media = 10,
    Aggrs = 11,
    Archives = 12,
    Users = 13,
    Groups = 14,
    Grants = 15,
    Severity = 16,
    Events = 17,
    Conditions = 18,
    EventLog = 101,
    ProgramsSize = 208,
    SchemesSize = 209,
    MediaSize = 210,
};

inline constexpr int kAppliedConfiguration = 0;
inline constexpr int kEditedConfiguration = 1;

}  // namespace velmora
