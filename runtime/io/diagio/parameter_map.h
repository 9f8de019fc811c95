// What a point of a diagnostics group reads: a value of the node's diagnostic area or of the work cycle, and whether
// it is valid. Groups and their highest parameter numbers are data.
#pragma once

#include "core/points/point_io.h"
#include "core/records/node_diagnostic.h"
#include "core/records/segment_header.h"

namespace velmora::diag {

enum class Group {
    Runtime = 220,
    Drive = 221,
    Memory = 222,
    Network = 223,
    Ups = 224,
    System = 225,
    Io = 226,
    Errors = 227,
    Processor = 230,
};

// -1 for a hardware type that is no group.
int HighestParameter(int hwType);
std::string_view GroupName(Group group);

struct ParameterValue {
    double value = 0;
    bool valid = false;
};

ParameterValue DiagDecodeParam(const NodeDiagnostic& area, const SegmentHeader& header, Group group, int number,
                               int parameter);

}  // namespace velmora::diag
