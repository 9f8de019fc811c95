#include "platform/components/values/font.h"

#include <cmath>

#include "platform/components/class_builder.h"
#include "platform/os/numbers.h"

namespace velmora {
namespace {

constexpr double kPixelsPerPoint = 96.0 / 72.0;

constexpr TIdentMapEntry kCharsets[] = {
    {0, "ANSI_CHARSET"},      {1, "DEFAULT_CHARSET"},      {2, "SYMBOL_CHARSET"},
    {161, "GREEK_CHARSET"},   {162, "TURKISH_CHARSET"},    {186, "BALTIC_CHARSET"},
    {204, "RUSSIAN_CHARSET"}, {238, "EASTEUROPE_CHARSET"}, {255, "OEM_CHARSET"},
};

}  // namespace

const TypeInfo& DescribeType(TypeTag<TFontCharset>) {
    static const TypeInfo type = IntegerType("TFontCharset", 0, UINT8_MAX, kCharsets);
    return type;
}

int FontHeightToSize(int height) {
    return TruncateClamped<int>(-std::round(height / kPixelsPerPoint));
}

int FontSizeToHeight(int size) {
    return TruncateClamped<int>(-std::round(size * kPixelsPerPoint));
}

VELMORA_DESCRIBE(TFont) {
    c.Property("Charset", &TFont::Charset, &TFont::SetCharset);
    c.Property("Color", &TFont::Color, &TFont::SetColor);
    c.Property("Height", &TFont::Height, &TFont::SetHeight);
    c.Property("Name", &TFont::Name, &TFont::SetName);
    c.Property("Orientation", &TFont::Orientation, &TFont::SetOrientation).Default(0);
    c.Property("Pitch", &TFont::Pitch, &TFont::SetPitch).Default(TFontPitch::fpDefault);
    c.Property("Size", &TFont::Size, &TFont::SetSize).Stored(false);
    c.Property("Style", &TFont::Style, &TFont::SetStyle);
}

void TFont::SetData(const TFontData& data) {
    if (data == data_) return;
    data_ = data;
    Fire(OnChange, *this);
}

void TFont::Assign(const TPersistent& source) {
    const auto* const font = dynamic_cast<const TFont*>(&source);
    if (font == nullptr) return Inherited::Assign(source);
    SetData(font->data_);
}

}  // namespace velmora
