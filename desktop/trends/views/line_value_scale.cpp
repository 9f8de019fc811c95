#include <cmath>

#include "desktop/designer/base/design_utils.h"
#include "desktop/trends/views/line_trends.h"
#include "platform/components/class_builder.h"
#include "platform/controls/graphics/canvas.h"

namespace velmora {
namespace {

constexpr int kColumnInset = 2;
constexpr int kLabelGap = 2;

}  // namespace

VELMORA_DESCRIBE(TLineTrendValueScale) {
    c.Property("OrigSizeValue", &TLineTrendValueScale::OrigSizeValue, &TLineTrendValueScale::SetOrigSizeValue)
        .NoDefault();
    c.Property("AnotherSide", &TLineTrendValueScale::AnotherSide, &TLineTrendValueScale::SetAnotherSide).Default(false);
    c.Property("ReverseOrder", &TLineTrendValueScale::ReverseOrder, &TLineTrendValueScale::SetReverseOrder)
        .Default(false);
}

TLineTrendValueScale::TLineTrendValueScale() = default;

void TLineTrendValueScale::Init() {
    Inherited::Init();
    scrollBar_ = std::make_unique<TTrendScrollBar>(this);
    scrollBar_->OnScroll = [this](TObject&, TScrollCode code, int& position) { ColumnScroll(code, position); };
    TrendKindChanged();
    SetTabStop(true);
}

bool TLineTrendValueScale::VerticalAxis() const {
    return View() == nullptr || View()->TrendKind() != TTrendKind::tkVertLine;
}

void TLineTrendValueScale::SetOrigSizeKind() {
    const bool vertical = VerticalAxis();
    OrigSize().scaleWidth = vertical;
    OrigSize().scaleHeight = !vertical;
}

int TLineTrendValueScale::OrigSizeValue() const {
    return const_cast<TLineTrendValueScale*>(this)->OrigSize().scaleWidth ? OrigWidth() : OrigHeight();
}

void TLineTrendValueScale::SetOrigSizeValue(int size) {
    if (OrigSize().scaleWidth) {
        SetOrigWidth(size);
    } else {
        SetOrigHeight(size);
    }
}

void TLineTrendValueScale::TrendKindChanged() {
    if (View() == nullptr) return;
    const int size = OrigSizeValue();
    SetOrigSizeKind();
    SetOrigSizeValue(size);
    switch (View()->TrendKind()) {
        case TTrendKind::tkHorzLine:
            SetAlign(AnotherSide() ? TAlign::alRight : TAlign::alLeft);
            scrollBar_->SetKind(0);
            Show();
            break;
        case TTrendKind::tkVertLine:
            SetAlign(AnotherSide() ? TAlign::alTop : TAlign::alBottom);
            scrollBar_->SetKind(1);
            Show();
            break;
        case TTrendKind::tkCircle: Hide(); break;
    }
    UpdateLayout();
}

void TLineTrendValueScale::UpdateAlign() {
    const bool horizontalTrend = VerticalAxis();
    if (horizontalTrend) {
        SetAlign(AnotherSide() ? TAlign::alRight : TAlign::alLeft);
    } else {
        SetAlign(AnotherSide() ? TAlign::alTop : TAlign::alBottom);
    }
    SetSide(AnotherSide() ? 1 : 2);
    Inherited::UpdateAlign();
}

void TLineTrendValueScale::ApplyConstraints() {
    const int size = ScaledColumnSize();
    const int count = ColumnCount();
    TSizeLimits limits;
    if (VerticalAxis()) {
        limits.minWidth = size;
        limits.maxWidth = size * count;
    } else {
        limits.minHeight = size;
        limits.maxHeight = size * count;
    }
    Constraints().SetLimits(limits);
}

void TLineTrendValueScale::UpdateLayout() {
    if (Parent() == nullptr || scrollBar_ == nullptr) return;
    ApplyConstraints();
    const int count = ColumnCount();
    const int size = ScaledColumnSize();
    const int room = VerticalAxis() ? ClientWidth() : ClientHeight();
    if (count < 1) {
        scrollBar_->SetParams(0, 0, 0, 0);
        scrollBar_->ScrollTo(0);
    } else {
        scrollBar_->SetParams(0, count - 1, 1, room / size);
    }
}

void TLineTrendValueScale::CreateWnd() {
    Inherited::CreateWnd();
    if (scrollBar_ != nullptr) scrollBar_->UpdateBar();
}

void TLineTrendValueScale::ApplyScale() {
    Inherited::ApplyScale();
    ApplyConstraints();
}

TRect TLineTrendValueScale::ColumnRect(int index) const {
    const int size = ScaledColumnSize();
    const int offset = (index - scrollBar_->Position()) * size;
    if (VerticalAxis()) return {offset, AxisOffset(), offset + size, AxisEnd()};
    return {AxisOffset(), offset, AxisEnd(), offset + size};
}

bool TLineTrendValueScale::ColumnAt(TPoint point, int& index) {
    index = -1;
    const int count = ColumnCount();
    const int size = ScaledColumnSize();
    const bool vertical = VerticalAxis();
    const int along = vertical ? point.y : point.x;
    const int across = (vertical ? point.x : point.y) + scrollBar_->Position() * size;
    if (along >= AxisOffset() && along < AxisEnd() && across >= 0 && across < count * size) index = across / size;
    return index >= 0;
}

void TLineTrendValueScale::ColumnScroll(TScrollCode /*code*/, int& /*position*/) {
    ScrollColumns(0, 0);
}

void TLineTrendValueScale::ScrollColumns(int /*dx*/, int /*dy*/) {
    Invalidate();  // the columns are drawn afresh at their new place
}

int TLineTrendValueScale::FirstVisibleColumn() const {
    return ColumnCount() == 0 ? -1 : std::min(scrollBar_->Position(), ColumnCount() - 1);
}

int TLineTrendValueScale::VisibleColumnCount() const {
    const int room = VerticalAxis() ? ClientWidth() : ClientHeight();
    return std::max(1, room / ScaledColumnSize());
}

int TLineTrendValueScale::LastVisibleColumn() const {
    if (ColumnCount() == 0) return -1;
    const int room = VerticalAxis() ? ClientWidth() : ClientHeight();
    const int visible = (room + ScaledColumnSize() - 1) / ScaledColumnSize();
    return std::min(ColumnCount() - 1, FirstVisibleColumn() + std::max(visible, 1) - 1);
}

void TLineTrendValueScale::MouseDown(const TMouseEvent& event) {
    Inherited::MouseDown(event);
    if (!event.IsLeft()) return;
    int index = -1;
    ColumnAt(event.position, index);
    if (OnColumnClicked) OnColumnClicked(index);
}

void TLineTrendValueScale::PaintContent(TCanvas& canvas) {
    if (View() == nullptr) return;
    const int count = ColumnCount();
    for (int i = 0; i < count; ++i) {
        const TRect rect = ColumnRect(i);
        if (rect.Intersects(canvas.ClipRect().Inflated(0, 40))) PaintColumn(canvas, i, rect);
    }
    PaintCursor(canvas, 0, 0, 1);
}

void TLineTrendValueScale::PaintColumn(TCanvas& canvas, int index, TRect rect) {
    TCustomTrendView* const view = View();
    TTrendViewChannel& channel = view->Channels()[index];
    const TTrendServerChannel* const data = channel.DataChannel();
    const bool vertical = VerticalAxis();
    if (vertical) {
        rect.left += kColumnInset;
        rect.right -= kColumnInset;
    } else {
        rect.top += kColumnInset;
        rect.bottom -= kColumnInset;
    }
    if (rect.Empty()) return;
    const TCanvas::InkScope ink{canvas};
    canvas.font = ScaledFont();
    if (channel.Selected()) canvas.font.style.Set(TFontStyle::fsBold, !canvas.font.style.Has(TFontStyle::fsBold));
    if (!vertical) canvas.font.orientation = 900;
    const int textHeight = canvas.TextHeight();
    const int tick = ScaledAtLeastOne(MajorTickLength());
    const int bar = ScaledAtLeastOne(MarkerSize());
    const int line = ScaledAtLeastOne(LineWidth());
    const int tickWidth = ScaledAtLeastOne(MajorWidth());
    const TColor axis = AxisColor();
    const bool nearSide = Side() == 1;

    // The colour bar and the axis line.
    if (vertical) {
        if (nearSide) {
            canvas.FillRect({rect.left + 1, rect.top, rect.left + bar + 1, rect.bottom}, channel.Color());
            canvas.FillRect({rect.left, rect.top, rect.left + line, rect.bottom}, axis);
        } else {
            canvas.FillRect({rect.right - bar, rect.top, rect.right, rect.bottom}, channel.Color());
            canvas.FillRect({rect.right - line, rect.top, rect.right, rect.bottom + 1}, axis);
        }
    } else if (nearSide) {
        canvas.FillRect({rect.left, rect.bottom - bar - 1, rect.right, rect.bottom}, channel.Color());
        canvas.FillRect({rect.left, rect.bottom - 1 - line, rect.right, rect.bottom - 1}, axis);
    } else {
        canvas.FillRect({rect.left, rect.top, rect.right, rect.top + bar + 1}, channel.Color());
        canvas.FillRect({rect.left, rect.top, rect.right, rect.top + line}, axis);
    }

    const double low = channel.DisplayMin();
    const double high = channel.DisplayMax();
    const int steps = MajorTickCount() + 1;
    const int dataType = data == nullptr ? static_cast<int>(TrendDataType::Lreal) : data->DataType();
    const std::string format = data == nullptr ? std::string{} : channel.ValueFormat();
    const std::string units = view->ScaleMode() == TTrendScaleMode::tsmPercent ? "%"
                              : data == nullptr                                ? std::string{}
                                                                               : data->EuUnits();
    canvas.font.color = Font().Data().color;
    for (int i = 0; i <= steps; ++i) {
        const double value = low + i * (high - low) / steps;
        const std::string text = FormatTrendValue(dataType, format, data == nullptr ? 0.0 : value);
        if (vertical) {
            const double share = static_cast<double>(i) * AxisLength() / steps;
            // The end ticks lie on the ends of the axis, as the cursor's marks and the trend's lines do.
            const int y = RoundOutward(ReverseOrder() ? AxisOffset() + share : AxisEnd() - share);
            const int x0 = nearSide ? rect.left : rect.right - tick;
            canvas.FillRect({x0, y, x0 + tick, y + tickWidth}, axis);
            int top = std::clamp(y - textHeight / 2, rect.top, std::max(rect.top, rect.bottom - textHeight));
            const int width = canvas.TextWidth(text);
            const int x = nearSide ? rect.left + tick + kLabelGap : rect.right - tick - kLabelGap - width;
            canvas.TextOut({x, top}, text);
            if (i == steps && !units.empty()) {
                top = std::min(top + textHeight, rect.bottom - textHeight);
                const int unitsX =
                    nearSide ? rect.left + tick + kLabelGap : rect.right - tick - kLabelGap - canvas.TextWidth(units);
                canvas.TextOut({unitsX, top}, units);
            }
        } else {
            const double share = static_cast<double>(i) * AxisLength() / steps;
            const int x = RoundOutward(ReverseOrder() ? AxisEnd() - share : AxisOffset() + share);
            const int y0 = nearSide ? rect.bottom - 1 - tick : rect.top;
            canvas.FillRect({x, y0, x + tickWidth, y0 + tick}, axis);
            const int width = canvas.TextWidth(text);
            const int along = std::clamp(x + textHeight / 2, rect.left + textHeight, rect.right);
            const int baseline = nearSide ? rect.bottom - tick - kLabelGap : rect.top + tick + kLabelGap + width;
            canvas.TextOut({along - textHeight, baseline}, text);
            if (i == 0 && !units.empty()) canvas.TextOut({along, baseline}, units);
        }
    }
}

void TLineTrendValueScale::InvalidateCursor(int flags) {
    if (flags != 0) Invalidate();
}

void TLineTrendValueScale::PaintCursor(TCanvas& canvas, int /*x*/, int /*y*/, int /*flags*/) {
    TCustomTrendView* const view = View();
    const TCustomTrendServer* const server = view == nullptr ? nullptr : view->EffectiveServer();
    if (server == nullptr || !server->CursorEnabled()) return;
    const bool vertical = VerticalAxis();
    for (int i = 0; i < ColumnCount(); ++i) {
        TTrendViewChannel& channel = view->Channels()[i];
        const TTrendServerChannel* const data = channel.DataChannel();
        if (data == nullptr || data->CursorIndex() < 0) continue;
        const TRect rect = ColumnRect(i);
        const int shift = view->TrendField() == nullptr ? 0 : view->TrendField()->Top() - Top();
        const int shiftAcross = view->TrendField() == nullptr ? 0 : view->TrendField()->Left() - Left();
        const int pixel =
            channel.ValueToPixel(data->GetSample(data->CursorIndex()).Value) + (vertical ? shift : shiftAcross);
        const int at = std::clamp(pixel, AxisOffset(), AxisEnd());
        if (vertical) {
            canvas.FillRect({rect.left + kColumnInset, at, rect.right - 1, at + 1}, clTeal);
        } else {
            canvas.FillRect({at, rect.top + kColumnInset, at + 1, rect.bottom - 1}, clTeal);
        }
    }
}

}  // namespace velmora
