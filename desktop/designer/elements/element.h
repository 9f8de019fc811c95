// The drawn elements of schemes and diagrams: TVelCustomElement with its gradient and docks, TVelCustomRect with a
// border and a fill, TVelCustomText with a laid-out text. Standard mimic elements and FBD elements derive from them.
// The bases make no docks; a descendant's CreateDocks does.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "desktop/designer/base/element_painting.h"
#include "desktop/designer/base/word_break.h"
#include "desktop/designer/elements/dock.h"
#include "desktop/designer/elements/element_roots.h"
#include "platform/components/text/nodes.h"
#include "platform/controls/graphics/mesh.h"

namespace velmora {

// The records of the line and fill parameters (kinds 32 and 64). `variant` belongs to the element's class.
struct TElementLineParams {
    std::uint8_t variant = 0;
    TPenStyle style = TPenStyle::psSolid;
    int width = 1;
    TColor color = clBlack;
};

struct TElementFillParams {
    std::uint8_t variant = 0;
    TColor fillColor = clWhite;
    TBrushStyle style = TBrushStyle::bsSolid;
    TColor patternColor = clBlack;
    TGradientKind gradientKind = TGradientKind::gkNone;
    TColor gradientColor1 = clWhite;
    TColor gradientColor2 = clBlack;
};

// The fill parameters of any element that has a fill and a gradient: rectangles and primitives alike.
template <class Element>
TElementFillParams FillParamsOf(const Element& element, std::uint8_t variant) {
    return {variant,
            element.FillColor(),
            element.FillStyle(),
            element.FillPatternColor(),
            element.GradientKind(),
            element.GradientColor1(),
            element.GradientColor2()};
}

template <class Element>
bool ApplyFillParams(Element& element, const std::any& value) {
    const auto* const fill = std::any_cast<TElementFillParams>(&value);
    if (fill == nullptr) return false;
    element.SetFillColor(fill->fillColor);
    element.SetFillStyle(fill->style);
    element.SetFillPatternColor(fill->patternColor);
    element.SetGradientKind(fill->gradientKind);
    element.SetGradientColor1(fill->gradientColor1);
    element.SetGradientColor2(fill->gradientColor2);
    return true;
}

// Applies the style, the width and the colour of a line record; false for a value that holds none.
template <class Apply>
bool ApplyLineParams(const std::any& value, Apply apply) {
    const auto* const line = std::any_cast<TElementLineParams>(&value);
    if (line == nullptr) return false;
    apply(*line);
    return true;
}

class TVelCustomElement : public TGraphicControlWithContextMenu, public IVelFlipTool, public IVelDockTool {
    VELMORA_CLASS(TVelCustomElement, TGraphicControlWithContextMenu)

    TVelCustomElement();

    TGradientKind GradientKind() const { return gradientKind_; }
    TColor GradientColor1() const { return gradientColor1_; }
    TColor GradientColor2() const { return gradientColor2_; }
    virtual void SetGradientKind(TGradientKind kind);
    virtual void SetGradientColor1(TColor color);
    virtual void SetGradientColor2(TColor color);
    // The mesh is made when it is first asked for, from the kind, rectangle and colours that it was last given: an
    // element that is moved, sized or recoloured many times before it is painted, or never painted, makes it once.
    const TMesh& Gradient() const;
    // Over (0, 0, Width, Height).
    void UpdateGradient() { BuildGradient(TRect::At({}, BoundsRect().Size())); }
    void BuildGradient(const TRect& rect);
    void FreeGradient();

    TShowDocksMode ShowDocks() const { return showDocks_; }
    void SetShowDocks(TShowDocksMode mode) { SetAndInvalidate(showDocks_, mode); }
    TColor DockColor() const { return dockColor_; }
    void SetDockColor(TColor color) { SetAndInvalidate(dockColor_, color); }
    TColor DockedColor() const { return dockedColor_; }
    void SetDockedColor(TColor color) { SetAndInvalidate(dockedColor_, color); }
    virtual bool HasDocks() { return !docks_.empty(); }
    // Frees every dock, which unlinks it on both sides.
    void ClearDocks();
    // Numbers the new dock after the last.
    TVelCustomDock& AddDock(TDockKind kind);

