// Makes the data segment of a unit from its declarations; compiler.h describes the layout.
// Entries keep their whole names: only the image cuts them.
#pragma once

#include "desktop/iec/compiler/core/compiler.h"

namespace velmora {

// The program's is the global segment. Throws for a variable of an unknown type.
TDataSegment BuildUnitSegment(const TCustomUnitTemplate& unit, const TCompileTypes& types);

TDataSegmentVar NewSegmentVar(TVarClass varClass, std::string_view name, IecTypeNo typeNo, TTypeClass typeClass);
// With the declaration's initial value and its binding to a point.
TDataSegmentVar DeclaredSegmentVar(const TCustomDeclaration& declaration, TVarClass varClass,
                                   const TCompileTypes& types);

// Only the bytes of the type's width; zero for a type without values.
TIecValue CopyTypedValue(const TIecValue& value, IecTypeNo typeNo);

inline bool IsBoundToPoint(const TDataSegmentVar& entry) {
    return entry.pointId > 0 && entry.pointField != 0 && entry.pointAccess != 0;
}

}  // namespace velmora
