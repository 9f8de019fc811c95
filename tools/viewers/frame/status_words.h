// Point status words as the user reads and writes them: "MASK EMUL ", "+FALSE", "10:-0x80".
// The aliases are the viewers' own and do not follow a project's table of status bits.
#pragma once

#include "core/records/point_status.h"
#include "tools/viewers/frame/tool_options.h"

namespace velmora {

std::string StatusText(PointStatusWord status, const Style& style);

struct StatusChange {
    enum class Kind { Replace, Set, Clear };  // written without a sign, with '+' and with '-'

    PointStatusWord AppliedTo(PointStatusWord status) const;

    Kind kind = Kind::Replace;
    PointStatusWord bits{};
};

std::optional<StatusChange> ParseStatusChange(std::string_view text);

// What the options -w and -s ask to be written.
struct PointWrite {
    void TakeValueAndStatus(const ToolOptions& line);
    void TakeStatus(const ToolOptions& line);

    std::optional<double> value;
    std::optional<StatusChange> status;
};

}  // namespace velmora
