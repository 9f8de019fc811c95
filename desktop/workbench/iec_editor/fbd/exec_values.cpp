#include "desktop/workbench/iec_editor/fbd/exec_values.h"

#include <algorithm>

#include "desktop/designer/base/design_utils.h"
#include "desktop/iec/fbd/data_elements.h"
#include "desktop/iec/fbd/unit_elements.h"
#include "desktop/iec/model/values/value_text.h"
#include "desktop/workbench/iec_editor/window/notify_codes.h"
#include "platform/base/collation.h"
#include "platform/components/class_builder.h"
#include "platform/controls/graphics/canvas.h"
#include "platform/controls/graphics/text_metrics.h"
#include "platform/os/cp1251.h"

namespace velmora {
namespace {

constexpr std::string_view kUnavailable = "<Недоступно>"_cp;
constexpr std::string_view kRemoved = "?";
constexpr TSize kNewBoxSize{100, 20};

// The temporaries of call outputs, as the compiler names them.
std::string OutputTempName(int execIndex, int pin) {
    return "%FBD_" + std::to_string(execIndex) + "_OUT_" + std::to_string(pin);
}

int IndexOfName(const TSegmentNames& names, std::string_view name) {
    const auto found =
        std::ranges::find_if(names, [&](const TDebugVarName& entry) { return EqualsNoCase(entry.name, name); });
    return found != names.end() ? static_cast<int>(found - names.begin()) : -1;
}

// The process-wide picture of real values, for the time of one refresh.
class FloatFormatScope {
public:
    explicit FloatFormatScope(std::string_view picture) : saved_{TypedValueFloatFormat()} {
        SetTypedValueFloatFormat(picture);
    }
    ~FloatFormatScope() { SetTypedValueFloatFormat(saved_); }
    FloatFormatScope(const FloatFormatScope&) = delete;
    FloatFormatScope& operator=(const FloatFormatScope&) = delete;

private:
    std::string saved_;
};

}  // namespace

// TExecElementValue

VELMORA_DESCRIBE(TExecElementValue) {}

TExecElementValue::TExecElementValue() {
    SetVisible(false);
    SetColor(TExecValues::kMoneyGreen);
    SetBounds(TRect::At({0, 0}, kNewBoxSize));
    SetText(kUnavailable);
    SetHint("Переменная удалена оптимизатором"_cp);
    SetShowHint(false);
}

void TExecElementValue::SetElement(TIecPinnedElement& element, FbdElementKind kind, int pin) {
    element_ = &element;
    kind_ = kind;
    pin_ = pin;
}

void TExecElementValue::SetOnTop(bool onTop) {
    onTop_ = onTop;
    onTop ? BringToFront() : SendToBack();
}

void TExecElementValue::Setup(bool opaqueFill, TColor color, bool onTop) {
    opaque = opaqueFill;
    SetColor(color);
    SetOnTop(onTop);
    Invalidate();
}

// The weight is drawn too: a value that changed at the stop before and not at this one is drawn regular again.
void TExecElementValue::ShowValue(std::string_view text) {
    const bool wasChanged = changed_;
    if (firstValue_) {
        firstValue_ = false;
        changed_ = false;
    } else {
        changed_ = text != Text();
    }
    SetShowHint(text == kRemoved);
    if (text != Text()) {
        SetText(text);
    } else if (changed_ != wasChanged) {
        Invalidate();
    }
}

TFontData TExecElementValue::BoxFont(int fontHeight) const {
    TFontData font = Font().Data();
    font.height = RoundOutward(fontHeight * scale_);
    font.style = changed_ ? TFontStyles{TFontStyle::fsBold} : TFontStyles{};
    return font;
}

void TExecElementValue::Layout(int fontHeight, double scale) {
    scale_ = scale;
    fontHeight_ = fontHeight;
    const int pad = RoundOutward(kMargin * scale);
    const int ten = RoundOutward(10 * scale);
    const int five = RoundOutward(5 * scale);
    const int width = FontMetrics(BoxFont(fontHeight)).TextWidth(Text()) + 4 * pad;
    const int height = 2 * ten;
    TIecPinnedElement* const element = element_;
    if (element == nullptr) return;
    const TRect place = element->BoundsRect();
    TPoint at = BoundsRect().TopLeft();
    if (kind_ == FbdElementKind::Var || kind_ == FbdElementKind::NamedConst) {
        at = {place.right + five, place.top + place.Height() / 2 - height / 2};
    } else if (pin_ >= 1 && pin_ <= element->GetOutputCount()) {
        const TPoint end = element->Face().GetOutputPoint(pin_);
        at = {place.left + RoundOutward(end.x * scale) - five, place.top + RoundOutward(end.y * scale) - ten};
    }
    SetBounds(TRect::At(at, {width, height}));
}

void TExecElementValue::Paint(TCanvas& canvas) {
    const TRect inner{0, 0, ClientWidth() - 1, ClientHeight() - 1};
    const int pad = RoundOutward(kMargin * scale_);
    if (opaque) {
        canvas.FillRect(inner, Color());
        canvas.pen = TPen{.color = clBlack, .width = std::max(1, RoundOutward(scale_))};
        canvas.brush.style = TBrushStyle::bsClear;
        canvas.Rectangle(inner);
    }
    canvas.font = BoxFont(fontHeight_ != 0 ? fontHeight_ : Font().Height());
    canvas.font.color = clBlack;
    const TRect text{inner.left + 2 * pad, inner.top + pad, inner.right - pad, inner.bottom - pad};
    canvas.TextRect(text, {text.left, text.top + (text.Height() - canvas.TextHeight()) / 2}, Text());
}

// TFbdDebugDisplay

TFbdDebugDisplay::TFbdDebugDisplay(TFbdContainer& diagram) : diagram_{diagram} {
    diagram_.OnBreakPointChanged = [this](TIecExecElement& element) { ElementBreakPointChanged(element); };
    diagram_.ExecValues().OnChange = [this](TExecValuesChange change) { LookChanged(change); };
}

TFbdDebugDisplay::~TFbdDebugDisplay() {
    diagram_.OnBreakPointChanged = nullptr;
    diagram_.ExecValues().OnChange = nullptr;
    for (BoxSet& set : sets_) FreeBoxes(set);
}

void TFbdDebugDisplay::SetDebugger(const TDebugger* debugger) {
    debugger_ = debugger;
}

void TFbdDebugDisplay::FreeBoxes(BoxSet& set) {
    ShowSet(set, false);
    while (!set.boxes.empty()) set.boxes.pop_back();
    set.data = {};
    set.bound = false;
}

void TFbdDebugDisplay::SetExecInfo(TExecInfo* info) {
    if (info == info_) return;
    for (BoxSet& set : sets_) FreeBoxes(set);
    MarkCurrentByIndex(-1);
    info_ = info;
    shownStop_.reset();
    if (info_ != nullptr) {
        for (TIecExecElement* const element : diagram_.CollectExecElements(false)) {
            const int entry = IndexOfKey(*info_, element->ExecIndex());
            element->SetNoCode(entry < 0);
            if (entry >= 0) info_->entries[static_cast<std::size_t>(entry)].breakpoint = element->BreakPoint();
        }
    }
    for (BoxSet& set : sets_) ShowSet(set, diagram_.ExecValues().Visible());
}

void TFbdDebugDisplay::SetValueData(const TDebugSegment* global, const TDebugSegment* local) {
    SetData(kGlobal, global);
    SetData(kLocal, local);
    if (diagram_.ExecValues().Visible()) {
        for (BoxSet& set : sets_) ShowSet(set, true);
    }
}

void TFbdDebugDisplay::ShowStop() {
    if (debugger_ == nullptr) return SetValueData(nullptr, nullptr);
    const TLocalDebugVM* const machine = debugger_->Host();
    const std::pair stop{debugger_->GetRunCount(), machine != nullptr ? machine->GetCP() : 0};
    if (shownStop_ == stop) return;
    shownStop_ = stop;
    TDebugSegment global;
    TDebugSegment local;
    const bool hasGlobal = debugger_->GetGlobalSegment(global);
    const TCustomUnitContainer* const unit = diagram_.Unit();
    const bool ownBody = unit == nullptr || unit == diagram_.Program();
    const TDebuggerItem* const running = const_cast<TDebugger*>(debugger_)->FindCurrentUnit();
    const bool runsHere = !ownBody && running != nullptr && running->unitId == unit->GetUnitId();
    const bool hasLocal = runsHere && debugger_->GetLocalSegment(local);
    SetValueData(hasGlobal ? &global : nullptr, hasLocal ? &local : nullptr);
}

void TFbdDebugDisplay::ShowGlobalOnly() {
    shownStop_.reset();
    TDebugSegment global;
    const bool hasGlobal = debugger_ != nullptr && debugger_->GetGlobalSegment(global);
    SetValueData(hasGlobal ? &global : nullptr, nullptr);
}

void TFbdDebugDisplay::SetData(int list, const TDebugSegment* data) {
    BoxSet& set = sets_[list];
    const bool same = data != nullptr ? set.bound && data->cells.data() == set.data.cells.data() &&
                                            data->cells.size() == set.data.cells.size() && data->names == set.data.names
                                      : !set.bound;
    if (!same) {
        FreeBoxes(set);
        if (data != nullptr) {
            set.data = *data;
            set.bound = true;
            Build(list);
            Bind(set);
            RefreshSet(set);
        }
        return;
    }
    if (set.bound) {
        set.data = *data;
        RefreshSet(set);
    }
}

void TFbdDebugDisplay::Build(int list) {
    BoxSet& set = sets_[list];
    const TExecValues& look = diagram_.ExecValues();
    const auto add = [&](TIecPinnedElement& element, FbdElementKind kind, int pin) {
        Owned<TExecElementValue> box = NewOwned<TExecElementValue>();
        box->SetElement(element, kind, pin);
        box->SetParent(&diagram_);
        box->Setup(look.opaque, look.BackColor(), look.OnTop());
        set.boxes.push_back(std::move(box));
    };
    std::vector<TIecUnitElement*> calls;
    for (TComponent* const component : diagram_.Components()) {
        if (auto* const variable = dynamic_cast<TIecVarElement*>(component)) {
            if (variable->VarName().empty()) continue;
            const TVarClass varClass = variable->VarClass();
            const int wanted = varClass == vcGlobal                                           ? kGlobal
                               : varClass == vcLocal || varClass == vcIn || varClass == vcOut ? kLocal
                                                                                              : -1;
            if (wanted == list) add(*variable, FbdElementKind::Var, 0);
        } else if (auto* const constant = dynamic_cast<TIecNamedConstElement*>(component)) {
            if (constant->ConstName().empty()) continue;
            const TConstClass constClass = constant->ConstClass();
            const int wanted = constClass == ccEmbedded || constClass == ccGlobal ? kGlobal
                               : constClass == ccLocal                            ? kLocal
                                                                                  : -1;
            if (wanted == list) add(*constant, FbdElementKind::NamedConst, 0);
        } else if (auto* const call = dynamic_cast<TIecUnitElement*>(component)) {
            if (call->Template() != nullptr && call->GetOutputCount() > 0) calls.push_back(call);
        }
    }
    const bool ownBody = diagram_.Unit() == nullptr || diagram_.Unit() == diagram_.Program();
    if ((list == kLocal) != ownBody) {
        std::ranges::stable_sort(calls, {}, &TIecExecElement::ExecIndex);
        for (TIecUnitElement* const call : calls) {
            for (int pin = 1; pin <= call->GetOutputCount(); ++pin) add(*call, call->ElementKind(), pin);
        }
    }
}

// A call's output is looked up by its temporary's name: the compiler drops unused temporaries unless told to keep
// them, so their places in the table are not the outputs' order.
void TFbdDebugDisplay::Bind(BoxSet& set) {
    if (set.data.names == nullptr) return;
    const TSegmentNames& names = *set.data.names;
    for (const Owned<TExecElementValue>& box : set.boxes) {
        TIecPinnedElement* const element = box->Element();
        if (element == nullptr) continue;
        switch (box->Kind()) {
            case FbdElementKind::Var:
                box->valueIndex = IndexOfName(names, NameAfterDot(static_cast<TIecVarElement*>(element)->VarName()));
                break;
            case FbdElementKind::NamedConst:
                box->valueIndex =
                    IndexOfName(names, NameAfterDot(static_cast<TIecNamedConstElement*>(element)->ConstName()));
                break;
            default:
                box->valueIndex =
                    IndexOfName(names, OutputTempName(static_cast<TIecExecElement*>(element)->ExecIndex(), box->Pin()));
                break;
        }
    }
}

std::string TFbdDebugDisplay::BoxText(const BoxSet& set, const TExecElementValue& box) const {
    if (debugger_ == nullptr) return std::string{kRemoved};
    if (box.Kind() == FbdElementKind::NamedConst && box.valueIndex < 0) {
        const auto* const constant = static_cast<const TIecNamedConstElement*>(box.Element());
        return constant != nullptr
                   ? TypedValueToStrFmt(constant->TypeNo(), constant->Value(), diagram_.ExecValues().FloatFormat())
                   : std::string{kRemoved};
    }
    if (set.data.names == nullptr) return std::string{kUnavailable};
    if (box.valueIndex < 0) return std::string{kRemoved};
    return VarValueText(set.data, *debugger_, box.valueIndex, false, true);
}

void TFbdDebugDisplay::RefreshSet(BoxSet& set) {
    {
        const FloatFormatScope format{diagram_.ExecValues().FloatFormat()};
        for (const Owned<TExecElementValue>& box : set.boxes) {
            if (box->Element() != nullptr) box->ShowValue(BoxText(set, *box));
        }
    }
    LayoutBoxes(set);
}

// The boxes scale the diagram's unscaled font themselves.
void TFbdDebugDisplay::LayoutBoxes(BoxSet& set) {
    const double scale = diagram_.GetScale();
    const int fontHeight = diagram_.GetBaseFontHeight();
    for (const Owned<TExecElementValue>& box : set.boxes) box->Layout(fontHeight, scale);
}

void TFbdDebugDisplay::ShowSet(BoxSet& set, bool show) {
    const TExecValues& look = diagram_.ExecValues();
    for (const Owned<TExecElementValue>& box : set.boxes) {
        bool visible = show;
        if (box->Kind() == FbdElementKind::Var) visible = show && look.showVarValues;
        if (box->Kind() == FbdElementKind::NamedConst) visible = show && look.showConstValues;
        if (!visible && box->Visible()) box->Invalidate();
        box->SetVisible(visible);
    }
}

void TFbdDebugDisplay::Rescale() {
    for (BoxSet& set : sets_) LayoutBoxes(set);
}

void TFbdDebugDisplay::Refresh() {
    for (BoxSet& set : sets_) {
        if (set.bound) RefreshSet(set);
    }
}

// Only a new number format shows the values again: a refresh compares with the texts shown, and would take the
// bold marks of the values that changed at the stop.
void TFbdDebugDisplay::LookChanged(TExecValuesChange change) {
    const TExecValues& look = diagram_.ExecValues();
    for (BoxSet& set : sets_) {
        for (const Owned<TExecElementValue>& box : set.boxes) {
            if (change == TExecValuesChange::BackColor) {
                box->SetColor(look.BackColor());
                box->Invalidate();
            }
            if (change == TExecValuesChange::OnTop) box->SetOnTop(look.OnTop());
        }
        if (change == TExecValuesChange::Visible) ShowSet(set, look.Visible() && set.bound);
    }
    if (change == TExecValuesChange::FloatFormat) Refresh();
}

TIecExecElement* TFbdDebugDisplay::MarkCurrentByIndex(int index) {
    return velmora::MarkCurrentByIndex(diagram_, index);
}

void TFbdDebugDisplay::SetBreakPointAt(int index, bool on) {
    for (TIecExecElement* const element : diagram_.CollectExecElements(false)) {
        if (element->ExecIndex() == index) element->SetBreakPoint(on);
    }
}

void TFbdDebugDisplay::ElementBreakPointChanged(TIecExecElement& element) {
    if (info_ == nullptr) return;
    const int entry = IndexOfKey(*info_, element.ExecIndex());
    if (entry < 0) return;
    info_->entries[static_cast<std::size_t>(entry)].breakpoint = element.BreakPoint();
    if (OnBreakPointChanged) OnBreakPointChanged(*info_, entry);
}

TIecExecElement* MarkCurrentByIndex(TFbdContainer& diagram, int index) {
    TIecExecElement* found = nullptr;
    for (TIecExecElement* const element : diagram.CollectExecElements(false)) {
        if (index < 0) {
            element->SetCurrent(false);
            element->SetNoCode(false);
            continue;
        }
        const bool current = index > 0 && element->ExecIndex() == index && found == nullptr;
        if (current) found = element;
        element->SetCurrent(current);
    }
    return found;
}

TIecExecElement* MarkCurrentByName(TFbdContainer& diagram, std::string_view name) {
    TIecExecElement* found = nullptr;
    for (TIecExecElement* const element : diagram.CollectExecElements(false)) {
        const bool current = found == nullptr && EqualsNoCase(element->Name(), name);
        if (current) found = element;
        element->SetCurrent(current);
    }
    return found;
}

void ToggleBreakPoints(const std::vector<TIecExecElement*>& elements) {
    for (TIecExecElement* const element : elements) element->ToggleBreakPoint();
}

void ShowElementInEditor(TIecExecElement& element) {
    TFbdContainer* const diagram = element.Diagram();
    if (diagram != nullptr && diagram->Editor() != nullptr) diagram->Editor()->ShowElement(*diagram, element);
}

}  // namespace velmora
