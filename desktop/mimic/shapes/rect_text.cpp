#include "desktop/mimic/shapes/rect_text.h"

#include "desktop/mimic/scheme/run_mode.h"
#include "platform/components/class_builder.h"
#include "platform/components/filer.h"
#include "platform/os/cp1251.h"

namespace velmora {
namespace {

constexpr std::uint8_t kBorderParams = 7;
constexpr std::uint8_t kFillParams = 63;

}  // namespace

// TMsRectangle

VELMORA_DESCRIBE(TMsRectangle) {
    c.Redeclare("ParentColor").Default(false);
}

TMsRectangle::TMsRectangle() {
    lineVariant_ = kBorderParams;
    fillVariant_ = kFillParams;
}

bool TMsRectangle::IntersectsRect(const TRect& rect) {
    return rect.Moved({-Left(), -Top()}).Intersects(ClientRect());
}

TElementParamKinds TMsRectangle::GetParamKinds() {
    return Inherited::GetParamKinds() | param_kind::kLine | param_kind::kFill;
}

void TMsRectangle::AddHint(TStringList& lines) {
    if (IsDesignTime()) AddElementHint(lines, *this, ContextMenu(), "Прямоугольник"_cp);
}

// TMsText

VELMORA_DESCRIBE(TMsText) {}

TMsText::TMsText() {
    lineVariant_ = kBorderParams;
    fillVariant_ = kFillParams;
}

void TMsText::Init() {
    Inherited::Init();
    SetDefaultRect({Left(), Top(), 101, 21}, true);
}

void TMsText::DefineProperties(TFiler& filer) {
    Inherited::DefineProperties(filer);
    // Schemes of old kept whether the working font followed the parent's; the element's font always follows its
    // original font, so the value is read and let go.
    filer.DefineProperty(
        "ParentFont", [](const TValueNode& /*value*/) {}, nullptr, false);
}

void TMsText::InitNewElement() {
    SetText("Текст"_cp);
}

void TMsText::Changed() {
    Inherited::Changed();
    if (IsLoading() || !WordWrap() || AutoSize()) return;
    BreakText();
    Invalidate();
}

TElementParamKinds TMsText::GetParamKinds() {
    using namespace param_kind;
    return Inherited::GetParamKinds() | kText | kTextAlignment | kLine | kFill | kFont;
}

void TMsText::AddHint(TStringList& lines) {
    if (IsDesignTime()) AddElementHint(lines, *this, ContextMenu(), "Текст"_cp);
}

}  // namespace velmora
