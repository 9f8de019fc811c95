#include "desktop/iec/fbd/data_elements.h"
#include "desktop/iec/fbd/fbd_container.h"
#include "desktop/iec/fbd/line_elements.h"
#include "desktop/iec/fbd/palette_items.h"
#include "desktop/iec/fbd/unit_elements.h"
#include "desktop/iec/model/catalogue/template_store.h"
#include "desktop/iec/model/types/data_type.h"
#include "desktop/iec/model/types/type_lookup.h"
#include "platform/base/collation.h"
#include "platform/base/exception.h"
#include "platform/base/format.h"

namespace velmora {
namespace {

bool IsKnownVarClass(TVarClass varClass) {
    return varClass == vcEmbedded || varClass == vcGlobal || varClass == vcLocal || varClass == vcIn ||
           varClass == vcOut;
}

bool IsKnownConstClass(TConstClass constClass) {
    return constClass == ccEmbedded || constClass == ccGlobal || constClass == ccLocal;
}

// The block whose instance the variable is, by the name of its type.
TCustomUnitTemplate* InstanceBlock(const TCustomVar& variable, const TProgram* program) {
    if (variable.TypeClass() != tcBlock) return nullptr;
    const TDataType* const type = FindTypeByNo(variable.TypeNo(), program);
    if (type == nullptr) return nullptr;
    if (program != nullptr) {
        if (TBlock* const block = program->FindBlockByName(type->GetItemName())) return block->Template();
    }
    TCustomUnitTemplate* const found = GetTemplateStore().FindTemplate(type->GetItemName(), program);
    return found != nullptr && found->UnitClass() == ucBlock ? found : nullptr;
}

// The template that a dropped unit or template stands for.
TCustomUnitTemplate* DroppedTemplate(TObject* object) {
    if (auto* const unit = dynamic_cast<TCustomUnitContainer*>(object)) return unit->Template();
    return dynamic_cast<TCustomUnitTemplate*>(object);
}

}  // namespace

// The diagram

TObject* TFbdContainer::DraggedObject(TObject& dragged) const {
    return OnDraggedObject ? OnDraggedObject(dragged) : &dragged;
}

bool TFbdContainer::AcceptsDrop(TObject& dragged) {
    if (&dragged == this || ReadOnly()) return false;
    TObject* const object = DraggedObject(dragged);
    const TCustomUnitContainer* const scope = Scope();
    if (object == nullptr || scope == nullptr) return false;
    if (const auto* const variable = dynamic_cast<const TCustomVar*>(object)) return CanDropVar(*variable, scope);
    if (const auto* const constant = dynamic_cast<const TCustomConst*>(object)) return CanDropConst(*constant, scope);
    if (const auto* const block = dynamic_cast<const TBlock*>(object)) return CanDropBlock(*block, scope);
    if (const auto* const function = dynamic_cast<const TFunction*>(object)) return CanDropFunction(*function, scope);
    if (const auto* const unitTemplate = dynamic_cast<const TCustomUnitTemplate*>(object)) {
        return CanDropTemplate(*unitTemplate, scope);
    }
    if (const auto* const item = dynamic_cast<const TPaletteItemObject*>(object)) {
        return CanDropItem(item->Item(), scope);
    }
    return false;
}

TControl* TFbdContainer::DropTargetAt(TPoint position) {
    const auto passedOver = [](const TControl& control) {
        return dynamic_cast<const IFbdElement*>(&control) == nullptr ||
               dynamic_cast<const TIecLineElement*>(&control) != nullptr ||
               dynamic_cast<const TIecLineCrossElement*>(&control) != nullptr;
    };
    return ControlAtPos(position, {.recursive = false, .skip = passedOver});
}

// A drop onto an element is the element's to take or refuse: what a call refuses never becomes a new element
// beside it.
bool TFbdContainer::DragOver(TObject& dragged, TPoint position) {
    if (TControl* const target = DropTargetAt(position)) {
        const TPoint own = position - target->BoundsRect().TopLeft();
        if (auto* const data = dynamic_cast<TIecDataElement*>(target)) return data->DragOver(dragged, own);
        if (auto* const call = dynamic_cast<TIecUnitElement*>(target)) return call->DragOver(dragged, own);
        return false;
    }
    return AcceptsDrop(dragged);
}

void TFbdContainer::DragDrop(TObject& dragged, TPoint position) {
    if (TControl* const target = DropTargetAt(position)) {
        const TPoint own = position - target->BoundsRect().TopLeft();
        if (auto* const data = dynamic_cast<TIecDataElement*>(target)) data->DragDrop(dragged, own);
        if (auto* const call = dynamic_cast<TIecUnitElement*>(target)) call->DragDrop(dragged, own);
        return;
    }
    if (editor_ == nullptr || !AcceptsDrop(dragged)) return;
    TObject* const object = DraggedObject(dragged);
    if (const auto* const item = dynamic_cast<const TPaletteItemObject*>(object)) {
        editor_->InsertDroppedElement(*this, position, const_cast<TElementItem&>(item->Item()));
        return;
    }
    if (const auto* const constant = dynamic_cast<const TCustomConst*>(object)) {
        if (!IsKnownConstClass(constant->ConstClass())) {
            throw Exception{Format("Unknown Const %s", constant->ConstName())};
        }
        TIecNamedConstElementItem made;
        made.SetDeclaration(FbdItemTag::Constant, constant->ConstName(), static_cast<int>(constant->ConstClass()));
        editor_->InsertDroppedElement(*this, position, made);
        return;
    }
    if (const auto* const variable = dynamic_cast<const TCustomVar*>(object)) {
        if (variable->TypeClass() == tcBlock) {
            if (InstanceBlock(*variable, program_) == nullptr) return;
            TIecBlockElementItem made;
            made.SetDeclaration(FbdItemTag::BlockInstance, variable->VarName(), static_cast<int>(variable->VarClass()));
            editor_->InsertDroppedElement(*this, position, made);
            return;
        }
        if (!IsKnownVarClass(variable->VarClass())) {
            throw Exception{Format("Unknown VarClass for Var %s", variable->VarName())};
        }
        TIecVarElementItem made;
        made.SetDeclaration(FbdItemTag::Variable, variable->VarName(), static_cast<int>(variable->VarClass()));
        editor_->InsertDroppedElement(*this, position, made);
        return;
    }
    // A unit, or its template from a list of units.
    TCustomUnitTemplate* const unitTemplate = DroppedTemplate(object);
    if (unitTemplate == nullptr) return;
    if (unitTemplate->UnitClass() == ucBlock) {
        TIecBlockElementItem made;
        made.SetUnitTemplate(unitTemplate);
        editor_->InsertDroppedElement(*this, position, made);
    } else if (unitTemplate->UnitClass() == ucFunction) {
        TIecFunctionElementItem made;
        made.SetUnitTemplate(unitTemplate);
        editor_->InsertDroppedElement(*this, position, made);
    }
}

// Data elements

bool TIecDataElement::DragOver(TObject& dragged, TPoint /*position*/) {
    TFbdContainer* const diagram = Diagram();
    if (&dragged == this || diagram == nullptr || diagram->ReadOnly()) return false;
    TObject* const object = diagram->DraggedObject(dragged);
    if (dynamic_cast<TIecVarElement*>(this) != nullptr) {
        const auto* const variable = dynamic_cast<const TCustomVar*>(object);
        return variable != nullptr && CanDropVar(*variable, Scope());
    }
    const auto* const constant = dynamic_cast<const TCustomConst*>(object);
    if (constant == nullptr) return false;
    return dynamic_cast<TIecNamedConstElement*>(this) == nullptr || CanDropConst(*constant, Scope());
}

void TIecDataElement::DragDrop(TObject& dragged, TPoint position) {
    if (!DragOver(dragged, position)) return;
    TObject* const object = Diagram()->DraggedObject(dragged);
    if (auto* const element = dynamic_cast<TIecVarElement*>(this)) {
        const auto& variable = dynamic_cast<const TCustomVar&>(*object);
        if (variable.VarClass() == element->VarClass() && variable.VarName() == element->VarName()) return;
        ChangeElementAsOneStep(*this, [&] { element->BindVar(variable); });
        return;
    }
    const auto& constant = dynamic_cast<const TCustomConst&>(*object);
    if (auto* const named = dynamic_cast<TIecNamedConstElement*>(this)) {
        if (constant.ConstClass() == named->ConstClass() && constant.ConstName() == named->ConstName()) return;
        ChangeElementAsOneStep(*this, [&] { named->BindConst(constant); });
        return;
    }
    // A literal takes the constant's type, base and value, and stays a literal.
    auto& literal = dynamic_cast<TIecConstElement&>(*this);
    ChangeElementAsOneStep(*this, [&] {
        BeginUpdate();
        StoreType(constant.TypeNo(), tcBasic);
        intCalcBase_ = constant.IntCalcBase();
        literal.SetTypedValue(constant.InitValue().GetValue());
        EndUpdate();
    });
}

// Calls

bool TIecUnitElement::DragOver(TObject& dragged, TPoint /*position*/) {
    TFbdContainer* const diagram = Diagram();
    if (&dragged == this || diagram == nullptr || diagram->ReadOnly()) return false;
    TObject* const object = diagram->DraggedObject(dragged);
    if (IsBlockCall()) {
        if (const auto* const variable = dynamic_cast<const TCustomVar*>(object)) {
            return variable->TypeClass() == tcBlock;
        }
        const TCustomUnitTemplate* const unitTemplate = DroppedTemplate(object);
        return unitTemplate != nullptr && unitTemplate->UnitClass() == ucBlock;
    }
    const TCustomUnitTemplate* const unitTemplate = DroppedTemplate(object);
    return unitTemplate != nullptr && unitTemplate->UnitClass() == ucFunction;
}

void TIecUnitElement::DragDrop(TObject& dragged, TPoint position) {
    if (!DragOver(dragged, position)) return;
    TObject* const object = Diagram()->DraggedObject(dragged);
    auto* const block = dynamic_cast<TIecBlockElement*>(this);
    if (const auto* const variable = dynamic_cast<const TCustomVar*>(object)) {
        if (block == nullptr ||
            (block->BlockVarClass() == variable->VarClass() && block->BlockVarName() == variable->VarName())) {
            return;
        }
        ChangeElementAsOneStep(*this, [&] {
            block->BindInstance(*variable);
            Invalidate();
        });
        return;
    }
    const TCustomUnitTemplate* const unitTemplate = DroppedTemplate(object);
    if (EqualsNoCase(unitTemplate->UnitName(), GetFnName())) return;
    ChangeElementAsOneStep(*this, [&] {
        BeginUpdate();
        if (block != nullptr) {
            block->SetBlockName(unitTemplate->UnitName());
        } else {
            static_cast<TIecFunctionElement*>(this)->SetFnName(unitTemplate->UnitName());
        }
        EndUpdate();
    });
}

}  // namespace velmora
