#include "desktop/workbench/iec_editor/fbd/fbd_property_editors.h"

#include <algorithm>

#include "desktop/common/dialogs/input_dialog.h"
#include "desktop/common/messages/message_boxes.h"
#include "desktop/designer/model/designer_undo_data.h"
#include "desktop/iec/fbd/data_elements.h"
#include "desktop/iec/fbd/exec_elements.h"
#include "desktop/iec/fbd/unit_elements.h"
#include "desktop/iec/model/catalogue/template_store.h"
#include "desktop/iec/model/language/identifiers.h"
#include "desktop/iec/model/units/program.h"
#include "desktop/workbench/iec_editor/fbd/calc_order_dialog.h"
#include "desktop/workbench/iec_editor/fbd/const_value_dialog.h"
#include "desktop/workbench/iec_editor/fbd/pin_negation_dialog.h"
#include "desktop/workbench/iec_editor/fbd/select_object_dialog.h"
#include "platform/base/collation.h"
#include "platform/base/format.h"
#include "platform/base/strings.h"
#include "platform/os/cp1251.h"

namespace velmora {
namespace {

template <class T>
T* First(const TVelPropertyEditor& editor) {
    return editor.Count() > 0 ? dynamic_cast<T*>(editor.GetComponent(0)) : nullptr;
}

template <class T, class Action>
void ForEach(const TVelPropertyEditor& editor, Action action) {
    for (int i = 0; i < editor.Count(); ++i) {
        if (auto* const element = dynamic_cast<T*>(editor.GetComponent(i))) action(*element);
    }
}

// The designer's snapshot of the selection before the change, stored after it; freed also when the change throws.
template <class Change>
void UndoStep(IVelDesigner* designer, const TComponentSelection* list, Change change) {
    const std::unique_ptr<TVelDesignerUndoData> undo = designer == nullptr ? nullptr
                                                       : list != nullptr   ? designer->MakeChangeUndoData(*list)
                                                                           : designer->MakeSelectionUndoData();
    change();
    if (undo) designer->StoreUndoData(*undo);
    if (designer != nullptr) designer->Modified();
}

template <class Change>
void UndoStep(const TVelPropertyEditor& editor, Change change) {
    UndoStep(editor.Designer(), nullptr, change);
}

TFbdContainer* DiagramOf(const TVelPropertyEditor& editor) {
    auto* const element = First<TIecLinkedElement>(editor);
    return element != nullptr ? element->Diagram() : nullptr;
}

std::vector<std::string> Sorted(std::vector<std::string> names) {
    std::ranges::sort(names, [](const std::string& a, const std::string& b) { return CompareText(a, b) < 0; });
    return names;
}

void Hand(const std::vector<std::string>& names, const std::function<void(const std::string&)>& proc) {
    for (const std::string& name : Sorted(names)) proc(name);
}

constexpr TIdentMapEntry kExecKinds[] = {
    {static_cast<std::int32_t>(TFbdExecKind::feAutoTopLeft), "Автоматический выбор"_cp},
    {static_cast<std::int32_t>(TFbdExecKind::feUser), "Ручная настройка"_cp},
};

// The diagram and its executable elements: what the order kind renumbers.
TComponentSelection DiagramAndElements(TFbdContainer& diagram, bool withDiagram, bool withElements) {
    TComponentSelection list;
    if (withDiagram) list.push_back(&diagram);
    if (withElements) {
        for (TIecExecElement* const element : diagram.CollectExecElements(false)) list.push_back(element);
    }
    return list;
}

}  // namespace

TIdentMap ExecKindIdentMap() {
    return kExecKinds;
}

// Variables

void TVelIecVarNameProperty::GetValues(const std::function<void(const std::string&)>& proc) {
    const TFbdContainer* const diagram = DiagramOf(*this);
    if (diagram == nullptr || diagram->Program() == nullptr) return;
    const EnumSet<TTypeClass> classes = TypeClasses();
    const auto names = [&](std::initializer_list<const TVarList*> lists, std::string_view prefix) {
        std::vector<std::string> out;
        for (const TVarList* const list : lists) {
            for (const TCustomVar* const variable : list->Items()) {
                if (!classes.Has(variable->TypeClass())) continue;
                out.push_back(prefix.empty() ? variable->VarName()
                                             : Format("%s.%s", std::string{prefix}, variable->VarName()));
            }
        }
        return out;
    };
    TProgram* const program = diagram->Program();
    const TCustomUnitContainer* const unit = diagram->Unit();
    const bool ownBody = unit == nullptr || unit == program;
    if (!ownBody && unit->Template() != nullptr) {
        const TCustomUnitTemplate& own = *unit->Template();
        Hand(names({&own.Inputs(), &own.Outputs(), &own.Locals()}, {}), proc);
    }
    if (program->Template() != nullptr) {
        Hand(names({&program->Template()->Locals()}, ownBody ? std::string{} : program->GetProgramName()), proc);
    }
}

void TVelIecVarNameProperty::Edit() {
    auto* const first = First<TIecVarElement>(*this);
    TFbdContainer* const diagram = DiagramOf(*this);
    if (first == nullptr || diagram == nullptr) return;
    std::string name = first->VarName();
    TVarClass varClass = first->VarClass();
    if (!SelectVarDlg(diagram->Program(), diagram->Unit(), name, varClass)) return;
    UndoStep(*this, [&] { ForEach<TIecVarElement>(*this, [&](auto& e) { AssignVarElementName(e, name, varClass); }); });
}

void TVelIecBlockVarNameProperty::Edit() {
    auto* const first = First<TIecBlockElement>(*this);
    TFbdContainer* const diagram = DiagramOf(*this);
    if (first == nullptr || diagram == nullptr) return;
    std::string name = first->BlockVarName();
    TVarClass varClass = first->BlockVarClass();
    if (!SelectBlockVarDlg(diagram->Program(), diagram->Unit(), name, varClass)) return;
    UndoStep(*this,
             [&] { ForEach<TIecBlockElement>(*this, [&](auto& e) { AssignBlockVarElementName(e, name, varClass); }); });
}

// Constants

void TVelIecConstNameProperty::GetValues(const std::function<void(const std::string&)>& proc) {
    const TFbdContainer* const diagram = DiagramOf(*this);
    if (diagram == nullptr || diagram->Program() == nullptr) return;
    const auto names = [](const TConstList& list, std::string_view prefix) {
        std::vector<std::string> out;
        for (const TCustomConst* const constant : list.Items()) {
            out.push_back(prefix.empty() ? constant->ConstName()
                                         : Format("%s.%s", std::string{prefix}, constant->ConstName()));
        }
        return out;
    };
    TProgram* const program = diagram->Program();
    const TCustomUnitContainer* const unit = diagram->Unit();
    const bool ownBody = unit == nullptr || unit == program;
    if (!ownBody && unit->Template() != nullptr) Hand(names(unit->Template()->Consts(), {}), proc);
    if (program->Template() != nullptr) {
        Hand(names(program->Template()->Consts(), ownBody ? std::string{} : program->GetProgramName()), proc);
    }
    Hand(names(GetConstList(), "Embedded"), proc);
}

void TVelIecConstNameProperty::Edit() {
    auto* const first = First<TIecNamedConstElement>(*this);
    TFbdContainer* const diagram = DiagramOf(*this);
    if (first == nullptr || diagram == nullptr) return;
    std::string name = first->ConstName();
    TConstClass constClass = first->ConstClass();
    if (!SelectConstDlg(diagram->Program(), diagram->Unit(), name, constClass)) return;
    UndoStep(*this, [&] {
        ForEach<TIecNamedConstElement>(*this, [&](auto& e) { AssignNamedConstElementName(e, name, constClass); });
    });
}

// Labels

void TVelIecGotoLabelNameProperty::GetValues(const std::function<void(const std::string&)>& proc) {
    const TFbdContainer* const diagram = DiagramOf(*this);
    if (diagram == nullptr) return;
    for (TComponent* const component : diagram->Components()) {
        if (const auto* const label = dynamic_cast<const TIecLabelElement*>(component)) proc(label->LabelName());
    }
}

void TVelIecGotoLabelNameProperty::Edit() {
    auto* const first = First<TIecGotoElement>(*this);
    TFbdContainer* const diagram = DiagramOf(*this);
    if (first == nullptr || diagram == nullptr) return;
    std::string name = first->LabelName();
    if (!SelectLabelDlg(*diagram, name)) return;
    UndoStep(*this, [&] { ForEach<TIecGotoElement>(*this, [&](auto& e) { e.SetLabelName(name); }); });
}

void TVelIecLabelNameProperty::SetValue(std::string_view text) {
    const std::string name{Trim(text)};
    if (const TNameFault fault = CheckLabelName(name)) {
        ShowErrorMsg(*fault);
        return;
    }
    auto* const self = First<TIecLabelElement>(*this);
    if (const TFbdContainer* const diagram = DiagramOf(*this)) {
        for (TComponent* const component : diagram->Components()) {
            const auto* const label = dynamic_cast<const TIecLabelElement*>(component);
            if (label != nullptr && label != self && EqualsNoCase(label->LabelName(), name)) {
                ShowErrorMsg(Format("Имя метки %s уже использовано"_cp, name));
                return;
            }
        }
    }
    TVelStringProperty::SetValue(text);
}

// Units

void TVelIecUnitNameProperty::GetValues(const std::function<void(const std::string&)>& proc) {
    const TFbdContainer* const diagram = DiagramOf(*this);
    const int filter = Filter();
    const auto entry = [&](const TCustomUnitTemplate& unit, std::vector<std::string>& out) {
        const bool function = unit.UnitClass() == ucFunction;
        const bool block = unit.UnitClass() == ucBlock;
        if (!(function && (filter & kFunctions) != 0) && !(block && (filter & kBlocks) != 0)) return;
        out.push_back(Keyword() ? Format("%s %s", function ? "function" : "function_block", unit.UnitName())
                                : unit.UnitName());
    };
    std::vector<std::string> own;
    if (diagram != nullptr && diagram->Program() != nullptr) {
        const TProgram& program = *diagram->Program();
        for (int i = 0; i < program.GetFunctionCount(); ++i) {
            if (const TCustomUnitTemplate* const unit = program.GetFunction(i).Template()) entry(*unit, own);
        }
        for (int i = 0; i < program.GetBlockCount(); ++i) {
            if (const TCustomUnitTemplate* const unit = program.GetBlock(i).Template()) entry(*unit, own);
        }
    }
    Hand(own, proc);
    std::vector<std::string> library;
    const TTemplateStore& store = GetTemplateStore();
    for (int p = 0; p < store.GetPageCount(); ++p) {
        const TTemplatePage& page = store.GetPage(p);
        if (page.Program() != nullptr) continue;
        for (int i = 0; i < page.GetCount(); ++i) entry(page.GetTemplate(i), library);
    }
    Hand(library, proc);
}

void TVelIecUnitNameProperty::SetValue(std::string_view text) {
    std::string_view name = Trim(text);
    if (const std::size_t blank = name.find(' '); blank != std::string_view::npos) name = name.substr(blank + 1);
    TVelStringProperty::SetValue(name);
}

void TVelIecFunctionNameProperty::Edit() {
    auto* const first = First<TIecFunctionElement>(*this);
    TFbdContainer* const diagram = DiagramOf(*this);
    if (first == nullptr || diagram == nullptr) return;
    std::string name = first->GetFnName();
    if (!SelectFunctionDlg(diagram->Program(), name)) return;
    UndoStep(*this, [&] { ForEach<TIecFunctionElement>(*this, [&](auto& e) { e.SetFnName(name); }); });
}

void TVelIecBlockNameProperty::Edit() {
    auto* const first = First<TIecBlockElement>(*this);
    TFbdContainer* const diagram = DiagramOf(*this);
    if (first == nullptr || diagram == nullptr) return;
    std::string name = first->GetFnName();
    if (!SelectBlockDlg(diagram->Program(), name)) return;
    UndoStep(*this, [&] { ForEach<TIecBlockElement>(*this, [&](auto& e) { e.SetBlockName(name); }); });
}

// Inputs of a function

namespace {

// The template of a call whose number of inputs may change.
const TCustomUnitTemplate* ExtensibleTemplate(const TIecFunctionElement* element) {
    if (element == nullptr || !element->IsFunctionCall()) return nullptr;
    const TCustomUnitTemplate* const unit = element->Template();
    return unit != nullptr && unit->InputExtend() ? unit : nullptr;
}

}  // namespace

TPropertyAttributes TVelIecFunctionInCountProperty::GetAttributes() {
    if (ExtensibleTemplate(First<TIecFunctionElement>(*this)) != nullptr) return attrDialog;
    return attrDialog | attrReadOnly | attrDisplayReadOnly;
}

void TVelIecFunctionInCountProperty::Edit() {
    auto* const element = First<TIecFunctionElement>(*this);
    const TCustomUnitTemplate* const unit = element != nullptr ? element->Template() : nullptr;
    if (unit == nullptr) return;
    int count = element->InputCount();
    if (!ShowInputIntRangeDlg(
            "Число входных переменных"_cp,
            Format("Введите число входных переменных (от %d до %d):"_cp, unit->InVarMin(), unit->InVarMax()),
            unit->InVarMin(), unit->InVarMax(), count)) {
        return;
    }
    UndoStep(*this, [&] { element->SetInputCount(count); });
}

void TVelIecFunctionInCountProperty::SetValue(std::string_view text) {
    const auto count = static_cast<int>(ParseValue(text));
    auto* const element = First<TIecFunctionElement>(*this);
    const TCustomUnitTemplate* const unit = ExtensibleTemplate(element);
    if (unit == nullptr || count < unit->InVarMin() || count > unit->InVarMax()) return;
    GuardedWrite([&] {
        element->SetInputCount(count);
        Modified();
    });
}

bool TVelIecFunctionInCountProperty::IsDefaultValue() {
    auto* const element = First<TIecFunctionElement>(*this);
    const TCustomUnitTemplate* const unit = element != nullptr ? element->Template() : nullptr;
    return unit != nullptr && element->InputCount() == unit->InVarMin();
}

// Negated pins

void TVelIecUnitUserInverseProperty::Edit() {
    auto* const element = First<TIecUnitElement>(*this);
    const TCustomUnitTemplate* const unit = element != nullptr ? element->Template() : nullptr;
    if (unit == nullptr) return;
    std::uint32_t inputs = element->InvertedInputs();
    std::uint32_t outputs = element->InvertedOutputs();
    if (!EditPinNegationDlg(unit, element->DiagramProgram(), Inputs(), outputs, inputs)) return;
    UndoStep(*this, [&] {
        element->SetInvertedInputs(inputs);
        element->SetInvertedOutputs(outputs);
    });
}

std::string TVelIecUnitUserInverseProperty::GetValue() {
    const auto* const element = First<TIecUnitElement>(*this);
    const TCustomUnitTemplate* const unit = element != nullptr ? element->Template() : nullptr;
    std::string names;
    if (unit != nullptr && !element->IsDestroying()) {
        const TVarList& pins = Inputs() ? unit->Inputs() : unit->Outputs();
        const std::uint32_t mask = Inputs() ? element->InvertedInputs() : element->InvertedOutputs();
        for (int i = 0; i < pins.GetCount() && i < 32; ++i) {
            if ((mask >> i & 1U) == 0) continue;
            if (!names.empty()) names += ", ";
            names += pins.GetItem(i).VarName();
        }
    }
    return names.empty() ? "(Нет)"_cp : names;
}

// Order of execution

std::vector<TIecExecElement*> ExecElementsInOrder(const TFbdContainer& diagram) {
    std::vector<TIecExecElement*> elements = diagram.CollectExecElements(false);
    if (const_cast<TFbdContainer&>(diagram).ExecIndexes().ExecKind() == TFbdExecKind::feUser) {
        std::ranges::stable_sort(elements, {}, &TIecExecElement::ExecIndex);
    } else {
        std::ranges::stable_sort(elements, [](TIecExecElement* a, TIecExecElement* b) {
            const TPoint pa = a->GetOrderPoint();
            const TPoint pb = b->GetOrderPoint();
            return pa.y != pb.y ? pa.y < pb.y : pa.x < pb.x;
        });
    }
    return elements;
}

void ApplyExecOrder(TFbdContainer& diagram, IVelDesigner* designer, const std::vector<TIecExecElement*>& elements,
                    bool userOrder) {
    const TFbdExecKind kind = userOrder ? TFbdExecKind::feUser : TFbdExecKind::feAutoTopLeft;
    const TFbdExecKind old = diagram.ExecIndexes().ExecKind();
    if (designer != nullptr && (kind != old || kind == TFbdExecKind::feUser)) {
        const TComponentSelection list =
            DiagramAndElements(diagram, kind != old, kind == TFbdExecKind::feAutoTopLeft || kind == old);
        if (const std::unique_ptr<TVelDesignerUndoData> undo = designer->MakeChangeUndoData(list)) {
            designer->StoreUndoData(*undo);
        }
    }
    diagram.ExecIndexes().SetExecKind(kind);
    if (userOrder) {
        int number = 1;
        for (TIecExecElement* const element : elements) element->SetExecIndex(number++);
    }
}

bool ShowExecOrderDialog(TFbdContainer& diagram, IVelDesigner* designer, std::string_view elementName) {
    std::vector<TIecExecElement*> elements = ExecElementsInOrder(diagram);
    const TCustomUnitContainer* const unit = diagram.Scope();
    const TUnitClass unitKind =
        unit != nullptr && unit->Template() != nullptr ? unit->Template()->UnitClass() : ucProgram;
    const std::string unitName = unit != nullptr ? unit->GetProgramName() : std::string{};
    bool userOrder = diagram.ExecIndexes().ExecKind() == TFbdExecKind::feUser;
    const TCalcOrderApply apply = [&](TfmCalcOrderDlg&, const std::vector<TIecExecElement*>& list, bool user) {
        ApplyExecOrder(diagram, designer, list, user);
    };
    if (!ShowCalcOrderDlg(elements, unitKind, unitName, apply, userOrder, elementName)) return false;
    if (designer != nullptr) designer->Modified();
    return true;
}

TVelExecKindProperty::TVelExecKindProperty(IVelDesigner* designer, int count)
    : TVelIdentMapEntryProperty{designer, count} {
    SetIdentMap(ExecKindIdentMap());
}

namespace {

TFbdContainer* ExecIndexesDiagram(const TVelPropertyEditor& editor) {
    if (editor.Count() == 0) return nullptr;
    if (auto* const diagram = dynamic_cast<TFbdContainer*>(editor.GetComponent(0))) return diagram;
    // The sub-object's row: its owner is the diagram that the inspector shows.
    for (const TComponentSelection* const list :
         {editor.Designer() != nullptr ? editor.Designer()->GetSelection() : nullptr}) {
        if (list == nullptr) continue;
        for (TComponent* const component : *list) {
            auto* const diagram = dynamic_cast<TFbdContainer*>(component);
            if (diagram != nullptr && &diagram->ExecIndexes() == editor.GetComponent(0)) return diagram;
        }
    }
    if (editor.Designer() != nullptr) {
        auto* const root = dynamic_cast<TFbdContainer*>(editor.Designer()->GetRoot());
        if (root != nullptr && &root->ExecIndexes() == editor.GetComponent(0)) return root;
    }
    return nullptr;
}

}  // namespace

void TVelExecKindProperty::Edit() {
    if (TFbdContainer* const diagram = ExecIndexesDiagram(*this)) ShowExecOrderDialog(*diagram, Designer());
}

void TVelExecKindProperty::SetValue(std::string_view text) {
    try {
        const std::optional<std::int64_t> value = TextToValue(text);
        if (!value || *value < 0 || *value > static_cast<std::int64_t>(TFbdExecKind::feUser)) {
            throw EPropertyError{"Invalid property value"};
        }
        auto* const indexes = dynamic_cast<TExecIndexes*>(GetComponent(0));
        if (indexes == nullptr || static_cast<std::int64_t>(indexes->ExecKind()) == *value) return;
        const auto kind = static_cast<TFbdExecKind>(*value);
        TFbdContainer* const diagram = ExecIndexesDiagram(*this);
        if (kind == TFbdExecKind::feUser || diagram == nullptr) {
            UndoStep(*this, [&] { indexes->SetExecKind(kind); });
            return;
        }
        const TComponentSelection list = DiagramAndElements(*diagram, true, true);
        UndoStep(Designer(), &list, [&] { indexes->SetExecKind(kind); });
    } catch (const std::exception& error) {
        RaiseWrapped(error);
    }
}

namespace {

bool InUserOrder(const TIecExecElement* element) {
    const TFbdContainer* const diagram = element != nullptr ? element->Diagram() : nullptr;
    return diagram != nullptr && const_cast<TFbdContainer*>(diagram)->ExecIndexes().ExecKind() == TFbdExecKind::feUser;
}

}  // namespace

TPropertyAttributes TVelIecExecIndexProperty::GetAttributes() {
    if (InUserOrder(First<TIecExecElement>(*this))) return attrDialog;
    return attrDialog | attrReadOnly | attrDisplayReadOnly;
}

void TVelIecExecIndexProperty::Edit() {
    auto* const element = First<TIecExecElement>(*this);
    if (element != nullptr && element->Diagram() != nullptr) {
        ShowExecOrderDialog(*element->Diagram(), Designer(), element->Name());
    }
}

void TVelIecExecIndexProperty::SetValue(std::string_view text) {
    auto* const element = First<TIecExecElement>(*this);
    if (!InUserOrder(element)) return;
    const auto index = static_cast<int>(ParseValue(text));
    // Every number after the old place moves, so the step holds all of them.
    IVelDesigner* const designer = Designer();
    const TComponentSelection list = DiagramAndElements(*element->Diagram(), false, true);
    const std::unique_ptr<TVelDesignerUndoData> undo =
        designer != nullptr ? designer->MakeChangeUndoData(list) : nullptr;
    const int before = element->ExecIndex();
    element->Diagram()->SetElementExecIndex(*element, index);
    if (element->ExecIndex() == before) return;
    if (undo) designer->StoreUndoData(*undo);
    Modified();
}

// Types

std::string TVelIecTypeNoViewProperty::GetValue() {
    const auto typeNo = static_cast<IecTypeNo>(GetOrdValue());
    return IsValueType(typeNo) ? IecTypeName(typeNo) : std::to_string(typeNo);
}

bool TVelIecTypeNoViewProperty::AllEqual() {
    for (int i = 1; i < Count(); ++i) {
        if (GetOrdValueAt(i) != GetOrdValue()) return false;
    }
    return true;
}

}  // namespace velmora
