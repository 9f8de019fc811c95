// The window of trendarchive: up to 20 points of one archive over a chosen range, as a line trend or as a table
// whose rows are the instants of any channel. The window owns its archive server; the server's reader hands its
// results to the window on the main thread, where the table is rebuilt once for a burst of them.
#pragma once

#include <QTimer>

#include "desktop/common/grid/grid_view.h"
#include "desktop/trends/archive/archive_trend_server.h"
#include "desktop/trends/views/line_trends.h"
#include "desktop/viewers/common/windows/archive_window.h"
#include "desktop/viewers/trendarchive/table/trend_grid_source.h"

class QLineEdit;
class QSlider;
class QToolButton;

namespace velmora {

// The line trend of an archive: the legend shows the sample at the viewing position, zooming keeps the centre, and
// status words are named by the project's bits.
class THistLineTrendView : public TLineTrendView {
    VELMORA_CLASS(THistLineTrendView, TLineTrendView)

    std::function<std::span<const StatusBitRecord>()> OnGetStatusTable;
    void GetStatusText(std::int32_t status, std::string& text) const override;
    // Scrolls the visible span to show the time (UTC) near its start, or near its end.
    void ShowTime(double time, bool atEnd);

protected:
    void Init() override;
    void ServerDataChanged(TCustomTrendServer& server, bool starting) override;
};

class TTrendForm : public TArchiveWindow {
public:
    static constexpr int kMaxChannels = 20;

    TTrendForm();
    ~TTrendForm() override;

    ArchiveSource Source() const override { return server_->Source(); }
    void SetSource(const ArchiveSource& source) override;
    TDateRange& Range() override { return server_->Range(); }
    TArchiveWindow* Duplicate() override;
    void RefreshArchive() override { server_->Refresh(); }

    THistTrendServer& Server() { return *server_; }
    THistLineTrendView& TrendView() { return *view_; }
    TGridView& Grid() { return *grid_; }
    const TTrendGridSource& TableSource() const { return table_; }
    bool GridShown() const;

    // Adds a point channel with the point's fields as name=value lines; false when the point is a channel already.
    bool AddPointChannel(std::int32_t pointId, const std::string& pointName, const TStringList& fields);

protected:
    void ShowViews() override;
    void HideViews() override;
    void ResetArchive() override;
    void PriorPeriod() override { server_->PriorPeriod(); }
    void NextPeriod() override { server_->NextPeriod(); }
    void GotoArchiveStart() override;
    void GotoArchiveEnd() override;
    void SelectRange() override;
    void AfterOpen() override;
    bool ArchiveStartKnown() const override;
    bool ArchiveEndKnown() const override;
    void LoadViewSettings(TCustomIniFile& settings) override;
    void SaveViewSettings(TCustomIniFile& settings) override;
    TControl* PictureControl() override;
    // With every value that has come in, also while the trend shows and the rows wait for the table.
    TCustomGridView* TableGrid() override;
    bool TableVisible() override { return GridShown(); }
    const ArchiveWindowTexts& Texts() const override;
    bool SmoothPrint() const override;
    bool PreviewKey(QKeyEvent& key) override;

private:
    void BuildViews();
    void BuildActions();
    void BuildChannelActions();
    void FitToolbars();
    void BuildPopupMenus();
    void FollowWithSplitter(TControl* part, TControl* splitter);
    void ShowTrend();
    void ShowGrid();
    void AddChannel();
    void DeleteChannel();
    void DeleteAllChannels();
    void EditChannels();
    // The channel that the channel commands change: the legend's row, else the table's column; -1 for none.
    int SelectedChannel() const;
    TTrendViewChannel* Selected() const;
    void UpdateStatusText();
    bool NothingArchived() const;
    std::string NothingArchivedText() const;
    void UpdateRangeText();
    bool InRange(const TrendValueSample& sample) const;
    void AcceptUserRange(bool maximum, const std::string& text);
    void UpdateUserRangeEdits(bool evenWhileTyped = false);
    void UpdateTableColumns();
    void RebuildTable();
    void ScheduleTableRebuild();
    void BeforeRequest(int kind);
    void AfterRequest(int kind);
    std::string CellText(TGridCell cell) const;
    void CellColors(TGridCell cell, TCanvas& canvas);
    void ToggleHighlight(int column);

    Owned<THistTrendServer> server_;
    THistLineTrendView* view_;
    TGridView* grid_;
    ControlHost* trendHost_;
    ControlHost* gridHost_;
    QLabel* rangePanel_;
    QSlider* zoom_;
    QToolButton* zoomButtons_[2]{};  // out, in
    QToolBar* channelToolbar_;
    QLineEdit* userRange_[2]{};  // the user minimum and maximum of the selected channel
    TTrendGridSource table_;
    QTimer rebuildPause_;
    bool tableDirty_ = false;
    bool loading_ = false;
    int viewMode_ = 0;
    Action *viewTrend_, *viewGrid_, *viewLegend_, *viewValueScale_, *zoomIn_, *zoomOut_, *zoomAll_;
    Action *addChannel_, *deleteChannel_, *deleteAll_, *params_;
    // Of the pop-up menus; null for a separator.
    std::vector<QAction*> channelMenu_, scaleActions_, toolbarMenu_;
};

}  // namespace velmora
