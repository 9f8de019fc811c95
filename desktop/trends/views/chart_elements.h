// The parts of a trend view: the common base of its child controls, the value scale and trend field bases with
// their layout, the margins, the polyline buffer of grid lines, the splitters between the parts and the model of a
// part's own scroll bar. Lengths are kept unscaled and multiplied by the view's scale. Main thread only.
#pragma once

#include <functional>
#include <vector>

#include "desktop/trends/views/trend_view.h"
#include "platform/controls/stock/scroll_bar.h"
#include "platform/controls/stock/splitter.h"

namespace velmora {

class TCanvas;
class TCustomTrendElement;

// An unscaled size; the flags say which dimension follows the view's scale.
class TTrendElementOrigSize : public TPersistent {
    VELMORA_CLASS(TTrendElementOrigSize, TPersistent)

    int OrigWidth() const { return origWidth_; }
    void SetOrigWidth(int width) {
        if (width >= 0) origWidth_ = width;
    }
    int OrigHeight() const { return origHeight_; }
    void SetOrigHeight(int height) {
        if (height >= 0) origHeight_ = height;
    }
    bool scaleWidth = true;
    bool scaleHeight = true;

private:
    int origWidth_ = 0;
    int origHeight_ = 0;
};

// The scroll bar of a trend part's own frame, as the part sees it: a range, a page and a position.
class TTrendScrollBar : public TPersistent {
    VELMORA_CLASS(TTrendScrollBar, TPersistent)

    using ScrollHandler = std::function<void(TObject& sender, TScrollCode code, int& position)>;

    explicit TTrendScrollBar(TCustomTrendElement* control = nullptr);
    ~TTrendScrollBar() override;

    int Kind() const { return kind_; }
    void SetKind(int kind);
    int Position() const { return position_; }
    int Min() const { return min_; }
    int Max() const { return max_; }
    int PageSize() const { return pageSize_; }
    int LineSize() const { return lineSize_; }
    bool Tracking() const { return tracking_; }
    void SetTracking(bool tracking) { tracking_ = tracking; }
    bool Visible() const { return visible_; }
    void SetVisible(bool visible);

    void SetParams(int min, int max, int lineSize, int pageSize);
    void SetMin(int min) { SetParams(min, max_, lineSize_, pageSize_); }
    void SetMax(int max) { SetParams(min_, max, lineSize_, pageSize_); }
    void SetPageSize(int page) { SetParams(min_, max_, lineSize_, page); }
    void SetLineSize(int line) { SetParams(min_, max_, line, pageSize_); }
    void ScrollTo(int position) { MoveTo(position, static_cast<int>(TScrollCode::scEndScroll)); }
    virtual void MoveTo(int position, int code);
    // A scroll command of the bar; the track position is the thumb's.
    virtual void HandleScroll(TScrollCode code, int trackPosition);
    void BeginUpdate() { ++updateCount_; }
    void EndUpdate();
    virtual void UpdateBar();
    void Assign(const TPersistent& source) override;
    virtual void DoChange() { Fire(OnChange, *this); }
    virtual void DoParamsChange() { Fire(OnParamsChange, *this); }
    virtual void DoScroll(TScrollCode code, int& position) {
        if (OnScroll) OnScroll(*this, code, position);
    }
    // The bar itself, in the part's frame; null without a control.
    TScrollBar* Bar() const { return bar_.Get(); }

    TNotifyEvent OnChange;
    TNotifyEvent OnParamsChange;
    ScrollHandler OnScroll;

private:
    int Clamp(int position) const { return std::max(std::min(position, max_ - pageSize_ + 1), min_); }

    TCustomTrendElement* control_;
    Ref<TScrollBar> bar_;
    int kind_ = 0;
    int position_ = 0;
    int min_ = 0;
    int max_ = 100;
    int pageSize_ = 90;
    int lineSize_ = 10;
    bool tracking_ = true;
    bool visible_ = true;
    int updateCount_ = 0;
};

class TCustomTrendElement : public TCustomControl, public IElementParentNotices {
    VELMORA_CLASS(TCustomTrendElement, TCustomControl)

    TCustomTrendElement();

