#include "desktop/mimic/elements/control_element.h"

#include <cmath>

#include "desktop/mimic/scheme/run_mode.h"
#include "desktop/mimic/scheme/scheme.h"
#include "platform/components/class_builder.h"
#include "platform/controls/graphics/canvas.h"
#include "platform/controls/published.h"

namespace velmora {
namespace {

constexpr int kFocusInset = 4;

// Away from zero, unless the fraction is only the noise of a product.
int ScaleCoordinate(int value, double scale) {
    constexpr double kNoise = 5E-8;
    const double product = value * scale;
    const double whole = std::trunc(product);
    return static_cast<int>(whole) + (std::fabs(product - whole) > kNoise ? (product < 0 ? -1 : 1) : 0);
}

// The letter after a single "&" of the caption, if any.
std::optional<char> Accelerator(std::string_view caption) {
    for (std::size_t at = 0; at + 1 < caption.size(); ++at) {
        if (caption[at] != '&') continue;
        if (caption[at + 1] != '&') return caption[at + 1];
        ++at;
    }
    return std::nullopt;
}

}  // namespace

VELMORA_DESCRIBE(TCustomControlElement) {
    c.Object("EnableConditions", &TCustomControlElement::EnableConditions, &TCustomControlElement::SetEnableConditions);
    publish::TabOrder(c);
    publish::TabStop(c);
}

TCustomControlElement::TCustomControlElement() {
    enableConditions_.SetOwner(this);
    SetTabStop(true);
}

void TCustomControlElement::SetShowAccelChar(bool show) {
    if (show == showAccelChar_) return;
    showAccelChar_ = show;
    ScaleHook();
    SetChanged(true);
    Invalidate();
}

void TCustomControlElement::SetWordWrap(bool wrap) {
    if (wrap == wordWrap_) return;
    wordWrap_ = wrap;
    UpdateTextLayout();
    Invalidate();
}

void TCustomControlElement::SetEnabled(bool enabled) {
    if (enabled == Enabled()) return;
    Inherited::SetEnabled(IsRunTime() ? enabled && !disabledByConfig_ : enabled);
    Invalidate();
}

void TCustomControlElement::SetName(std::string_view name) {
    Inherited::SetName(name);
    ScaleHook();
}

std::string TCustomControlElement::GetNamePath() const {
    return SchemeNamePath(*this);
}

bool TCustomControlElement::GetParam(std::any& value, TElementParamKinds kind) {
    if (kind != param_kind::kEnabledCondition) return Inherited::GetParam(value, kind);
    value = static_cast<TVelCustomGetStateExecItem*>(&enableConditions_);
    return true;
}

TRect TCustomControlElement::GetContentRect() {
    return TRect::At({}, GetOrigRect().Size());
}

TRect TCustomControlElement::GetTextRect() {
    TRect rect = GetContentRect();
    return {rect.left + 1, rect.top + 1, rect.right - 1, rect.bottom - 1};
}

bool TCustomControlElement::UseThemes() const {
    if (IsRunTime() && GetThemeMode() == kOwnThemeMode) return GetThemeSwitch();
    return true;
}

bool TCustomControlElement::IsActive() const {
    return IsRunTime() && !disabledByConfig_ && FindOwnerScheme(this) != nullptr;
}

void TCustomControlElement::UpdateTextLayout() {
    const TFontData font = OrigFont().Data();
    if (!wordWrap_) {
        captionLayout_.Measure(ShownText(), font);
        return;
    }
    const double scale = captionLayout_.Scale();
    const TRect text = GetTextRect();
    captionLayout_.BreakText(ShownText(), font,
                             {ScaleCoordinate(text.left, scale), ScaleCoordinate(text.top, scale),
                              ScaleCoordinate(text.right, scale), ScaleCoordinate(text.bottom, scale)});
}

void TCustomControlElement::Loaded() {
    Inherited::Loaded();
    ScaleHook();
}

void TCustomControlElement::ScaleChanged() {
    captionLayout_.SetScale(OrigSize().Scale());
    Inherited::ScaleChanged();
}

void TCustomControlElement::FontChanged() {
    UpdateTextLayout();
    Inherited::FontChanged();
}

void TCustomControlElement::TextChanged() {
    UpdateTextLayout();
    Inherited::TextChanged();
}

void TCustomControlElement::Paint(TCanvas& canvas) {
    if (Parent() == nullptr) return;
    canvas.font = ScaledFont();
    PaintBackground(canvas);
    PaintImage(canvas);
    PaintText(canvas);
    PaintFocus(canvas);
}

void TCustomControlElement::PaintFocus(TCanvas& canvas) {
    if (!focused_ || IsDesigning()) return;
    const TRect client = ClientRect();
    canvas.DrawFocusRect(
        {client.left + kFocusInset, client.top + kFocusInset, client.right - kFocusInset, client.bottom - kFocusInset});
}

void TCustomControlElement::SetFocused(bool focused) {
    focused_ = focused;
    Invalidate();
}

void TCustomControlElement::MouseDown(const TMouseEvent& event) {
    Inherited::MouseDown(event);
    if (IsRunTime()) RunMouseDown(event);
}

void TCustomControlElement::MouseMove(const TMouseEvent& event) {
    hover_ = TRect::At({}, BoundsRect().Size()).Contains(event.position);
    if (IsRunTime()) {
        RunMouseMove(event);
    } else {
        Inherited::MouseMove(event);
    }
}

void TCustomControlElement::MouseUp(const TMouseEvent& event) {
    Inherited::MouseUp(event);
    if (IsRunTime()) RunMouseUp(event);
    hover_ = false;
}

void TCustomControlElement::MouseEnter() {
    Inherited::MouseEnter();
    RunMouseEnter();
}

void TCustomControlElement::MouseLeave() {
    Inherited::MouseLeave();
    hover_ = false;
    RunMouseLeave();
}

void TCustomControlElement::KeyDown(TKeyEvent& event) {
    if (IsRunTime()) {
        RunKeyDown(event);
    } else {
        Inherited::KeyDown(event);
    }
}

void TCustomControlElement::KeyUp(TKeyEvent& event) {
    if (IsRunTime()) {
        RunKeyUp(event);
    } else {
        Inherited::KeyUp(event);
    }
}

bool TCustomControlElement::DialogChar(char character) {
    if (!Enabled() || !showAccelChar_) return Inherited::DialogChar(character);
    const auto accelerator = Accelerator(ShownText());
    if (!accelerator || ToUpper(*accelerator) != ToUpper(character)) return Inherited::DialogChar(character);
    DoAccelerator();
    return true;
}

TKeyWishes TCustomControlElement::WantedKeys() const {
    return {TKeyWish::Arrows, TKeyWish::Tab, TKeyWish::ReturnAndEscape};
}

void TCustomControlElement::FocusChanged(bool focused) {
    Inherited::FocusChanged(focused);
    SetFocused(focused);
}

VELMORA_DESCRIBE(TCustomControlValuedElement) {}

}  // namespace velmora
