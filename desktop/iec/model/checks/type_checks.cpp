// The declaration checks of data types: missing ones, empty ones, and blocks where none may be.
#include "desktop/iec/model/checks/findings.h"
#include "desktop/iec/model/units/program.h"

namespace velmora {
namespace {

bool CheckUnits(const TProgram& program, bool (TCustomContainer::*check)() const) {
    bool failed = false;
    for (const TCustomUnitContainer* const unit : program.Units()) failed |= (unit->*check)();
    return failed;
}

// `role` begins the message.
bool RefuseBlocks(const TCustomUnitContainer& unit, TVarList& (TCustomUnitTemplate::*list)() const,
                  std::string_view role) {
    if (unit.Template() == nullptr) return false;
    Findings findings;
    for (const TCustomVar* const variable : (unit.Template()->*list)().Items()) {
        if (variable->TypeClass() != tcBlock) continue;
        findings.Error("%s %s.%s - не может иметь тип \"Функциональный блок\""_cp, role, unit.GetNamePath(),
                       variable->VarName());
    }
    return findings.HasError();
}

}  // namespace

bool TCustomUnitContainer::CheckVarTypes() const {
    if (!template_) return false;
    Findings findings;
    for (const TCustomVar* const variable : template_->Variables()) {
        if (variable->FindType() != nullptr) continue;
        findings.Error("Неизвестный тип данных переменной %s.%s"_cp, GetNamePath(), variable->VarName());
    }
    return findings.HasError();
}

bool TCustomUnitContainer::CheckEnumTypes() const {
    if (!template_) return false;
    Findings findings;
    for (const TDataType* const type : template_->Types().Items()) {
        if (type->TypeClass() != tcEnum || (type->AsEnum() && type->AsEnum()->GetEnumValueCount() > 0)) continue;
        findings.Error("ENUMERATION-тип %s.%s содержит пустой список элементов перечисления"_cp, GetNamePath(),
                       type->TypeName());
    }
    return findings.HasError();
}

bool TCustomUnitContainer::CheckParamTypes() const {
    const bool failed = RefuseBlocks(*this, &TCustomUnitTemplate::Inputs, "Входная переменная"_cp);
    return RefuseBlocks(*this, &TCustomUnitTemplate::Outputs, "Выходная переменная"_cp) || failed;
}

bool TFunction::CheckParamTypes() const {
    const bool failed = Inherited::CheckParamTypes();
    return RefuseBlocks(*this, &TCustomUnitTemplate::Locals, "Локальная переменная функции"_cp) || failed;
}

bool TProgram::CheckVarTypes() const {
    const bool failed = Inherited::CheckVarTypes();
    Findings findings;
    for (const TDataType* const type : Types().Items()) {
        if (type->ParentTypeNo() != kDeletedType) continue;
        findings.Error("Тип данных %s.%s происходит от неизвестного типа данных"_cp, GetProgramName(),
                       type->TypeName());
    }
    return CheckUnits(*this, &TCustomContainer::CheckVarTypes) || findings.HasError() || failed;
}

bool TProgram::CheckEnumTypes() const {
    const bool failed = Inherited::CheckEnumTypes();
    return CheckUnits(*this, &TCustomContainer::CheckEnumTypes) || failed;
}

bool TProgram::CheckParamTypes() const {
    const bool failed = Inherited::CheckParamTypes();
    return CheckUnits(*this, &TCustomContainer::CheckParamTypes) || failed;
}

}  // namespace velmora
