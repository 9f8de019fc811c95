#include "desktop/workbench/iec_editor/declarations/unit_names.h"

#include "desktop/iec/model/editing/names.h"
#include "desktop/workbench/iec_editor/window/notify_codes.h"
#include "platform/base/collation.h"
#include "platform/base/format.h"
#include "platform/base/strings.h"
#include "platform/os/cp1251.h"

namespace velmora {

bool IsBlockUnit(const TCustomUnitContainer& unit) {
    return dynamic_cast<const TBlock*>(&unit) != nullptr;
}

std::string_view UnitWordOf(const TCustomUnitContainer& unit) {
    return IsBlockUnit(unit) ? "функционального блока"_cp : "функции"_cp;
}

TNameFault CheckNewUnitName(const TCustomUnitContainer& unit, std::string_view name) {
    if (TNameFault fault = IsBlockUnit(unit) ? CheckBlockName(name) : CheckFunctionName(name)) return fault;
    const std::string upper = ToUpper(name);
    if (const std::optional<IecNameKind> kind = GetEmbeddedNameKind(name)) {
        if (*kind == IecNameKind::ReservedWord) {
            return Format("Нельзя использовать имя \"%s\" для %s, так как \"%s\" является зарезервированным словом."_cp,
                          upper, UnitWordOf(unit), upper);
        }
        return Format("Нельзя использовать имя \"%s\" для %s, так как уже существует %s с таким именем"_cp, upper,
                      UnitWordOf(unit), IdentKindToStr(*kind));
    }
    if (EqualsNoCase(name, unit.GetProgramName())) return std::nullopt;
    const TProgram* const program = GetOwnerProgram(unit);
    if (program == nullptr) return std::nullopt;
    if (const std::optional<IecNameKind> kind = GetUnitNameKind(name, *program)) {
        return Format("Нельзя использовать имя \"%s\" для %s, так как уже существует %s с таким именем"_cp, upper,
                      UnitWordOf(unit), IdentKindToStr(*kind));
    }
    return std::nullopt;
}

TNameFault CheckReplacedUnitName(const TCustomUnitContainer& unit, std::string_view name) {
    if (TNameFault fault = IsBlockUnit(unit) ? CheckBlockName(name) : CheckFunctionName(name)) return fault;
    if (EqualsNoCase(name, unit.GetProgramName())) return std::nullopt;
    const std::optional<IecNameKind> embedded = GetEmbeddedNameKind(name);
    if (embedded == IecNameKind::ReservedWord) {
        return Format(
            "Имя %s является зарезервированным словом и не может быть использовано в качестве имени единицы "
            "исполнения."_cp,
            name);
    }
    const TProgram* const program = GetOwnerProgram(unit);
    std::optional<IecNameKind> kind = embedded;
    if (!kind && program != nullptr) kind = GetUnitNameKind(name, *program);
    if (kind) return Format("Уже существует %s с именем %s."_cp, IdentKindToStr(*kind), name);
    return std::nullopt;
}

void RenameUnit(TCustomUnitContainer& unit, std::string_view name, TObject* sender) {
    unit.SetProgramName(name);
    if (TProgram* const program = GetOwnerProgram(unit)) {
        RenameUnitType(*program, static_cast<IecTypeNo>(unit.GetUnitId()), name);
    }
    const TUnitChangeRecord record{.kind = TUnitChangeKind::InterfaceChanged};
    NotifyUnits(sender, unit.Template(), UnitNotifyCode::DeclarationsChanged, &record);
    NotifyUnits(sender, &unit, UnitNotifyCode::UnitRenamed);
    if (IsBlockUnit(unit)) NotifyUnits(sender, nullptr, UnitNotifyCode::RepaintDeclarations);
}

}  // namespace velmora
