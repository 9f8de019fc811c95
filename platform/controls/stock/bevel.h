// A sunken or raised box, frame or line. It draws nothing inside.
// A spacer shows only in design mode.
#pragma once

#include "platform/controls/control.h"

namespace velmora {

VELMORA_ENUM(TBevelShape, bsBox, bsFrame, bsTopLine, bsBottomLine, bsLeftLine, bsRightLine, bsSpacer);
VELMORA_ENUM(TBevelStyle, bsLowered, bsRaised);

class TBevel : public TGraphicControl {
    VELMORA_CLASS(TBevel, TGraphicControl)

    TBevelShape Shape() const { return shape_; }
    void SetShape(TBevelShape shape) { SetAndInvalidate(shape_, shape); }
    TBevelStyle Style() const { return bevelStyle_; }
    void SetStyle(TBevelStyle style) { SetAndInvalidate(bevelStyle_, style); }

protected:
    void Init() override;
    void Paint(TCanvas& canvas) override;

private:
    TBevelShape shape_ = TBevelShape::bsBox;
    TBevelStyle bevelStyle_ = TBevelStyle::bsLowered;
};

}  // namespace velmora
