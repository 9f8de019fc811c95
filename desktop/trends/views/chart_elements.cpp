#include "desktop/trends/views/chart_elements.h"

#include <cmath>

#include "desktop/designer/base/design_utils.h"
#include "platform/components/class_builder.h"
#include "platform/controls/graphics/canvas.h"
#include "platform/controls/published.h"
#include "platform/controls/surface.h"

namespace velmora {

// --- original size ---

VELMORA_DESCRIBE(TTrendElementOrigSize) {
    c.Property("OrigHeight", &TTrendElementOrigSize::OrigHeight, &TTrendElementOrigSize::SetOrigHeight)
        .StoredIf([](const TTrendElementOrigSize& self) { return self.scaleHeight; });
    c.Property("OrigWidth", &TTrendElementOrigSize::OrigWidth, &TTrendElementOrigSize::SetOrigWidth)
        .StoredIf([](const TTrendElementOrigSize& self) { return self.scaleWidth; });
}

// --- scroll bar model ---

VELMORA_DESCRIBE(TTrendScrollBar) {
    c.Property("Tracking", &TTrendScrollBar::Tracking, &TTrendScrollBar::SetTracking).Default(true);
    c.Property("Visible", &TTrendScrollBar::Visible, &TTrendScrollBar::SetVisible).Default(true);
}

TTrendScrollBar::TTrendScrollBar(TCustomTrendElement* control) : control_{control} {
    if (control_ == nullptr) return;
    TScrollBar* const bar = New<TScrollBar>(nullptr);
    bar_ = bar;
    bar->OnScroll = [this](TObject&, TScrollCode code, int& position) {
        HandleScroll(code, position);
        position = position_;
    };
    control_->AdoptScrollBar(*bar);
    UpdateBar();
}

TTrendScrollBar::~TTrendScrollBar() = default;

void TTrendScrollBar::SetKind(int kind) {
    kind_ = kind == 0 ? 0 : 1;
    UpdateBar();
}

void TTrendScrollBar::SetVisible(bool visible) {
    visible_ = visible;
    UpdateBar();
}

void TTrendScrollBar::SetParams(int min, int max, int lineSize, int pageSize) {
    max = std::max(max, min);
    pageSize = std::max(std::min(pageSize, max - min + 1), 0);
    lineSize = std::max(lineSize, 0);
    if (min == min_ && max == max_ && lineSize == lineSize_ && pageSize == pageSize_) return;
    min_ = min;
    max_ = max;
    lineSize_ = lineSize;
    pageSize_ = pageSize;
    position_ = Clamp(position_);
    UpdateBar();
    DoParamsChange();
}

void TTrendScrollBar::MoveTo(int position, int code) {
    position = Clamp(position);
    DoScroll(static_cast<TScrollCode>(code), position);
    position = Clamp(position);
    if (position == position_) return;
    position_ = position;
    UpdateBar();
    DoChange();
}

void TTrendScrollBar::HandleScroll(TScrollCode code, int trackPosition) {
    BeginUpdate();
    const int number = static_cast<int>(code);
    switch (code) {
        case TScrollCode::scLineUp: MoveTo(position_ - lineSize_, number); break;
        case TScrollCode::scLineDown: MoveTo(position_ + lineSize_, number); break;
        case TScrollCode::scPageUp: MoveTo(position_ - pageSize_, number); break;
        case TScrollCode::scPageDown: MoveTo(position_ + pageSize_, number); break;
        case TScrollCode::scPosition: MoveTo(trackPosition, number); break;
        case TScrollCode::scTrack:
            if (tracking_) MoveTo(trackPosition, number);
            break;
        case TScrollCode::scEndScroll: MoveTo(position_, number); break;
        default: break;
    }
    EndUpdate();
}

void TTrendScrollBar::EndUpdate() {
    if (updateCount_ > 0 && --updateCount_ == 0) UpdateBar();
}

void TTrendScrollBar::UpdateBar() {
    TScrollBar* const bar = bar_.Get();
    if (bar == nullptr || control_ == nullptr || updateCount_ > 0) return;
    bar->SetKind(kind_ == 0 ? TScrollBarKind::sbHorizontal : TScrollBarKind::sbVertical);
    bar->SetVisible(visible_);
    if (min_ == max_) {
        bar->SetRange({0, 0, 0});
        bar->SetEnabled(false);
    } else {
        bar->SetRange({min_, max_, pageSize_});
        bar->SetEnabled(true);
    }
    bar->SetSmallChange(std::max(lineSize_, 1));
    if (bar->Position() != position_) bar->SetPosition(position_);
    control_->PlaceScrollBar(*bar);
}

void TTrendScrollBar::Assign(const TPersistent& source) {
    const auto* const other = dynamic_cast<const TTrendScrollBar*>(&source);
    if (other == nullptr) return Inherited::Assign(source);
    BeginUpdate();
    SetParams(other->min_, other->max_, other->lineSize_, other->pageSize_);
    position_ = Clamp(other->position_);
    tracking_ = other->tracking_;
    visible_ = other->visible_;
    EndUpdate();
}

// --- element base ---

VELMORA_DESCRIBE(TCustomTrendElement) {
    c.Property("FillColor", &TCustomTrendElement::FillColor, &TCustomTrendElement::SetFillColor).Default(clBtnFace);
    c.Object("OrigFont", [](const TCustomTrendElement& self) -> const TElementFontParams& {
         return self.origFont_;
     }).StoredIf([](const TCustomTrendElement& self) { return !self.useParentFont_; });
    c.Object("OrigSize",
             [](const TCustomTrendElement& self) -> const TTrendElementOrigSize& { return self.origSize_; });
    c.Property("UseParentFont", &TCustomTrendElement::UseParentFont, &TCustomTrendElement::SetUseParentFont)
        .Default(true);
    c.Redeclare("Left").Stored(false);
    c.Redeclare("Top").Stored(false);
    c.Redeclare("Width").Stored(false);
    c.Redeclare("Height").Stored(false);
}

TCustomTrendElement::TCustomTrendElement() {
    origFont_.OnChange = [this](TObject&) {
        if (!takingFont_) OrigFontChanged();
    };
    SetControlOption(TControlOption::csOpaque);
}

void TCustomTrendElement::Init() {
    Inherited::Init();
    view_ = dynamic_cast<TCustomTrendView*>(Owner());
    SetSubComponent(true);
    SetOrigSizeKind();
}

double TCustomTrendElement::Scale() const {
    return view_ == nullptr ? 1.0 : const_cast<TCustomTrendView*>(view_)->GetScale();
}

int TCustomTrendElement::Scaled(double length) const {
    return RoundOutward(length * Scale());
}

void TCustomTrendElement::SetOrigWidth(int width) {
    if (width < 0) return;
    origSize_.SetOrigWidth(width);
    if (origSize_.scaleWidth) SetWidth(Scaled(width));
}

void TCustomTrendElement::SetOrigHeight(int height) {
    if (height < 0) return;
    origSize_.SetOrigHeight(height);
    if (origSize_.scaleHeight) SetHeight(Scaled(height));
}

void TCustomTrendElement::SetUseParentFont(bool use) {
    if (use == useParentFont_) return;
    useParentFont_ = use;
    if (!IsReading()) ParentOrigFontChanged();
    SetChanged(true);
}

void TCustomTrendElement::SetFillColor(TColor color) {
    if (SetAndInvalidate(fillColor_, color)) SetChanged(true);
}

void TCustomTrendElement::SetSmoothEdges(bool smooth) {
    parentSmoothEdges_ = false;
    if (SetAndInvalidate(smoothEdges_, smooth)) SetChanged(true);
}

void TCustomTrendElement::SetChanged(bool changed) {
    modified_ = changed;
    if (changed) Fire(OnChange, *this);
}

void TCustomTrendElement::ApplyScale() {
    if (origSize_.scaleHeight) SetHeight(Scaled(origSize_.OrigHeight()));
    if (origSize_.scaleWidth) SetWidth(Scaled(origSize_.OrigWidth()));
    UpdateLayout();
}

void TCustomTrendElement::OrigFontChanged() {
    useParentFont_ = false;
    SetChanged(true);
    Invalidate();
}

void TCustomTrendElement::ParentOrigFontChanged() {
    if (!useParentFont_) return;
    auto* const tool = dynamic_cast<IVelScaleTool*>(Parent());
    TElementFontParams* const font = tool != nullptr ? tool->GetOrigFont() : nullptr;
    if (font == nullptr) return;
    takingFont_ = true;
    origFont_.Assign(*font);
    takingFont_ = false;
    Invalidate();
}

void TCustomTrendElement::ParentSmoothEdgesChanged() {
    if (!parentSmoothEdges_) return;
    auto* const tool = dynamic_cast<IVelSmoothEdgesTool*>(Parent());
    if (tool != nullptr) SetAndInvalidate(smoothEdges_, tool->GetSmoothEdges());
}

void TCustomTrendElement::PlaceScrollBar(TScrollBar& bar) {
    const int room = bar.Visible() ? TScrollBar::kThickness : 0;
    const bool horizontal = bar.Kind() == TScrollBarKind::sbHorizontal;
    SetClientInsets(horizontal ? TInsets{.bottom = room} : TInsets{.right = room});
    const TRect inner = ClientRect();
    bar.SetBounds(horizontal ? TRect{0, inner.bottom, inner.right, inner.bottom + TScrollBar::kThickness}
                             : TRect{inner.right, 0, inner.right + TScrollBar::kThickness, inner.bottom});
}

void TCustomTrendElement::Loaded() {
    Inherited::Loaded();
    ParentSmoothEdgesChanged();
    ApplyScale();
}

void TCustomTrendElement::ParentChanged() {
    Inherited::ParentChanged();
    if (!IsLoading()) ParentSmoothEdgesChanged();
}

void TCustomTrendElement::Resize() {
    UpdateLayout();
    Inherited::Resize();
    Invalidate();
}

void TCustomTrendElement::Paint(TCanvas& canvas) {
    PaintBackground(canvas);
    PaintContent(canvas);
}

void TCustomTrendElement::PaintBackground(TCanvas& canvas) {
    canvas.FillRect(canvas.ClipRect(), fillColor_);
}

void TCustomTrendElement::MouseDown(const TMouseEvent& event) {
    if (!IsDesigning() && CanFocus()) SetFocus();
    Inherited::MouseDown(event);
}

void TCustomTrendElement::KeyDown(TKeyEvent& event) {
    Inherited::KeyDown(event);
    // Escape hands the keyboard back to the form, and a strip of commands that shows with the focus goes.
    if (event.handled || IsDesigning() || event.key != TKey::Escape || event.shift != TShiftState{}) return;
    if (TSurface* const surface = Surface()) {
        surface->SetActiveControl(nullptr);
        event.handled = true;
    }
}

// --- value scale base ---

VELMORA_DESCRIBE(TTrendValueScale) {
    c.Property("AxisColor", &TTrendValueScale::AxisColor, &TTrendValueScale::SetAxisColor).Default(clGray);
    c.Property("LineWidth", &TTrendValueScale::LineWidth, &TTrendValueScale::SetLineWidth).Default(1);
    c.Property("MajorTickCount", &TTrendValueScale::MajorTickCount, &TTrendValueScale::SetMajorTickCount).Default(3);
    c.Property("MajorTickLength", &TTrendValueScale::MajorTickLength, &TTrendValueScale::SetMajorTickLength).Default(7);
    c.Property("MajorWidth", &TTrendValueScale::MajorWidth, &TTrendValueScale::SetMajorWidth).Default(1);
    c.Property("MinorTickCount", &TTrendValueScale::MinorTickCount, &TTrendValueScale::SetMinorTickCount).Default(1);
    c.Property("MarkerSize", &TTrendValueScale::MarkerSize, &TTrendValueScale::SetMarkerSize).Default(5);
    c.Property("ScaleSize", &TTrendValueScale::ScaleSize, &TTrendValueScale::SetScaleSize).Default(50);
    publish::Visible(c);
}

TTrendValueScale::TTrendValueScale() {
    SetTabStop(true);
}

void TTrendValueScale::SetScaleSize(int size) {
    if (size < 0 || size == scaleSize_) return;
    scaleSize_ = size;
    UpdateLayout();
    SetChanged(true);
    Invalidate();
}

void TTrendValueScale::SetAxisOffset(int offset) {
    if (offset == axisOffset_) return;
    axisOffset_ = offset;
    if (IsLoading()) return;
    UpdateLayout();
    SetChanged(true);
    Invalidate();
}

void TTrendValueScale::SetAxisLength(int length) {
    if (length < 0 || length == axisLength_) return;
    axisLength_ = length;
    if (IsLoading()) return;
    UpdateLayout();
    SetChanged(true);
    Invalidate();
}

void TTrendValueScale::SetAnotherSide(bool other) {
    if (other == anotherSide_) return;
    anotherSide_ = other;
    UpdateAlign();
}

void TTrendValueScale::SetReverseOrder(bool reverse) {
    if (reverse == reverseOrder_) return;
    reverseOrder_ = reverse;
    UpdateLayout();
    SetChanged(true);
    if (View() != nullptr) View()->UpdateChannelMapping();
    Invalidate();
}

void TTrendValueScale::Assign(const TPersistent& source) {
    const auto* const other = dynamic_cast<const TTrendValueScale*>(&source);
    if (other == nullptr) return Inherited::Assign(source);
    if (other == this) return;
    axisColor_ = other->axisColor_;
    lineWidth_ = other->lineWidth_;
    majorTickCount_ = other->majorTickCount_;
    majorTickLength_ = other->majorTickLength_;
    majorWidth_ = other->majorWidth_;
    minorTickCount_ = other->minorTickCount_;
    markerSize_ = other->markerSize_;
    scaleSize_ = other->scaleSize_;
    anotherSide_ = other->anotherSide_;
    reverseOrder_ = other->reverseOrder_;
    SetFillColor(other->FillColor());
    SetVisible(other->Visible());
    UpdateAlign();
    Invalidate();
}

int TTrendValueScale::ColumnCount() const {
    return View() == nullptr ? 0 : View()->Channels().Count();
}

void TTrendValueScale::UpdateAlign() {
    UpdateLayout();
    Fire(OnSideChanged, *this);
    SetChanged(true);
}

void TTrendValueScale::MouseDown(const TMouseEvent& event) {
    Inherited::MouseDown(event);
    if (!event.IsLeft() || !event.IsDouble() || View() == nullptr) return;
    int index = -1;
    ColumnAt(event.position, index);
    if (index >= 0 && index == View()->SelectedChannelIndex()) index = -1;
    View()->ToggleSelection(index);
}

// --- margins ---

VELMORA_DESCRIBE(TTrendMargins) {
    c.Property("Left", &TTrendMargins::Left, &TTrendMargins::SetLeft).Default(0);
    c.Property("Top", &TTrendMargins::Top, &TTrendMargins::SetTop).Default(0);
    c.Property("Right", &TTrendMargins::Right, &TTrendMargins::SetRight).Default(0);
    c.Property("Bottom", &TTrendMargins::Bottom, &TTrendMargins::SetBottom).Default(0);
}

// --- polyline buffer ---

bool TPolyLineData::AddPoint(TPoint point) {
    if (segments_.empty()) segments_.push_back(0);
    points_.push_back(point);
    ++segments_.back();
    return true;
}

bool TPolyLineData::NewSegment() {
    segments_.push_back(0);
    return true;
}

void TPolyLineData::SetPointCapacity(int capacity) {
    if (capacity <= 0) return std::vector<TPoint>{}.swap(points_);
    if (static_cast<int>(points_.size()) > capacity) points_.resize(static_cast<std::size_t>(capacity));
    points_.reserve(static_cast<std::size_t>(capacity));
}

void TPolyLineData::SetSegmentCapacity(int capacity) {
    if (capacity <= 0) return std::vector<int>{}.swap(segments_);
    if (static_cast<int>(segments_.size()) > capacity) segments_.resize(static_cast<std::size_t>(capacity));
    segments_.reserve(static_cast<std::size_t>(capacity));
}

void TPolyLineData::Draw(TCanvas& canvas) const {
    std::size_t start = 0;
    for (const int length : segments_) {
        const auto count = static_cast<std::size_t>(length);
        if (count >= 2) canvas.Polyline(std::span{points_}.subspan(start, count));
        start += count;
    }
}

// --- field base ---

VELMORA_DESCRIBE(TTrendField) {
    c.Property("BackwardColor", &TTrendField::BackwardColor, &TTrendField::SetBackwardColor).Default(TColor{8421504});
    c.Property("FieldColor", &TTrendField::FieldColor, &TTrendField::SetFieldColor).Default(clWhite);
    c.Object("FieldMargins", [](const TTrendField& self) -> const TTrendMargins& { return self.margins_; });
}

TTrendField::TTrendField() {
    margins_.OnChange = [this](TObject&) {
        UpdateLayout();
        SetChanged(true);
        Invalidate();
    };
}

void TTrendField::SetOrigSizeKind() {
    OrigSize().scaleWidth = false;
    OrigSize().scaleHeight = false;
}

void TTrendField::SetFieldColor(TColor color) {
    if (SetAndInvalidate(fieldColor_, color)) SetChanged(true);
}

void TTrendField::SetBackwardColor(TColor color) {
    if (SetAndInvalidate(backwardColor_, color)) SetChanged(true);
}

void TTrendField::Assign(const TPersistent& source) {
    const auto* const other = dynamic_cast<const TTrendField*>(&source);
    if (other == nullptr) return Inherited::Assign(source);
    if (other == this) return;
    fieldColor_ = other->fieldColor_;
    backwardColor_ = other->backwardColor_;
    SetFillColor(other->FillColor());
    margins_.BeginUpdate();
    margins_.SetLeft(other->margins_.Left());
    margins_.SetTop(other->margins_.Top());
    margins_.SetRight(other->margins_.Right());
    margins_.SetBottom(other->margins_.Bottom());
    margins_.EndUpdate();
    Invalidate();
}

int TTrendField::ScaledTimeStrip() const {
    return View() == nullptr ? 0 : Scaled(View()->TimeScale().ScaleSize());
}

void TTrendField::UpdateLayout() {
    if (Parent() == nullptr || View() == nullptr) return;
    const TRect oldData = dataRect_;
    const TRect oldStrip = timeScaleRect_;
    UpdateTimeExtent();
    const int width = ClientWidth();
    const int height = ClientHeight();
    const int left = Scaled(margins_.Left());
    const int top = Scaled(margins_.Top());
    const int right = Scaled(margins_.Right());
    const int bottom = Scaled(margins_.Bottom());
    const TTrendTimeScale& timeScale = View()->TimeScale();
    const int strip = timeScale.Visible() ? ScaledTimeStrip() : 0;
    switch (View()->TrendKind()) {
        case TTrendKind::tkHorzLine: {
            const int dataWidth = std::max(0, width - left - right);
            const int dataHeight = std::max(0, height - top - bottom - strip);
            if (timeScale.AnotherSide()) {
                timeScaleRect_ = {left, top, left + dataWidth, top + strip};
                dataRect_ = {left, top + strip, left + dataWidth, top + strip + dataHeight};
            } else {
                dataRect_ = {left, top, left + dataWidth, top + dataHeight};
                timeScaleRect_ = {left, top + dataHeight, left + dataWidth, top + dataHeight + strip};
            }
            break;
        }
        case TTrendKind::tkVertLine: {
            const int dataHeight = std::max(0, height - top - bottom);
            const int dataWidth = std::max(0, width - left - right - strip);
            if (timeScale.AnotherSide()) {
                dataRect_ = {left, top, left + dataWidth, top + dataHeight};
                timeScaleRect_ = {left + dataWidth, top, left + dataWidth + strip, top + dataHeight};
            } else {
                timeScaleRect_ = {left, top, left + strip, top + dataHeight};
                dataRect_ = {left + strip, top, left + strip + dataWidth, top + dataHeight};
            }
            break;
        }
        case TTrendKind::tkCircle: {
            const TRect inside{left, top, std::max(left, width - right), std::max(top, height - bottom)};
            const int side = std::min(inside.Width(), inside.Height());
            timeScaleRect_ = inside.Centered({side, side});
            dataRect_ = strip > 0 ? timeScaleRect_.Inflated(-strip) : timeScaleRect_;
            break;
        }
    }
    View()->UpdateChannelMapping();
    UpdateScrollRange();
    if (oldData != dataRect_ || oldStrip != timeScaleRect_) View()->UpdateValueScaleAxis();
}

void TTrendField::PaintContent(TCanvas& canvas) {
    PaintGridAndTimeAxis(canvas);
    PaintSeries(canvas);
}

// --- splitter ---

VELMORA_DESCRIBE(TTrendSplitter) {
    c.Property(
         "OrigHeight", [](const TTrendSplitter& self) { return self.origSize_.OrigHeight(); },
         &TTrendSplitter::SetOrigHeight)
        .NoDefault();
    c.Property(
         "OrigWidth", [](const TTrendSplitter& self) { return self.origSize_.OrigWidth(); },
         &TTrendSplitter::SetOrigWidth)
        .Stored(false);
}

void TTrendSplitter::Init() {
    Inherited::Init();
    SetSubComponent(true);
    SetParentColor(true);
    SetControlOption(TControlOption::csNoDesignVisible);
}

void TTrendSplitter::SetAlign(TAlign align) {
    if (align != TAlign::alTop && align != TAlign::alBottom && align != TAlign::alLeft && align != TAlign::alRight) {
        return;
    }
    const bool sideways = align == TAlign::alLeft || align == TAlign::alRight;
    origSize_.scaleWidth = sideways;
    origSize_.scaleHeight = !sideways;
    Inherited::SetAlign(align);
}

double TTrendSplitter::ViewScale() const {
    const TCustomTrendView* const view = View();
    return view == nullptr ? 1.0 : const_cast<TCustomTrendView*>(view)->GetScale();
}

void TTrendSplitter::SetOrigWidth(int width) {
    origSize_.SetOrigWidth(width);
    if (origSize_.scaleWidth) SetWidth(RoundOutward(width * ViewScale()));
}

void TTrendSplitter::SetOrigHeight(int height) {
    origSize_.SetOrigHeight(height);
    if (origSize_.scaleHeight) SetHeight(RoundOutward(height * ViewScale()));
}

void TTrendSplitter::ApplyScale() {
    if (origSize_.scaleWidth) SetWidth(RoundOutward(origSize_.OrigWidth() * ViewScale()));
    if (origSize_.scaleHeight) SetHeight(RoundOutward(origSize_.OrigHeight() * ViewScale()));
}

}  // namespace velmora