    TCustomTrendView* View() const { return view_; }
    double Scale() const;
    // A length at the view's scale: away from zero, except for a fraction that is only noise.
    int Scaled(double length) const;
    int ScaledAtLeastOne(double length) const { return std::max(1, Scaled(length)); }
    TTrendElementOrigSize& OrigSize() { return origSize_; }
    int OrigWidth() const { return origSize_.OrigWidth(); }
    int OrigHeight() const { return origSize_.OrigHeight(); }
    void SetOrigWidth(int width);
    void SetOrigHeight(int height);
    TElementFontParams& OrigFont() { return origFont_; }
    bool UseParentFont() const { return useParentFont_; }
    void SetUseParentFont(bool use);
    TColor FillColor() const { return fillColor_; }
    void SetFillColor(TColor color);
    bool SmoothEdges() const { return smoothEdges_; }
    void SetSmoothEdges(bool smooth);
    void SetChanged(bool changed);
    bool Modified() const { return modified_; }

    virtual void UpdateLayout() {}
    virtual void ApplyScale();
    virtual void TrendKindChanged() {}
    virtual void PaintCursor(TCanvas& /*canvas*/, int /*x*/, int /*y*/, int /*flags*/) {}
    TFontData ScaledFont() const { return origFont_.ScaledData(Scale()); }

    void ParentOrigFontChanged() override;
    void ParentSmoothEdgesChanged() override;

    // The frame's scroll bar of a TTrendScrollBar.
    void AdoptScrollBar(TScrollBar& bar) { InsertFrameControl(bar); }
    void PlaceScrollBar(TScrollBar& bar);

    TNotifyEvent OnChange;

protected:
    void Init() override;
    void Loaded() override;
    // A part placed in its view draws as smooth as the view while it follows it.
    void ParentChanged() override;
    void Resize() override;
    void Paint(TCanvas& canvas) override;
    void MouseDown(const TMouseEvent& event) override;
    void KeyDown(TKeyEvent& event) override;
    virtual void SetOrigSizeKind() {}
    virtual void OrigFontChanged();
    virtual void PaintBackground(TCanvas& canvas);
    virtual void PaintContent(TCanvas& /*canvas*/) {}

private:
    TCustomTrendView* view_ = nullptr;
    TTrendElementOrigSize origSize_;
    TElementFontParams origFont_;
    bool useParentFont_ = true;
    bool takingFont_ = false;
    bool smoothEdges_ = false;
    bool parentSmoothEdges_ = true;
    TColor fillColor_ = clBtnFace;
    bool modified_ = false;
};

class TTrendValueScale : public TCustomTrendElement {
    VELMORA_CLASS(TTrendValueScale, TCustomTrendElement)

    TTrendValueScale();

    int ScaleSize() const { return scaleSize_; }
    void SetScaleSize(int size);
    int AxisOffset() const { return axisOffset_; }
    void SetAxisOffset(int offset);
    int AxisLength() const { return axisLength_; }
    void SetAxisLength(int length);
    int AxisEnd() const { return axisOffset_ + axisLength_; }
    TColor AxisColor() const { return axisColor_; }
    void SetAxisColor(TColor color) { SetValue(axisColor_, color); }
    int Side() const { return side_; }
    void SetSide(int side) { SetValue(side_, side); }
    int MinorTickCount() const { return minorTickCount_; }
    void SetMinorTickCount(int count) { SetCount(minorTickCount_, count); }
    int MajorTickCount() const { return majorTickCount_; }
    void SetMajorTickCount(int count) { SetCount(majorTickCount_, count); }
    int MajorTickLength() const { return majorTickLength_; }
    void SetMajorTickLength(int length) { SetCount(majorTickLength_, length); }
    int MajorWidth() const { return majorWidth_; }
    void SetMajorWidth(int width) { SetValue(majorWidth_, width); }
    int LineWidth() const { return lineWidth_; }
    void SetLineWidth(int width) { SetValue(lineWidth_, width); }
    int MarkerSize() const { return markerSize_; }
    void SetMarkerSize(int size) { SetCount(markerSize_, size); }
    bool AnotherSide() const { return anotherSide_; }
    void SetAnotherSide(bool other);
    bool ReverseOrder() const { return reverseOrder_; }
    void SetReverseOrder(bool reverse);
    int ColumnCount() const;
    int ScaledColumnSize() const { return std::max(1, Scaled(scaleSize_)); }
    // The appearance of another value scale.
    void Assign(const TPersistent& source) override;

    virtual void UpdateAlign();
    // The keyboard focus of a column, which nothing sets here.
    virtual int FirstVisibleColumn() const { return -1; }
    virtual int LastVisibleColumn() const { return -1; }
    virtual int NextColumn(int /*index*/) const { return -1; }
    virtual int PriorColumn(int /*index*/) const { return -1; }
    virtual int VisibleColumnCount() const { return 0; }
    virtual TRect GetFocusRect() const { return {}; }
    virtual bool IsResizing() const { return false; }
    virtual void ScrollColumns(int /*dx*/, int /*dy*/) {}
    virtual void ScrollToFocus() {}
    // The column under a point, -1 for none.
    virtual bool ColumnAt(TPoint /*point*/, int& index) {
        index = -1;
        return false;
    }

