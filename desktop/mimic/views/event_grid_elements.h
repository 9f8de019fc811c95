// The event grids of a scheme. TMsCustomEventGrid makes an event grid a scheme element: its rectangle, font and
// column widths are kept unscaled, it carries a tool bar and a scheme context menu, and it keeps the operator's column
// layout. TMsEventGrid is the live one: it shows the event source the host attaches to its scheme in three view
// modes, blinks the alarms that await acknowledgement, asks for the sound of the most severe current alarm on every
// work cycle and acknowledges through the host. Main thread only.
#pragma once

#include <string>

#include "desktop/designer/base/element_tools.h"
#include "desktop/designer/elements/original_size.h"
#include "desktop/designer/model/context_menu.h"
#include "desktop/events/views/event_grid.h"
#include "desktop/events/views/event_grid_toolbar.h"
#include "desktop/mimic/scheme/interfaces.h"
#include "platform/controls/services/timer.h"

namespace velmora {

class TCustomScheme;
class TMsCustomEventGrid;

class TMsEventColumn : public TEventColumn {
    VELMORA_CLASS(TMsEventColumn, TEventColumn)

    TMsEventColumn();

    int OrigWidth() const { return origWidth_; }
    void SetOrigWidth(int width);
    bool StoresOrigWidth() const;
    // The width at the grid's scale, from OrigWidth.
    void ApplyScale();

    void SetDefaults() override;
    // A width set from outside, such as by dragging, is kept as the unscaled one.
    void SetWidth(int width) override;
    void Assign(const TPersistent& source) override;

private:
    double Scale() const;

    int origWidth_ = 0;
    bool scaling_ = false;
};

class TMsEventColumns : public TEventColumns {
    VELMORA_CLASS(TMsEventColumns, TEventColumns)
    using TEventColumns::TEventColumns;

protected:
    void Update(TCollectionItem* item) override;
};

class TMsCustomEventGrid : public TEventGrid,
                           public IVelScaleTool,
                           public IVelParamsTool,
                           public IVelDesignTool,
                           public IElementParentNotices,
                           public IElementHint,
                           public ISchemeRefresh,
                           public ISchemeStateStore {
    VELMORA_CLASS(TMsCustomEventGrid, TEventGrid)

    static constexpr int kNewWidth = 720;
    static constexpr int kNewHeight = 150;

    TMsCustomEventGrid();

    TOriginalSize& OrigSize() { return origSize_; }
    const TOriginalSize& OrigSize() const { return origSize_; }
    TElementFontParams& OrigFont() { return origFont_; }
    const TElementFontParams& OrigFont() const { return origFont_; }
    bool UseParentFont() const { return useParentFont_; }
    void SetUseParentFont(bool use);
    TEventGridToolbar* Toolbar() const { return toolbar_; }
    TContextMenu* ContextMenu() const { return contextMenu_.Get(); }
    void SetContextMenu(TContextMenu* menu) { contextMenu_ = menu; }
    std::string ContextMenuName() const;
    void SetContextMenuName(std::string_view name);
    bool DesignFrame() const { return designFrame_; }
    void SetDesignFrame(bool on);
    double Scale() const { return origSize_.Scale(); }
    // While the widths follow a new scale.
    bool Rescaling() const { return rescaling_; }

    // IVelScaleTool
    TRect GetOrigRect() override { return origSize_.OrigRect(); }
    TElementFontParams* GetOrigFont() override { return &origFont_; }
    double GetScale() override { return origSize_.Scale(); }
    void SetOrigRect(const TRect& rect) override;
    void SetDefaultRect(const TRect& rect, bool alsoOrig) override;
    void SetOrigFont(TElementFontParams* font) override;
    void SetScale(double value) override;
    void UpdateScale() override { ApplyScale(); }

    // IVelParamsTool: the font only.
    TElementParamKinds GetParamKinds() override { return param_kind::kFont; }
    TElementParamKinds GetParamKinds2() override { return 0; }
    bool GetParam(std::any& value, TElementParamKinds kind) override;
    bool SetParam(const std::any& value, TElementParamKinds kind) override;

    // IVelDesignTool
    bool IsTransparentAt(TPoint point) override { return !ClientRect().Contains(point); }
    bool HitTest(TPoint point) override { return ClientRect().Contains(point); }
    bool HitTestRect(const TRect& rect) override { return BoundsRect().Intersects(rect); }
    void SetDesignState(bool value, bool setChildren) override;
    void ResolveContextMenu(std::string_view name, TComponent* component) override;
    bool GetContextMenuNames(TStringList& names) override;
    void InitNewElement() override {}
    bool GetSelected() override { return designFrame_; }
    void SetSelected(bool value) override { SetDesignFrame(value); }
    bool CanOpen() override { return false; }
    int GetDesignValue() override { return 0; }
    TPlace GetInsertPlace() override { return TPlace::pTopLeft; }
    std::uint8_t GetSizeableSides() override { return kAllSides; }

    // IElementParentNotices
    void ParentOrigFontChanged() override;
    void ParentSmoothEdgesChanged() override {}

    // IElementHint
    void AddHint(TStringList& lines) override { GetHintLines(lines); }

    // ISchemeRefresh
    void Refresh() override { RefreshElement(); }
    bool WantsRefresh() override;
    void Prepare() override { PrepareElement(); }

    // ISchemeStateStore: the column layout under "ColumnLayout".
    void LoadState(const TCustomIniFile& file, std::string_view section) override;
    void SaveState(TCustomIniFile& file, std::string_view section) override;

    // On a scheme: the scheme's unit name, the owners' names below it and the grid's, joined by dots.
    std::string GetNamePath() const override;

    TMsEventColumn& Column(int index) const { return static_cast<TMsEventColumn&>(Columns()[index]); }
    // Every column's width from its OrigWidth, rows and header at the scale's height; the layout flag stays.
    void RescaleColumns();

protected:
    void Init() override;
    void Done() override;
    void Loaded() override;
    void Notification(TComponent& component, TOperation operation) override;
    void ParentChanged() override;
    void AlignControls(TRect& rect) override;
    bool ContextPopup(std::optional<TPoint> position) override;
    void PaintAboveChildren(TCanvas& canvas) override;
    std::unique_ptr<TGridColumns> CreateColumns() override;
    const ClassInfo& GetColumnClass() const override;

    virtual TEventGridToolbar* CreateToolbar();
    virtual void ApplyScale();
    virtual void RefreshElement() {}
    virtual void PrepareElement() {}
    virtual void GetHintLines(TStringList& /*lines*/) {}

    // The scheme that holds the grid at run time; none in the designer and outside a scheme.
    TCustomScheme* RunningScheme() const;

private:
    void ApplyScaledFont();
    void FontParamsChanged();

    TOriginalSize origSize_;
    TElementFontParams origFont_;
    TEventGridToolbar* toolbar_ = nullptr;
    Ref<TContextMenu> contextMenu_;
    std::string pendingMenuName_;
    bool useParentFont_ = true;
    bool takingParentFont_ = false;
    bool rescaling_ = false;
    bool designFrame_ = false;
};

VELMORA_ENUM(TMsEventViewMode, vmAllEvents, vmActiveAlarms, vmUnackedAlarms);

class TMsEventGrid : public TMsCustomEventGrid {
    VELMORA_CLASS(TMsEventGrid, TMsCustomEventGrid)

