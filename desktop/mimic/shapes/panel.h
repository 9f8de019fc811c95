// The panel of schemes: a windowed container with bevels and a caption on which other elements are placed. Its
// font, smoothing and scale pass on to the elements on it.
#pragma once

#include "desktop/mimic/shapes/container.h"
#include "platform/controls/stock/panel.h"

namespace velmora {

class TMsCustomPanel : public TMsContainer<TCustomPanel> {
    VELMORA_CLASS(TMsCustomPanel, TMsContainer<TCustomPanel>)

    TAlignment TextAlignment() const { return Alignment(); }
    void SetTextAlignment(TAlignment alignment) { SetAlignment(alignment); }
    TTextLayout TextLayout() const { return Layout(); }
    void SetTextLayout(TTextLayout layout) { SetLayout(layout); }

    // IVelParamsTool: also the alignment and the fill colour.
    TElementParamKinds GetParamKinds() override;
    bool GetParam(std::any& value, TElementParamKinds kind) override;
    bool SetParam(const std::any& value, TElementParamKinds kind) override;

protected:
    void Init() override;
    std::string_view HintCaption() const override;
};

class TMsPanel : public TMsCustomPanel {
    VELMORA_CLASS(TMsPanel, TMsCustomPanel)
};

}  // namespace velmora
