// The line trend: the concrete trend view with its value scale, trend field, time scale and (below it) legend. The
// field draws grid, time axis and one curve per channel, scrolls through time, zooms with the wheel and drags a cursor
// that reads values out of the curves. Main thread only.
#pragma once

#include <cstdint>
#include <memory>

#include "desktop/trends/views/chart_elements.h"

namespace velmora {

class TLineTrendView;
class TTrendLegend2;

class TLineTrendTimeScale : public TTrendTimeScale {
    VELMORA_CLASS(TLineTrendTimeScale, TTrendTimeScale)

    using TTrendTimeScale::TTrendTimeScale;

    // Chooses the tick units from the pixels per second, so that labels keep their spacing.
    void UpdateUnits() override;
    std::string GetUnitText(bool minor) const override;
};

// How a curve's two ends lie against the data band, for the shape of a segment between them.
enum class TrendEdge : std::uint8_t { Inside = 0, Top = 1, Bottom = 2 };

class TLineTrendField : public TTrendField {
    VELMORA_CLASS(TLineTrendField, TTrendField)

    TLineTrendField();

    TLineTrendView* LineView() const;
    TTrendScrollBar& ScrollBar() { return *scrollBar_; }
    bool ScrollVisible() const { return scrollBar_->Visible(); }
    void SetScrollVisible(bool visible) { scrollBar_->SetVisible(visible); }
    bool Dragging() const { return dragging_; }
    TPoint CursorPoint() const { return {cursorX_, cursorY_}; }
    int LastPointPos() const { return lastPointPos_; }

    // The time mapping; seconds count from 1899-12-30.
    double PixelsPerSecond() const;
    std::int64_t FullExtent() const;
    double TimeExtent() const { return timeExtent_; }
    double UnitPixels() const { return unitPixels_; }
    std::int64_t StartSeconds() const;
    std::int64_t EndSeconds() const;
    double VisibleStart() const;
    double VisibleEnd() const;
    double EdgeTime() const;
    double ScrollStartSeconds() const;
    double ScrollEndSeconds() const;
    // The part of the client area that data cover, and the part of the data band they leave empty.
    TRect GetDataRect() const;
    bool GetEmptyRect(TRect& rect) const;
    int TimeToPixel(double visibleStart, double time) const;
    double TimeAt(TPoint point) const override;
    void ScrollToSeconds(double seconds);
    void ScrollToTime(double time);
    int GetScrollOffset() const;

    void UpdateScrollRange() override;
    void UpdateTimeExtent() override;
    void TrendKindChanged() override;
    void PaintCursor(TCanvas& canvas, int x, int y, int flags) override;
    void InvalidateCursor(int x, int y, int flags);
    // New data moved the window on by that many pixels; the field is drawn afresh from the data.
    void ScrollBy(int pixels);
    void ScrollView(int dx, int dy);

protected:
    void Init() override;
    void Paint(TCanvas& canvas) override;
    void PaintBackground(TCanvas& canvas) override;
    void PaintGridAndTimeAxis(TCanvas& canvas) override;
    void PaintSeries(TCanvas& canvas) override;
    void MouseDown(const TMouseEvent& event) override;
    void MouseMove(const TMouseEvent& event) override;
    void MouseUp(const TMouseEvent& event) override;
    bool MouseWheel(const TWheelEvent& event) override;
    void DblClick() override;
    void CreateWnd() override;
    void DestroyWnd() override;

private:
    struct Curve;
    bool InCursorArea(TPoint point) const;
    void ScrollBarScroll(TScrollCode code, int& position);
    void PaintTimeAxis(TCanvas& canvas, double visibleStart, const TzRecord& zone);
    void PaintCurve(TCanvas& canvas, TTrendViewChannel& channel, bool& rangeChanged);
    TRect MarkerArea(TTrendViewChannel& channel, std::int32_t index) const;

    std::unique_ptr<TTrendScrollBar> scrollBar_;
    bool dragging_ = false;
    double unitPixels_ = 1;
    int lastPointPos_ = 0;
    int minorGridPhase_ = 0;
    int majorGridPhase_ = 0;
    double timeExtent_ = 0;
    int cursorX_ = 0;
    int cursorY_ = 0;
};

class TLineTrendValueScale : public TTrendValueScale {
    VELMORA_CLASS(TLineTrendValueScale, TTrendValueScale)

    TLineTrendValueScale();