    static constexpr std::chrono::milliseconds kBlinkPeriod{500};

    TMsEventGrid();

    bool AutoScroll() const { return autoScroll_; }
    void SetAutoScroll(bool on) { autoScroll_ = on; }
    bool PlaySound() const { return playSound_; }
    void SetPlaySound(bool on) { playSound_ = on; }
    TMsEventViewMode ViewMode() const;
    void SetViewMode(TMsEventViewMode mode);
    int BlinkPhase() const { return blinkPhase_; }
    const EventListEntry& MarkedEntry() const { return marked_; }
    bool BlinkTimerActive() const { return blink_.Active(); }

    // Through the host at run time on a scheme; an entry that needs none counts as acknowledged.
    bool Acknowledge(const EventListEntry& entry);
    bool AcknowledgeFocused();
    bool AcknowledgeAll();
    bool AcknowledgeVisible();
    // The first call on an alarm that awaits acknowledgement marks it, the second acknowledges it.
    void MarkOrAcknowledge(const EventListEntry* entry);
    void ClearMark();
    // The focused row's entry, none without a focused cell.
    EventListEntry* FocusedEntry() const;

    int GetCellImage(TGridCell cell, int& overlayIndex) override;
    void GetCellColors(TGridCell cell, TCanvas& canvas) override;

    void LoadState(const TCustomIniFile& file, std::string_view section) override;
    void SaveState(TCustomIniFile& file, std::string_view section) override;

protected:
    void Done() override;
    void Paint(TCanvas& canvas) override;
    void KeyDown(TKeyEvent& event) override;
    void MouseDown(const TMouseEvent& event) override;
    void RowsChanged() override;
    void SetDefaultColumns() override;
    void CreateImages() override;
    TEventGridToolbar* CreateToolbar() override;
    void RefreshElement() override;
    void PrepareElement() override;
    void GetHintLines(TStringList& lines) override;

private:
    void BlinkStep();
    void KeepPlace();
    void RepaintEntry(const EventListEntry& entry);
    bool IsMarked(const EventListEntry& entry) const;
    void PlayAlarmSound();

    bool autoScroll_ = true;
    bool playSound_ = true;
    std::int32_t focusSequenceNo_ = -1;
    int focusOffset_ = 0;
    EventListEntry marked_{};
    int blinkPhase_ = 0;
    TTimer blink_;
    std::unique_ptr<TImageList> alarmImages_;
};

// Whether an entry still waits for the operator: it has an acknowledgement code, nobody acknowledged it and no newer
// record of its event came.
bool AwaitsAcknowledgement(const EventListEntry& entry);

}  // namespace velmora
