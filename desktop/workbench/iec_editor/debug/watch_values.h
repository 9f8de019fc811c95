// The texts and edits of what the watch panel shows of a debugged program: a variable's value as typed by the user,
// the cells of the private point tables by point field, and the retained records of the private retention image.
// A text that will not do throws Exception with the message for the user, and nothing is written.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/points/point_fields.h"
#include "desktop/workbench/iec_editor/debug/debugger.h"

namespace velmora {

// The watch grid's columns of the points, in their order, each with its point field.
struct TPointColumn {
    std::string_view caption;
    int field;
};
extern const TPointColumn kPointColumns[36];
// Of the retention grid.
extern const TPointColumn kRetentionColumns[6];

// A point value of the point's data type: BOOL as FALSE or TRUE, TIME and DATE_AND_TIME in the library's forms.
std::string PointValueText(TBasicType dataType, double value);
// Reads what PointValueText writes, and for BOOL any 32-bit integer.
double ParsePointValue(TBasicType dataType, std::string_view text);

// The text of a point grid cell; row 0 and rows outside the tables show only their number, or nothing.
std::string PointCellText(const DebugPointTables& tables, int pointNo, int field);
bool IsPointCellEditable(const DebugPointTables& tables, int pointNo, int field);
// The picture of a point's row in the watch images: 1 for none, then one for each input/output type 1 to 4 of
// BOOL points from 2, of integers from 6, of reals from 10 and of times and dates from 14.
int PointImageIndex(const DebugPointTables& tables, int pointNo);
// The run-time status (43) or value (44) of the point.
void SetPointCell(DebugPointTables& tables, int pointNo, int field, std::string_view text);

// The retained record of the point as the retention grid shows it.
std::string RetentionCellText(TDebugger& debugger, int pointNo, int field);
bool IsRetentionCellEditable(TDebugger& debugger, int pointNo, int field);
// A non-empty status or value is retained, an empty one forgotten. A point without a slot changes nothing.
void SetRetentionCell(TDebugger& debugger, int pointNo, int field, std::string_view text);

// Whether the value of variable `index` of a segment can be typed in; function block instances and the first four
// variables and the "%" ones cannot.
bool IsVarEditable(const TDebugSegment& segment, int index);
// The cell's value bytes from the text; its state and flag bytes stay.
void WriteVarValue(std::string_view text, VmCell& cell, const TDebugVarName& variable, const TDebugTypeRecord& type);

// "0:00004" for variable 4 of the global segment.
std::string VarAddressText(int segment, int index);
// "unknown", "Регистр" for a temporary, else its type's name.
std::string VarTypeText(const TDebugger& debugger, const TDebugVarName& variable, int index);

}  // namespace velmora
