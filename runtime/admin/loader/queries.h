// The queries of a load: their names, their SQL templates, and the overrides that dbtables.cfg may give.
// Templates hold the macros $(NODE_ID), $(IDNO), $(APPLY_GUID) and $(RECORD_ID).
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <string_view>

#include "runtime/admin/loader/columns.h"

namespace velmora {

struct ConfQuery {
    bool Exists() const { return !key.empty(); }

    std::string_view key{};     // in dbtables.cfg
    std::string_view source{};  // in messages
    std::string_view sql{};
};

inline constexpr ConfQuery kDBaseInfoQuery{"DBaseInfo", "SYS_VERSION_INFO",
                                           "SELECT * FROM SYS_VERSION_INFO WHERE TABLE_NAME IN ('DATABASE_TYPE', "
                                           "'DATABASE_SYNC', 'DATABASE_GUID', 'DATABASE')"};
inline constexpr ConfQuery kCheckNodeQuery{"CheckNode", "CFG_NODES_A",
                                           "SELECT * FROM CFG_NODES_A WHERE NODE_ID=$(NODE_ID)"};
inline constexpr ConfQuery kTableSizesQuery{"TableSizes", "SYS_MAX_ROWS", "SELECT * FROM SYS_MAX_ROWS"};
inline constexpr ConfQuery kLastApplyQuery{"LastApply", "PROC_APPLY_LAST", "SELECT * FROM PROC_APPLY_LAST"};
inline constexpr ConfQuery kCheckApplyQuery{"CheckApply", "PROC_APPLY_CHECK",
                                            "SELECT * FROM PROC_APPLY_CHECK('$(APPLY_GUID)')"};
inline constexpr ConfQuery kLastIdnosQuery{"LastIdnos", "CFG_APPLY_LOG",
                                           "SELECT * FROM CFG_APPLY_LOG WHERE APPLY_GUID='$(APPLY_GUID)'"};
inline constexpr ConfQuery kTimeZoneQuery{"TimeZone", "TIME_ZONE_A", "SELECT * FROM CFG_TIME_ZONE_A"};

// In SYS_MAX_ROWS, this plus a table's number gives the size of its blobs.
inline constexpr int kBlobLimitBase = 200;

struct ConfTableQueries {
    TableFlags table;
    std::string_view minimumVersion;  // of the project database
    ConfQuery deleted;
    ConfQuery updated;
    ConfQuery blobs{};
    std::string_view blobColumn{};
};

// In the order of loading.
std::span<const ConfTableQueries> TableQueries();

struct ConfQueryValues {
    int nodeId = 0;
    int idno = 0;
    int recordId = 0;
    std::string_view applyGuid{};
};

class ConfQueryTexts {
public:
    // A missing file is normal, and changes nothing.
    void ReadOverrides(const std::filesystem::path& path);

    std::string Expand(const ConfQuery& query, const ConfQueryValues& values) const;

private:
    std::map<std::string, std::string, std::less<>> overrides_;
};

}  // namespace velmora
