// The project's points as a debugged program sees them: each row of the points table becomes the record of its
// point number in the debugger's tables, with the limits that follow from the cycle size and its start value.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "desktop/workbench/iec_editor/debug/debug_vm.h"

namespace velmora {

// A row of the points table, by its columns.
struct TDebugPointRow {
    std::int32_t pointNo = 0;
    std::int32_t pointId = 0;
    std::int32_t idno = 0;
    std::int32_t ioType = 0;
    std::int32_t daType = 0;
    std::int32_t fArchive = 0;
    std::int32_t fAbRepl = 0;
    std::int32_t fAbCompare = 0;
    std::int32_t fAbCheck = 0;
    std::int32_t fAbMono = 0;  // 1 or 2: the point lives on one computer of a pair
    double euMin = 0;
    double euMax = 0;
    std::int32_t func1 = 0;
    double startValue = 0;
    double grLimit = 0;
    double deadband = 0;
    double zoneOb = 0;
    double zoneKz = 0;
    std::int32_t infoLevel = 0;
    double hhhLimit = 0;
    double hhLimit = 0;
    double hLimit = 0;
    double nhLimit = 0;
    double nlLimit = 0;
    double lLimit = 0;
    double llLimit = 0;
    double lllLimit = 0;
    std::int32_t statFalseSet = 0;
    std::int32_t statFalseClr = 0;
    std::int32_t statControl = 0;
    std::int32_t grantLevel = 0;
    std::uint32_t grantMask = 0;
    std::string pointName;
    std::string description;
    std::string euUnits;
    std::string euFormat;
};

// Fills the records of the rows' point numbers and gives every point its start value. Gives the point numbers that
// lie outside the tables, whose rows are left out.
std::vector<std::int32_t> FillPointTables(DebugPointTables& tables, std::span<const TDebugPointRow> rows,
                                          std::int32_t cycleSizeMs);

}  // namespace velmora