    TTrendScrollBar& ScrollBar() { return *scrollBar_; }
    int OrigSizeValue() const;
    void SetOrigSizeValue(int size);
    bool VerticalAxis() const;
    void UpdateLayout() override;
    void ApplyScale() override;
    void TrendKindChanged() override;
    void UpdateAlign() override;
    bool ColumnAt(TPoint point, int& index) override;
    int FirstVisibleColumn() const override;
    int LastVisibleColumn() const override;
    int NextColumn(int index) const override { return index + 1 < ColumnCount() ? index + 1 : -1; }
    int PriorColumn(int index) const override { return index > 0 ? index - 1 : -1; }
    int VisibleColumnCount() const override;
    void ScrollColumns(int dx, int dy) override;
    void PaintCursor(TCanvas& canvas, int x, int y, int flags) override;
    void InvalidateCursor(int flags);

    // Picks the channel of a clicked column in the legend; the legend sets it when it exists.
    std::function<void(int channel)> OnColumnClicked;

protected:
    // The bar takes the range that was set before the window existed.
    void CreateWnd() override;
    void Init() override;
    void SetOrigSizeKind() override;
    void PaintContent(TCanvas& canvas) override;
    void MouseDown(const TMouseEvent& event) override;

private:
    void ApplyConstraints();
    TRect ColumnRect(int index) const;
    void PaintColumn(TCanvas& canvas, int index, TRect rect);
    void ColumnScroll(TScrollCode code, int& position);

    std::unique_ptr<TTrendScrollBar> scrollBar_;
};

class TLineTrendView : public TCustomTrendView {
    VELMORA_CLASS(TLineTrendView, TCustomTrendView)

    static constexpr int kZoomStep = 4;

    TLineTrendView();

    TLineTrendField* TrendField() const { return field_; }
    TLineTrendValueScale* LineValueScale() const { return valueScale_; }
    TTrendSplitter* LegendSplitter() const { return legendSplitter_; }
    TTrendSplitter* ValueSplitter() const { return valueSplitter_; }
    TTrendLegend2* Legend() const { return legend_; }

    int Zoom() const { return zoom_; }
    int ZoomMin() const { return zoomMin_; }
    int ZoomMax() const { return zoomMax_; }
    void SetZoom(int zoom);
    void ZoomIn() { SetZoom(zoom_ + kZoomStep); }
    void ZoomOut() { SetZoom(zoom_ - kZoomStep); }
    void FitZoomRange();
    void ApplyZoom();
    int ZoomAnchor() const { return zoomAnchor_; }
    void SetZoomAnchor(int anchor) { zoomAnchor_ = anchor; }
    double PositionTime() const { return positionTime_; }
    double GetPositionTime() const;
    void SetPositionTime(double time);
    void StorePositionTime(double time) { positionTime_ = time; }

    void UpdateValueScaleAxis() override;
    void UpdateChannelMapping() override;
    void Notify(int kind, int arg0 = 0, int arg1 = 0) override;
    void UpdateScale() override;
    void FieldChanged() { UpdateValueScaleAxis(); }
    void FieldResized();

protected:
    void Init() override;
    void Loaded() override;
    void AlignControls(TRect& rect) override;
    std::unique_ptr<TTrendTimeScale> CreateTimeScale() override;
    void DestroyElements() override;
    void ElementChanged(TObject& sender) override;
    void CreateLegend() override;
    void CreateTrendField() override;
    void CreateScales() override;
    void ServerParamsChanged(TCustomTrendServer& server) override;
    void ServerDataChanged(TCustomTrendServer& server, bool starting) override;
    void ServerRangeChanged(TCustomTrendServer& server) override;
    void ApplyScale() override;
    void ChannelsChanged() override;
    void GroupsChanged() override;
    void TrendKindChanged() override;
    void CursorChanged(int x, int y, int flags) override;

private:
    void UpdateValueSplitter();

    TLineTrendField* field_ = nullptr;
    TLineTrendValueScale* valueScale_ = nullptr;
    TTrendSplitter* legendSplitter_ = nullptr;
    TTrendSplitter* valueSplitter_ = nullptr;
    TTrendLegend2* legend_ = nullptr;
    int zoomMin_ = 0;
    int zoomMax_ = 100;
    int zoom_ = 0;
    int zoomAnchor_ = 2;
    double lnPixelsPerSecondLow_ = 0;
    double lnPixelsPerSecondHigh_ = 0;
    double positionTime_ = 0;
};

}  // namespace velmora