    TNotifyEvent OnSideChanged;

protected:
    void MouseDown(const TMouseEvent& event) override;

private:
    template <class T>
    void SetValue(T& field, T value) {
        if (field == value) return;
        field = value;
        SetChanged(true);
        Invalidate();
    }
    void SetCount(int& field, int value) {
        if (value >= 0) SetValue(field, value);
    }

    int scaleSize_ = 50;
    int axisOffset_ = 0;
    int axisLength_ = 100;
    TColor axisColor_ = clGray;
    int side_ = 2;
    int minorTickCount_ = 1;
    int majorTickCount_ = 3;
    int majorTickLength_ = 7;
    int majorWidth_ = 1;
    int lineWidth_ = 1;
    int markerSize_ = 5;
    bool anotherSide_ = false;
    bool reverseOrder_ = false;
};

class TTrendMargins : public TChangePersistent {
    VELMORA_CLASS(TTrendMargins, TChangePersistent)

    int Left() const { return left_; }
    void SetLeft(int value) { Change(left_, value); }
    int Top() const { return top_; }
    void SetTop(int value) { Change(top_, value); }
    int Right() const { return right_; }
    void SetRight(int value) { Change(right_, value); }
    int Bottom() const { return bottom_; }
    void SetBottom(int value) { Change(bottom_, value); }

private:
    int left_ = 0;
    int top_ = 0;
    int right_ = 0;
    int bottom_ = 0;
};

// Lines collected to be drawn in one pass; the arrays keep their memory between paints.
class TPolyLineData {
public:
    void Clear() {
        points_.clear();
        segments_.clear();
    }
    bool AddPoint(TPoint point);
    bool NewSegment();
    void AddLine(TPoint from, TPoint to) {
        NewSegment();
        AddPoint(from);
        AddPoint(to);
    }
    void Draw(TCanvas& canvas) const;
    int PointCount() const { return static_cast<int>(points_.size()); }
    int SegmentCount() const { return static_cast<int>(segments_.size()); }
    // 0 frees the array; a smaller capacity drops what lies beyond it.
    void SetPointCapacity(int capacity);
    void SetSegmentCapacity(int capacity);

private:
    std::vector<TPoint> points_;
    std::vector<int> segments_;
};

class TTrendField : public TCustomTrendElement {
    VELMORA_CLASS(TTrendField, TCustomTrendElement)

    TTrendField();

    TColor FieldColor() const { return fieldColor_; }
    void SetFieldColor(TColor color);
    TColor BackwardColor() const { return backwardColor_; }
    void SetBackwardColor(TColor color);
    TTrendMargins& FieldMargins() { return margins_; }
    const TRect& DataRect() const { return dataRect_; }
    const TRect& TimeScaleRect() const { return timeScaleRect_; }
    int ScaledTimeStrip() const;
    // The colours and margins of another field.
    void Assign(const TPersistent& source) override;

    void UpdateLayout() override;
    virtual double TimeAt(TPoint point) const = 0;
    virtual void UpdateScrollRange() {}
    virtual void UpdateTimeExtent() { clientBounds_ = ClientRect(); }

protected:
    void SetOrigSizeKind() override;
    void PaintContent(TCanvas& canvas) override;
    virtual void PaintGridAndTimeAxis(TCanvas& /*canvas*/) {}
    virtual void PaintSeries(TCanvas& /*canvas*/) {}
    TPolyLineData& LineData() { return lineData_; }
    const TRect& ClientBounds() const { return clientBounds_; }

private:
    TColor fieldColor_ = clWhite;
    TColor backwardColor_{0x808080};
    TPolyLineData lineData_;
    TTrendMargins margins_;
    TRect clientBounds_;
    TRect dataRect_;
    TRect timeScaleRect_;
};

class TTrendSplitter : public TSplitter {
    VELMORA_CLASS(TTrendSplitter, TSplitter)

    TCustomTrendView* View() const { return dynamic_cast<TCustomTrendView*>(Owner()); }
    TTrendElementOrigSize& OrigSize() { return origSize_; }
    void SetAlign(TAlign align) override;
    void SetOrigWidth(int width);
    void SetOrigHeight(int height);
    void ApplyScale();

protected:
    void Init() override;

private:
    double ViewScale() const;
    TTrendElementOrigSize origSize_;
};

}  // namespace velmora
