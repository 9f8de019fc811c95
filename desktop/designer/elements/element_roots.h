// The two roots of everything that lies on a design surface: TGraphicControlWithContextMenu for drawn elements and
// TCustomControlWithContextMenu for windowed ones. Both keep their rectangle and font unscaled (original_size.h),
// follow the parent's font and smooth edges while told to, bind a context menu by name after loading, and answer the
// designer through the tool interfaces.
#pragma once

#include <memory>
#include <string>

#include "desktop/designer/base/element_tools.h"
#include "desktop/designer/elements/original_size.h"
#include "desktop/designer/model/context_menu.h"
#include "platform/controls/stock/edit.h"
#include "platform/controls/stock/scroll_box.h"
#include "platform/controls/win_control.h"

namespace velmora {

// How long a run-time hint of an element stays.
inline constexpr std::chrono::milliseconds kElementHintTimeout{10000};

// The hint of an element that offers IElementHint: its lines without the trailing breaks and blanks, or the message
// of what went wrong while they were made. Empty for any other control.
std::string GetElementHintText(TControl& control);

// While one lives on a thread, the elements made and read there are for reading only and take no place on a screen:
// their unscaled rectangles, nodes, faces and fonts are kept as always, but no pixel bounds or scaled font is applied,
// and a design surface read meanwhile leaves its geometry pass until it is first given a parent. For a diagram that is
// loaded only to be compiled.
class TOffscreenLoad {
public:
    TOffscreenLoad() { ++Depth(); }
    ~TOffscreenLoad() { --Depth(); }
    TOffscreenLoad(const TOffscreenLoad&) = delete;
    TOffscreenLoad& operator=(const TOffscreenLoad&) = delete;

    static bool Active() { return Depth() > 0; }

private:
    static int& Depth() {
        thread_local int depth = 0;
        return depth;
    }
};

// What both roots share. Not a published class of its own: its properties are published by each root.
template <class Base>
class TElementRoot : public Base,
                     public IVelScaleTool,
                     public IVelParamsTool,
                     public IVelDesignTool,
                     public IElementParentNotices {
public:
    TNotifyEvent OnChange;

    TOriginalSize& OrigSize() { return origSize_; }
    const TOriginalSize& OrigSize() const { return origSize_; }
    TElementFontParams& OrigFont() { return origFont_; }
    const TElementFontParams& OrigFont() const { return origFont_; }

    bool UseParentFont() const { return useParentFont_; }
    void SetUseParentFont(bool use);
    bool SmoothEdges() const { return smoothEdges_; }
    void SetSmoothEdges(bool smooth);
    bool ParentSmoothEdges() const { return parentSmoothEdges_; }
    void SetParentSmoothEdges(bool follow);

    TContextMenu* ContextMenu() const { return menu_ != nullptr ? menu_->menu.Get() : nullptr; }
    void SetContextMenu(TContextMenu* menu);
    // Taken only while loading: the menu is bound by ResolveContextMenu once it exists.
    std::string ContextMenuName() const;
    void SetContextMenuName(std::string_view name);
    // Set by the press that opened the menu; a button reads and clears it so that the press does not also push it.
    bool TakePopupShown() { return std::exchange(popupShown_, false); }

    bool IsChanged() const { return changed_; }
    virtual void SetChanged(bool value);

    // The scaled original font into the control's font.
    void ApplyScaledFont();
    // The font to paint with.
    TFontData ScaledFont() const { return origFont_.ScaledData(origSize_.Scale()); }

    // IVelScaleTool
    TRect GetOrigRect() override { return origSize_.OrigRect(); }
    TElementFontParams* GetOrigFont() override { return nullptr; }
    double GetScale() override { return origSize_.Scale(); }
    void SetDefaultRect(const TRect& rect, bool alsoOrig) override;
    void SetOrigFont(TElementFontParams* /*font*/) override {}
    void SetScale(double value) override;

    // IVelParamsTool
    TElementParamKinds GetParamKinds() override { return 0; }
    TElementParamKinds GetParamKinds2() override { return 0; }
    bool GetParam(std::any& /*value*/, TElementParamKinds /*kind*/) override { return false; }
    bool SetParam(const std::any& /*value*/, TElementParamKinds /*kind*/) override { return false; }

    // IVelDesignTool
    bool IsTransparentAt(TPoint point) override { return !ContainsPoint(point); }
    bool HitTest(TPoint point) override { return ContainsPoint(point) || ContainsPointExtra(point); }
    bool HitTestRect(const TRect& rect) override { return IntersectsRect(rect) || IntersectsRectExtra(rect); }
    void SetDesignState(bool value, bool setChildren) override;
    void ResolveContextMenu(std::string_view name, TComponent* component) override;
    bool GetContextMenuNames(TStringList& names) override;
    void InitNewElement() override {}
    bool GetSelected() override { return selected_; }
    bool CanOpen() override { return false; }
    int GetDesignValue() override { return 0; }
    TPlace GetInsertPlace() override { return TPlace::pTopLeft; }
    std::uint8_t GetSizeableSides() override { return kAllSides; }

    // IElementParentNotices
    void ParentOrigFontChanged() override;
    void ParentSmoothEdgesChanged() override;

    // Element-local pixels; a rectangle in the parent's.
    virtual bool ContainsPoint(TPoint point) { return this->ClientRect().Contains(point); }
    virtual bool ContainsPointExtra(TPoint /*point*/) { return false; }
    virtual bool IntersectsRect(const TRect& rect);
    virtual bool IntersectsRectExtra(const TRect& /*rect*/) { return false; }

    // A click falls through where the element is not hit, to what lies below.
    bool AcceptsMouseAt(TPoint point) override { return HitTest(point); }
    bool GetHint(THintInfo& info) override;

protected:
    TElementRoot();

    void Loaded() override;
    void ParentChanged() override;
    void MouseDown(const TMouseEvent& event) override;
    bool ContextPopup(std::optional<TPoint> position) override;

    // The bounds from the original rectangle and the scale; width and height are differences of rounded corners.
    void ApplyScale();
    // Parameters of a windowed element: the original font (a TFont*, read into or taken from) and the text.
    bool GetFontOrText(std::any& value, TElementParamKinds kind);
    bool SetFontOrText(const std::any& value, TElementParamKinds kind);
    virtual void DoChange() { Fire(OnChange, *this); }
    virtual void OrigFontChanged();
    virtual void SmoothEdgesChanged() { this->Invalidate(); }
    virtual void ScaleChanged() = 0;
    bool Selected() const { return selected_; }
    void StoreSelected(bool value) { selected_ = value; }
    void SendParentNotices();

private:
    TOriginalSize origSize_;
    TElementFontParams origFont_;
    // Made when the first menu or menu name is given: most elements have none.
    struct TMenuBinding {
        Ref<TContextMenu> menu;
        std::string pendingName;  // read while loading, until the menu of that name is bound
    };
    TMenuBinding& MenuBinding();
    const std::string& PendingMenuName() const;

    std::unique_ptr<TMenuBinding> menu_;
    bool useParentFont_ = true;
    bool smoothEdges_ = true;
    bool parentSmoothEdges_ = true;
    bool selected_ = false;
    bool popupShown_ = false;
    bool changed_ = false;
};

class TGraphicControlWithContextMenu : public TElementRoot<TGraphicControl> {
    VELMORA_CLASS(TGraphicControlWithContextMenu, TElementRoot<TGraphicControl>)

