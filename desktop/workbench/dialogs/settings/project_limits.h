// The project's resource limits: the rows of SYS_MAX_ROWS and SYS_IDNO_MAX by table number, the texts of the
// resources grid and the limit boxes, and the memory that a node's tables take when every limit is filled.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace velmora {

inline constexpr int kLimitSlots = 513;  // table numbers 0..512
using LimitArray = std::array<std::int32_t, kLimitSlots>;

struct ProjectLimits {
    LimitArray maxRows{}, recordCount{}, recordNo{};
};

// Table numbers above this are sizes in bytes, shown in KB.
inline constexpr std::int32_t kLastCountTable = 200;
constexpr bool IsSizeLimit(std::int32_t table) {
    return table > kLastCountTable;
}

// The rows of the resources grid, by table number.
inline constexpr std::int32_t kResourceTables[] = {2, 17, 18, 3, 4, 5, 8, 9, 10, 11, 12, 13, 208, 209, 210};

// The grid's cell: name, "used / limit" or the percent used.
std::string ResourceCellText(const ProjectLimits& limits, std::int32_t table, int column);
// The used part of the bar, in pixels of `width`; 0 for a row without a limit.
int UsedBarWidth(const ProjectLimits& limits, std::int32_t table, int width);

// A limit box's text, and the limit that a text stands for; none when it is not a decimal integer or does not fit
// the stored 32 bits (a KB box times 1024).
std::string LimitBoxText(const LimitArray& maxRows, std::int32_t table);
std::optional<std::int32_t> ParseLimitBox(std::string_view text, std::int32_t table);
// The conversion error shown at a refused box.
std::string LimitBoxError(std::string_view text);

// After the limits dialog: every limit at least 1 and at least the highest number in use.
void RaiseLimits(ProjectLimits& limits, const LimitArray& edited);

// Bytes of a node's work and configuration segments, queues and per-point tables with every limit filled.
std::int64_t MemoryEstimate(const LimitArray& maxRows);
// "N МБ".
std::string MemoryEstimateText(const LimitArray& maxRows);

}  // namespace velmora
