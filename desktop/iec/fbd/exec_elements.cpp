#include "desktop/iec/fbd/exec_elements.h"

#include "desktop/iec/fbd/fbd_container.h"
#include "platform/base/collation.h"
#include "platform/base/format.h"
#include "platform/base/strings.h"
#include "platform/components/class_builder.h"
#include "platform/controls/graphics/canvas.h"
#include "platform/controls/graphics/image_list.h"

namespace velmora {
namespace {

constexpr TSize kFlowSize{102, 42};
constexpr int kLabelLeastWidth = 42;
constexpr int kTransitionLeastWidth = 52;
constexpr int kMarkSide = 16;
constexpr int kMarkInset = 2;

// The footer of labels, jumps and returns below a body that begins `left` units from the element's edge.
class TFlowElementFace : public TIecElementFace {
public:
    TFlowElementFace(TIecExecElement& element, int left) : element_{element}, left_{left} {}

    void Calculate() override {
        const TRect& rect = element_.OrigSize().OrigRect();
        bodyRect = {left_, 0, rect.Width() - 1, rect.Height() - 1};
        footerY = bodyRect.bottom - TIecExecElement::kRow;
        footerX = bodyRect.left + TIecExecElement::kRow;
        textRect = {bodyRect.left, bodyRect.top, bodyRect.right, footerY};
        if (left_ > 0) markRect = TRect::At({bodyRect.left + kMarkInset, footerY + kMarkInset}, {kMarkSide, kMarkSide});
        indexRect = {footerX, footerY, bodyRect.right, bodyRect.bottom};
        SetInputCount(element_.GetInputCount());
        if (!inputPoints.empty()) inputPoints[0] = {0, bodyRect.top + TIecExecElement::kStub};
    }

private:
    TIecExecElement& element_;
    int left_;
};

TRect WithHeightAndLeastWidth(const TRect& rect, int height, int leastWidth) {
    return TRect::At(rect.TopLeft(), {std::max(rect.Width(), leastWidth), height});
}

std::string HintTitle(std::string_view caption, std::string_view name) {
    return caption.empty() ? std::string{name} : Format("%s (%s)", caption, name);
}

}  // namespace

// TIecExecElement

VELMORA_DESCRIBE(TIecExecElement) {
    for (const std::string_view name : {"BorderType", "BorderStyle", "BorderColor", "BorderWidth", "FillStyle",
                                        "FillColor", "TextAlignment", "TextLayout", "WordWrap"}) {
        c.Redeclare(name).Stored(false);
    }
    c.Redeclare("ShowDocks").Default(TShowDocksMode::sdAlways);
    c.Property("ExecIndex", &TIecExecElement::ExecIndex, &TIecExecElement::SetExecIndex).NoDefault();
    c.Redeclare("ParentColor").Default(false);
    c.Property("ShowExecIndex", &TIecExecElement::ShowExecIndex, &TIecExecElement::SetShowExecIndex).Default(true);
}

TIecExecElement::TIecExecElement() {
    SetBorderType(TBorderType::btFlat);
    SetBorderStyle(TPenStyle::psSolid);
    SetParentColor(false);
    SetUseParentFont(true);
}

void TIecExecElement::UpdateMarkBitmap() {
    TFbdContainer* const diagram = FastCast<TFbdContainer>(Owner());
    TImageList* const images = diagram != nullptr ? diagram->BreakPointImages() : nullptr;
    markImages_ = images;
    markBack_ = GetMarkBackColor();
    if (markBitmap_.Empty()) markBitmap_ = TBitmap{3 * kMarkSide, kMarkSide};
    markBitmap_.Fill(markBack_);
    if (images == nullptr) return;
    TBitmapCanvas canvas{markBitmap_};
    for (int image = 0; image < 3; ++image) images->Draw(canvas, {image * kMarkSide, 0}, image);
}

// A new number or mark repaints only its field: renumbering a large diagram redraws no whole element.
void TIecExecElement::InvalidateField(const TRect& field) {
    const TRect scaled = ScaledRect(field);
    scaled.Empty() ? Invalidate() : InvalidateRect(scaled);
}

void TIecExecElement::SetExecIndex(int index) {
    if (index == execIndex_) return;
    execIndex_ = index;
    // A number read with the element finds no face yet; the face is made once all its properties are in.
    if (HasFace()) InvalidateField(Face().indexRect);
}

void TIecExecElement::SetShowExecIndex(bool show) {
    if (show == showExecIndex_) return;
    showExecIndex_ = show;
    UpdateFace();
    Invalidate();
}

void TIecExecElement::SetBreakPoint(bool breakPoint) {
    if (breakPoint == breakPoint_) return;
    breakPoint_ = breakPoint;
    InvalidateField(Face().markRect);
    TFbdContainer* const diagram = Diagram();
    if (diagram != nullptr && diagram->OnBreakPointChanged && !IsReading()) diagram->OnBreakPointChanged(*this);
}

void TIecExecElement::SetCurrent(bool current) {
    SetAndInvalidate(current_, current);
}

void TIecExecElement::SetNoCode(bool noCode) {
    SetAndInvalidate(noCode_, noCode);
}

bool TIecExecElement::GetPinType(int /*pin*/, FbdPinSide /*side*/, TTypeClass& typeClass, IecTypeNo& typeNo) {
    typeClass = tcNone;
    typeNo = kNoType;
    return false;
}

bool TIecExecElement::IsPinFree(int pin, FbdPinSide side) {
    return IsPinUnconnected(*this, pin, side);
}

bool TIecExecElement::HasFreePins(int sides) {
    const auto anyFree = [this](FbdPinSide side, int count) {
        for (int pin = 1; pin <= count; ++pin) {
            if (IsPinFree(pin, side)) return true;
        }
        return false;
    };
    const bool inputs = (sides & static_cast<int>(FbdPinSide::Input)) != 0;
    const bool outputs = (sides & static_cast<int>(FbdPinSide::Output)) != 0;
    return (inputs && anyFree(FbdPinSide::Input, GetInputCount())) ||
           (outputs && anyFree(FbdPinSide::Output, GetOutputCount()));
}

bool TIecExecElement::PinUnderPointIsFree(TPoint point, FbdPinSide side) {
    const std::optional<FbdPinAt> pin = FindPinAt(*this, point);
    return pin && pin->side == side && IsPinFree(pin->pin, side);
}

// TIecLabelElement

VELMORA_DESCRIBE(TIecLabelElement) {
    c.Redeclare("FillColor").Default(clWhite).StoredIf([](TIecLabelElement& e) { return !e.ParentColor(); });
    c.Property("LabelName", &TIecLabelElement::LabelName, &TIecLabelElement::SetLabelName);
}

TIecLabelElement::TIecLabelElement() {
    SetShowDocks(TShowDocksMode::sdNone);
    SetFillStyle(TBrushStyle::bsClear);
    SetFillColor(clWhite);
    SetTextAlignment(TAlignment::taLeftJustify);
    SetTextLayout(TTextLayout::tlCenter);
    SetDefaultRect(TRect::At({}, kFlowSize), true);
    SetText("Метка"_cp);
}

void TIecLabelElement::SetLabelName(std::string_view name) {
    const std::string trimmed{Trim(name)};
    if (trimmed == labelName_) return;
    const std::string old = std::exchange(labelName_, trimmed);
    if (!old.empty() && !IsReading()) {
        if (TFbdContainer* const diagram = Diagram()) {
            for (TControl* const control : diagram->Controls()) {
                auto* const jump = dynamic_cast<TIecGotoElement*>(control);
                if (jump != nullptr && EqualsNoCase(jump->LabelName(), old)) jump->SetLabelName(labelName_);
            }
        }
    }
    SetText(labelName_.empty() ? "Метка"_cp : labelName_);
    Invalidate();
}

void TIecLabelElement::SetOrigRect(const TRect& rect) {
    Inherited::SetOrigRect(WithHeightAndLeastWidth(rect, TIecTransitionElement::kHeight, kLabelLeastWidth));
}

std::string TIecLabelElement::GetHintTitle() {
    return HintTitle(labelName_, Name());
}

void TIecLabelElement::GetHintLines(TStringList& lines) {
    lines.Add("Метка: "_cp + GetHintTitle());
}

TElementParamKinds TIecLabelElement::GetParamKinds() {
    return fbd_command::Bit(fbd_command::kLabelName);
}

TElementParamKinds TIecLabelElement::GetParamKinds2() {
    return fbd_command::Bit(fbd_command::kLabelName);
}

// TIecTransitionElement

VELMORA_DESCRIBE(TIecTransitionElement) {}

TIecTransitionElement::TIecTransitionElement() {
    SetShowDocks(TShowDocksMode::sdOnlyDocked);
    SetFillStyle(TBrushStyle::bsSolid);
    SetParentColor(false);
    SetTextLayout(TTextLayout::tlCenter);
    SetWordWrap(false);
    SetDefaultRect(TRect::At({}, kFlowSize), true);
}

std::unique_ptr<TIecElementFace> TIecLabelElement::NewFace() {
    return std::make_unique<TFlowElementFace>(*this, 0);
}

std::unique_ptr<TIecElementFace> TIecTransitionElement::NewFace() {
    return std::make_unique<TFlowElementFace>(*this, kStub);
}

std::optional<int> TIecTransitionElement::PinToDock(int pin, FbdPinSide side) const {
    if (pin != 1 || side != FbdPinSide::Input) return std::nullopt;
    return 1;
}

TPoint TIecTransitionElement::GetDockPoint(int /*dockIndex*/) {
    return OrigTopLeft() + TPoint{0, kStub};
}

TPoint TIecTransitionElement::GetOrderPoint() {
    return OrigTopLeft() + TPoint{kStub, 0};
}

bool TIecTransitionElement::GetPinType(int pin, FbdPinSide side, TTypeClass& typeClass, IecTypeNo& typeNo) {
    if (pin != 1 || side != FbdPinSide::Input) return Inherited::GetPinType(pin, side, typeClass, typeNo);
    typeClass = tcBasic;
    typeNo = kBoolType;
    return true;
}

bool TIecTransitionElement::HasFreePins(int sides) {
    return sides == static_cast<int>(FbdPinSide::Input) && IsPinFree(1, FbdPinSide::Input);
}

void TIecTransitionElement::SetOrigRect(const TRect& rect) {
    Inherited::SetOrigRect(WithHeightAndLeastWidth(rect, kHeight, kTransitionLeastWidth));
}

std::string TIecTransitionElement::ConditionText() {
    return IsPinFree(1, FbdPinSide::Input) ? "Безусловный"_cp : "Условный"_cp;
}

// TIecGotoElement

VELMORA_DESCRIBE(TIecGotoElement) {
    c.Property("BreakPoint", &TIecGotoElement::BreakPoint, &TIecGotoElement::SetBreakPoint).Stored(false);
    c.Property("LabelName", &TIecGotoElement::LabelName, &TIecGotoElement::SetLabelName);
}

TIecGotoElement::TIecGotoElement() {
    SetText("Goto");
}

void TIecGotoElement::SetLabelName(std::string_view name) {
    const std::string trimmed{Trim(name)};
    if (trimmed == labelName_) return;
    labelName_ = trimmed;
    SetText(labelName_.empty() ? std::string{"Goto"} : Format("%s %s", "Goto", labelName_));
}

std::string TIecGotoElement::GetHintTitle() {
    return labelName_.empty() ? Name() : Format("%s %s (%s)", "Goto", labelName_, Name());
}

void TIecGotoElement::GetHintLines(TStringList& lines) {
    lines.Add("Переход на метку: "_cp + GetHintTitle());
    lines.Add("Тип перехода: "_cp + ConditionText());
}

TElementParamKinds TIecGotoElement::GetParamKinds() {
    using namespace fbd_command;
    return Bit(kLinkConst) | Bit(kLinkVar) | Bit(kBreakPoint) | Bit(kChooseLabel) | Bit(kShowLabel);
}

TElementParamKinds TIecGotoElement::GetParamKinds2() {
    return fbd_command::Bit(fbd_command::kChooseLabel);
}

// TIecReturnElement

VELMORA_DESCRIBE(TIecReturnElement) {
    c.Property("BreakPoint", &TIecReturnElement::BreakPoint, &TIecReturnElement::SetBreakPoint).Stored(false);
}

TIecReturnElement::TIecReturnElement() {
    SetText("Return");
}

std::string TIecReturnElement::GetHintTitle() {
    return Format("%s (%s)", "Return", Name());
}

void TIecReturnElement::GetHintLines(TStringList& lines) {
    lines.Add("Выход из подпрограммы: "_cp + GetHintTitle());
    lines.Add("Тип выхода: "_cp + ConditionText());
}

TElementParamKinds TIecReturnElement::GetParamKinds() {
    using namespace fbd_command;
    return Bit(kLinkConst) | Bit(kLinkVar) | Bit(kBreakPoint);
}

}  // namespace velmora
