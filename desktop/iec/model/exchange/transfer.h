// Collecting what a copied type, constant or variable needs, each type after those it is built from; and preparing
// pasted objects for the program that receives them. No list here owns its objects.
#pragma once

#include <span>
#include <unordered_map>
#include <vector>

#include "desktop/iec/model/exchange/exchange_info.h"
#include "desktop/iec/model/units/unit.h"

namespace velmora {

using TDataTypes = std::vector<TDataType*>;

// Each appends to `exported`, and records the kinds in `info`. A class that cannot be exported, and a type that is
// not found, throw.
void AddExportObject(TComponentList& exported, TComponent* object, TIecExchangeInfo& info);
void AddExportObjects(TComponentList& exported, std::span<TComponent* const> objects, TIecExchangeInfo& info);
void CollectTypeExport(TDataType& type, TComponentList& exported, TIecExchangeInfo& info);
void CollectConstExport(TCustomConst& constant, TComponentList& exported, TIecExchangeInfo& info);
void CollectVarExport(TCustomVar& variable, TComponentList& exported, TIecExchangeInfo& info);

void AddUniqueType(TDataTypes& types, TDataType& type);
// An array's element type comes first; a block's type is not added.
void AddTypeWithDeps(TDataTypes& types, TDataType& type);
// Also adds the ancestors of the derived ones.
void SortTypesByDependency(TDataTypes& types);
// Bit 0 if the first is derived, bit 1 if the second is.
int CompareTypeDerivation(const TDataType& first, const TDataType& second);

// A pasted transfer holds the info at position 0, and then the objects.
void SetTypesRequireInsert(const TDataTypes& types, bool required);
void CollectTypeAncestors(std::span<TComponent* const> transfer, int position);
// Changes the references to a type from that position on, but not the type's own number.
void ReplaceTypeNo(std::span<TComponent* const> transfer, int firstPosition, IecTypeNo oldNo, IecTypeNo newNo);
// The numbers that the types and blocks of a transfer were given in the program that took them over.
using TTypeNoMap = std::unordered_map<IecTypeNo, IecTypeNo>;
// Each reference of the object that the map names is changed once, so that a new number that happens to be the old
// number of another type is left alone.
void ReplaceTypeNos(TComponent& object, const TTypeNoMap& numbers);
// The list takes the type over, under the first free number from `start` and with a new mark; throws when no number
// is free.
void AddTypeWithNewNo(TDataType& type, std::string_view name, TTypeList& list, IecTypeNo start);

}  // namespace velmora
