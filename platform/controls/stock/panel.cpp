#include "platform/controls/stock/panel.h"

#include "platform/components/class_builder.h"
#include "platform/controls/graphics/canvas.h"
#include "platform/controls/graphics/text_block.h"

namespace velmora {

VELMORA_DESCRIBE(TCustomPanel) {}

void TCustomPanel::Init() {
    constexpr TSize kDefaultSize{185, 41};
    Inherited::Init();
    SetControlOption(TControlOption::csAcceptsControls);
    SetBevelInner(TBevelCut::bvNone);
    SetBevelOuter(TBevelCut::bvRaised);
    SetColor(clBtnFace);
    SetSize(kDefaultSize);
}

void TCustomPanel::Paint(TCanvas& canvas) {
    TRect rect = PaintBevel(canvas, ClientRect(), BevelOuter(), kAllEdges).Inflated(-borderWidth_);
    rect = PaintBevel(canvas, rect, BevelInner(), kAllEdges);
    if (showCaption_) DrawText(canvas, rect, Text(), {.alignment = alignment_, .layout = layout_, .accelerator = true});
}

void TCustomPanel::AdjustClientRect(TRect& rect) {
    rect = rect.Inflated(-borderWidth_ - BevelThickness());
}

}  // namespace velmora