    bool IntersectsBounds(const TRect& rect) const { return rect.Intersects(BoundsRect()); }
    virtual void Modified() { SetChanged(true); }
    // Clears what the element is bound to, such as an FBD element's variable.
    virtual void ResetContent() {}
    // Every element linked to the dock follows it.
    virtual void ReleaseDock(TVelCustomDock& dock);

    // IVelFlipTool
    bool CanFlip(TFlipType /*flip*/) override { return false; }
    bool CanRotate(TRotateType /*rotate*/) override { return false; }
    void Flip(TFlipType /*flip*/) override {}
    void Rotate(TRotateType /*rotate*/) override {}

    // IVelDockTool
    bool TryLinkDock(int dockIndex, TVelCustomDock& other) override;
    void RemoveLinksTo(TVelCustomDock& other) override;
    void UnlinkAllDocks() override;
    TVelCustomDock* GetDock(int position) override;
    int GetDockCount() override { return static_cast<int>(docks_.size()); }
    TPoint GetDockPoint(int /*dockIndex*/) override { return {}; }
    bool FindDocksAt(TPoint point, TDockList& docks) override;
    std::vector<TPendingDockLink>& GetPendingLinks() override { return pendingLinks_; }
    void CreateDocks() override {}
    void UpdateDocks() override;
    bool DockAt(TPoint point, bool /*mode*/) override { return HasDockAt(point); }
    bool HasDockAt(TPoint point) override;
    void SetDockLink(TVelCustomDock& dock, bool link, const TControlCandidates* candidates) override;
    void SetAllDockLinks(bool link, const TControlCandidates* candidates) override;
    void FollowDock(TVelCustomDock& /*dock*/) override {}

    bool GetParam(std::any& value, TElementParamKinds kind) override;
    bool SetParam(const std::any& value, TElementParamKinds kind) override;

    void DefineProperties(TFiler& filer) override;

protected:
    void Done() override;
    void Loaded() override;
    void OrigRectChanged() override;
    void ScaleChanged() override;

    virtual void PaintDocks(TCanvas& canvas, TColor freeColor, TColor linkedColor);
    virtual void PaintGradient(TCanvas& canvas);
    // Where a dock's scaled position lies, in the parent's pixels.
    TRect DockArea(const TVelCustomDock& dock) const;

private:
    void LinkCoincidingDocks(TVelCustomDock& dock, const TControlCandidates* candidates);
    TValueNode WriteDocks() const;
    void ReadDocks(const TValueNode& value);

    TGradientKind gradientKind_ = TGradientKind::gkNone;
    TColor gradientColor1_ = clWhite;
    TColor gradientColor2_ = clBlack;
    // The mesh is built when it is asked for, from the rectangle of the last BuildGradient and the kind and colours
    // in place: each change of those builds it anew. Most elements are never painted with one, so it is kept aside.
    mutable bool gradientPending_ = false;
    TRect gradientRect_;
    mutable std::unique_ptr<TMesh> gradient_;
    std::vector<std::unique_ptr<TVelCustomDock>> docks_;
    std::vector<TPendingDockLink> pendingLinks_;
    TShowDocksMode showDocks_ = TShowDocksMode::sdNone;
    TColor dockColor_ = clBlack;
    TColor dockedColor_ = clBlack;
};

class TVelCustomRect : public TVelCustomElement {
    VELMORA_CLASS(TVelCustomRect, TVelCustomElement)

    TVelCustomRect();

