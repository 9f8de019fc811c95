// The names and numbers that the project server and its clients share.
// The enumerations are plain ones, because their values travel and are stored as 32-bit integers.
#pragma once

#include <cstdint>

namespace velmora {

// The library of the declarations below, version 1.3. Only the application server is created from outside; the
// project list and the database are reached through its ProjectList and ActiveDatabase.
inline constexpr char kTypeLibraryId[] = "{5090EF5F-7D2C-4680-9863-5178AD064E2D}";
inline constexpr char kAppServerClassId[] = "{9536319A-648A-4241-9679-68B0579761B2}";
inline constexpr char kAppServerProgId[] = "Velmora.IDE.AppServer";
inline constexpr char kProjectListClassId[] = "{12E306DD-4190-475E-B42B-DA118908FFC7}";
inline constexpr char kDatabaseClassId[] = "{03AD190A-13E1-41CB-8BDE-28E00BE1F2C4}";

enum VELSERVERSTATE : std::int32_t {
    VEL_SERVER_STOPPED = 0,
    VEL_SERVER_RUNNING = 1,
    VEL_SERVER_FAILED = 2,
};

// What IVelServerCallback::OnMessage announces; docs/reference/remote-protocol.md lists what each one carries.
enum VELSERVERMESSAGE : std::int32_t {
    CM_SHUTDOWN_REQUEST = 1,
    CM_CLIENTS_CHANGE = 2,
    CM_PROJECTS_CHANGE = 3,
    CM_DATABASE_OPEN = 4,
    CM_DATABASE_CLOSE = 5,
    CM_TABLE_CHANGE = 6,
    CM_PROGRESS_STATE = 7,
    CM_CONFIG_APPLY = 8,
    CM_ARCHIVES_CHANGE = 9,
    CM_DATABASE_LOGIN = 10,
};

// The table numbers of a project database. The TABLE_SIZE_ values number the size limits of blobs.
enum VELDBTABLE : std::int32_t {
    TABLE_CFG_CONFIGS = 1,
    TABLE_CFG_POINTS = 2,
    TABLE_CFG_NODES = 3,
    TABLE_CFG_DEVICES = 4,
    TABLE_CFG_TASKS = 5,
    TABLE_SYS_EVENT_LOG = 101,
    TABLE_CFG_TIME_ZONE = 6,
    TABLE_CFG_STATUS_BITS = 7,
    TABLE_CFG_PROGRAMS = 8,
    TABLE_SIZE_PROGRAMS = 208,
    TABLE_CFG_SCHEMES = 9,
    TABLE_SIZE_SCHEMES = 209,
    TABLE_CFG_MEDIA = 10,
    TABLE_SIZE_MEDIA = 210,
    TABLE_CFG_AGGRS = 11,
    TABLE_CFG_ARCHIVES = 12,
    TABLE_CFG_USERS = 13,
    TABLE_CFG_GROUPS = 14,
    TABLE_CFG_GRANTS = 15,
    TABLE_CFG_SEVERITY = 16,
    TABLE_CFG_EVENTS = 17,
    TABLE_CFG_CONDITIONS = 18,
};

enum VELDBTYPE : std::int32_t {
    DB_TYPE_TEMPORARY = 0,
    DB_TYPE_PROJECT = 1,
    DB_TYPE_ARCHIVE = 2,
};

enum VELDBSYNC : std::int32_t {
    DB_SYNC_NO = 0,
    DB_SYNC_YES = 1,
};

// Bits.
enum VELDBATTRIBUTES : std::int32_t {
    DB_ATTRIBUTE_READONLY = 1,
    DB_ATTRIBUTE_HIDDEN = 2,
    DB_ATTRIBUTE_SHARED = 8,
    DB_ATTRIBUTE_NORMAL = 128,
};

// The state of a long job; 0 also means that it has finished.
enum VELDBPROGRESS : std::int32_t {
    DB_PROGRESS_STILL_ACTIVE = 1,
    DB_PROGRESS_EXCEPTION = 3,
    DB_PROGRESS_COMPLETE = 4,
    DB_PROGRESS_COMPLETE_WITH_ERROR = 5,
    DB_PROGRESS_CANCELED = 6,
    DB_PROGRESS_CANT_CANCEL = 7,
    DB_PROGRESS_UPLOAD = 8,
    DB_PROGRESS_DOWNLOAD = 9,
};

// The categories of the change journal.
enum VELEVENTCATS : std::int32_t {
    ECAT_NONE = 0,
    ECAT_DB_CREATE = 1,
    ECAT_DB_UPDATE = 2,
    ECAT_DB_BACKUP = 3,
    ECAT_DB_RESTORE = 4,
    ECAT_REC_MODIFY = 5,
    ECAT_REC_INSERT = 6,
    ECAT_REC_DELETE = 7,
    ECAT_CFG_APPLY = 8,
    ECAT_TBL_CREATE = 9,
    ECAT_TBL_DELETE = 10,
    ECAT_ARC_LOAD = 11,
};

// The kinds of archive data file.
enum VELFILETYPE : std::int32_t {
    FILE_TYPE_POINTS = 1,
    FILE_TYPE_CURRENT = 2,
    FILE_TYPE_EVENTS = 3,
    FILE_TYPE_REPORTS = 4,
};

}  // namespace velmora
