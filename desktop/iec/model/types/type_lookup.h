// The process-wide list of types, and the look-ups that try a unit's types, then the libraries', then that list.
// `unit` is normally the program, which holds the types of all its units; it may be null. A miss gives null.
#pragma once

#include <string_view>
#include <vector>

#include "desktop/iec/model/types/type_list.h"

namespace velmora {

class TBlock;
class TCustomUnitContainer;

// The basic types, and one type for each library unit.
TTypeList& GetTypeList();
void CreateBasicTypes();

TDataType* FindTypeByNo(IecTypeNo typeNo, const TCustomUnitContainer* unit);
TDataType* FindTypeByName(std::string_view name, const TCustomUnitContainer* unit);
TDataType* FindTypeByMark(std::string_view mark, const TCustomUnitContainer* unit);
// As an object sees it: from the program that owns the object, if any.
TDataType* FindTypeSeenFrom(const TComponent& object, IecTypeNo typeNo);
// What a unit of that kind sees. By name, a user's unit sees nothing without `unit`.
TDataType* FindTypeByNoForKind(IecTypeNo typeNo, const TCustomUnitContainer* unit, TUnitKind kind);
TDataType* FindTypeByNameForKind(std::string_view name, const TCustomUnitContainer* unit, TUnitKind kind);

// The user's function block that a type of class tcBlock stands for.
TBlock* FindBlockUnitOfType(const TDataType& type);
bool IsTypeNoUsed(IecTypeNo typeNo, const TCustomUnitContainer* unit);

// What editors offer: the visible types that are no blocks, global ones first. The second adds them to a list as
// "name", or as "name = definition", each with its type as the object.
std::vector<TDataType*> CollectTypes(const TCustomUnitContainer* unit, const TDataType* leaveOut = nullptr);
void CollectTypesForDerived(TStringList& names, const TCustomUnitContainer* unit, bool withDefinitions,
                            const TDataType* leaveOut = nullptr);

bool IsNegatableDataType(const TDataType* type);
bool IsNegatableType(IecTypeNo typeNo, const TCustomUnitContainer* unit);
void FillPinNegationChoices(const TDataType* type, bool isBlock, bool isInput, TStringList& choices);
void FillPinNegationChoicesByNo(IecTypeNo typeNo, const TCustomUnitContainer* unit, bool isBlock, bool isInput,
                                TStringList& choices);

}  // namespace velmora
