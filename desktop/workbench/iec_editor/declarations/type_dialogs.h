// The four dialogs of a data type: array, enumeration, subrange and derived type. Each edits a working copy of the
// type's body, and only OK stores it back with the name (and for a derived type the parent); Cancel leaves the type
// as it was. The dialogs never insert, delete or renumber types and announce nothing: the type list does that.
#pragma once

#include <cstdint>

namespace velmora {

class TDataType;
class TProgram;

enum class TTypeDialogMode : std::uint8_t {
    New = 0,     // "Новый тип данных": name, structure, values
    Params = 1,  // "Параметры типа данных": the same
    InitValues = 2,  // "Начальные значения типа данных": values only, as far as the dialog allows
};

// Each throws, without showing anything, for a type that is missing or of another class. `program` is none for a
// library type. True when the dialog closed with OK.
bool ExecuteArrayTypeDlg(TTypeDialogMode mode, TProgram* program, TDataType* type);
bool ExecuteEnumTypeDlg(TTypeDialogMode mode, TProgram* program, TDataType* type);
bool ExecuteSubrangeTypeDlg(TTypeDialogMode mode, TProgram* program, TDataType* type);
bool ExecuteDerivedTypeDlg(TTypeDialogMode mode, TProgram* program, TDataType* type);

// The derived type dialog for a type with a parent, else the dialog of its class. False, showing nothing, for a
// class that has none.
bool ExecuteTypeDialog(TTypeDialogMode mode, TProgram* program, TDataType& type);
bool HasTypeDialog(const TDataType& type);

}  // namespace velmora
