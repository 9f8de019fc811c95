#include "desktop/designer/properties/editor_buttons.h"

#include <algorithm>

#include "platform/controls/graphics/canvas.h"
#include "platform/controls/graphics/parts.h"
#include "platform/controls/graphics/text_metrics.h"

namespace velmora {
namespace {

constexpr int kTriangleRows[] = {7, 5, 3, 1};
constexpr int kEllipsisGap = 3;

void RaisedButton(TCanvas& canvas, const TRect& rect, bool pressed) {
    canvas.FillRect(rect, clBtnFace);
    if (!pressed) DrawEdge(canvas, rect, TEdge::Raised);
}

TPartStates StatesOf(bool pressed, bool hot) {
    if (pressed) return {TPartState::Pressed};
    if (hot) return {TPartState::Hot};
    return {};
}

}  // namespace

void DrawComboButtonClassic(TCanvas& canvas, const TRect& rect, bool pressed) {
    RaisedButton(canvas, rect, pressed);
    const int w = rect.Width();
    const int m = w / 2 - 1 + (pressed ? 1 : 0);
    const int p = w % 2 == 1 ? 0 : -1;
    for (int row = 0; row < 4; ++row) {
        const int width = kTriangleRows[row];
        canvas.FillRect(TRect::At({rect.left + m - 2 + row + p, rect.top + m - 1 + row}, {width, 1}), clBlack);
    }
}

void DrawComboButton(TCanvas& canvas, const TRect& rect, bool pressed, bool hot) {
    if (ThemesEnabled() && canvas.DrawThemed(TPart::ArrowDown, rect, StatesOf(pressed, hot))) return;
    DrawComboButtonClassic(canvas, rect, pressed);
}

void DrawEllipsisButtonClassic(TCanvas& canvas, const TRect& rect, bool pressed) {
    RaisedButton(canvas, rect, pressed);
    const int b = rect.Width() / 2 + (pressed ? 1 : 0) - 1;
    for (const int dx : {-kEllipsisGap, 0, kEllipsisGap}) {
        canvas.FillRect(TRect::At({rect.left + b + dx, rect.top + b}, {2, 2}), clBlack);
    }
}

void DrawEllipsisButton(TCanvas& canvas, const TRect& rect, bool pressed, bool hot) {
    if (!ThemesEnabled() || !canvas.DrawThemed(TPart::PushButton, rect, StatesOf(pressed, hot))) {
        return DrawEllipsisButtonClassic(canvas, rect, pressed);
    }
    const int f = pressed ? 1 : 0;
    for (const int dx : {-kEllipsisGap, 0, kEllipsisGap}) {
        canvas.FillRect(TRect::At({rect.left + rect.Width() / 2 + f + dx, rect.bottom - 7 + f}, {1, 2}), clBlack);
    }
}

int GetFontLineHeight(const TFontData& font) {
    return FontMetrics(font).height;
}

int GetCharsWidth(const TFontData& font, int count) {
    constexpr int kMargin = 4;
    return count * FontMetrics(font).TextWidth("0") + kMargin;
}

}  // namespace velmora
