// What an element keeps unscaled: its rectangle and its font at a zoom of 1. Its bounds in pixels and its drawing font
// are always made afresh from these and the scale, so zooming out and back never accumulates rounding.
#pragma once

#include "desktop/designer/model/change_component.h"
#include "platform/components/values/font.h"
#include "platform/controls/geometry.h"

namespace velmora {

class TOriginalSize : public TChangePersistent {
    VELMORA_CLASS(TOriginalSize, TChangePersistent)

    TOriginalSize() { Reset(); }

    // The original rectangle (0, 0, 50, 50) and the scale 1.
    void Reset();
    // The rectangle and the scale, without a change notice.
    void Assign(const TPersistent& source) override;

    const TRect& OrigRect() const { return rect_; }
    // Stored as it is, without a change notice.
    void SetOrigRect(const TRect& rect) { rect_ = rect; }
    // A coordinate equal to this one's is not stored.
    const TRect& DefaultRect() const { return defaultRect_; }
    void SetDefaultRect(const TRect& rect) { defaultRect_ = rect; }
    void StoreDefaultRect() { defaultRect_ = rect_; }
    double Scale() const { return scale_; }
    void SetScale(double scale);

    int OrigLeft() const { return rect_.left; }
    int OrigTop() const { return rect_.top; }
    int OrigWidth() const { return rect_.Width(); }
    int OrigHeight() const { return rect_.Height(); }
    // The position keeps the size. A negative size is ignored; any other counts as a change, also the same one.
    void SetOrigLeft(int left);
    void SetOrigTop(int top);
    void SetOrigWidth(int width);
    void SetOrigHeight(int height);

    int ScaleValue(int value) const;
    // Never below 1.
    int ScaleSize(int value) const;
    TRect ScaleRect(const TRect& rect) const;

private:
    TRect defaultRect_;
    TRect rect_;
    double scale_ = 1;
};

class TElementFontParams : public TChangePersistent {
    VELMORA_CLASS(TElementFontParams, TChangePersistent)

    static constexpr std::string_view kDefaultName = "MS Sans Serif";
    static constexpr int kDefaultHeight = -11;  // 8 points at 96 dpi

    TElementFontParams() { ResetToDefault(); }

    void ResetToDefault();
    // Through the setters, so one change notice at most.
    void Assign(const TPersistent& source) override;
    // Always one change notice. Nothing for null.
    void AssignFromFont(const TFont* font);
    void ApplyToFont(TFont& font) const;
    void ApplyScaledToFont(TFont& font, double scale) const;
    // The font to draw with at that scale.
    TFontData ScaledData(double scale) const;
    const TFontData& Data() const { return data_; }

    TFontCharset Charset() const { return data_.charset; }
    TColor Color() const { return data_.color; }
    int Height() const { return data_.height; }
    const std::string& Name() const { return data_.name; }
    int Orientation() const { return data_.orientation; }
    TFontPitch Pitch() const { return data_.pitch; }
    TFontStyles Style() const { return data_.style; }
    int Size() const { return FontHeightToSize(data_.height); }
    int GetQuarter() const;

    void SetCharset(TFontCharset charset) { Change(data_.charset, charset); }
    void SetColor(TColor color) { Change(data_.color, color); }
    void SetHeight(int height) { Change(data_.height, height); }
    // A name that differs only in letter case keeps the present one.
    void SetName(std::string_view name);
    void SetOrientation(int orientation) { Change(data_.orientation, orientation); }
    void SetPitch(TFontPitch pitch) { Change(data_.pitch, pitch); }
    void SetStyle(TFontStyles style) { Change(data_.style, style); }
    void SetSize(int points) { SetHeight(FontSizeToHeight(points)); }

private:
    void SetAll(const TFontData& data);

    TFontData data_;
};

}  // namespace velmora
