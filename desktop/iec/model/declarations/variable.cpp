#include "desktop/iec/model/declarations/variable.h"

#include "desktop/iec/model/language/messages.h"
#include "desktop/iec/model/types/type_lookup.h"
#include "desktop/iec/model/units/program.h"
#include "desktop/iec/model/values/value_text.h"
#include "platform/base/format.h"
#include "platform/components/class_builder.h"
#include "platform/components/update_bracket.h"

namespace velmora {
namespace {

// Nothing if the type is not of the class that the variable expects.
std::optional<std::string> DeclaredValueText(const TCustomInitValue& value, TTypeClass typeClass,
                                             const TDataType* type) {
    if (type == nullptr || type->TypeClass() != typeClass) return std::nullopt;
    const std::int32_t ordinal = value.GetOrdValue();
    if (const auto* const names = type->AsEnum(); names && ordinal >= 0 && ordinal < names->GetEnumValueCount()) {
        return names->GetEnumValueName(ordinal);
    }
    if (const auto* const range = type->AsSubrange()) {
        return range->InRange(ordinal) ? IntToIecStr(ordinal) : Format("%d (out of range)", ordinal);
    }
    if (const auto* const array = type->AsArray()) {
        return ArrayValuesToStr(array->Shape(), array->GetElementBasicTypeNo(), value.ArrayValues());
    }
    return std::nullopt;
}

}  // namespace

VELMORA_DESCRIBE(TCustomVar) {
    c.Property("IntCalcBase", &TCustomVar::IntCalcBase, &TCustomVar::SetIntCalcBase).Default(cbDec);
    c.Property("ObjectMark", &TCustomVar::ObjectMark, &TCustomVar::SetObjectMark);
    c.Property("PinParam", &TCustomVar::PinParam, &TCustomVar::SetPinParam).Default(TPinParam::None);
    c.Property("PointId", &TCustomVar::PointId, &TCustomVar::SetPointId).Default(0);
    c.Property("PointField", &TCustomVar::PointField, &TCustomVar::SetPointField).Default(0);
    c.Property("PointAccess", &TCustomVar::PointAccess, &TCustomVar::SetPointAccess).Default(0);
    c.Property("TypeClass", &TCustomVar::TypeClass, &TCustomVar::ReadTypeClass).Default(tcBasic);
    c.Property("TypeNo", &TCustomVar::TypeNo, &TCustomVar::SetTypeNo).Default(kLrealType);
    c.Property("VarClass", &TCustomVar::VarClass, &TCustomVar::SetVarClass).Stored(false);
    c.Property("VarName", &TCustomVar::VarName, &TCustomVar::SetVarName);
}

VELMORA_DESCRIBE(TEmbeddedVar) {}
VELMORA_DESCRIBE(TGlobalVar) {}
VELMORA_DESCRIBE(TLocalVar) {}
VELMORA_DESCRIBE(TInVar) {}
VELMORA_DESCRIBE(TOutVar) {}
VELMORA_DESCRIBE(TVarList) {}
VELMORA_DESCRIBE(TInVarList) {}
VELMORA_DESCRIBE(TOutVarList) {}
VELMORA_DESCRIBE(TLocalVarList) {}

void TCustomVar::Assign(const TPersistent& source) {
    const auto* const other = dynamic_cast<const TCustomVar*>(&source);
    if (other == nullptr || other == this) return;
    WithUpdate(*this, [&] {
        ReplaceTypeClass(other->TypeClass());
        pinParam_ = other->pinParam_;
        AssignDeclaration(*other);
    });
}

std::string TCustomVar::GetValueText() const {
    if (!NamesAType(TypeNo())) return std::string{kUnknownText};
    switch (TypeClass()) {
        case tcBasic: return BasicValueText().value_or("");
        case tcEnum:
        case tcSubrange:
        case tcArray:
            return DeclaredValueText(InitValue(), TypeClass(), FindType()).value_or(std::string{kUnknownText});
        default: return {};
    }
}

void TCustomVar::ReportClearedLinks() const {
    AddWarningMessage(Format("У переменной %s очищены привязки к точке"_cp, GetNamePath()));
}

Owned<TCustomVar> NewVar(TVarClass varClass) {
    switch (varClass) {
        case vcEmbedded: return NewOwned<TEmbeddedVar>();
        case vcGlobal: return NewOwned<TGlobalVar>();
        case vcLocal: return NewOwned<TLocalVar>();
        case vcIn: return NewOwned<TInVar>();
        case vcOut: return NewOwned<TOutVar>();
        default: return {};
    }
}

std::string VarClassBaseName(TVarClass varClass) {
    switch (varClass) {
        case vcEmbedded: return "EmbeddedVar";
        case vcGlobal: return "GlobalVar";
        case vcLocal: return "LocalVar";
        case vcIn: return "IN";
        case vcOut: return "OUT";
        default: return "Var";
    }
}

void TVarList::Assign(const TPersistent& source) {
    const auto* const other = dynamic_cast<const TVarList*>(&source);
    if (other != nullptr) CopyItems(*other, [](const TCustomVar& variable) { return NewVar(variable.VarClass()); });
}

int TVarList::AddVar(std::string_view name, TVarClass varClass, IecTypeNo typeNo) {
    const TCustomUnitTemplate* const unit = GetOwnerTemplate(*this);
    const TDataType* const type =
        FindTypeByNoForKind(typeNo, GetOwnerProgram(*this), unit != nullptr ? unit->UnitKind() : ukStd);
    if (type == nullptr) ThrowUnknownTypeNo(typeNo);

    Owned<TCustomVar> variable = NewVar(varClass);
    if (!variable) return -1;
    variable->SetVarName(name);
    variable->AssignType(type);
    if (type->AsArray()) variable->InitValue().SetArrayLen(type->AsArray()->GetElementCount());
    return Append(*variable.Detach());
}

int TVarList::AddVarObject(TCustomVar& variable) {
    return variable.Owner() == this ? -1 : Append(variable);
}

}  // namespace velmora
