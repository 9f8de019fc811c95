// The rows of the variable and constant list grouped as its commands ask for them: items, sections, the places that
// take variables or constants, pins, and what a section makes of a new item.
#pragma once

#include <algorithm>
#include <initializer_list>

#include "desktop/iec/model/declarations/constant.h"
#include "desktop/iec/model/declarations/variable.h"
#include "desktop/workbench/iec_editor/declarations/variable_list_frame.h"

namespace velmora::variable_rows {

using RowKind = TfrUnitVarLists::RowKind;

inline bool In(RowKind kind, std::initializer_list<int> kinds) {
    return std::ranges::find(kinds, static_cast<int>(kind)) != kinds.end();
}

inline bool IsItemRow(RowKind kind) {
    return In(kind, {4, 6, 12, 14, 15, 18, 20, 32, 34, 37, 39});
}
inline bool IsVarRow(RowKind kind) {
    return In(kind, {4, 12, 14, 15, 18, 32, 34, 37});
}
inline bool IsConstRow(RowKind kind) {
    return In(kind, {6, 20, 39});
}
inline bool IsSectionRow(RowKind kind) {
    return In(kind, {2, 5, 11, 13, 16, 19, 31, 33, 35, 38});
}
// A section of variables or one of its rows.
inline bool IsVarPlace(RowKind kind) {
    return In(kind, {2, 4, 11, 12, 13, 14, 15, 16, 18, 31, 32, 33, 34, 35, 37});
}
inline bool IsConstPlace(RowKind kind) {
    return In(kind, {5, 6, 19, 20, 38, 39});
}
inline bool IsInputPlace(RowKind kind) {
    return In(kind, {11, 12, 31, 32});
}
inline bool IsOutputPlace(RowKind kind) {
    return In(kind, {13, 14, 15, 33, 34});
}
inline bool IsPinPlace(RowKind kind) {
    return IsInputPlace(kind) || IsOutputPlace(kind);
}
inline bool IsPinRow(RowKind kind) {
    return In(kind, {12, 14, 15, 32, 34});
}
inline bool IsFunctionPlace(RowKind kind) {
    return static_cast<int>(kind) >= 10 && static_cast<int>(kind) <= 20;
}
inline bool IsUnitPlace(RowKind kind) {
    return static_cast<int>(kind) >= 10 && static_cast<int>(kind) <= 39;
}
// All item rows but the function's result, which is never moved, cut or renamed by Replace.
inline bool IsMovableRow(RowKind kind) {
    return IsItemRow(kind) && kind != RowKind::FnResult;
}

// The row of an item that joins a section holding `present` items: a function's first output is its result.
inline RowKind ItemKindOf(RowKind section, int present = 1) {
    switch (section) {
        case RowKind::GlobalVars: return RowKind::GlobalVar;
        case RowKind::GlobalConsts: return RowKind::GlobalConst;
        case RowKind::FnInputs: return RowKind::FnInput;
        case RowKind::FnOutputs: return present == 0 ? RowKind::FnResult : RowKind::FnOutput;
        case RowKind::FnLocals: return RowKind::FnLocal;
        case RowKind::FnConsts: return RowKind::FnConst;
        case RowKind::BlInputs: return RowKind::BlInput;
        case RowKind::BlOutputs: return RowKind::BlOutput;
        case RowKind::BlLocals: return RowKind::BlLocal;
        case RowKind::BlConsts: return RowKind::BlConst;
        default: return RowKind::None;
    }
}

// The classes of the items that a section holds.
inline TVarClass VarClassOf(RowKind section) {
    if (section == RowKind::GlobalVars) return vcGlobal;
    if (IsInputPlace(section)) return vcIn;
    if (IsOutputPlace(section)) return vcOut;
    if (In(section, {16, 35})) return vcLocal;
    return vcNone;
}
inline TConstClass ConstClassOf(RowKind section) {
    if (section == RowKind::GlobalConsts) return ccGlobal;
    if (In(section, {19, 38})) return ccLocal;
    return ccNone;
}

}  // namespace velmora::variable_rows
