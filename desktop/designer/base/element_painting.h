// How elements draw their lines, fills and borders. The constants are part of the look of every scheme and diagram.
// Integer-mode routines draw hard pixels; the "Smooth" ones anti-aliased (canvas.h).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/controls/graphics/canvas.h"
#include "platform/controls/graphics/mesh.h"

namespace velmora {

// The names and orders of these are stored in schemes and diagrams.
VELMORA_ENUM(TShowDocksMode, sdNone, sdAlways, sdOnlyDocked);
VELMORA_ENUM(TOrient, oHorz, oVert);
VELMORA_ENUM(TGradientKind, gkNone, gkVert, gkHorz, gkVertTube, gkHorzTube, gkDiagLT_RB, gkDiagRT_LB);
VELMORA_ENUM(TTankSectionKind, tsCylinder, tsSphere);
VELMORA_ENUM(TBorderType, btNone, btFlat, btFlatRound, btLowered, btRaised, btSpace);
VELMORA_ENUM(TLineTip, ltNone, ltOpenArrow, ltClosedArrow, ltRect, ltPoint);
VELMORA_ENUM(TLineEndCap, lcEndCapRound, lcEndCapSquare, lcEndCapFlat);
using TLineStyle = TPenStyle;

// The triangles of a gradient over a rectangle, for elements and dialogs alike.
TMesh BuildGradientMesh(TGradientKind kind, const TRect& rect, TColor color1, TColor color2);

// Dash, gap, dash, ... of a pen style; `count` entries are used.
template <class Length>
struct TDashPattern {
    int count = 0;
    std::array<Length, 6> lengths{};
};

// In pixels: the lengths times the width.
TDashPattern<int> GetPenDashPattern(TPenStyle style, int width);
// In pen widths.
TDashPattern<float> GetGPDashPattern(TPenStyle style);

// None for psClear.
std::optional<TPen> CreateGeometricPen(TPenStyle style, TColor color, int width, TLineEndCap cap);
std::optional<TPen> CreateFlatLinePen(TPenStyle style, TColor color, int width);
// For smooth drawing.
TPen CreateGPPen(TPenStyle style, TColor color, int width);
TPen CreateGPCappedPen(TPenStyle style, TColor color, TLineEndCap cap, int width);

// The hatch of a hatched style; none for bsSolid and bsClear.
std::optional<TBrush> CreateStyleHatchBrush(TBrushStyle style, TColor color);
// bsClear nothing, bsSolid the fill colour, a hatch in the pattern colour over the fill colour.
void FillElementRect(TCanvas& canvas, TBrushStyle style, TColor fillColor, const TRect& rect, TColor patternColor);
// For smooth drawing: bsClear a clear brush, a hatch of `color` over `patternColor`, else solid.
TBrush CreateGPFillBrush(TBrushStyle style, TColor color, TColor patternColor);

// What the border takes from the content on each side.
int BorderAllowance(TBorderType type, int width);
// The rectangle on which the centre of a pen of that width runs.
TRect BorderDrawRect(const TRect& rect, int width);
void DrawElementBorder(TCanvas& canvas, TBorderType type, TPenStyle style, const TRect& rect, int curvature,
                       TColor color, int width);
void DrawElementBorderSmooth(TCanvas& canvas, TBorderType type, TPenStyle style, const TRect& rect, int curvature,
                             TColor color, int width);
// Draw the border and leave `rect` the content inside it.
void DrawBorderInRect(TCanvas& canvas, TBorderType type, TPenStyle style, TRect& rect, int curvature, TColor color,
                      int width);
void DrawBorderSmoothInRect(TCanvas& canvas, TBorderType type, TPenStyle style, TRect& rect, int curvature,
                            TColor color, int width);
// A rectangle with quarter circles of diameter `diameter` at its corners, in the canvas's pen.
void DrawSmoothRoundFrame(TCanvas& canvas, const TRect& rect, int diameter);

// Empty for a value that is no cap.
std::string LineEndCapToText(TLineEndCap cap);
// Every kind has an empty caption: the fill dialog draws its gradients.
std::string GradientKindCaption(TGradientKind kind);
// The sides (1 left, 2 top, 4 right, 8 bottom) that a selection dot of that kind moves, of those allowed.
std::uint8_t DotKindSides(int dotKind, std::uint8_t allowed);

}  // namespace velmora
