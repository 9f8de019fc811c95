// The table of events: one row per entry of its event index, newest first, one column per field chosen from the
// catalogue of event fields, each row in the colours of its severity. It is bound to an event source, whose
// look-ups name what a record holds in numbers. Its columns keep their built-in captions and widths until the user
// changes them. Main thread only.
#pragma once

#include <functional>

#include "desktop/common/grid/grid_view.h"
#include "desktop/events/list/event_fields.h"

namespace velmora {

// The three pictures of the grid's strip, 16 pixels square: an alarm, an alarm to acknowledge, an acknowledged one.
TBitmap EventGridPictures();

class TEventGrid;

class TEventColumn : public TCustomGridColumn {
    VELMORA_CLASS(TEventColumn, TCustomGridColumn)

    TEventColumn();

    int FieldNo() const { return fieldNo_; }
    void SetFieldNo(int field);
    bool DefaultColumn() const { return defaultColumn_; }
    void SetDefaultColumn(bool on);
    virtual void SetDefaults();

    void SetAlignment(TAlignment alignment) override;
    void SetCaption(const std::string& caption) override;
    void SetFixedSize(bool fixed) override;
    void SetVisible(bool visible) override;
    void Assign(const TPersistent& source) override;

    bool StoresFixedSize() const { return FixedSize() != (fieldNo_ == kFieldAlarm); }
    bool StoresVisible() const { return Visible() != (EventFieldDefaultWidth(fieldNo_) > 0); }

private:
    void Customised();

    int fieldNo_ = 0;
    bool defaultColumn_ = true;
    bool settingDefaults_ = false;
};

class TEventColumns : public TGridColumns {
    VELMORA_CLASS(TEventColumns, TGridColumns)
    using TGridColumns::TGridColumns;

protected:
    void Update(TCollectionItem* item) override;
};

class TEventGrid : public TCustomGridView {
    VELMORA_CLASS(TEventGrid, TCustomGridView)

    // Opens the filter dialog on the grid's filter; true on OK. The program that shows grids installs it.
    using FilterEditor = std::function<bool(TEventFilter& filter)>;
    static void InstallFilterEditor(FilterEditor editor);

    TEventGrid();

    TEventServer* EventServer() const { return server_; }
    void SetEventServer(TEventServer* server);
    TEventIndex& Index() { return index_; }
    TEventFilter& Filter() { return index_.Filter(); }
    const TEventFilter& Filter() const { return const_cast<TEventIndex&>(index_).Filter(); }
    bool DefaultLayout() const { return defaultLayout_; }
    void SetDefaultLayout(bool on);
    void MarkCustomised();
    TEventColumn& Column(int index) const { return static_cast<TEventColumn&>(Columns()[index]); }
    // The entry of a row, none outside the index.
    EventListEntry* Entry(int row) const;

    // On OK the filter is switched on and the rows follow.
    bool EditFilter();

    void GetCellColors(TGridCell cell, TCanvas& canvas) override;
    std::string GetCellText(TGridCell cell) override;

protected:
    void Init() override;
    void Done() override;
    void Notification(TComponent& component, TOperation operation) override;
    void Loaded() override;
    std::unique_ptr<TGridColumns> CreateColumns() override;
    const ClassInfo& GetColumnClass() const override;
    // Below the tool bar, when one is shown.
    TRect GetClientArea() const override;

    // The three pictures of alarm states that rows may show.
    virtual void CreateImages();
    virtual void RowsChanged();
    virtual bool MatchEvent(const EventListEntry& entry);
    virtual void SetDefaultColumns();

private:
    bool Highlighted(TGridCell cell) const;

    TEventIndex index_;
    std::unique_ptr<TImageList> images_;
    Ref<TEventServer> server_;
    bool defaultLayout_ = false;
    bool rebuilding_ = false;
};

}  // namespace velmora
