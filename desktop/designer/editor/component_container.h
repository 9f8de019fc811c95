// The small windowed control that stands for one non-visual component of a document (a context menu, a sound, an
// action) on the design surface: a 24 × 24 square of the component class's picture at the component's design
// position. The surface owns it, the designer keeps and frees it; it is never stored.
#pragma once

#include <string_view>

#include "desktop/designer/base/design_classes.h"
#include "desktop/designer/base/element_tools.h"
#include "platform/controls/graphics/bitmap.h"

namespace velmora {

class TCustomVelDesignField;

class TComponentContainer : public TCustomComponentContainer,
                            public IElementHint,
                            public IVelDesignTool,
                            public IVelScaleTool {
    VELMORA_CLASS(TComponentContainer, TCustomComponentContainer)

    static constexpr int kSide = 24;
    static constexpr int kImageSide = 16;
    // Design positions are 16-bit words on both axes.
    static constexpr int kPositionLimit = 0xFFFF;

    // Without an owner, so that it is never stored: the designer keeps it and parents it to the surface.
    static TComponentContainer* Create(TCustomVelDesignField& surface, TComponent& component);

    TComponent* Component() const override { return component_; }
    int ImageIndex() const { return imageIndex_; }
    bool Selected() const { return selected_; }
    void SetSelectedState(bool value);
    // Takes the component's design position again.
    void UpdateBounds();

    // IVelScaleTool: only the top left corner of a rectangle counts; the size stays 24 × 24.
    TRect GetOrigRect() override { return origRect_; }
    TElementFontParams* GetOrigFont() override { return nullptr; }
    double GetScale() override { return scale_; }
    void SetOrigRect(const TRect& rect) override;
    void SetDefaultRect(const TRect& rect, bool alsoOrig) override {
        if (alsoOrig) SetOrigRect(rect);
    }
    void SetOrigFont(TElementFontParams* /*font*/) override {}
    void SetScale(double value) override;
    void UpdateScale() override;

    // IVelDesignTool. No side may be dragged: a container moves but keeps its size.
    bool IsTransparentAt(TPoint /*point*/) override { return false; }
    bool HitTest(TPoint point) override { return ClientRect().Contains(point); }
    bool HitTestRect(const TRect& rect) override { return BoundsRect().Intersects(rect); }
    void SetDesignState(bool value, bool /*setChildren*/) override { SetDesigning(value); }
    void ResolveContextMenu(std::string_view /*name*/, TComponent* /*component*/) override {}
    bool GetContextMenuNames(TStringList& names) override;
    void InitNewElement() override {}
    bool GetSelected() override { return selected_; }
    void SetSelected(bool value) override { SetSelectedState(value); }
    bool CanOpen() override { return false; }
    int GetDesignValue() override { return 0; }
    TPlace GetInsertPlace() override { return TPlace::pTopLeft; }
    std::uint8_t GetSizeableSides() override { return 0; }

    // IElementHint: the component's own lines, if it has any.
    void AddHint(TStringList& lines) override;

protected:
    void Paint(TCanvas& canvas) override;
    void Done() override;

private:
    void ApplyBounds();

    Ref<TComponent> component_;
    int imageIndex_ = -1;
    TRect origRect_;
    double scale_ = 1;
    bool selected_ = false;
};

// The picture of a class of non-visual components: the SVG icon of that name, in lower case, under icons/. Entry 0
// is the default picture, "DEF_COMP_IMAGE", of TComponent. A class registered again keeps only the newest entry.
void RegisterComponentImage(const ClassInfo& componentClass, std::string_view resourceName);
// Of exactly that class, or -1.
int IndexOfComponentImage(const ClassInfo& componentClass);
// An index outside the registry draws the default picture.
void DrawComponentImage(TCanvas& canvas, const TRect& rect, int index);

// What the designer never selects, stores or counts in a document's geometry: dots, hint windows, value overlays.
bool IsDesignHelperControl(const TControl& control);
bool IsComponentContainer(const TControl& control);

}  // namespace velmora
