// The panel of schemes: a windowed container with bevels and a caption on which other elements are placed. Its
// font, smoothing and scale pass on to the elements on it.
#pragma once

#include "desktop/designer/base/element_palette.h"
#include "desktop/designer/elements/element_roots.h"
#include "platform/controls/stock/panel.h"

namespace velmora {

class TMsCustomPanel : public TElementRoot<TCustomPanel>, public IVelSmoothEdgesTool, public IElementHint {
    VELMORA_CLASS(TMsCustomPanel, TElementRoot<TCustomPanel>)

    TAlignment TextAlignment() const { return Alignment(); }
    void SetTextAlignment(TAlignment alignment) { SetAlignment(alignment); }
    TTextLayout TextLayout() const { return Layout(); }
    void SetTextLayout(TTextLayout layout) { SetLayout(layout); }

    // IVelScaleTool: the scale reaches every scalable element on the panel.
    TElementFontParams* GetOrigFont() override { return &OrigFont(); }
    void SetOrigFont(TElementFontParams* font) override;
    void SetOrigRect(const TRect& rect) override;
    void SetScale(double value) override;
    void UpdateScale() override { ScaleChanged(); }
    // IVelSmoothEdgesTool
    bool GetSmoothEdges() override { return SmoothEdges(); }
    // IVelDesignTool
    bool IsTransparentAt(TPoint point) override { return !ClientRect().Contains(point); }
    bool HitTest(TPoint point) override { return ClientRect().Contains(point); }
    bool HitTestRect(const TRect& rect) override { return BoundsRect().Intersects(rect); }
    void SetSelected(bool value) override;
    // IVelParamsTool
    TElementParamKinds GetParamKinds() override;
    TElementParamKinds GetParamKinds2() override { return param_kind::kText; }
    bool GetParam(std::any& value, TElementParamKinds kind) override;
    bool SetParam(const std::any& value, TElementParamKinds kind) override;
    void AddHint(TStringList& lines) override;

    void ParentOrigFontChanged() override;
    void ParentSmoothEdgesChanged() override;

protected:
    void Init() override;
    void Loaded() override;
    void Paint(TCanvas& canvas) override;
    void PaintAboveChildren(TCanvas& canvas) override;
    void ScaleChanged() override;
    void OrigFontChanged() override;
    void SmoothEdgesChanged() override;
    void ControlInserted(TControl& child) override;

private:
    void TellChildren(void (IElementParentNotices::*notice)());
};

class TMsPanel : public TMsCustomPanel {
    VELMORA_CLASS(TMsPanel, TMsCustomPanel)
};

class TMsPanelElementItem : public TElementItem {
public:
    TMsPanelElementItem();
};

}  // namespace velmora
