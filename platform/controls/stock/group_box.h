// A container with a frame whose top edge carries a caption.
// The caption's accelerator focuses the first control inside.
#pragma once

#include "platform/controls/win_control.h"

namespace velmora {

class TCustomGroupBox : public TCustomControl {
    VELMORA_CLASS(TCustomGroupBox, TCustomControl)

protected:
    void Init() override;
    void Paint(TCanvas& canvas) override;
    void AdjustClientRect(TRect& rect) override;
    void FontChanged() override;
    bool DialogChar(char character) override;
};

}  // namespace velmora
