// What a canvas draws through. platform/ui implements it on QPainter; controls never see it.
// A shape's coordinates name pixel centres and are relative to the ink's origin; all others are the device's.
#pragma once

#include <memory>
#include <span>
#include <string_view>

#include "platform/components/values/font.h"
#include "platform/controls/graphics/ink.h"
#include "platform/controls/graphics/parts.h"
#include "platform/controls/graphics/path.h"

namespace velmora {

// One step of a clip that is more than a rectangle, and the steps before it.
struct TClipShape {
    TPath path;
    TPoint origin;
    bool exclude = false;
    std::shared_ptr<const TClipShape> previous;
};

struct TClip {
    TRect rect;
    std::shared_ptr<const TClipShape> shape{};
    bool operator==(const TClip&) const = default;
};

struct TInk {
    const TPen& pen;
    const TBrush& brush;
    TPoint origin;
    bool smooth = false;
};

class ICanvasDevice {
public:
    virtual ~ICanvasDevice() = default;

    virtual bool IsVector() const = 0;
    // Target pixels to a canvas pixel.
    virtual double Scale() const = 0;

    // Null lifts the clip. Called before every drawing, so an unchanged clip must cost nothing.
    virtual void SetClip(const TClip* clip) = 0;

    virtual void Fill(const TRect& rect, const TBrush& brush, TPoint brushOrigin, TPenMode mode) = 0;
    virtual void DrawRect(const TRectF& rect, TSizeF cornerDiameters, const TInk& ink) = 0;
    virtual void DrawEllipse(const TRectF& ellipse, const TInk& ink) = 0;
    virtual void DrawPoints(std::span<const TPointF> points, bool closed, const TInk& ink) = 0;
    virtual void DrawPath(const TPath& path, const TInk& ink) = 0;
    // The font's orientation turns the text about `anchor`; the baseline lies `baseline` below that.
    virtual void DrawText(TPoint anchor, int baseline, std::string_view text, const TFontData& font) = 0;
    virtual void DrawBitmap(const TRect& target, const TBitmap& bitmap, const TRect& source) = 0;
    // False when the part has no themed look.
    virtual bool DrawThemed(TPart part, const TRect& rect, TPartStates states) = 0;
};

}  // namespace velmora
