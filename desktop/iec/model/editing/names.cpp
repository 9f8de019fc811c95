#include "desktop/iec/model/editing/names.h"

#include <functional>

#include "desktop/iec/model/catalogue/catalogue.h"
#include "desktop/iec/model/language/identifiers.h"
#include "desktop/iec/model/language/tokens.h"
#include "desktop/iec/model/types/type_lookup.h"
#include "desktop/iec/model/units/diagram.h"
#include "desktop/iec/model/units/program.h"
#include "platform/base/format.h"

namespace velmora {
namespace {

using Kind = IecNameKind;
using IsTaken = std::function<bool(const std::string& name)>;

bool NamesADataType(const TTypeList& types, std::string_view name) {
    const TDataType* const type = types.FindByName(name);
    return type != nullptr && type->TypeClass() != tcBlock;
}

// The kinds of a unit's members follow that of its own name, in this order.
enum class Member { OwnName, Const, Input, Output, Local };

std::optional<Member> FindMember(std::string_view name, const TCustomUnitTemplate& unit) {
    if (unit.Consts().ContainsName(name)) return Member::Const;
    if (EqualsNoCase(name, unit.UnitName())) return Member::OwnName;
    if (unit.Locals().ContainsName(name)) return Member::Local;
    if (unit.Inputs().ContainsName(name)) return Member::Input;
    if (unit.Outputs().ContainsName(name)) return Member::Output;
    return std::nullopt;
}

std::optional<Kind> MemberKind(std::string_view name, const TCustomUnitContainer& unit, Kind inLibrary,
                               Kind inProgram) {
    const auto member = unit.Template() != nullptr ? FindMember(name, *unit.Template()) : std::nullopt;
    if (!member) return std::nullopt;
    const Kind ownName = GetOwnerProgram(unit) != nullptr ? inProgram : inLibrary;
    return static_cast<Kind>(static_cast<int>(ownName) + static_cast<int>(*member));
}

bool IsTakenGlobally(std::string_view name, const TProgram* program, bool skipMembers = false) {
    return GetEmbeddedNameKind(name) || GetLibraryNameKind(name) ||
           (program != nullptr && GetUnitNameKind(name, *program, skipMembers));
}

// `ending` follows the number.
std::string MakeUniqueName(std::string_view stem, std::size_t maxLength, const TNameNumbering& numbering,
                           const IsTaken& isTaken, std::string_view ending = {}) {
    std::string name = AppendSuffixLimited(stem, ending, maxLength);
    for (std::int64_t number = numbering.first; !name.empty() && isTaken(name); ++number) {
        name = AppendSuffixLimited(stem, Format("%s%d%s", numbering.separator, number, ending), maxLength);
    }
    return name;
}

std::string MakeUniqueMemberName(std::string_view stem, const TCustomUnitContainer& unit,
                                 const TNameNumbering& numbering) {
    const auto* const self = dynamic_cast<const TProgram*>(&unit);
    const TCustomUnitTemplate* const members = unit.Template();
    return MakeUniqueName(stem, kMaxMemberNameLength, numbering, [&](const std::string& name) {
        if (self != nullptr) return IsTakenGlobally(name, self);
        if (IsTakenGlobally(name, GetOwnerProgram(unit), true)) return true;
        return members != nullptr && (FindUnitVar(*members, name) || FindUnitConst(*members, name));
    });
}

const std::string& VarPrefix(TVarClass varClass) {
    const TNameSettings& settings = NameSettings();
    switch (varClass) {
        case vcGlobal: return settings.FirstCharGlobal;
        case vcLocal: return settings.FirstCharLocal;
        case vcIn: return settings.FirstCharIn;
        case vcOut: return settings.FirstCharOut;
        default: return settings.FirstCharVar;
    }
}

}  // namespace

std::optional<IecNameKind> GetEmbeddedNameKind(std::string_view name) {
    if (GetDictionary().IsReservedWord(name)) return Kind::ReservedWord;
    if (NamesADataType(GetTypeList(), name)) return Kind::EmbeddedType;
    if (GetTypeList().HasEnumValue(name)) return Kind::EmbeddedEnumValue;
    if (GetConstList().ContainsName(name)) return Kind::EmbeddedConst;
    if (IsStdFunctionName(name)) return Kind::EmbeddedFunction;
    if (IsStdBlockName(name)) return Kind::EmbeddedBlock;
    return std::nullopt;
}

std::optional<IecNameKind> GetLibraryNameKind(std::string_view name) {
    const TLibraries& libraries = GetLibraries();
    if (NamesADataType(libraries.Types(), name)) return Kind::LibraryType;
    if (libraries.Types().HasEnumValue(name)) return Kind::LibraryEnumValue;
    if (libraries.Consts().ContainsName(name)) return Kind::LibraryConst;
    return std::nullopt;
}

std::optional<IecNameKind> GetUnitNameKind(std::string_view name, const TProgram& program, bool skipMembers) {
    if (NamesADataType(program.Types(), name)) return Kind::GlobalType;
    if (program.Types().HasEnumValue(name)) return Kind::GlobalEnumValue;
    if (!skipMembers && program.Template()->Consts().ContainsName(name)) return Kind::GlobalConst;
    if (EqualsNoCase(name, program.GetProgramName())) return Kind::Program;
    if (program.HasFunction(name)) return Kind::GlobalFunction;
    if (program.HasBlock(name)) return Kind::GlobalBlock;
    if (!skipMembers && program.Template()->Locals().ContainsName(name)) return Kind::GlobalVar;
    return std::nullopt;
}

std::optional<IecNameKind> GetFunctionNameKind(std::string_view name, const TCustomUnitContainer& function) {
    return MemberKind(name, function, Kind::LibFunctionName, Kind::UserFunctionName);
}

std::optional<IecNameKind> GetBlockNameKind(std::string_view name, const TCustomUnitContainer& block) {
    return MemberKind(name, block, Kind::LibBlockName, Kind::UserBlockName);
}

std::string MakeUniqueTypeName(std::string_view base, const TProgram* program, const TNameNumbering& numbering) {
    return MakeUniqueName(MakeIdentifier(base, NameSettings().FirstCharType), kMaxTypeNameLength, numbering,
                          [&](const std::string& name) { return IsTakenGlobally(name, program); });
}

std::string MakeUniqueUnitName(std::string_view base, const TProgram* program, const TNameNumbering& numbering) {
    return MakeUniqueName(MakeIdentifier(base, NameSettings().FirstCharUnit), kMaxUnitNameLength, numbering,
                          [&](const std::string& name) { return IsTakenGlobally(name, program); });
}

std::string MakeUniqueEnumName(std::string_view base, const TProgram* program, const TStringList& siblings,
                               const TNameNumbering& numbering) {
    const auto isTaken = [&](const std::string& name) {
        return IsTakenGlobally(name, program) || siblings.IndexOf(name) >= 0;
    };
    return MakeUniqueName(MakeIdentifier(base, NameSettings().FirstCharEnum), kMaxMemberNameLength, numbering, isTaken);
}

std::string MakeUniqueConstName(std::string_view base, const TCustomUnitContainer& unit,
                                const TNameNumbering& numbering) {
    return MakeUniqueMemberName(MakeIdentifier(base, NameSettings().FirstCharConst), unit, numbering);
}

std::string MakeUniqueVarName(std::string_view base, TVarClass varClass, const TCustomUnitContainer& unit,
                              const TNameNumbering& numbering) {
    return MakeUniqueMemberName(MakeIdentifier(base, VarPrefix(varClass)), unit, numbering);
}

std::string MakeUniqueLabelName(std::string_view base, const IUnitDiagram& diagram, const TNameNumbering& numbering) {
    const auto isTaken = [&](const std::string& name) { return diagram.HasLabel(name); };
    return MakeUniqueName(base, kMaxMemberNameLength, numbering, isTaken, ":");
}

}  // namespace velmora