    TGraphicControlWithContextMenu() = default;

    void BeginUpdate() { ++updateCount_; }
    // Leaving the last update always counts as a change.
    void EndUpdate();

    void SetOrigRect(const TRect& rect) override;
    void UpdateScale() override { OrigRectChanged(); }
    void SetSelected(bool value) override;

protected:
    void DoChange() override;
    virtual void OrigRectChanged() { ApplyScale(); }
    void ScaleChanged() override { OrigRectChanged(); }
    void OrigFontChanged() override;
    // Counts a change and repaints.
    virtual void Changed();

private:
    int updateCount_ = 0;
};

class TCustomControlWithContextMenu : public TElementRoot<TCustomControl>, public IVelSmoothEdgesTool {
    VELMORA_CLASS(TCustomControlWithContextMenu, TElementRoot<TCustomControl>)

    TCustomControlWithContextMenu() = default;

    TElementFontParams* GetOrigFont() override { return &OrigFont(); }
    void SetOrigFont(TElementFontParams* font) override;
    void SetOrigRect(const TRect& rect) override;
    void UpdateScale() override { Rescale(); }
    void SetSelected(bool value) override;
    bool GetSmoothEdges() override { return SmoothEdges(); }

    bool IsTransparentAt(TPoint point) override { return !ClientRect().Contains(point); }
    bool HitTest(TPoint point) override { return TRect::At({}, BoundsRect().Size()).Contains(point); }
    bool HitTestRect(const TRect& rect) override { return BoundsRect().Intersects(rect); }

    bool GetParam(std::any& value, TElementParamKinds kind) override;
    bool SetParam(const std::any& value, TElementParamKinds kind) override;

protected:
    void Rescale();
    void ScaleChanged() override { Rescale(); }
    // After every rescale, to lay out again.
    virtual void ScaleHook() {}
    void FontChanged() override;
    void TextChanged() override;
    void SmoothEdgesChanged() override;
};

// The base of the value overlays that a debugger lays over a diagram: never hit, selected or stored by the designer.
class TCustomVelExecValue : public TGraphicControl {
    VELMORA_CLASS(TCustomVelExecValue, TGraphicControl)
};

// The scroll box in which an editor puts its design surface. Focusing an element never scrolls it.
class TDesignScrollBox : public TScrollBox {
    VELMORA_CLASS(TDesignScrollBox, TScrollBox)

public:
    // The surface in it, which hides its own hints, tells the hint of the element under the mouse.
    bool GetHint(THintInfo& info) override;

protected:
    void AutoScrollInView(TControl& /*control*/) override {}
};

// Whether the designer passes this control over: selection marks, value overlays and the like.
bool IsAuxiliaryControl(const TControl& control);
// Registers a class of auxiliary controls.
void RegisterAuxiliaryClass(const ClassInfo& info);

}  // namespace velmora
