// The canvas on QPainter: for widgets, images, printers and PDF files. Scale or move the painter first, and the canvas
// draws through that; it leaves the painter as it found it.
#pragma once

#include <memory>

#include "platform/controls/graphics/canvas.h"

class QPainter;

namespace velmora {

class TControl;

class PainterCanvas : public TCanvas {
public:
    // `area` is the clip, in the painter's present coordinates.
    PainterCanvas(QPainter& painter, const TRect& area, const DirtyTiles* wanted = nullptr);
};

std::unique_ptr<ICanvasDevice> OpenBitmapDevice(TBitmap& bitmap, double scale);

// Both take a control and its children, shown or not. The first puts its top left corner at the painter's origin.
void PaintControl(QPainter& painter, TControl& control);
TBitmap RenderControl(TControl& control, double scale = 1, TColor background = clWhite);

}  // namespace velmora
