#include "platform/controls/stock/framed_control.h"

#include "platform/components/class_builder.h"
#include "platform/controls/graphics/canvas.h"

namespace velmora {

VELMORA_DESCRIBE(TFramedControl) {}

int TFramedControl::BorderThickness() const {
    if (borderStyle_ == TBorderStyle::bsNone) return 0;
    return ctl3D_ && !flatBorder_ ? 2 : 1;
}

int TFramedControl::BevelThickness() const {
    return ((bevelInner_ != TBevelCut::bvNone) + (bevelOuter_ != TBevelCut::bvNone)) * bevelWidth_;
}

TInsets TFramedControl::BorderInsets() const {
    const auto side = [this](TBevelEdge edge) {
        const bool bevelled = bevelKind_ != TBevelKind::bkNone && bevelEdges_.Has(edge);
        return BorderThickness() + (bevelled ? BevelThickness() : 0);
    };
    return {side(TBevelEdge::beLeft), side(TBevelEdge::beTop), side(TBevelEdge::beRight), side(TBevelEdge::beBottom)};
}

TRect TFramedControl::PaintBevel(TCanvas& canvas, const TRect& rect, TBevelCut cut, TBevelEdges edges) const {
    const TColor light = bevelKind_ == TBevelKind::bkSoft ? cl3DLight : clBtnHighlight;
    const auto frame = [&](TColor topLeft, TColor bottomRight) {
        return Frame3D(canvas, rect, topLeft, bevelKind_ == TBevelKind::bkFlat ? topLeft : bottomRight, bevelWidth_,
                       edges);
    };
    switch (cut) {
        case TBevelCut::bvLowered: return frame(clBtnShadow, light);
        case TBevelCut::bvRaised: return frame(light, clBtnShadow);
        case TBevelCut::bvSpace: return frame(clBtnFace, clBtnFace);
        default: return rect;
    }
}

void TFramedControl::PaintFrame(TCanvas& canvas) {
    TRect rect = TRect::At({}, BoundsRect().Size());
    if (bevelKind_ != TBevelKind::bkNone) {
        rect = PaintBevel(canvas, PaintBevel(canvas, rect, bevelOuter_, bevelEdges_), bevelInner_, bevelEdges_);
    }
    if (borderStyle_ == TBorderStyle::bsNone) return;
    if (!ctl3D_) {
        canvas.FrameRect(rect, clWindowFrame);
    } else if (flatBorder_) {
        DrawEdge(canvas, rect, TEdge::SunkenOuter);
    } else {
        Frame3D(canvas, rect, Color(), Color(), BorderThickness());
        DrawPart(canvas, TPart::EditFrame, rect);
    }
}

}  // namespace velmora
