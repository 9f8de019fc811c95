// The plain rectangle and text elements of schemes: frames, fills, gradients and wrapped text, with no run-time
// behaviour beyond painting.
#pragma once

#include "desktop/designer/base/element_tools.h"
#include "desktop/designer/elements/element.h"

namespace velmora {

class TMsRectangle : public TVelCustomRect, public IElementHint {
    VELMORA_CLASS(TMsRectangle, TVelCustomRect)

    TMsRectangle();

    // The whole rectangle is hit, whatever its fill and border.
    bool ContainsPoint(TPoint point) override { return ClientRect().Contains(point); }
    bool IntersectsRect(const TRect& rect) override;
    TElementParamKinds GetParamKinds() override;
    TElementParamKinds GetParamKinds2() override { return param_kind::kLine; }
    void AddHint(TStringList& lines) override;
};

class TMsText : public TVelCustomText, public IElementHint {
    VELMORA_CLASS(TMsText, TVelCustomText)

    TMsText();

    void InitNewElement() override;
    void DefineProperties(TFiler& filer) override;
    TElementParamKinds GetParamKinds() override;
    TElementParamKinds GetParamKinds2() override { return param_kind::kText; }
    void AddHint(TStringList& lines) override;

protected:
    void Init() override;
    void Changed() override;
};

}  // namespace velmora
