// The tie between a point and a row of the device tree, and the rules by which a task makes such ties.
// An input or a diagnostic point names its row; an output is named by the row that it is written to.
#pragma once

#include <limits>
#include <optional>
#include <string_view>

#include "core/points/point_io.h"
#include "core/shm/segment.h"
#include "runtime/io/frame/chain_matcher.h"

namespace velmora {

struct LinkRules {
    std::string_view family;  // in "Not enough memory to allocate 5 <family> points"
    bool outputs = false;
    bool diagnostics = true;
    bool anyPointType = false;         // else only input and output points exchange values
    bool pointGivesDirection = false;  // input and diagnostic points link as what they are, whatever the row
    int infoLevel = std::numeric_limits<int>::min();  // points below it are disabled
    std::string_view faultText = "address error";     // in "Point 3 disabled: linked device 7 <faultText>"
    std::string_view faultVerb = "disabled";          // of a configuration error, in place of "disabled" there
    int faultLevel = kLogInfo;                        // of that line

    bool ExchangesValues(const PointRecord& point) const;

    // Input, Diagnostic or None: how a point is linked to the row that it names.
    IoType DirectionOf(const PointRecord& point, const RowVerdict& row) const;
};

struct PointLink {
    int pointNo = 0;
    IoType direction = IoType::None;
    PointStatusWord status;  // ConfigError or IoDisabled until the next rebuild, or IoError after a failed write
    PointRuntime* runtime = nullptr;
    PointIOData io;
    int deviceNo = 0;
    // An output whose last write was not taken before a rebuild: its I/O error stays until one is.
    bool owed = false;

    // Prepares the conversion, and disables the link for what is wrong with its row or its point.
    void Prepare(const TablePointers& tables, int deviceNo, const RowVerdict& row, const LinkRules& rules);

    // "Point 3 disabled: linked <part> create error"
    void DisableForLackOf(std::string_view part);

    bool Enabled() const { return !status.HasAny(PointStatus::ConfigError | PointStatus::IoDisabled); }

    // For dumps: the last value in engineering units; "input", "output" or "diagnostic"; the line of a disabled link.
    double LastValue() const { return io.previousValue; }
    std::string_view DirectionName() const;
    void DumpDisabled() const;
};

// What a device has for an input. Without a value only the point's status changes.
struct Reading {
    std::optional<double> value;
    PointStatusWord status = {};

    static Reading Failed() { return {std::nullopt, PointStatus::IoError}; }
    static Reading Of(double value, bool good) { return good ? Reading{value} : Failed(); }
};

struct LinkCounts {
    int inputs = 0;  // the first three include disabled links
    int outputs = 0;
    int diagnostics = 0;
    int disabled = 0;

    void Add(const PointLink& link);

    // The line with which the points of an I/O task's dump begin.
    void Dump(const LinkRules& rules) const;
};

}  // namespace velmora
