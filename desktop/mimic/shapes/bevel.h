// The bevel of schemes: a sunken or raised box, frame or line drawn over the scheme, with a context menu.
#pragma once

#include "desktop/designer/elements/element_roots.h"
#include "platform/controls/stock/bevel.h"

namespace velmora {

class TMsBevel : public TElementRoot<TBevel>, public IElementHint {
    VELMORA_CLASS(TMsBevel, TElementRoot<TBevel>)

    // IVelDesignTool: the whole client rectangle is hit; a rectangle hits when it meets the bounds.
    bool IsTransparentAt(TPoint point) override { return !ClientRect().Contains(point); }
    bool HitTest(TPoint point) override { return ClientRect().Contains(point); }
    bool HitTestRect(const TRect& rect) override { return BoundsRect().Intersects(rect); }
    void SetSelected(bool value) override;
    // IVelScaleTool
    void SetOrigRect(const TRect& rect) override;
    void UpdateScale() override { ScaleChanged(); }
    void AddHint(TStringList& lines) override;

protected:
    void Init() override;
    void Paint(TCanvas& canvas) override;
    void ScaleChanged() override;
};

}  // namespace velmora
