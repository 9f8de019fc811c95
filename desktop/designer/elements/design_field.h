// The design surface: the windowed control on which one document's elements lie, and the root component of that
// document. It owns what is designed, keeps the zoom and pushes it into every element, draws the grid, snaps to it,
// and gives the design-time hints. Schemes and function block diagrams derive from it.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "desktop/designer/base/design_classes.h"
#include "desktop/designer/base/element_tools.h"
#include "desktop/designer/elements/original_size.h"
#include "platform/controls/graphics/bitmap.h"
#include "platform/controls/win_control.h"

namespace velmora {

VELMORA_ENUM(TDesignFieldOption, dfoShowGrid, dfoIgnoreGridLines, dfoSnapToGrid);
using TDesignFieldOptions = EnumSet<TDesignFieldOption>;

// Lighter on dark colours and darker on light ones.
TColor GridLineColor(TColor background);

class TVelDesignField : public TCustomVelDesignField, public IVelSmoothEdgesTool, public IVelScaleTool {
    VELMORA_CLASS(TVelDesignField, TCustomVelDesignField)

    static constexpr int kDefaultGridStep = 10;

    TVelDesignField();

    TNotifyEvent OnModified;

    TDesignFieldOptions Options() const { return options_; }
    // Repaints, and counts as a modification.
    void SetOptions(TDesignFieldOptions options);
    bool GetShowGrid() const { return options_.Has(TDesignFieldOption::dfoShowGrid); }
    void SetShowGrid(bool show);
    bool GetSnapToGrid() const { return options_.Has(TDesignFieldOption::dfoSnapToGrid); }
    void SetSnapToGrid(bool snap);
    void ToggleSnapToGrid();
    int GridStepX() const { return gridStepX_; }
    int GridStepY() const { return gridStepY_; }
    // Steps of 1 or less are ignored.
    void SetGridStepX(int step);
    void SetGridStepY(int step);

    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool readOnly) { readOnly_ = readOnly; }
    bool Modified() const { return modified_; }
    virtual void SetModified(bool value);
    void BeginUpdate() { ++updateCount_; }
    // Every finished outermost update counts as a modification.
    void EndUpdate();
    int UpdateCount() const { return updateCount_; }

    TElementFontParams& OrigFont() { return origFont_; }
    bool SmoothEdges() const { return smoothEdges_; }
    void SetSmoothEdges(bool smooth);

    // The base name and the first number that no component under the surface has.
    virtual std::string UniqueName(std::string_view baseName);

    // Grid snapping in original units. An exact half goes down, and negative values go toward zero.
    int SnapX(int value) const;
    int SnapY(int value) const;
    TPoint SnapPoint(TPoint point) const { return {SnapX(point.x), SnapY(point.y)}; }
    TRect SnapRectPosition(const TRect& rect) const;
    TRect SnapRectSize(const TRect& rect, bool addOne) const;

    // TCustomVelDesignField
    int GetBaseFontHeight() override { return origFont_.Height(); }
    double GetScale() override { return scale_; }
    // Kept within 0.1 and 4; every element follows.
    void SetScale(double value) override;

    // IVelSmoothEdgesTool
    bool GetSmoothEdges() override { return smoothEdges_; }

    // IVelScaleTool
    TRect GetOrigRect() override { return BoundsRect(); }
    TElementFontParams* GetOrigFont() override { return &origFont_; }
    void SetOrigRect(const TRect& /*rect*/) override {}
    void SetDefaultRect(const TRect& /*rect*/, bool /*alsoOrig*/) override {}
    void SetOrigFont(TElementFontParams* /*font*/) override {}
    void UpdateScale() override {}

    bool GetHint(THintInfo& info) override;
    void SetFocus() override;
    // As the root of its document: the components that are no controls, then the controls.
    void GetChildren(TComponentList& children, const TComponent* root) override;

protected:
    void Loaded() override;
    void ParentChanged() override;
    void Paint(TCanvas& canvas) override;
    void ParentFontChanged() override;
    TKeyWishes WantedKeys() const override;
    // Last in the paint, above the grid and below the elements.
    virtual void PaintOverlay(TCanvas& /*canvas*/) {}
    // A scheme passes these on to an event of its own.
    virtual void DesignNotify(int /*first*/, int /*second*/) {}

private:
    // Every element laid out at the surface's scale, once after loading; a surface read off screen does it when it is
    // first given a parent.
    void ApplyGeometry();
    void OrigFontChanged();
    void PaintGrid(TCanvas& canvas);
    void TellChildren(void (IElementParentNotices::*notice)());

    TDesignFieldOptions options_{TDesignFieldOption::dfoShowGrid, TDesignFieldOption::dfoSnapToGrid};
    double scale_ = 1;
    bool readOnly_ = false;
    bool modified_ = false;
    bool geometryPending_ = false;
    int updateCount_ = 0;
    int gridStepX_ = kDefaultGridStep;
    int gridStepY_ = kDefaultGridStep;
    TElementFontParams origFont_;
    bool smoothEdges_ = true;
    std::shared_ptr<TBitmap> gridCell_;
    TColor gridCellColor_ = clNone;
};

}  // namespace velmora
