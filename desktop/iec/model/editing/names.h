// What a name already denotes, and free names for new objects. Letter case is ignored.
// A name that is taken gets the separator and a number, within the length that its kind of object allows.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "desktop/iec/model/editing/editor_defaults.h"
#include "desktop/iec/model/language/enumerations.h"

namespace velmora {

class IUnitDiagram;
class TCustomUnitContainer;
class TProgram;

// Nothing for a name that is free in that scope.
std::optional<IecNameKind> GetEmbeddedNameKind(std::string_view name);
std::optional<IecNameKind> GetLibraryNameKind(std::string_view name);
std::optional<IecNameKind> GetUnitNameKind(std::string_view name, const TProgram& program, bool skipMembers = false);
std::optional<IecNameKind> GetFunctionNameKind(std::string_view name, const TCustomUnitContainer& function);
std::optional<IecNameKind> GetBlockNameKind(std::string_view name, const TCustomUnitContainer& block);

struct TNameNumbering {
    int first = NameSettings().NewNameIndex;
    std::string separator = NameSettings().NewNameSeparator;
};

// The program may be null.
std::string MakeUniqueTypeName(std::string_view base, const TProgram* program, const TNameNumbering& numbering = {});
std::string MakeUniqueUnitName(std::string_view base, const TProgram* program, const TNameNumbering& numbering = {});
std::string MakeUniqueEnumName(std::string_view base, const TProgram* program, const TStringList& siblings,
                               const TNameNumbering& numbering = {});
// For a member of that unit. A function's or block's may hide a global variable or constant.
std::string MakeUniqueConstName(std::string_view base, const TCustomUnitContainer& unit,
                                const TNameNumbering& numbering = {});
std::string MakeUniqueVarName(std::string_view base, TVarClass varClass, const TCustomUnitContainer& unit,
                              const TNameNumbering& numbering = {});
// It ends with ":".
std::string MakeUniqueLabelName(std::string_view base, const IUnitDiagram& diagram,
                                const TNameNumbering& numbering = {});

}  // namespace velmora
