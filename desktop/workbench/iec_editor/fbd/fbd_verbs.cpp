#include "desktop/workbench/iec_editor/fbd/fbd_verbs.h"

#include <QApplication>
#include <QWidget>
#include <optional>

#include "desktop/common/dialogs/input_dialog.h"
#include "desktop/common/messages/message_boxes.h"
#include "desktop/designer/model/designer_undo_data.h"
#include "desktop/iec/fbd/data_elements.h"
#include "desktop/iec/fbd/exec_elements.h"
#include "desktop/iec/fbd/line_elements.h"
#include "desktop/iec/fbd/link_pins.h"
#include "desktop/iec/fbd/unit_elements.h"
#include "desktop/iec/model/language/identifiers.h"
#include "desktop/iec/model/types/type_lookup.h"
#include "desktop/iec/model/units/program.h"
#include "desktop/workbench/iec_editor/declarations/unit_params_dialog.h"
#include "desktop/workbench/iec_editor/fbd/const_value_dialog.h"
#include "desktop/workbench/iec_editor/fbd/fbd_property_editors.h"
#include "desktop/workbench/iec_editor/fbd/pin_negation_dialog.h"
#include "desktop/workbench/iec_editor/fbd/select_object_dialog.h"
#include "desktop/workbench/iec_editor/window/editor_window.h"
#include "desktop/workbench/iec_editor/window/notify_codes.h"
#include "desktop/workbench/mimic_designer/editors/element_context_menu_editor.h"
#include "platform/base/collation.h"
#include "platform/base/format.h"
#include "platform/base/strings.h"
#include "platform/os/cp1251.h"

