#include "platform/controls/graphics/parts.h"

#include "platform/controls/graphics/canvas.h"
#include "platform/controls/services/desktop_services.h"

namespace velmora {
namespace {

using enum TBevelEdge;
using enum TPartState;

constexpr int kMaxArrowRows = 4;
constexpr int kSliderTrackWidth = 4;
constexpr int kScrollTrackLightening = 8;

bool themesWanted = true;

TColor MarkColor(TPartStates states) {
    return states.Has(Disabled) || states.Has(Grayed) ? clGrayText : clWindowText;
}

TColor WellColor(TPartStates states) {
    return states.Has(Disabled) || states.Has(Pressed) || states.Has(Grayed) ? clBtnFace : clWindow;
}

TRect Square(const TRect& rect) {
    const int side = std::min(rect.Width(), rect.Height());
    return rect.Centered({side, side});
}

void DrawButton(TCanvas& canvas, TRect rect, TPartStates states) {
    canvas.FillRect(rect, clBtnFace);
    if (states.Has(Default)) rect = Frame3D(canvas, rect, clWindowFrame, clWindowFrame);
    if (states.Has(Flat)) return canvas.FrameRect(rect, clBtnShadow);
    DrawEdge(canvas, rect, states.Has(Pressed) || states.Has(Checked) ? TEdge::Sunken : TEdge::Raised);
}

void DrawToolButton(TCanvas& canvas, const TRect& rect, TPartStates states) {
    if (states.Has(Pressed) || states.Has(Checked)) {
        DrawEdge(canvas, rect, TEdge::SunkenOuter);
    } else if (states.Has(Hot)) {
        DrawEdge(canvas, rect, TEdge::RaisedInner);
    }
}

// Columns that go down for a third of the way and then up.
void DrawTick(TCanvas& canvas, const TRect& rect, TColor color) {
    const int side = rect.Width();
    const int knee = side / 3;
    const int thickness = std::max(side * 3 / 7, 1);
    for (int x = 0; x < side; ++x) {
        const int bottom = rect.bottom - std::abs(x - knee);
        canvas.FillRect({rect.left + x, bottom - thickness, rect.left + x + 1, bottom}, color);
    }
}

void DrawCheckBox(TCanvas& canvas, const TRect& rect, TPartStates states) {
    const TRect box = Square(rect);
    canvas.FillRect(box, WellColor(states));
    if (states.Has(Flat)) {
        canvas.FrameRect(box, clBtnShadow);
    } else {
        DrawEdge(canvas, box, TEdge::Sunken);
    }
    constexpr int kTickInset = 3;
    if (states.Has(Checked) || states.Has(Grayed)) DrawTick(canvas, box.Inflated(-kTickInset), MarkColor(states));
}

void DrawRadioButton(TCanvas& canvas, const TRect& rect, TPartStates states) {
    const TCanvas::InkScope ink{canvas};
    const TRect box = Square(rect);
    canvas.pen = {.color = clBtnShadow};
    canvas.brush = {.color = WellColor(states)};
    canvas.Ellipse(box);
    if (!states.Has(Flat)) {
        canvas.pen.color = cl3DDkShadow;
        canvas.Arc(box.Inflated(-1), {box.right, box.top}, {box.left, box.bottom});
    }
    if (!states.Has(Checked)) return;
    canvas.pen.color = canvas.brush.color = MarkColor(states);
    canvas.Ellipse(box.Inflated(-box.Width() / 3));
}

void DrawArrowButton(TCanvas& canvas, const TRect& rect, TDirection direction, TPartStates states, TLook look) {
    DrawPart(canvas, TPart::PushButton, rect, states, look);
    const int shift = states.Has(Pressed) && look == TLook::Classic ? 1 : 0;
    const int rows = std::max(Square(rect).Width() / kMaxArrowRows, 2);
    DrawArrow(canvas, rect.Moved(shift, shift), direction, MarkColor(states), rows);
}

void DrawSliderTrack(TCanvas& canvas, const TRect& rect, TPartStates states) {
    const TSize size =
        states.Has(Vertical) ? TSize{kSliderTrackWidth, rect.Height()} : TSize{rect.Width(), kSliderTrackWidth};
    DrawEdge(canvas, rect.Centered(size), TEdge::Sunken);
}

void DrawClassic(TCanvas& canvas, TPart part, const TRect& rect, TPartStates states) {
    switch (part) {
        case TPart::ToolButton: return DrawToolButton(canvas, rect, states);
        case TPart::CheckBox: return DrawCheckBox(canvas, rect, states);
        case TPart::RadioButton: return DrawRadioButton(canvas, rect, states);
        case TPart::SliderTrack: return DrawSliderTrack(canvas, rect, states);
        case TPart::SliderThumb:
        case TPart::ScrollThumb: return DrawButton(canvas, rect, {});
        case TPart::ScrollTrack:
            return canvas.FillRect(
                rect, states.Has(Pressed) ? clScrollBar : AdjustColorBrightness(clBtnFace, kScrollTrackLightening));
        case TPart::EditFrame: DrawEdge(canvas, rect, TEdge::Sunken); return;
        case TPart::GroupFrame: DrawEdge(canvas, rect, TEdge::Etched); return;
        case TPart::TabPane: DrawEdge(canvas, rect, TEdge::Raised); return;
        case TPart::Tab:
            canvas.FillRect(rect, clBtnFace);
            DrawEdge(canvas, rect, TEdge::Raised, {beLeft, beTop, beRight});
            return;
        default: return DrawButton(canvas, rect, states);
    }
}

}  // namespace

TRect Frame3D(TCanvas& canvas, const TRect& rect, TColor topLeft, TColor bottomRight, int width, TBevelEdges sides) {
    const TInsets ring{sides.Has(beLeft), sides.Has(beTop), sides.Has(beRight), sides.Has(beBottom)};
    TRect outer = rect;
    for (int i = 0; i < width && !outer.Empty(); ++i) {
        const TRect inner = outer.Shrunk(ring);
        canvas.FillRect({outer.left, outer.top, inner.left, outer.bottom}, topLeft);
        canvas.FillRect({outer.left, outer.top, outer.right, inner.top}, topLeft);
        canvas.FillRect({inner.right, outer.top, outer.right, outer.bottom}, bottomRight);
        canvas.FillRect({outer.left, inner.bottom, outer.right, outer.bottom}, bottomRight);
        outer = inner;
    }
    return outer;
}

TRect DrawEdge(TCanvas& canvas, const TRect& rect, TEdge edge, TBevelEdges sides) {
    const auto ring = [&](TColor topLeft, TColor bottomRight) {
        return Frame3D(canvas, rect, topLeft, bottomRight, 1, sides);
    };
    const auto pair = [&](TEdge outer, TEdge inner) {
        return DrawEdge(canvas, DrawEdge(canvas, rect, outer, sides), inner, sides);
    };
    switch (edge) {
        case TEdge::RaisedOuter: return ring(cl3DLight, cl3DDkShadow);
        case TEdge::RaisedInner: return ring(clBtnHighlight, clBtnShadow);
        case TEdge::SunkenOuter: return ring(clBtnShadow, clBtnHighlight);
        case TEdge::SunkenInner: return ring(cl3DDkShadow, cl3DLight);
        case TEdge::Raised: return pair(TEdge::RaisedOuter, TEdge::RaisedInner);
        case TEdge::Sunken: return pair(TEdge::SunkenOuter, TEdge::SunkenInner);
        case TEdge::Etched: return pair(TEdge::SunkenOuter, TEdge::RaisedInner);
        case TEdge::Bump: return pair(TEdge::RaisedOuter, TEdge::SunkenInner);
    }
    return rect;
}

void DrawArrow(TCanvas& canvas, const TRect& rect, TDirection direction, TColor color, int rows) {
    const bool upright = direction == TDirection::Up || direction == TDirection::Down;
    const bool tipFirst = direction == TDirection::Up || direction == TDirection::Left;
    const int base = 2 * rows - 1;
    const TRect box = rect.Centered(upright ? TSize{base, rows} : TSize{rows, base});
    for (int row = 0; row < rows; ++row) {
        const int inset = tipFirst ? rows - 1 - row : row;
        const int length = base - 2 * inset;
        const TRect strip = upright ? TRect::At({inset, row}, {length, 1}) : TRect::At({row, inset}, {1, length});
        canvas.FillRect(strip.Moved(box.TopLeft()), color);
    }
}

bool ThemesEnabled() {
    return themesWanted && Graphics() != nullptr;
}

void SetThemesEnabled(bool enabled) {
    themesWanted = enabled;
}

void DrawPart(TCanvas& canvas, TPart part, const TRect& rect, TPartStates states, TLook look) {
    if (rect.Empty()) return;
    switch (part) {
        case TPart::ArrowUp: return DrawArrowButton(canvas, rect, TDirection::Up, states, look);
        case TPart::ArrowDown: return DrawArrowButton(canvas, rect, TDirection::Down, states, look);
        case TPart::ArrowLeft: return DrawArrowButton(canvas, rect, TDirection::Left, states, look);
        case TPart::ArrowRight: return DrawArrowButton(canvas, rect, TDirection::Right, states, look);
        default:
            if (look == TLook::Classic || !canvas.DrawThemed(part, rect, states))
                DrawClassic(canvas, part, rect, states);
    }
}

}  // namespace velmora
