// The table under a line trend: one row per channel with a colour marker and the chosen fields of its point, and at
// run time the value, status and time of the newest sample, or of the sample under the cursor while one is dragged.
// Its columns keep their built-in captions and widths until the user changes them. Main thread only.
#pragma once

#include "desktop/common/grid/grid_view.h"
#include "desktop/trends/views/trend_view.h"

namespace velmora {

class TTrendLegend2;

// The fields of a point that a legend column may show.
enum TrendLegendField : std::int32_t {
    kLegendEuMin = 9,
    kLegendEuMax = 10,
    kLegendName = 38,
    kLegendDescription = 39,
    kLegendStatus = 43,
    kLegendValue = 44,
    kLegendTime = 45,
};

class TTrendLegendColumn2 : public TCustomGridColumn {
    VELMORA_CLASS(TTrendLegendColumn2, TCustomGridColumn)

    TTrendLegendColumn2();

    TTrendLegend2* Legend() const;
    int FieldNo() const { return fieldNo_; }
    void SetFieldNo(int field);
    int OrigWidth() const { return origWidth_; }
    void SetOrigWidth(int width);
    bool DefaultColumn() const { return defaultColumn_; }
    void SetDefaultColumn(bool on);
    void SetDefaults();
    bool StoresOrigWidth() const;
    bool StoresVisible() const;

    void SetAlignment(TAlignment alignment) override;
    void SetCaption(const std::string& caption) override;
    void SetFixedSize(bool fixed) override;
    void SetVisible(bool visible) override;
    void Assign(const TPersistent& source) override;

    // The built-in caption and width of a field; a width above 0 means shown.
    static std::string DefaultCaption(int field);
    static int DefaultWidth(int field);

private:
    int fieldNo_ = 0;
    int origWidth_ = 0;
    bool defaultColumn_ = true;
    bool settingDefaults_ = false;
};

class TTrendLegendColumns2 : public TGridColumns {
    VELMORA_CLASS(TTrendLegendColumns2, TGridColumns)
    using TGridColumns::TGridColumns;

protected:
    void Update(TCollectionItem* item) override;
};

class TTrendLegend2 : public TCustomGridView, public IElementParentNotices {
    VELMORA_CLASS(TTrendLegend2, TCustomGridView)

    static constexpr int kDefaultHeight = 80;

    TTrendLegend2();

    TCustomTrendView* View() const { return view_; }
    double GetScale() const;
    TElementFontParams& OrigFont() { return origFont_; }
    int OrigHeight() const { return origHeight_; }
    void SetOrigHeight(int height);
    bool UseParentFont() const { return useParentFont_; }
    void SetUseParentFont(bool use);
    bool ShowMarker() const { return showMarker_; }
    void SetShowMarker(bool show);
    bool ShowGrid() const { return GridLines(); }
    void SetShowGrid(bool show);
    bool DefaultLayout() const { return defaultLayout_; }
    void SetDefaultLayout(bool on);
    void MarkCustomised() {
        if (!rebuilding_) defaultLayout_ = false;
    }
    int MarkerSize() const { return markerSize_; }
    TTrendLegendColumn2& Column(int index) const { return static_cast<TTrendLegendColumn2&>(Columns()[index]); }

    void ApplyFont();
    void ScaleColumns();
    void ApplyScale();
    void UpdateHeightConstraints();
    // What the splitter above lets the legend's height be.
    int MinHeight() const { return minHeight_; }
    int MaxHeight() const { return maxHeight_; }
    void InvalidateValueColumns();
    // The rows follow the view's channels.
    void ChannelsChanged();

    void ParentOrigFontChanged() override;
    void ParentSmoothEdgesChanged() override {}
    std::string GetCellText(TGridCell cell) override;

protected:
    void Init() override;
    void Loaded() override;
    void CellClick(TGridCell cell, TShiftState shift, int x, int y) override;
    std::unique_ptr<TGridColumns> CreateColumns() override;
    const ClassInfo& GetColumnClass() const override;
    void GetCellColors(TGridCell cell, TCanvas& canvas) override;
    void GetCheckImage(TGridCell cell, TBitmap& checkImage) override;
    TPoint GetCheckIndent(TGridCell cell) override;
    TGridCheckKind GetCheckKind(TGridCell cell) override;
    void ColumnResize(int column, int& width) override;
    void KeyDown(TKeyEvent& event) override;
    void HeaderChange(TCustomGridHeader& sender) override;

private:
    // To the designer, through the view.
    void ReportChange();
    const TrendValueSample* ShownSample(const TTrendViewChannel& channel, const TTrendServerChannel& data) const;
    int Scaled(double length) const;

    TCustomTrendView* view_ = nullptr;
    TElementFontParams origFont_;
    int origHeight_ = kDefaultHeight;
    bool useParentFont_ = true;
    bool takingFont_ = false;
    bool showMarker_ = true;
    bool defaultLayout_ = true;
    bool rebuilding_ = false;
    int markerSize_ = 16;
    int minHeight_ = 0;
    int maxHeight_ = 0;
};

}  // namespace velmora