namespace velmora {
namespace {

using namespace fbd_command;
using TEditor = TElementContextMenuEditor;

constexpr int kMouseMenu = 1;  // the designer's popup kind of a right click

// The pin under a point of the screen, or of the surface for the last mouse position.
struct PinUnder {
    FbdPinAt pin;
    bool free = false;
};

// The same hit test as the link verb's, so that a verb offered for a pin links that pin.
std::optional<PinUnder> PinAtElementPoint(TIecPinnedElement& element, TPoint clientPoint) {
    const std::optional<FbdPinAt> pin = PinAtPoint(element, clientPoint);
    if (!pin) return std::nullopt;
    return PinUnder{*pin, IsPinUnconnected(element, pin->pin, pin->side)};
}

TIecPinnedElement* FirstPinned(const TEditor& editor) {
    return dynamic_cast<TIecPinnedElement*>(editor.GetComponent());
}

// Only when the menu was opened by the mouse.
std::optional<PinUnder> PinAtMenuPoint(const TEditor& editor) {
    IVelDesigner* const designer = editor.GetDesigner();
    TIecPinnedElement* const element = FirstPinned(editor);
    if (designer == nullptr || element == nullptr || designer->GetPopupKind() != kMouseMenu) return std::nullopt;
    return PinAtElementPoint(*element, element->ScreenToClient(designer->GetPopupPoint()));
}

std::optional<PinUnder> PinAtLastMouse(const TEditor& editor) {
    IVelDesigner* const designer = editor.GetDesigner();
    TIecPinnedElement* const element = FirstPinned(editor);
    if (designer == nullptr || element == nullptr || editor.GetComponentCount() != 1) return std::nullopt;
    return PinAtElementPoint(*element, designer->GetLastMousePos() - element->BoundsRect().TopLeft());
}

TFbdContainer* DiagramOf(const TEditor& editor) {
    if (auto* const diagram = dynamic_cast<TFbdContainer*>(editor.GetComponent())) return diagram;
    return FindFbdContainer(dynamic_cast<TControl*>(editor.GetComponent()));
}

// The unit that the diagram shows, else its program.
TCustomUnitContainer* EditedUnit(const TEditor& editor) {
    const TFbdContainer* const diagram = DiagramOf(editor);
    return diagram != nullptr ? diagram->Scope() : nullptr;
}

TProgram* ProgramOf(const TEditor& editor) {
    const TFbdContainer* const diagram = DiagramOf(editor);
    return diagram != nullptr ? diagram->Program() : nullptr;
}

TCustomUnitTemplate* TemplateOf(const TEditor& editor) {
    const auto* const call = dynamic_cast<TIecUnitElement*>(editor.GetComponent());
    return call != nullptr ? call->Template() : nullptr;
}

bool IsSourceUnit(const TEditor& editor) {
    const auto* const call = dynamic_cast<TIecUnitElement*>(editor.GetComponent());
    return editor.GetComponentCount() == 1 && call != nullptr && call->HasSourceUnit();
}

template <class T, class Action>
void ForEach(const TEditor& editor, Action action) {
    for (TComponent* const component : editor.Components()) {
        if (auto* const element = dynamic_cast<T*>(component)) action(*element);
    }
}

// Whether every element of the kind in the selection has what a chooser gave already: then nothing changes.
template <class T, class Same>
bool AllAlready(const TEditor& editor, Same same) {
    bool all = true;
    ForEach<T>(editor, [&](const T& element) { all = all && same(element); });
    return all;
}

// The selection's snapshot before the change, stored after it and reported; freed also when the change throws.
template <class Change>
void UndoStep(TEditor& editor, Change change) {
    IVelDesigner* const designer = editor.GetDesigner();
    const std::unique_ptr<TVelDesignerUndoData> undo =
        designer != nullptr ? designer->MakeSelectionUndoData() : nullptr;
    change();
    if (undo) designer->StoreUndoData(*undo);
    editor.Modified();
}

// Item states

void HideOnPin(TEditor& editor, TMenuItem& item) {
    if (item.enabled && PinAtMenuPoint(editor)) item.visible = false;
}

// "вход" / "выход" and "входом" / "выходом" into the free-pin verb's caption and hint.
void FormatPinVerb(TMenuItem& item, FbdPinSide side) {
    const bool input = side == FbdPinSide::Input;
    item.caption = Format(item.caption, input ? "вход"_cp : "выход"_cp);
    item.hint = Format(item.hint, input ? "входом"_cp : "выходом"_cp);
}

void PrepareLinkVar(TEditor& editor, TMenuItem& item) {
    if (!item.enabled) return;
    const std::optional<PinUnder> pin = PinAtMenuPoint(editor);
    item.visible = pin.has_value();
    if (pin) item.enabled = pin->free;
}

// A read-only diagram shows the verb greyed wherever the menu opened: it names the pin there, else an input.
void FormatFreePinVerb(TMenuItem& item, const std::optional<PinUnder>& pin) {
    FormatPinVerb(item, pin ? pin->pin.side : FbdPinSide::Input);
}

void PrepareLinkFreePinVar(TEditor& editor, TMenuItem& item) {
    const std::optional<PinUnder> pin = PinAtMenuPoint(editor);
    FormatFreePinVerb(item, pin);
    if (!item.enabled) return;
    item.visible = pin.has_value();
    if (pin) item.enabled = pin->free;
}

void PrepareLinkConst(TEditor& editor, TMenuItem& item) {
    if (!item.enabled) return;
    const std::optional<PinUnder> pin = PinAtMenuPoint(editor);
    item.visible = pin.has_value();
    if (pin) item.enabled = pin->free && pin->pin.side == FbdPinSide::Input;
}

void PrepareLinkFreePinConst(TEditor& editor, TMenuItem& item) {
    const std::optional<PinUnder> pin = PinAtMenuPoint(editor);
    FormatFreePinVerb(item, pin);
    if (!item.enabled) return;
    item.visible = pin.has_value() && pin->pin.side == FbdPinSide::Input;
    if (item.visible) item.enabled = pin->free;
}

void PrepareShowLabel(TEditor& editor, TMenuItem& item) {
    HideOnPin(editor, item);
    const auto* const jump = dynamic_cast<TIecGotoElement*>(editor.GetComponent());
    if (item.enabled) item.enabled = jump != nullptr && !jump->LabelName().empty();
}

void PreparePinNegation(TEditor& editor, TMenuItem& item) {
    HideOnPin(editor, item);
    const auto* const call = dynamic_cast<TIecUnitElement*>(editor.GetComponent());
    if (item.enabled) item.enabled = call != nullptr && !call->GetFnName().empty();
}

void PrepareInputCount(TEditor& editor, TMenuItem& item) {
    HideOnPin(editor, item);
    const TCustomUnitTemplate* const unit = TemplateOf(editor);
    const IVelDesigner* const designer = editor.GetDesigner();
    if (item.enabled) {
        item.enabled = editor.GetComponentCount() == 1 && designer != nullptr &&
                       !const_cast<IVelDesigner*>(designer)->IsSourceReadOnly() && unit != nullptr &&
                       unit->InputExtend();
    }
}

void PrepareDiagramToggle(TEditor& editor, TMenuItem& item) {
    const TFbdContainer* const diagram = dynamic_cast<TFbdContainer*>(editor.GetComponent());
    item.enabled = true;
    item.kind = TMenuItem::Kind::Check;
    if (diagram == nullptr) return;
    auto& shown = const_cast<TFbdContainer&>(*diagram);
    item.checked =
        item.caption == "Индексы исполнения"_cp ? shown.ExecIndexes().Visible() : shown.ExecValues().Visible();
}

void PrepareBreakPoint(TEditor& editor, TMenuItem& item) {
    item.enabled = true;
    item.kind = TMenuItem::Kind::Check;
    if (PinAtMenuPoint(editor)) item.visible = false;
    const auto* const element = dynamic_cast<TIecExecElement*>(editor.GetComponent());
    item.checked = element != nullptr && element->BreakPoint();
}

void PrepareVarDeclaration(TEditor& editor, TMenuItem& item) {
    const TComponent* const first = editor.GetComponent();
    const auto* const variable = dynamic_cast<const TIecVarElement*>(first);
    const auto* const block = dynamic_cast<const TIecBlockElement*>(first);
    item.enabled = editor.GetComponentCount() == 1 && ((variable != nullptr && !variable->VarName().empty()) ||
                                                       (block != nullptr && !block->BlockVarName().empty()));
}

// Hidden over a pin only where the menu may edit; a read-only diagram keeps the way to the declaration.
void PrepareBlockVarDeclaration(TEditor& editor, TMenuItem& item) {
    HideOnPin(editor, item);
    const auto* const block = dynamic_cast<const TIecBlockElement*>(editor.GetComponent());
    item.enabled = editor.GetComponentCount() == 1 && block != nullptr && !block->BlockVarName().empty();
}

void PrepareConstDeclaration(TEditor& editor, TMenuItem& item) {
    const auto* const constant = dynamic_cast<const TIecNamedConstElement*>(editor.GetComponent());
    item.enabled = editor.GetComponentCount() == 1 && constant != nullptr && !constant->ConstName().empty();
}

void PrepareSourceUnit(TEditor& editor, TMenuItem& item) {
    item.visible = !PinAtMenuPoint(editor);
    item.enabled = IsSourceUnit(editor);
}

// Handlers

void RunLabelName(TEditor& editor) {
    auto* const label = dynamic_cast<TIecLabelElement*>(editor.GetComponent());
    if (label == nullptr) return;
    std::string text = label->LabelName();
    if (!ShowInputTextDlg("Имя метки"_cp, "Введите имя метки:"_cp, text)) return;
    const std::string name{Trim(text)};
    if (const TNameFault fault = CheckLabelName(name)) {
        ShowErrorMsg(*fault);
        return;
    }
    if (const TFbdContainer* const diagram = label->Diagram()) {
        for (TComponent* const component : diagram->Components()) {
            const auto* const other = dynamic_cast<const TIecLabelElement*>(component);
            if (other != nullptr && other != label && EqualsNoCase(other->LabelName(), name)) {
                ShowErrorMsg(Format("Имя метки %s уже использовано"_cp, name));
                return;
            }
        }
    }
    UndoStep(editor, [&] { label->SetLabelName(name); });
}

void RunChooseVar(TEditor& editor) {
    const auto* const first = dynamic_cast<TIecVarElement*>(editor.GetComponent());
    if (first == nullptr) return;
    std::string name = first->VarName();
    TVarClass varClass = first->VarClass();
    if (!SelectVarDlg(ProgramOf(editor), EditedUnit(editor), name, varClass)) return;
    // An element that lost its declaration keeps the name: choosing it binds the element again.
    if (AllAlready<TIecVarElement>(
            editor, [&](const auto& e) { return e.VarName() == name && e.VarClass() == varClass && !e.Unresolved(); }))
        return;
    UndoStep(editor,
             [&] { ForEach<TIecVarElement>(editor, [&](auto& e) { AssignVarElementName(e, name, varClass); }); });
}

void RunChooseLabel(TEditor& editor) {
    const auto* const first = dynamic_cast<TIecGotoElement*>(editor.GetComponent());
    TFbdContainer* const diagram = DiagramOf(editor);
    if (first == nullptr || diagram == nullptr) return;
    std::string name = first->LabelName();
    if (!SelectLabelDlg(*diagram, name)) return;
    if (AllAlready<TIecGotoElement>(editor, [&](const auto& e) { return e.LabelName() == name; })) return;
    UndoStep(editor, [&] { ForEach<TIecGotoElement>(editor, [&](auto& e) { e.SetLabelName(name); }); });
}

// The editor window that shows the program of the diagram.
TfmCustomIecEditor* WindowOf(const TFbdContainer& diagram) {
    for (QWidget* const widget : QApplication::allWidgets()) {
        auto* const window = dynamic_cast<TfmCustomIecEditor*>(widget);
        if (window != nullptr && window->Unit() != nullptr && window->Unit() == diagram.Program()) return window;
    }
    return nullptr;
}

void RunShowSource(TEditor& editor) {
    const auto* const call = dynamic_cast<TIecUnitElement*>(editor.GetComponent());
    TFbdContainer* const diagram = DiagramOf(editor);
    if (call == nullptr || diagram == nullptr) return;
    const TDataType* const type = FindTypeByName(call->GetFnName(), diagram->Program());
    TfmCustomIecEditor* const window = WindowOf(*diagram);
    if (type == nullptr || window == nullptr) return;
    window->PostShowUnitById(type->TypeNo());
}

void RunChooseFunction(TEditor& editor) {
    const auto* const first = dynamic_cast<TIecFunctionElement*>(editor.GetComponent());
    if (first == nullptr) return;
    std::string name = first->GetFnName();
    if (!SelectFunctionDlg(ProgramOf(editor), name)) return;
    if (AllAlready<TIecFunctionElement>(editor, [&](const auto& e) { return e.GetFnName() == name; })) return;
    UndoStep(editor, [&] { ForEach<TIecFunctionElement>(editor, [&](auto& e) { e.SetFnName(name); }); });
}

void RunChooseBlock(TEditor& editor) {
    const auto* const first = dynamic_cast<TIecBlockElement*>(editor.GetComponent());
    if (first == nullptr) return;
    std::string name = first->GetFnName();
    if (!SelectBlockDlg(ProgramOf(editor), name)) return;
    // A call of an instance of that type takes the type, and so leaves the instance.
    if (AllAlready<TIecBlockElement>(editor,
                                     [&](const auto& e) { return e.GetFnName() == name && !e.HasInstanceName(); }))
        return;
    UndoStep(editor, [&] { ForEach<TIecBlockElement>(editor, [&](auto& e) { e.SetBlockName(name); }); });
}

void RunChooseBlockVar(TEditor& editor) {
    const auto* const first = dynamic_cast<TIecBlockElement*>(editor.GetComponent());
    if (first == nullptr) return;
    std::string name = first->BlockVarName();
    TVarClass varClass = first->BlockVarClass();
    if (!SelectBlockVarDlg(ProgramOf(editor), EditedUnit(editor), name, varClass)) return;
    if (AllAlready<TIecBlockElement>(
            editor, [&](const auto& e) { return e.BlockVarName() == name && e.BlockVarClass() == varClass; }))
        return;
    UndoStep(editor, [&] {
        ForEach<TIecBlockElement>(editor, [&](auto& e) { AssignBlockVarElementName(e, name, varClass); });
    });
}

void RunPinNegation(TEditor& editor) {
    auto* const call = dynamic_cast<TIecUnitElement*>(editor.GetComponent());
    if (call == nullptr || call->Template() == nullptr) return;
    std::uint32_t inputs = call->InvertedInputs();
    std::uint32_t outputs = call->InvertedOutputs();
    if (!EditPinNegationDlg(call->Template(), ProgramOf(editor), true, outputs, inputs)) return;
    UndoStep(editor, [&] {
        call->SetInvertedInputs(inputs);
        call->SetInvertedOutputs(outputs);
    });
}

void RunInputCount(TEditor& editor) {
    auto* const call = dynamic_cast<TIecFunctionElement*>(editor.GetComponent());
    const TCustomUnitTemplate* const unit = call != nullptr ? call->Template() : nullptr;
    if (unit == nullptr) return;
    int count = call->InputCount();
    if (!ShowInputIntRangeDlg(
            "Число входных переменных"_cp,
            Format("Введите число входных переменных (от %d до %d):"_cp, unit->InVarMin(), unit->InVarMax()),
            unit->InVarMin(), unit->InVarMax(), count)) {
        return;
    }
    UndoStep(editor, [&] { call->SetInputCount(count); });
}

void RunUnitDeclaration(TEditor& editor, UnitNotifyCode code) {
    if (TCustomUnitTemplate* const unit = TemplateOf(editor)) {
        NotifyUnits(editor.GetComponent(), nullptr, code, static_cast<TObject*>(unit));
    }
}

void RunFunctionDeclaration(TEditor& editor) {
    RunUnitDeclaration(editor, UnitNotifyCode::FocusFunction);
}

void RunBlockDeclaration(TEditor& editor) {
    RunUnitDeclaration(editor, UnitNotifyCode::FocusBlock);
}

// Variables: class 1 has no scope, 2 is the program's, 3 to 5 the edited unit's.
void LocateDeclaration(TEditor& editor, UnitNotifyCode code, int declarationClass, std::string_view name,
                       int lastUnitClass) {
    if (name.empty() || declarationClass < 1 || declarationClass > lastUnitClass) return;
    TObject* const scope = declarationClass == 1   ? nullptr
                           : declarationClass == 2 ? static_cast<TObject*>(ProgramOf(editor))
                                                   : static_cast<TObject*>(EditedUnit(editor));
    const TDeclarationLocation location{static_cast<std::uint8_t>(declarationClass),
                                        std::string{name.substr(0, kMaxMemberNameLength)}};
    NotifyUnits(editor.GetComponent(), scope, code, &location);
}

void RunVarDeclaration(TEditor& editor) {
    const TComponent* const first = editor.GetComponent();
    if (const auto* const variable = dynamic_cast<const TIecVarElement*>(first)) {
        LocateDeclaration(editor, UnitNotifyCode::LocateVariable, static_cast<int>(variable->VarClass()),
                          variable->VarName(), static_cast<int>(vcOut));
    } else if (const auto* const block = dynamic_cast<const TIecBlockElement*>(first)) {
        LocateDeclaration(editor, UnitNotifyCode::LocateVariable, static_cast<int>(block->BlockVarClass()),
                          block->BlockVarName(), static_cast<int>(vcOut));
    }
}

void RunConstDeclaration(TEditor& editor) {
    const auto* const constant = dynamic_cast<const TIecNamedConstElement*>(editor.GetComponent());
    if (constant == nullptr) return;
    LocateDeclaration(editor, UnitNotifyCode::LocateConstant, static_cast<int>(constant->ConstClass()),
                      constant->ConstName(), static_cast<int>(ccLocal));
}

void RunConstNameValue(TEditor& editor) {
    auto* const first = dynamic_cast<TIecNamedConstElement*>(editor.GetComponent());
    if (first == nullptr) return;
    IVelDesigner* const designer = editor.GetDesigner();
    const std::unique_ptr<TVelDesignerUndoData> undo =
        designer != nullptr ? designer->MakeSelectionUndoData() : nullptr;
    if (!EditNamedConstValueDlg(*first, ProgramOf(editor), EditedUnit(editor), false)) return;
    ForEach<TIecNamedConstElement>(editor, [&](TIecNamedConstElement& other) {
        if (&other == first) return;
        if (first->ConstName().empty()) {
            other.SetConstName({});
            other.SetTypeNo(first->TypeNo());
            other.SetTypedValue(first->Value());
        } else {
            AssignNamedConstElementName(other, first->ConstName(), first->ConstClass());
        }
        other.SetIntCalcBase(first->IntCalcBase());
    });
    if (undo) designer->StoreUndoData(*undo);
    editor.Modified();
}

void RunExecOrder(TEditor& editor) {
    if (auto* const diagram = dynamic_cast<TFbdContainer*>(editor.GetComponent())) {
        ShowExecOrderDialog(*diagram, editor.GetDesigner());
    }
}

void RunShowLabel(TEditor& editor) {
    const auto* const jump = dynamic_cast<TIecGotoElement*>(editor.GetComponent());
    TFbdContainer* const diagram = DiagramOf(editor);
    if (jump == nullptr || diagram == nullptr) return;
    TIecLabelElement* const label = FindLabelElement(*diagram, jump->LabelName());
    if (label == nullptr) {
        ShowErrorMsg(Format("Не удается найти метку %s"_cp, jump->LabelName()));
        return;
    }
    NotifyUnits(diagram, nullptr, UnitNotifyCode::SelectDiagramElement, static_cast<TObject*>(label));
}

void RunUnitParameters(TEditor& editor) {
    TCustomUnitTemplate* const unit = TemplateOf(editor);
    TProgram* const program = ProgramOf(editor);
    if (unit == nullptr || program == nullptr || unit->UnitKind() != ukUser) return;
    TCustomUnitContainer* const owner = program->FindUnitByName(unit->UnitName());
    if (owner == nullptr) return;
    NotifyUnits(editor.GetComponent(), unit, UnitNotifyCode::OpenUnitPage, 1);
    NotifyUnits(editor.GetComponent(), owner, UnitNotifyCode::ShowDeclarations);
}

void RunBreakPoint(TEditor& editor) {
    ForEach<TIecExecElement>(editor, [](TIecExecElement& element) { element.ToggleBreakPoint(); });
}

void RunShowExecIndexes(TEditor& editor) {
    auto* const diagram = dynamic_cast<TFbdContainer*>(editor.GetComponent());
    if (diagram == nullptr) return;
    UndoStep(editor, [&] { diagram->ExecIndexes().SetVisible(!diagram->ExecIndexes().Visible()); });
    NotifyUnits(diagram, nullptr, UnitNotifyCode::DiagramChanged);
}

void RunShowDebugValues(TEditor& editor) {
    auto* const diagram = dynamic_cast<TFbdContainer*>(editor.GetComponent());
    if (diagram == nullptr) return;
    diagram->ExecValues().SetVisible(!diagram->ExecValues().Visible());
    NotifyUnits(diagram, nullptr, UnitNotifyCode::DiagramChanged);
}

// A constant made for a pin is of the palette's named class, so that it has the constant verbs; and only the pin
// named in the caption gets one.
void RequestFreePin(TEditor& editor, UnitNotifyCode code, std::optional<TPoint> screenPoint) {
    IVelDesigner* const designer = editor.GetDesigner();
    if (designer == nullptr) return;
    const TFreePinRequest request{.element = editor.GetComponent(),
                                  .pinMode = 0,
                                  .named = code == UnitNotifyCode::CreateConstElements,
                                  .screenPoint = screenPoint.value_or(designer->GetPopupPoint())};
    NotifyUnits(editor.GetComponent(), EditedUnit(editor), code, &request);
}

void RunLinkVar(TEditor& editor) {
    RequestFreePin(editor, UnitNotifyCode::CreateVarElements, std::nullopt);
}

void RunLinkConst(TEditor& editor) {
    RequestFreePin(editor, UnitNotifyCode::CreateConstElements, std::nullopt);
}

// A double click on a free pin of a call, jump or return binds it to a new variable.
bool EditFreePin(TEditor& editor) {
    TComponent* const first = editor.GetComponent();
    if (dynamic_cast<TIecUnitElement*>(first) == nullptr && dynamic_cast<TIecTransitionElement*>(first) == nullptr) {
        return false;
    }
    const std::optional<PinUnder> pin = PinAtLastMouse(editor);
    if (!pin || !pin->free) return false;
    auto* const element = FirstPinned(editor);
    IVelDesigner* const designer = editor.GetDesigner();
    const TPoint surface = designer->GetLastMousePos();
    const TPoint screen = element->ClientToScreen(surface - element->BoundsRect().TopLeft());
    RequestFreePin(editor, UnitNotifyCode::CreateVarElements, screen);
    return true;
}

// A diagram's line is continued with the program editor's line tool.
bool SelectFbdLineTool(TEditor& editor) {
    auto* const line = dynamic_cast<TIecLineElement*>(editor.GetComponent());
    if (line == nullptr) return false;
    NotifyUnits(line, nullptr, UnitNotifyCode::ElementInserting, kConnectionLineElementId);
    return true;
}

// In the order the menus list them: the naming and navigation verbs, the breakpoint, then after the condition verbs
// the display and binding verbs.
constexpr TElementVerbExtension kVerbs[] = {
    {Bit(kLabelName), "Имя метки..."_cp, "Изменение имени метки"_cp, "имя метки"_cp, nullptr, RunLabelName},
    {Bit(kChooseVar), "Выбрать переменную..."_cp, "Выбор переменной"_cp, "имя переменной"_cp, nullptr, RunChooseVar},
    {Bit(kChooseLabel), "Выбрать метку..."_cp, "Выбор метки"_cp, "имя метки"_cp, HideOnPin, RunChooseLabel},
    {Bit(kFunctionSource),
     "Показать исходный код"_cp,
     "Открытие вкладки с исходным кодом функции"_cp,
     {},
     PrepareSourceUnit,
     RunShowSource},
    {Bit(kChooseFunction), "Выбрать функцию..."_cp, "Выбор функции"_cp, "имя функции"_cp, HideOnPin, RunChooseFunction},
    {Bit(kBlockSource),
     "Показать исходный код"_cp,
     "Открытие вкладки с исходным кодом блока"_cp,
     {},
     PrepareSourceUnit,
     RunShowSource},
    {Bit(kChooseBlock), "Выбрать блок..."_cp, "Выбор блока"_cp, "имя блока"_cp, HideOnPin, RunChooseBlock},
    {Bit(kChooseBlockVar), "Выбрать переменную..."_cp, "Выбор переменной"_cp, "имя экземпляра блока"_cp, HideOnPin,
     RunChooseBlockVar},
    {Bit(kPinNegation), "Инверсия входов и выходов..."_cp,
     "Настройка инверсии значений входных и/или выходных переменных"_cp,
     "настройки инверсии входных и выходных параметров"_cp, PreparePinNegation, RunPinNegation},
    {Bit(kInputCount), "Число входных переменных..."_cp, "Изменение числа входных переменных"_cp,
     "число входных переменных"_cp, PrepareInputCount, RunInputCount},
    {Bit(kFunctionDeclaration),
     "Перейти к объявлению"_cp,
     "Переход к объявлению функции в панели структуры программы"_cp,
     {},
     PrepareSourceUnit,
     RunFunctionDeclaration},
    {Bit(kBlockDeclaration),
     "Перейти к объявлению"_cp,
     "Переход к объявлению блока в панели структуры программы"_cp,
     {},
     PrepareSourceUnit,
     RunBlockDeclaration},
    {Bit(kVarDeclaration),
     "Перейти к объявлению переменной"_cp,
     "Переход к объявлению переменной в панели переменных"_cp,
     {},
     PrepareVarDeclaration,
     RunVarDeclaration},
    {Bit(kBlockVarDeclaration),
     "Перейти к объявлению переменной"_cp,
     "Переход к объявлению переменной в панели переменных"_cp,
     {},
     PrepareBlockVarDeclaration,
     RunVarDeclaration},
    {Bit(kConstNameValue), "Имя и значение константы..."_cp, "Выбор или ввод значения константы"_cp, "имя константы"_cp,
     nullptr, RunConstNameValue},
    {Bit(kConstDeclaration),
     "Перейти к объявлению"_cp,
     "Переход к объявлению константы в панели переменных"_cp,
     {},
     PrepareConstDeclaration,
     RunConstDeclaration},
    {Bit(kExecOrder), "Порядок исполнения..."_cp, "Настройка порядка исполнения"_cp, "тип и порядок исполнения"_cp,
     nullptr, RunExecOrder},
    {Bit(kShowLabel),
     "Показать метку"_cp,
     "Переход к элементу метки в редакторе"_cp,
     {},
     PrepareShowLabel,
     RunShowLabel},
    {Bit(kUnitParameters),
     "Перейти к параметрам"_cp,
     "Переход к объявлению переменных и констант текущего элемента в панели структуры программы"_cp,
     {},
     PrepareSourceUnit,
     RunUnitParameters},
    {Bit(kBreakPoint),
     "Точка останова"_cp,
     "Установить или сбросить точку останова на текущем элементе"_cp,
     {},
     PrepareBreakPoint,
     RunBreakPoint,
     TElementVerbPlace::Breakpoint},
    {Bit(kShowExecIndexes), "Индексы исполнения"_cp, "Включение или отключение отображения индекса исполнения"_cp,
     "параметры отображения индексов исполнения"_cp, PrepareDiagramToggle, RunShowExecIndexes, TElementVerbPlace::Last},
    {Bit(kShowDebugValues), "Отладочные значения"_cp, "Включение или отключение отображения отладочных значений"_cp,
     "параметры отображения отладочных значений"_cp, PrepareDiagramToggle, RunShowDebugValues, TElementVerbPlace::Last},
    {Bit(kLinkConst), "Связать с константой"_cp, {}, {}, PrepareLinkConst, RunLinkConst, TElementVerbPlace::Last},
    {Bit(kLinkVar), "Связать с переменной"_cp, {}, {}, PrepareLinkVar, RunLinkVar, TElementVerbPlace::Last},
    {Bit(kLinkFreePinVar),
     "Связать %s с переменной"_cp,
     "Создание новой переменной, связанной с %s"_cp,
     {},
     PrepareLinkFreePinVar,
     RunLinkVar,
     TElementVerbPlace::Last},
    {Bit(kLinkFreePinConst),
     "Связать %s с константой"_cp,
     "Создание новой константы, связанной с %s"_cp,
     {},
     PrepareLinkFreePinConst,
     RunLinkConst,
     TElementVerbPlace::Last},
};

}  // namespace

void RegisterFbdElementVerbs() {
    static const ClassInfo* const classes[] = {
        &TFbdContainer::StaticClass(),    &TIecLineElement::StaticClass(),       &TIecTextElement::StaticClass(),
        &TIecVarElement::StaticClass(),   &TIecNamedConstElement::StaticClass(), &TIecLabelElement::StaticClass(),
        &TIecGotoElement::StaticClass(),  &TIecReturnElement::StaticClass(),     &TIecFunctionElement::StaticClass(),
        &TIecBlockElement::StaticClass(),
    };
    RegisterElementContextMenuClasses(classes, kVerbs, EditFreePin, SelectFbdLineTool);
}

bool FbdElementHasProperties(IVelDesigner& designer) {
    const TComponentSelection* const selection = designer.GetSelection();
    if (selection == nullptr || selection->size() != 1) return false;
    const auto* const call = dynamic_cast<const TIecUnitElement*>(selection->front());
    return call != nullptr && call->Template() != nullptr;
}

void ShowFbdElementProperties(IVelDesigner& designer) {
    if (!FbdElementHasProperties(designer)) return;
    auto* const call = dynamic_cast<TIecUnitElement*>(designer.GetSelection()->front());
    TCustomUnitTemplate* const unit = call->Template();
    const TUnitKind kind = unit->UnitKind();
    const bool library = kind == ukStd || kind == ukVelLib || kind == ukExtLib;
    const bool readOnly = !call->HasSourceUnit() || designer.IsSourceReadOnly();
    try {
        // The dialog edits the called unit's own container, which only a unit of the program has.
        TProgram* const program = call->DiagramProgram();
        TCustomUnitContainer* const owner =
            program != nullptr && kind == ukUser ? program->FindUnitByName(unit->UnitName()) : nullptr;
        if (!ShowUnitParamsDlg(unit, owner, program, library, readOnly)) return;
        const TUnitChangeRecord record{.kind = TUnitChangeKind::InterfaceChanged};
        NotifyUnits(call, unit, UnitNotifyCode::DeclarationsChanged, &record);
        designer.Modified();
    } catch (const Exception& error) {
        ShowErrorMsg(
            Format("Не удается изменить %s для всех выделенных элементов из-за следующей ошибки:\r\r%s"_cp,
                   call->ElementKind() == FbdElementKind::Function ? "параметры функции"_cp : "параметры блока"_cp,
                   error.what()));
    }
}

}  // namespace velmora
