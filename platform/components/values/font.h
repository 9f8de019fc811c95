// A font as a plain value, and TFont, the sub-object through which a component publishes one.
// Sizes are in points at 96 dpi. A negative height is that of the characters, a positive one that of the line.
#pragma once

#include <string>
#include <string_view>

#include "platform/components/persistent.h"
#include "platform/components/values/color.h"

namespace velmora {

VELMORA_ENUM(TFontStyle, fsBold, fsItalic, fsUnderline, fsStrikeOut);
VELMORA_ENUM(TFontPitch, fpDefault, fpVariable, fpFixed);
using TFontStyles = EnumSet<TFontStyle>;

// Stored and shown, but text is always CP1251.
enum class TFontCharset : std::uint8_t { Ansi = 0, Default = 1, Symbol = 2, Russian = 204, Oem = 255 };
// An integer type that is stored by identifiers such as DEFAULT_CHARSET.
const TypeInfo& DescribeType(TypeTag<TFontCharset>);

int FontHeightToSize(int height);
int FontSizeToHeight(int size);

struct TFontData {
    std::string name = "Tahoma";
    int height = -11;
    TColor color = clWindowText;
    TFontStyles style{};
    TFontCharset charset = TFontCharset::Default;
    TFontPitch pitch = TFontPitch::fpDefault;
    int orientation = 0;  // tenths of a degree, anticlockwise
    bool operator==(const TFontData&) const = default;
};

class TFont : public TPersistent {
    VELMORA_CLASS(TFont, TPersistent)

    TNotifyEvent OnChange;  // fires only for a real change

    const TFontData& Data() const { return data_; }
    void SetData(const TFontData& data);
    void Assign(const TPersistent& source) override;

    const std::string& Name() const { return data_.name; }
    int Height() const { return data_.height; }
    int Size() const { return FontHeightToSize(data_.height); }
    TColor Color() const { return data_.color; }
    TFontStyles Style() const { return data_.style; }
    TFontCharset Charset() const { return data_.charset; }
    TFontPitch Pitch() const { return data_.pitch; }
    int Orientation() const { return data_.orientation; }

    void SetName(std::string_view name) { Set(&TFontData::name, std::string{name}); }
    void SetHeight(int height) { Set(&TFontData::height, height); }
    void SetSize(int size) { SetHeight(FontSizeToHeight(size)); }
    void SetColor(TColor color) { Set(&TFontData::color, color); }
    void SetStyle(TFontStyles style) { Set(&TFontData::style, style); }
    void SetCharset(TFontCharset charset) { Set(&TFontData::charset, charset); }
    void SetPitch(TFontPitch pitch) { Set(&TFontData::pitch, pitch); }
    void SetOrientation(int orientation) { Set(&TFontData::orientation, orientation); }

private:
    template <class Value>
    void Set(Value TFontData::*field, Value value) {
        TFontData data = data_;
        data.*field = std::move(value);
        SetData(data);
    }

    TFontData data_;
};

}  // namespace velmora
