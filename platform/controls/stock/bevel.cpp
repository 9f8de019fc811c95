#include "platform/controls/stock/bevel.h"

#include "platform/controls/graphics/canvas.h"
#include "platform/controls/published.h"

namespace velmora {

VELMORA_DESCRIBE(TBevel) {
    publish::Align(c);
    publish::Anchors(c);
    publish::Constraints(c);
    publish::ParentShowHint(c);
    c.Property("Shape", &TBevel::Shape, &TBevel::SetShape).Default(TBevelShape::bsBox);
    publish::ShowHint(c);
    c.Property("Style", &TBevel::Style, &TBevel::SetStyle).Default(TBevelStyle::bsLowered);
    publish::Visible(c);
}

void TBevel::Init() {
    constexpr TSize kDefaultSize{50, 50};
    Inherited::Init();
    SetSize(kDefaultSize);
}

void TBevel::Paint(TCanvas& canvas) {
    constexpr int kLineWidth = 2;
    const bool lowered = bevelStyle_ == TBevelStyle::bsLowered;
    const TColor first = lowered ? clBtnShadow : clBtnHighlight;
    const TColor second = lowered ? clBtnHighlight : clBtnShadow;
    const auto box = [&](const TRect& rect) { return Frame3D(canvas, rect, first, second); };
    const TRect all = ClientRect();
    switch (shape_) {
        case TBevelShape::bsBox: box(all); break;
        case TBevelShape::bsFrame: Frame3D(canvas, box(all), second, first); break;
        case TBevelShape::bsTopLine: box({0, 0, all.right, kLineWidth}); break;
        case TBevelShape::bsBottomLine: box({0, all.bottom - kLineWidth, all.right, all.bottom}); break;
        case TBevelShape::bsLeftLine: box({0, 0, kLineWidth, all.bottom}); break;
        case TBevelShape::bsRightLine: box({all.right - kLineWidth, 0, all.right, all.bottom}); break;
        case TBevelShape::bsSpacer:
            if (IsDesigning()) canvas.DrawFocusRect(all);
    }
}

}  // namespace velmora
