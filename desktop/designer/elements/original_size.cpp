#include "desktop/designer/elements/original_size.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "desktop/designer/base/design_types.h"
#include "desktop/designer/base/design_utils.h"
#include "platform/components/class_builder.h"
#include "platform/os/cp1251.h"

namespace velmora {
namespace {

// The far edge of a side that starts where it is stored: it stops at the integers' end rather than wrap, so that a
// stored place near it keeps its value and the size only shrinks.
int Reach(int start, std::int64_t extent) {
    return static_cast<int>(std::clamp<std::int64_t>(std::int64_t{start} + extent, std::numeric_limits<int>::min(),
                                                     std::numeric_limits<int>::max()));
}

}  // namespace

VELMORA_DESCRIBE(TOriginalSize) {
    c.Property("OrigLeft", &TOriginalSize::OrigLeft, &TOriginalSize::SetOrigLeft).DefaultFrom([](TOriginalSize& size) {
        return size.DefaultRect().left;
    });
    c.Property("OrigTop", &TOriginalSize::OrigTop, &TOriginalSize::SetOrigTop).DefaultFrom([](TOriginalSize& size) {
        return size.DefaultRect().top;
    });
    c.Property("OrigWidth", &TOriginalSize::OrigWidth, &TOriginalSize::SetOrigWidth)
        .DefaultFrom([](TOriginalSize& size) { return size.DefaultRect().Width(); });
    c.Property("OrigHeight", &TOriginalSize::OrigHeight, &TOriginalSize::SetOrigHeight)
        .DefaultFrom([](TOriginalSize& size) { return size.DefaultRect().Height(); });
    c.Property("Scale", &TOriginalSize::Scale, &TOriginalSize::SetScale).Stored(false);
}

void TOriginalSize::Reset() {
    constexpr int kNewSide = 50;
    rect_ = {0, 0, kNewSide, kNewSide};
    scale_ = 1;
}

void TOriginalSize::Assign(const TPersistent& source) {
    const auto* const other = FastCast<const TOriginalSize>(&source);
    if (other == nullptr) return Inherited::Assign(source);
    if (other == this) return;
    BeginUpdate();
    rect_ = other->rect_;
    scale_ = other->scale_;
    EndUpdate();
}

void TOriginalSize::SetScale(double scale) {
    // A scale that is not a positive number would give elements no size, or sizes of no number.
    if (!(scale > 0) || !std::isfinite(scale)) return;
    Change(scale_, scale);
}

void TOriginalSize::SetOrigLeft(int left) {
    if (left == rect_.left) return;
    const std::int64_t width = std::int64_t{rect_.right} - rect_.left;
    rect_.left = left;
    rect_.right = Reach(left, width);
    SetChanged(true);
}

void TOriginalSize::SetOrigTop(int top) {
    if (top == rect_.top) return;
    const std::int64_t height = std::int64_t{rect_.bottom} - rect_.top;
    rect_.top = top;
    rect_.bottom = Reach(top, height);
    SetChanged(true);
}

void TOriginalSize::SetOrigWidth(int width) {
    if (width < 0) return;
    rect_.right = Reach(rect_.left, width);
    SetChanged(true);
}

void TOriginalSize::SetOrigHeight(int height) {
    if (height < 0) return;
    rect_.bottom = Reach(rect_.top, height);
    SetChanged(true);
}

int TOriginalSize::ScaleValue(int value) const {
    // Every coordinate is itself at a scale of 1, the scale at which diagrams are read, compiled and mostly edited.
    if (scale_ == 1) return value;
    return RoundOutward(value * scale_);
}

int TOriginalSize::ScaleSize(int value) const {
    const int scaled = ScaleValue(value);
    return scaled < 2 ? 1 : scaled;
}

TRect TOriginalSize::ScaleRect(const TRect& rect) const {
    return {ScaleValue(rect.left), ScaleValue(rect.top), ScaleValue(rect.right), ScaleValue(rect.bottom)};
}

VELMORA_DESCRIBE(TElementFontParams) {
    c.Property("Charset", &TElementFontParams::Charset, &TElementFontParams::SetCharset).Default(TFontCharset::Default);
    c.Property("Color", &TElementFontParams::Color, &TElementFontParams::SetColor).Default(clWindowText);
    c.Property("Height", &TElementFontParams::Height, &TElementFontParams::SetHeight)
        .DefaultFrom([](TElementFontParams&) { return kDefaultHeight; });
    // A name that is the default in another letter case counts as the default.
    c.Property("Name", &TElementFontParams::Name, &TElementFontParams::SetName)
        .DefaultFrom([](TElementFontParams& font) {
            return EqualsNoCase(font.Name(), kDefaultName) ? font.Name() : std::string{kDefaultName};
        });
    c.Property("Orientation", &TElementFontParams::Orientation, &TElementFontParams::SetOrientation).Default(0);
    c.Property("Pitch", &TElementFontParams::Pitch, &TElementFontParams::SetPitch).Default(TFontPitch::fpDefault);
    c.Property("Size", &TElementFontParams::Size, &TElementFontParams::SetSize).Stored(false);
    c.Property("Style", &TElementFontParams::Style, &TElementFontParams::SetStyle).Default(TFontStyles{});
}

void TElementFontParams::ResetToDefault() {
    data_ = TFontData{.name = std::string{kDefaultName},
                      .height = kDefaultHeight,
                      .color = clWindowText,
                      .style = {},
                      .charset = TFontCharset::Default,
                      .pitch = TFontPitch::fpDefault,
                      .orientation = 0};
}

void TElementFontParams::SetName(std::string_view name) {
    if (EqualsNoCase(name, data_.name)) return;
    data_.name = name;
    SetChanged(true);
}

void TElementFontParams::SetAll(const TFontData& data) {
    SetCharset(data.charset);
    SetColor(data.color);
    SetHeight(data.height);
    SetName(data.name);
    SetOrientation(data.orientation);
    SetPitch(data.pitch);
    SetStyle(data.style);
}

void TElementFontParams::Assign(const TPersistent& source) {
    const auto* const other = FastCast<const TElementFontParams>(&source);
    if (other == nullptr) return Inherited::Assign(source);
    BeginUpdate();
    SetAll(other->data_);
    EndUpdate();
}

void TElementFontParams::AssignFromFont(const TFont* font) {
    if (font == nullptr) return;
    BeginUpdate();
    SetAll(font->Data());
    SetChanged(true);
    EndUpdate();
}

void TElementFontParams::ApplyToFont(TFont& font) const {
    font.SetData(data_);
}

void TElementFontParams::ApplyScaledToFont(TFont& font, double scale) const {
    font.SetData(ScaledData(scale));
}

TFontData TElementFontParams::ScaledData(double scale) const {
    TFontData scaled = data_;
    // Held within what a font can be, so that a huge zoom cannot overflow the height or its negation.
    constexpr double kTallest = 32767;
    scaled.height = RoundOutward(std::clamp(data_.height * scale, -kTallest, kTallest));
    return scaled;
}

int TElementFontParams::GetQuarter() const {
    return OrientationToQuarter(data_.orientation);
}

}  // namespace velmora
