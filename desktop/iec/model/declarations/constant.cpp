#include "desktop/iec/model/declarations/constant.h"

#include "desktop/iec/model/language/messages.h"
#include "desktop/iec/model/types/data_type.h"
#include "platform/base/format.h"
#include "platform/components/class_builder.h"

namespace velmora {

VELMORA_DESCRIBE(TCustomConst) {
    c.Property("TypeNo", &TCustomConst::TypeNo, &TCustomConst::SetTypeNo).Default(kLrealType);
    c.Property("TypeClass", &TCustomConst::TypeClass, &TCustomConst::ReadTypeClass).Default(tcBasic);
    c.Property("ConstClass", &TCustomConst::ConstClass, &TCustomConst::SetConstClass).Stored(false);
    c.Property("ConstName", &TCustomConst::ConstName, &TCustomConst::SetConstName);
    c.Property("IntCalcBase", &TCustomConst::IntCalcBase, &TCustomConst::SetIntCalcBase).Default(cbDec);
    c.Property("ObjectMark", &TCustomConst::ObjectMark, &TCustomConst::SetObjectMark);
    c.Property("PointId", &TCustomConst::PointId, &TCustomConst::SetPointId).Default(0);
    c.Property("PointField", &TCustomConst::PointField, &TCustomConst::SetPointField).Default(0);
    c.Property("PointAccess", &TCustomConst::PointAccess, &TCustomConst::SetPointAccess).Default(0);
}

VELMORA_DESCRIBE(TEmbeddedConst) {}
VELMORA_DESCRIBE(TGlobalConst) {}
VELMORA_DESCRIBE(TLocalConst) {}
VELMORA_DESCRIBE(TConstList) {}

TCustomConst::TCustomConst(TConstClass constClass, IecTypeNo typeNo) : constClass_{constClass} {
    ReplaceTypeNo(typeNo);
}

void TCustomConst::Assign(const TPersistent& source) {
    const auto* const other = dynamic_cast<const TCustomConst*>(&source);
    if (other != nullptr && other != this) AssignDeclaration(*other);
}

void TCustomConst::SetPointAccess(IecPointAccess access) {
    if (access == 0 || access == kPointAccessRead) Inherited::SetPointAccess(access);
}

std::string TCustomConst::GetValueText() const {
    return BasicValueText().value_or(std::string{kUnknownText});
}

void TCustomConst::CheckTypeIsAllowed(const TDataType& type) const {
    if (type.TypeClass() == tcBasic) return;
    throw Exception{Format("Тип данных %s (%d) не является базовым"_cp, type.TypeName(), type.TypeNo())};
}

void TCustomConst::ReportClearedLinks() const {
    AddWarningMessage(Format("У константы %s очищены привязки к точке"_cp, GetNamePath()));
}

Owned<TCustomConst> NewConst(TConstClass constClass) {
    switch (constClass) {
        case ccEmbedded: return NewOwned<TEmbeddedConst>();
        case ccGlobal: return NewOwned<TGlobalConst>();
        case ccLocal: return NewOwned<TLocalConst>();
        default: return {};
    }
}

std::string ConstClassBaseName(TConstClass constClass) {
    switch (constClass) {
        case ccEmbedded: return "EmbeddedConst";
        case ccGlobal: return "GlobalConst";
        case ccLocal: return "LocalConst";
        default: return "Const";
    }
}

void TConstList::Assign(const TPersistent& source) {
    const auto* const other = dynamic_cast<const TConstList*>(&source);
    if (other != nullptr)
        CopyItems(*other, [](const TCustomConst& constant) { return NewConst(constant.ConstClass()); });
}

int TConstList::AddNewConst(std::string_view name, IecTypeNo typeNo, TConstClass constClass) {
    Owned<TCustomConst> constant = NewConst(constClass);
    if (!constant) return -1;
    constant->SetTypeNo(typeNo);
    constant->SetConstName(name);
    return Append(*constant.Detach());
}

int TConstList::AddConst(TCustomConst& constant) {
    return constant.Owner() == this ? IndexOfItem(&constant) : Append(constant);
}

}  // namespace velmora
