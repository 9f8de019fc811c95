// The window of eventarchive: the events of one archive over a chosen range in an event grid with its filter. The
// window owns its archive server; the server's reader hands its results to the window on the main thread.
#pragma once

#include "desktop/events/archive/archive_event_server.h"
#include "desktop/events/views/event_grid.h"
#include "desktop/viewers/common/windows/archive_window.h"

namespace velmora {

class THistEventGrid : public TEventGrid {
    VELMORA_CLASS(THistEventGrid, TEventGrid)
};

class TEventsForm : public TArchiveWindow {
public:
    TEventsForm();
    ~TEventsForm() override;

    ArchiveSource Source() const override { return server_->Source(); }
    void SetSource(const ArchiveSource& source) override;
    TDateRange& Range() override { return server_->Range(); }
    TArchiveWindow* Duplicate() override;
    void RefreshArchive() override { server_->Refresh(); }

    THistEventServer& Server() { return *server_; }
    THistEventGrid& EventGrid() { return *grid_; }

protected:
    void ShowViews() override;
    void HideViews() override;
    void ResetArchive() override;
    void PriorPeriod() override { server_->PriorPeriod(); }
    void NextPeriod() override { server_->NextPeriod(); }
    void GotoArchiveStart() override { server_->GotoArchiveStart(); }
    void GotoArchiveEnd() override { server_->GotoArchiveEnd(); }
    void SelectRange() override;
    bool ArchiveStartKnown() const override { return server_->ArchiveInfo().startTime > 0; }
    bool ArchiveEndKnown() const override { return server_->ArchiveInfo().endTime > 0; }
    void LoadViewSettings(TCustomIniFile& settings) override;
    void SaveViewSettings(TCustomIniFile& settings) override;
    TControl* PictureControl() override;
    TCustomGridView* TableGrid() override { return grid_; }
    bool TableVisible() override { return true; }
    const ArchiveWindowTexts& Texts() const override;
    // A double click on the filter's panel edits the filter.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildActions();
    void UpdateStatusText();
    void EditFilter();
    void ChooseColumns();

    Owned<THistEventServer> server_;
    THistEventGrid* grid_;
    ControlHost* gridHost_;
    QLabel* filterPanel_;
    bool loading_ = false;
};

}  // namespace velmora
