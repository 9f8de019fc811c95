// The diagram elements without pins of their own: the connection line, the crossing that joins lines, and the free
// comment text.
#pragma once

#include <string>
#include <vector>

#include "desktop/iec/fbd/fbd_element.h"

namespace velmora {

class TIecLineElement : public TVelCustomDockingLine, public IElementHint, public IFbdElement {
    VELMORA_CLASS(TIecLineElement, TVelCustomDockingLine)

    TIecLineElement();

    FbdElementKind ElementKind() const override { return FbdElementKind::Line; }
    // From 0, in unscaled element coordinates, or on the diagram; an index outside the nodes throws.
    TPoint GetVertex(int index, bool absolute);

    TPoint GetDockPoint(int dockIndex) override;
    void CreateDocks() override;
    void FollowDock(TVelCustomDock& dock) override;
    TElementParamKinds GetParamKinds() override;

    void AddHint(TStringList& lines) override;

protected:
    void Init() override;
};

class TIecLineCrossElement : public TVelCustomDockingRect, public IElementHint, public IFbdElement {
    VELMORA_CLASS(TIecLineCrossElement, TVelCustomDockingRect)

    static constexpr int kPlacedSide = 20;
    static constexpr int kMadeSide = 21;

    TIecLineCrossElement();

    FbdElementKind ElementKind() const override { return FbdElementKind::Cross; }
    TColor CrossColor() const { return crossColor_; }
    void SetCrossColor(TColor color) { SetAndInvalidate(crossColor_, color); }
    // The centre of the unscaled rectangle, on the diagram.
    TPoint Centre() const;
    // Keeps the corner; the side is always 20.
    void SetOrigRect(const TRect& rect) override;
    void MoveTo(TPoint centre);

    const FbdLinkRec& GetLinkInfo() const { return link_; }
    // The link of the crossing at its centre on `element`, or a junction when it is the crossing itself.
    void ResolveLink(const TControl* element);

    TPoint GetDockPoint(int dockIndex) override;
    void CreateDocks() override;
    bool DockAt(TPoint point, bool mode) override;
    std::uint8_t GetSizeableSides() override { return 0; }
    TPlace GetInsertPlace() override { return TPlace::pCenter; }
    // Only the square about the centre is hit: the frame around it is never drawn.
    bool ContainsPoint(TPoint point) override;
    bool ContainsPointExtra(TPoint /*point*/) override { return false; }
    bool IntersectsRect(const TRect& rect) override;
    bool IntersectsRectExtra(const TRect& /*rect*/) override { return false; }

    void AddHint(TStringList& lines) override;

protected:
    void Init() override;
    void Paint(TCanvas& canvas) override;

private:
    // Scaled, relative to the element.
    TRect HitRect() const;

    TColor crossColor_ = clBlack;
    FbdLinkRec link_;
};

class TIecTextElement : public TVelCustomText, public IElementHint, public IFbdElement {
    VELMORA_CLASS(TIecTextElement, TVelCustomText)

    TIecTextElement();

    FbdElementKind ElementKind() const override { return FbdElementKind::Text; }
    TElementParamKinds GetParamKinds() override;
    TElementParamKinds GetParamKinds2() override { return param_kind::kText; }
    void AddHint(TStringList& lines) override;

protected:
    void Init() override;
};

}  // namespace velmora
