// A container with bevels and a caption. Its bevels lie in the client area; aligned children keep clear of them.
// A descendant publishes the properties that it wants stored.
#pragma once

#include "platform/controls/graphics/text_metrics.h"
#include "platform/controls/stock/framed_control.h"

namespace velmora {

class TCustomPanel : public TFramedControl {
    VELMORA_CLASS(TCustomPanel, TFramedControl)

    TAlignment Alignment() const { return alignment_; }
    void SetAlignment(TAlignment alignment) { SetAndInvalidate(alignment_, alignment); }
    TTextLayout Layout() const { return layout_; }
    void SetLayout(TTextLayout layout) { SetAndInvalidate(layout_, layout); }
    bool ShowCaption() const { return showCaption_; }
    void SetShowCaption(bool show) { SetAndInvalidate(showCaption_, show); }
    // The gap between the outer and the inner bevel.
    int BorderWidth() const { return borderWidth_; }
    void SetBorderWidth(int width) { SetFrame(borderWidth_, std::clamp(width, 0, kMaxFrameWidth)); }

protected:
    void Init() override;
    void Paint(TCanvas& canvas) override;
    void AdjustClientRect(TRect& rect) override;

private:
    TAlignment alignment_ = TAlignment::taCenter;
    TTextLayout layout_ = TTextLayout::tlCenter;
    int borderWidth_ = 0;
    bool showCaption_ = true;
};

}  // namespace velmora