    TBorderType BorderType() const { return borderType_; }
    virtual void SetBorderType(TBorderType type);
    TPenStyle BorderStyle() const { return borderStyle_; }
    void SetBorderStyle(TPenStyle style);
    TColor BorderColor() const { return borderColor_; }
    void SetBorderColor(TColor color);
    int BorderWidth() const { return borderWidth_; }
    // Below 1 is ignored.
    virtual void SetBorderWidth(int width);
    int BorderCurvature() const { return borderCurvature_; }
    void SetBorderCurvature(int curvature);
    TBrushStyle FillStyle() const { return fillStyle_; }
    void SetFillStyle(TBrushStyle style);
    TColor FillColor() const { return Color(); }
    void SetFillColor(TColor color) { SetColor(color); }
    TColor FillPatternColor() const { return fillPatternColor_; }
    void SetFillPatternColor(TColor color);

    bool ContainsPoint(TPoint point) override;
    bool ContainsPointExtra(TPoint point) override;
    bool IntersectsRect(const TRect& rect) override;
    bool IntersectsRectExtra(const TRect& rect) override;

    bool GetParam(std::any& value, TElementParamKinds kind) override;
    bool SetParam(const std::any& value, TElementParamKinds kind) override;

protected:
    void Paint(TCanvas& canvas) override;
    virtual void BorderChanged() {}
    virtual void FillChanged() {}
    virtual void PaintBackground(TCanvas& canvas, TBrushStyle fillStyle, TColor fillColor, TColor patternColor);
    virtual void PaintContent(TCanvas& /*canvas*/, const TRect& /*rect*/, const std::string& /*text*/,
                              TColor /*color*/) {}
    // Draws the border on the client rectangle and gives what it leaves inside.
    TRect PaintBorder(TCanvas& canvas);
    void StoreBorderWidth(int width);

    std::uint8_t lineVariant_ = 0;
    std::uint8_t fillVariant_ = 0;

private:
    int HitBand() const;

    TBorderType borderType_ = TBorderType::btFlat;
    TPenStyle borderStyle_ = TPenStyle::psSolid;
    TColor borderColor_ = clBlack;
    int borderWidth_ = 1;
    int borderCurvature_ = 7;
    TBrushStyle fillStyle_ = TBrushStyle::bsSolid;
    TColor fillPatternColor_ = clBlack;
};

class TVelCustomText : public TVelCustomRect {
    VELMORA_CLASS(TVelCustomText, TVelCustomRect)

    TVelCustomText();

    TAlignment TextAlignment() const { return alignment_; }
    void SetTextAlignment(TAlignment alignment);
    TTextLayout TextLayout() const { return layout_; }
    void SetTextLayout(TTextLayout layout);
    bool AutoSize() const { return autoSize_; }
    void SetAutoSize(bool autoSize);
    bool WordWrap() const { return wordWrap_; }
    virtual void SetWordWrap(bool wrap);
    void SetBorderType(TBorderType type) override;
    // Any width, also below 1.
    void SetBorderWidth(int width) override;
    const TWordBreakInfo& WordBreak() const { return wordBreak_; }

    // In element-local design units.
    virtual TRect GetTextRect() const;
    virtual void BreakText();

    bool ContainsPoint(TPoint point) override { return ClientRect().Contains(point); }
    bool IntersectsRect(const TRect& rect) override { return TVelCustomElement::IntersectsRect(rect); }
    void SetOrigRect(const TRect& rect) override;
    void UpdateScale() override;

    bool GetParam(std::any& value, TElementParamKinds kind) override;
    bool SetParam(const std::any& value, TElementParamKinds kind) override;

protected:
    void Loaded() override;
    void Paint(TCanvas& canvas) override;
    void PaintContent(TCanvas& canvas, const TRect& rect, const std::string& text, TColor color) override;
    void TextChanged() override;
    void ScaleChanged() override;
    void OrigFontChanged() override;
    void Changed() override;
    void AdjustAutoSize();

private:
    void Relayout();

    TWordBreakInfo wordBreak_;
    TAlignment alignment_ = TAlignment::taLeftJustify;
    TTextLayout layout_ = TTextLayout::tlCenter;
    bool autoSize_ = false;
    bool wordWrap_ = true;
};

}  // namespace velmora
