#include "desktop/workbench/dialogs/settings/project_limits.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/queues/link_queues.h"
#include "core/records/root_segment.h"
#include "core/records/segment_header.h"
#include "core/shm/segment.h"
#include "desktop/common/runtime_names/runtime_names.h"
#include "platform/base/format.h"
#include "platform/base/ident_map.h"
#include "platform/base/number_text.h"
#include "platform/os/cp1251.h"

namespace velmora {
namespace {

constexpr std::int64_t kKilobyte = 1024;

std::int64_t Shown(std::int32_t table, std::int32_t value) {
    return IsSizeLimit(table) ? value / kKilobyte : value;
}

std::int32_t At(const LimitArray& values, std::int32_t table) {
    return table >= 0 && table < kLimitSlots ? values[table] : 0;
}

// What a node's segments hold: every configuration table, the three code and file blobs, and the run-time parts of
// points, tasks, folders and events.
constexpr FlagSet<TableFlags> kConfigTables{0x73FBCu};
constexpr FlagSet<TableFlags> kBlobTables{0x700u};
constexpr FlagSet<TableFlags> kRuntimeTables{0x20124u};

}  // namespace

std::string ResourceCellText(const ProjectLimits& limits, std::int32_t table, int column) {
    const std::int64_t limit = Shown(table, At(limits.maxRows, table));
    const std::int64_t used = Shown(table, At(limits.recordCount, table));
    switch (column) {
        case 0: {
            std::string name = IntToIdentDef(table, "?", TableKindNames());
            if (IsSizeLimit(table)) name += ", КБ"_cp;
            return name;
        }
        case 1: return Format("%d / %d", used, limit);
        default: {
            double percent = 0;
            if (used != 0 && limit != 0) percent = std::max(1.0, static_cast<double>(used) * 100 / limit);
            return Format("%0.0f%%", percent);
        }
    }
}

int UsedBarWidth(const ProjectLimits& limits, std::int32_t table, int width) {
    const std::int64_t limit = Shown(table, At(limits.maxRows, table));
    if (limit == 0) return 0;
    const std::int64_t used = Shown(table, At(limits.recordCount, table));
    const auto part = static_cast<int>(std::lround(static_cast<double>(width) * used / limit));
    return std::clamp(part, 1, std::max(width, 1));
}

std::string LimitBoxText(const LimitArray& maxRows, std::int32_t table) {
    return std::to_string(Shown(table, At(maxRows, table)));
}

std::optional<std::int32_t> ParseLimitBox(std::string_view text, std::int32_t table) {
    const auto number = TryStrToInt(text);
    if (!number) return std::nullopt;
    if (!IsSizeLimit(table)) return number;
    const std::int64_t bytes = std::int64_t{*number} * kKilobyte;
    if (bytes > std::numeric_limits<std::int32_t>::max() || bytes < std::numeric_limits<std::int32_t>::min()) {
        return std::nullopt;
    }
    return static_cast<std::int32_t>(bytes);
}

std::string LimitBoxError(std::string_view text) {
    return InvalidIntegerText(text);
}

void RaiseLimits(ProjectLimits& limits, const LimitArray& edited) {
    for (int table = 0; table < kLimitSlots; ++table) {
        limits.maxRows[table] = std::max({edited[table], std::int32_t{1}, limits.recordNo[table]});
    }
}

std::int64_t MemoryEstimate(const LimitArray& maxRows) {
    const auto capacity = [&](std::int32_t table) { return maxRows[table] + 1; };
    SegmentHeader header{};
    header.version = kShmVersion;
    header.capacity = {.nodes = capacity(3),
                       .tasks = capacity(5),
                       .points = capacity(2),
                       .devices = capacity(4),
                       .statusBits = capacity(7),
                       .programs = capacity(8),
                       .schemes = capacity(9),
                       .media = capacity(10),
                       .aggregates = capacity(11),
                       .archives = capacity(12),
                       .users = capacity(13),
                       .severities = capacity(16),
                       .events = capacity(17),
                       .conditions = capacity(18)};
    header.programBlobSize = maxRows[208];
    header.schemeBlobSize = maxRows[209];
    header.mediaBlobSize = maxRows[210];

    header.type = SegmentType::Work;
    header.cfgTables = kConfigTables;
    header.blobTables = kBlobTables;
    header.varTables = kRuntimeTables;
    header.idxTables = {};
    const std::int64_t work = ShmGetSize(header);
    TablePointers tables;
    ShmGetPointers(header, tables);
    const std::int64_t queues =
        std::int64_t{LinkGetPointsQueueSize(tables)} + LinkGetHistoryQueueSize(tables) + LinkGetEventsQueueSize(tables);

    header.type = SegmentType::Conf;
    header.varTables = {};
    header.idxTables = kConfigTables;
    const std::int64_t conf = ShmGetSize(header);

    const std::int64_t points = std::int64_t{maxRows[2]} + 1;
    const std::int64_t events = std::int64_t{maxRows[17]} + 1;
    return work + conf + 20 * (points + 8) + queues + 188 * points + 28 * points + 228 * (34 * points + events);
}

std::string MemoryEstimateText(const LimitArray& maxRows) {
    return Format("%d МБ"_cp, MemoryEstimate(maxRows) / (1024 * 1024));
}

}  // namespace velmora
