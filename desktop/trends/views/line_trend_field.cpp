#include <cmath>

#include "core/format/formats.h"
#include "core/time/date_time.h"
#include "desktop/designer/base/design_utils.h"
#include "desktop/trends/views/line_trends.h"
#include "desktop/trends/views/trend_settings.h"
#include "platform/components/class_builder.h"
#include "platform/controls/graphics/canvas.h"

namespace velmora {
namespace {

constexpr std::int64_t kMaxScrollUnits = 2147483647;
constexpr int kWheelLines = 3;
constexpr TColor kCursorColor = clTeal;
constexpr std::string_view kLabelSample = "88:88:88.888";
constexpr double kWholeNoise = 5e-8;

std::int64_t OutwardWide(double value) {
    const double whole = std::trunc(value);
    if (std::fabs(value - whole) <= kWholeNoise) return static_cast<std::int64_t>(whole);
    return static_cast<std::int64_t>(whole + (value < 0 ? -1 : 1));
}

std::int64_t WholeSecondsUp(double time) {
    const auto ms = static_cast<std::int64_t>(std::nearbyint(time * kMsPerDay));
    return ms / kMsPerSecond + (ms % kMsPerSecond > 0 ? 1 : 0);
}

}  // namespace

VELMORA_DESCRIBE(TLineTrendField) {
    c.Property("ScrollVisible", &TLineTrendField::ScrollVisible, &TLineTrendField::SetScrollVisible).Default(true);
}

TLineTrendField::TLineTrendField() = default;

void TLineTrendField::Init() {
    Inherited::Init();
    scrollBar_ = std::make_unique<TTrendScrollBar>(this);
    scrollBar_->OnScroll = [this](TObject&, TScrollCode code, int& position) { ScrollBarScroll(code, position); };
    SetTabStop(true);
}

TLineTrendView* TLineTrendField::LineView() const {
    return dynamic_cast<TLineTrendView*>(View());
}

double TLineTrendField::PixelsPerSecond() const {
    return View() == nullptr ? 10 : View()->TimeScale().PixelsPerSecond() * Scale();
}

std::int64_t TLineTrendField::FullExtent() const {
    return OutwardWide(timeExtent_ * Scale());
}

void TLineTrendField::UpdateTimeExtent() {
    Inherited::UpdateTimeExtent();
    if (View() == nullptr) return;
    const double seconds = std::nearbyint(View()->Duration() * kMsPerDay) / kMsPerSecond;
    timeExtent_ = std::trunc(seconds * View()->TimeScale().PixelsPerSecond());
}

std::int64_t TLineTrendField::StartSeconds() const {
    return View() == nullptr ? 0 : WholeSecondsUp(View()->StartTime());
}

std::int64_t TLineTrendField::EndSeconds() const {
    return View() == nullptr ? 0 : WholeSecondsUp(View()->EndTime());
}

double TLineTrendField::VisibleStart() const {
    const double p = PixelsPerSecond();
    if (View() != nullptr && View()->TrendKind() == TTrendKind::tkVertLine) {
        // A vertical trend that fits whole starts at the bottom edge.
        if (scrollBar_->Max() == scrollBar_->Min()) return static_cast<double>(StartSeconds());
        return EndSeconds() - (scrollBar_->Position() + scrollBar_->PageSize()) * unitPixels_ / p;
    }
    return StartSeconds() + scrollBar_->Position() * unitPixels_ / p;
}

double TLineTrendField::VisibleEnd() const {
    const int band =
        View() != nullptr && View()->TrendKind() == TTrendKind::tkVertLine ? DataRect().Height() : DataRect().Width();
    return VisibleStart() + band / PixelsPerSecond();
}

double TLineTrendField::ScrollStartSeconds() const {
    return scrollBar_->Position() * unitPixels_ / PixelsPerSecond();
}

double TLineTrendField::ScrollEndSeconds() const {
    return (scrollBar_->Position() + scrollBar_->PageSize()) * unitPixels_ / PixelsPerSecond();
}

TRect TLineTrendField::GetDataRect() const {
    const std::int64_t full = FullExtent();
    const TRect& data = DataRect();
    if (View() != nullptr && View()->TrendKind() == TTrendKind::tkVertLine) {
        const int top = full < data.Height() ? static_cast<int>(data.bottom - full) : data.top;
        return {0, top, ClientWidth(), data.bottom + 1};
    }
    const int right = full < data.Width() ? static_cast<int>(data.left + full + 1) : data.right + 1;
    return {data.left, 0, right, ClientHeight()};
}

bool TLineTrendField::GetEmptyRect(TRect& rect) const {
    const TRect covered = GetDataRect();
    rect = DataRect();
    if (View() != nullptr && View()->TrendKind() == TTrendKind::tkVertLine) {
        rect.bottom = std::min(rect.bottom, covered.top);
    } else {
        rect.left = std::max(rect.left, covered.right);
    }
    return !rect.Empty();
}

double TLineTrendField::EdgeTime() const {
    return VisibleStart() / kSecondsPerDay;
}

int TLineTrendField::TimeToPixel(double visibleStart, double time) const {
    const double offset = PixelsPerSecond() * (time * kSecondsPerDay - visibleStart);
    if (!std::isfinite(offset)) return offset < 0 ? -kCoordinateLimit : kCoordinateLimit;
    const double clamped = std::clamp(offset, -1e7, 1e7);
    const int pixels = static_cast<int>(std::nearbyint(clamped));
    if (View() != nullptr && View()->TrendKind() == TTrendKind::tkVertLine) return DataRect().bottom - 1 - pixels;
    return DataRect().left + pixels;
}

double TLineTrendField::TimeAt(TPoint point) const {
    const bool vertical = View() != nullptr && View()->TrendKind() == TTrendKind::tkVertLine;
    const int offset = vertical ? DataRect().bottom - 1 - point.y : point.x - DataRect().left;
    return EdgeTime() + offset / PixelsPerSecond() / kSecondsPerDay;
}

void TLineTrendField::ScrollToSeconds(double seconds) {
    if (unitPixels_ == 0) return;
    scrollBar_->ScrollTo(static_cast<int>(std::nearbyint(PixelsPerSecond() * seconds / unitPixels_)));
}

void TLineTrendField::ScrollToTime(double time) {
    if (View() == nullptr) return;
    if (View()->TrendKind() == TTrendKind::tkVertLine) {
        ScrollToSeconds((View()->EndTime() - time) * kSecondsPerDay);
    } else {
        ScrollToSeconds((time - View()->StartTime()) * kSecondsPerDay);
    }
}

int TLineTrendField::GetScrollOffset() const {
    if (View() != nullptr && View()->TrendKind() == TTrendKind::tkVertLine) {
        return static_cast<int>((scrollBar_->Position() + 1) * unitPixels_);
    }
    return static_cast<int>((scrollBar_->Max() - scrollBar_->PageSize() - scrollBar_->Position() + 1) * unitPixels_);
}

void TLineTrendField::UpdateScrollRange() {
    if (scrollBar_ == nullptr || View() == nullptr) return;
    const std::int64_t full = FullExtent();
    std::int64_t divisor = 1;
    std::int64_t units = full;
    if (full > kMaxScrollUnits) {
        divisor = std::llround(static_cast<double>(full) / kMaxScrollUnits);
        if (full > kMaxScrollUnits * divisor) ++divisor;
        units = std::llround(static_cast<double>(full) / divisor);
    }
    const int band = View()->TrendKind() == TTrendKind::tkVertLine ? DataRect().Height() : DataRect().Width();
    if (full > 0 && full > band) {
        unitPixels_ = static_cast<double>(divisor);
        const int page = static_cast<int>(band / divisor);
        scrollBar_->SetParams(0, static_cast<int>(units), page / 16, page);
    } else {
        scrollBar_->SetParams(0, 0, 0, 0);
        scrollBar_->ScrollTo(0);
    }
}

void TLineTrendField::TrendKindChanged() {
    if (View() == nullptr) return;
    scrollBar_->SetKind(View()->TrendKind() == TTrendKind::tkHorzLine ? 0 : 1);
    UpdateLayout();
}

void TLineTrendField::CreateWnd() {
    Inherited::CreateWnd();
    scrollBar_->UpdateBar();
    if (TLineTrendView* const view = LineView()) {
        view->FitZoomRange();
        view->SetPositionTime(view->PositionTime());
    }
}

void TLineTrendField::DestroyWnd() {
    if (TLineTrendView* const view = LineView()) view->StorePositionTime(view->GetPositionTime());
    Inherited::DestroyWnd();
}

void TLineTrendField::ScrollBarScroll(TScrollCode code, int& position) {
    TCustomTrendView* const view = View();
    if (view == nullptr) return;
    view->Channels().ResetRangeIndexes();
    if (code == TScrollCode::scTrack && view->LockState() == TTrendLock::Live) view->SetLockState(TTrendLock::Thumb);
    if (code == TScrollCode::scEndScroll && view->LockState() == TTrendLock::Thumb) {
        view->SetLockState(TTrendLock::Live);
    }
    position = std::min(position, scrollBar_->Max() - scrollBar_->PageSize());
    ScrollView(0, 0);
}

void TLineTrendField::ScrollView(int /*dx*/, int /*dy*/) {
    Invalidate();
}

void TLineTrendField::ScrollBy(int pixels) {
    minorGridPhase_ += pixels;
    majorGridPhase_ += pixels;
    Invalidate();
}

bool TLineTrendField::InCursorArea(TPoint point) const {
    return point.x >= DataRect().left && point.x < DataRect().right && point.y >= DataRect().top &&
           point.y < std::max(TimeScaleRect().bottom, DataRect().bottom);
}

void TLineTrendField::MouseDown(const TMouseEvent& event) {
    Inherited::MouseDown(event);
    TCustomTrendView* const view = View();
    if (view == nullptr || !event.IsLeft() || dragging_ || !InCursorArea(event.position)) return;
    if (event.IsDouble()) return;
    if (view->LockState() == TTrendLock::Live) view->SetLockState(TTrendLock::Cursor);
    dragging_ = true;
    SetMouseCapture(true);
    cursorX_ = event.position.x;
    cursorY_ = event.position.y;
    if (TCustomTrendServer* const server = view->EffectiveServer()) {
        server->SetCursorEnabled(true);
        server->SetCursorTime(TimeAt(event.position));
        view->CursorEvent(cursorX_, cursorY_, 1);
    }
}

void TLineTrendField::MouseMove(const TMouseEvent& event) {
    TCustomTrendView* const view = View();
    if (dragging_ && view != nullptr && InCursorArea(event.position)) {
        const bool vertical = view->TrendKind() == TTrendKind::tkVertLine;
        const bool moved = vertical ? event.position.y != cursorY_ : event.position.x != cursorX_;
        if (moved) {
            if (TCustomTrendServer* const server = view->EffectiveServer()) {
                server->SetCursorTime(TimeAt(event.position));
                view->CursorEvent(event.position.x, event.position.y, 2);
            }
            cursorX_ = event.position.x;
            cursorY_ = event.position.y;
        }
    }
    Inherited::MouseMove(event);
}

void TLineTrendField::MouseUp(const TMouseEvent& event) {
    TCustomTrendView* const view = View();
    if (event.IsLeft() && dragging_ && view != nullptr) {
        dragging_ = false;
        SetMouseCapture(false);
        if (TCustomTrendServer* const server = view->EffectiveServer()) {
            view->CursorEvent(event.position.x, event.position.y, 4);
            server->SetCursorEnabled(false);
        }
        if (view->LockState() == TTrendLock::Cursor) {
            view->SetLockState(TTrendLock::Live);
            view->Channels().ResetRangeIndexes();
        }
        Invalidate();
    }
    Inherited::MouseUp(event);
}

bool TLineTrendField::MouseWheel(const TWheelEvent& event) {
    if (event.shift.Has(TShift::ssCtrl)) {
        if (TLineTrendView* const view = LineView()) {
            for (int i = 0; i < std::abs(event.notches); ++i) event.notches > 0 ? view->ZoomIn() : view->ZoomOut();
        }
        return true;
    }
    scrollBar_->ScrollTo(scrollBar_->Position() - event.notches * scrollBar_->LineSize() * kWheelLines);
    Invalidate();
    return true;
}

void TLineTrendField::DblClick() {
    Inherited::DblClick();
    if (View() != nullptr) View()->FieldDoubleClicked();
}

TRect TLineTrendField::MarkerArea(TTrendViewChannel& channel, std::int32_t index) const {
    const TTrendServerChannel* const data = channel.DataChannel();
    if (data == nullptr || index < 0 || index >= data->Count()) return {};
    const TrendValueSample& sample = data->GetSample(index);
    const int along = TimeToPixel(VisibleStart(), sample.Time);
    const int across = channel.ValueToPixel(sample.Value);
    const bool vertical = View()->TrendKind() == TTrendKind::tkVertLine;
    const TRect& data_ = DataRect();
    if (vertical ? (along < data_.top || along >= data_.bottom) : (along < data_.left || along >= data_.right)) {
        return {};
    }
    TPoint point = vertical ? TPoint{across, along} : TPoint{along, across};
    point.x = std::clamp(point.x, data_.left, std::max(data_.left, data_.right - 1));
    point.y = std::clamp(point.y, data_.top, std::max(data_.top, data_.bottom - 1));
    const int reach = ScaledAtLeastOne(channel.MarkerSize()) + 2;
    return TRect::At(point, {1, 1}).Inflated(reach);
}

void TLineTrendField::InvalidateCursor(int x, int y, int flags) {
    TCustomTrendView* const view = View();
    if (view == nullptr) return;
    const bool vertical = view->TrendKind() == TTrendKind::tkVertLine;
    const auto cursorLine = [&](int at) {
        return vertical ? TRect{DataRect().left, at, DataRect().right + 1, at + 1}.Inflated(1)
                        : TRect{at, DataRect().top, at + 1, DataRect().bottom}.Inflated(1);
    };
    if ((flags & 6) != 0) InvalidateRect(cursorLine(vertical ? cursorY_ : cursorX_));
    for (TTrendViewChannel& channel : view->Channels().Items()) {
        const TTrendServerChannel* const data = channel.DataChannel();
        if (data == nullptr) continue;
        const bool moved = data->CursorIndex() != data->PrevCursorIndex();
        if ((flags & 4) != 0 || ((flags & 2) != 0 && moved))
            InvalidateRect(MarkerArea(channel, data->PrevCursorIndex()));
        if ((flags & 1) != 0 || ((flags & 2) != 0 && moved)) InvalidateRect(MarkerArea(channel, data->CursorIndex()));
    }
    if ((flags & 3) != 0) InvalidateRect(cursorLine(vertical ? y : x));
}

void TLineTrendField::PaintCursor(TCanvas& canvas, int /*x*/, int /*y*/, int /*flags*/) {
    if (!dragging_ || View() == nullptr) return;
    const bool vertical = View()->TrendKind() == TTrendKind::tkVertLine;
    if (vertical) {
        canvas.FillRect({DataRect().left, cursorY_, DataRect().right + 1, cursorY_ + 1}, kCursorColor);
    } else {
        canvas.FillRect({cursorX_, DataRect().top, cursorX_ + 1, DataRect().bottom + 1}, kCursorColor);
    }
}

void TLineTrendField::Paint(TCanvas& canvas) {
    PaintBackground(canvas);
    PaintContent(canvas);
    PaintCursor(canvas, cursorX_, cursorY_, 0);
}

void TLineTrendField::PaintBackground(TCanvas& canvas) {
    const TRect clip = canvas.ClipRect();
    canvas.FillRect(clip, FillColor());
    canvas.FillRect(clip.Intersection(DataRect()), FieldColor());
    if (View() != nullptr && View()->TimeScale().Visible()) {
        canvas.FillRect(clip.Intersection(TimeScaleRect()), View()->TimeScale().FillColor());
    }
}

// --- grid and time axis ---

void TLineTrendField::PaintGridAndTimeAxis(TCanvas& canvas) {
    TCustomTrendView* const view = View();
    if (view == nullptr) return;
    TzRecord zone;
    if (const TCustomTrendServer* const server = view->EffectiveServer()) {
        zone = server->TimeZone();
    } else {
        TzGetSystemTimeZone(zone);
    }
    const bool vertical = view->TrendKind() == TTrendKind::tkVertLine;
    const TTrendGrid& grid = view->Grid();
    const TTrendTimeScale& timeScale = view->TimeScale();
    const double p = PixelsPerSecond();
    const double visibleStart = VisibleStart();
    const std::int64_t full = FullExtent();

    TRect area = canvas.ClipRect().Intersection(DataRect());
    if (!vertical && full < DataRect().Width()) area.right = std::min<int>(area.right, DataRect().left + full + 1);
    if (vertical && full < DataRect().Height()) area.top = std::max<int>(area.top, DataRect().bottom - full - 1);
    const TTrendValueScale* const valueScale = view->ValueScale();
    const int majorTicks = valueScale == nullptr ? 3 : valueScale->MajorTickCount();
    const int minorTicks = valueScale == nullptr ? 1 : valueScale->MinorTickCount();
    const double firstMajor = [&] {
        const double unit = timeScale.MajorUnit();
        return unit <= 0 ? 0 : std::trunc(visibleStart / unit) * unit - visibleStart;
    }();
    const auto timePixel = [&](double offset) {
        const int pixels = static_cast<int>(std::nearbyint(p * offset));
        return vertical ? DataRect().bottom - 1 - pixels : DataRect().left + pixels;
    };
    const int band = vertical ? DataRect().Height() : DataRect().Width();
    const int valueBand = vertical ? DataRect().Width() : DataRect().Height();
    const int valueEnd = vertical ? DataRect().right : DataRect().bottom;
    const auto addTimeLine = [&](int at) {
        if (vertical) {
            LineData().AddLine({area.left, at}, {area.right, at});
        } else {
            LineData().AddLine({at, area.top}, {at, area.bottom});
        }
    };
    const auto addValueLine = [&](int at) {
        if (vertical) {
            LineData().AddLine({at, area.bottom}, {at, area.top});
        } else {
            LineData().AddLine({area.left, at}, {area.right, at});
        }
    };
    const auto drawLines = [&](TColor color, TPenStyle style, int width) {
        canvas.pen = {.color = color, .width = width, .style = style, .cap = TPenCap::Flat};
        LineData().Draw(canvas);
        LineData().Clear();
    };
    const auto timeLines = [&](double step, bool skipMajors) {
        if (step <= 0 || timeScale.MajorUnit() <= 0) return;
        const double major = timeScale.MajorUnit();
        for (double period = firstMajor; p * period <= band + 1; period += major) {
            if (skipMajors) {
                for (int k = 1; k * step <= major + 1e-9; ++k) {
                    const double offset = period + k * step;
                    if (offset >= 0 && p * offset <= band) addTimeLine(timePixel(offset));
                }
            } else if (period >= 0) {
                addTimeLine(timePixel(period));
            }
        }
    };
    if (!area.Empty()) {
        const TCanvas::InkScope ink{canvas};
        if (grid.MinorLineStyle() != TPenStyle::psClear) {
            timeLines(timeScale.MinorUnit(), true);
            if (minorTicks > 0) {
                const int cells = (majorTicks + 1) * (minorTicks + 1);
                for (int u = 0; u <= majorTicks; ++u) {
                    for (int t = 1; t <= minorTicks; ++t)
                        addValueLine(valueEnd - ((minorTicks + 1) * u + t) * valueBand / cells);
                }
            }
            drawLines(grid.MinorLineColor(), grid.MinorLineStyle(), ScaledAtLeastOne(grid.MinorLineWidth()));
        }
        if (grid.MajorLineStyle() != TPenStyle::psClear) {
            timeLines(timeScale.MajorUnit(), false);
            if (majorTicks > 0) {
                int from = 0;
                int to = majorTicks;
                // The value line along the time axis is left to the axis. Line 0 lies on the bottom edge of a
                // horizontal band and on the right edge of a vertical one, the last line on the opposite edge.
                if (timeScale.Visible() && vertical == timeScale.AnotherSide()) {
                    from = 1;
                    to = majorTicks + 1;
                }
                for (int u = from; u <= to; ++u) addValueLine(valueEnd - u * valueBand / (majorTicks + 1));
            }
            drawLines(grid.MajorLineColor(), grid.MajorLineStyle(), ScaledAtLeastOne(grid.MajorLineWidth()));
        }
    }
    if (timeScale.Visible() && canvas.ClipRect().Intersects(TimeScaleRect())) {
        PaintTimeAxis(canvas, visibleStart, zone);
    }
}

void TLineTrendField::PaintTimeAxis(TCanvas& canvas, double visibleStart, const TzRecord& zone) {
    const TTrendTimeScale& timeScale = View()->TimeScale();
    const bool vertical = View()->TrendKind() == TTrendKind::tkVertLine;
    const double p = PixelsPerSecond();
    TRect strip = TimeScaleRect();
    const std::int64_t full = FullExtent();
    if (!vertical && full < strip.Width()) strip.right = static_cast<int>(strip.left + full + 1);
    if (vertical && full < strip.Height()) strip.top = static_cast<int>(strip.bottom - full - 1);
    const TCanvas::InkScope ink{canvas};
    const TColor axis = timeScale.AxisColor();
    const int lineWidth = ScaledAtLeastOne(timeScale.LineWidth());
    const bool other = timeScale.AnotherSide();
    if (vertical) {
        const int x = other ? strip.left : strip.right - lineWidth;
        canvas.FillRect({x, strip.top, x + lineWidth, strip.bottom}, axis);
    } else {
        const int y = other ? strip.bottom - lineWidth : strip.top;
        canvas.FillRect({strip.left, y, strip.right, y + lineWidth}, axis);
    }
    const double major = timeScale.MajorUnit();
    if (major <= 0) return;
    const int tick = Scaled(timeScale.MajorTickLength());
    const int tickWidth = ScaledAtLeastOne(timeScale.MajorWidth());
    canvas.font = View()->TimeScale().OrigFont().ScaledData(Scale());
    const int labelWidth = canvas.TextWidth(kLabelSample);
    const int lineHeight = canvas.TextHeight();
    const double first = std::trunc(visibleStart / major) * major - visibleStart;
    const int band = vertical ? DataRect().Height() : DataRect().Width();
    for (double offset = first; p * offset <= band + labelWidth; offset += major) {
        if (offset < -labelWidth / p) continue;
        const int pixels = static_cast<int>(std::nearbyint(p * offset));
        const double utc = (visibleStart + offset) / kSecondsPerDay;
        const double local = DtUtcTimeToTzTime(utc, zone);
        const std::string time = FmtDateTimeToStr(timeScale.TimeFormat(), local);
        const std::string date = FmtDateTimeToStr(timeScale.DateFormat(), local);
        if (vertical) {
            const int y = DataRect().bottom - 1 - pixels;
            if (y < strip.top - labelWidth) break;
            if (tick > 0) {
                const int x0 = other ? strip.left : strip.right - tick;
                if (y >= strip.top && y < strip.bottom) canvas.FillRect({x0, y, x0 + tick, y + tickWidth}, axis);
            }
            // A label that the field's edge would cut shows once it has scrolled in whole.
            const int half = std::max(canvas.TextWidth(time), canvas.TextWidth(date)) / 2;
            if (y - half < 0 || y + half >= Height()) continue;
            canvas.font.orientation = 900;
            const int left = other ? strip.left + tick + Scaled(2) : strip.left;
            canvas.TextOut({left, y + canvas.TextWidth(time) / 2}, time);
            canvas.TextOut({left + lineHeight, y + canvas.TextWidth(date) / 2}, date);
            canvas.font.orientation = 0;
        } else {
            const int x = DataRect().left + pixels;
            if (x > strip.right + labelWidth) break;
            const int y0 = other ? strip.bottom - tick : strip.top;
            if (tick > 0 && x >= strip.left && x < strip.right)
                canvas.FillRect({x, y0, x + tickWidth, y0 + tick}, axis);
            const int top = other ? strip.top : strip.top + tick + Scaled(2);
            const TRect box{x - labelWidth / 2, top, x + labelWidth / 2, top + 2 * lineHeight};
            if (!box.Intersects(canvas.ClipRect())) continue;
            // A label that the field's edge would cut shows once it has scrolled in whole.
            const int half = std::max(canvas.TextWidth(time), canvas.TextWidth(date)) / 2;
            if (x - half < 0 || x + half >= Width()) continue;
            canvas.TextOut({x - canvas.TextWidth(time) / 2, top}, time);
            canvas.TextOut({x - canvas.TextWidth(date) / 2, top + lineHeight}, date);
        }
    }
}

// --- curves ---

// One curve as it is drawn: pixel columns along the time axis, each filled from its lowest to its highest value
// pixel, joined to the next by the step or line of the channel's interpolation.
struct TLineTrendField::Curve {
    TCanvas& canvas;
    bool vertical;
    TRect clip;
    int width;  // of the pen
    int half;   // of a marker
    TColor color;
    TColor backward;
    TChannelInterpolation interpolation;
    TTrendStyle style;
    TChannelMarkerType marker;
    TColor markerFill;
    int zeroLine;
    bool smooth;  // slanted joins and round or slanted markers anti-aliased

    bool open = false;
    int along = 0;  // the column
    int first = 0;
    int low = 0;
    int high = 0;
    int last = 0;
    bool markOpen = false;
    TPoint lastMark{};

    // Pixels in the curve's own terms: along the time axis and across it.
    TRect Box(int along0, int along1, int across0, int across1) const {
        const int a0 = std::min(along0, along1);
        const int a1 = std::max(along0, along1) + 1;
        const int c0 = std::min(across0, across1);
        const int c1 = std::max(across0, across1) + 1;
        return vertical ? TRect{c0, a0, c1, a1} : TRect{a0, c0, a1, c1};
    }

    void Fill(const TRect& rect, TColor with) {
        const TRect visible = rect.Intersection(clip);
        if (!visible.Empty()) canvas.FillRect(visible, with);
    }

    // A run along or across, as thick as the pen.
    void Run(int along0, int along1, int across0, int across1, TColor with) {
        const int before = (width - 1) / 2;
        const int after = width - 1 - before;
        TRect box = Box(along0, along1, across0, across1);
        box = vertical ? TRect{box.left - before, box.top - before, box.right + after, box.bottom + after}
                       : TRect{box.left - before, box.top - before, box.right + after, box.bottom + after};
        Fill(box, with);
    }

    TPoint At(int alongPixel, int across) const {
        return vertical ? TPoint{across, alongPixel} : TPoint{alongPixel, across};
    }

    void Mark(int alongPixel, int across, bool emphasised = false) {
        if (marker == TChannelMarkerType::mtNone) return;
        const TPoint point = At(alongPixel, across);
        // Where samples lie closer than a marker's width, one marker along the time axis stands for them; the
        // line still shows every extreme.
        if (!emphasised && markOpen && std::abs(alongPixel - (vertical ? lastMark.y : lastMark.x)) <= 2 * half) return;
        markOpen = true;
        lastMark = point;
        const int c = half;
        const TRect square{point.x - c, point.y - c, point.x + c + 1, point.y + c + 1};
        if (!square.Inflated(2).Intersects(clip)) return;
        DrawTrendMarker(canvas, marker, point, c, color, markerFill, emphasised ? 3 : 1, smooth);
    }

    void Flush() {
        if (!open) return;
        switch (style) {
            case TTrendStyle::tsLines:
                Run(along, along, low, high, color);
                Mark(along, first);
                if (low != first && low != last) Mark(along, low);
                if (high != first && high != last) Mark(along, high);
                if (last != first) Mark(along, last);
                break;
            case TTrendStyle::tsColumns: {
                const int before = width / 2;
                const int a0 = along - before;
                const int a1 = along + width - before - 1;
                Fill(Box(a0, a1, std::min({zeroLine, low, high}), std::max({zeroLine, low, high})), color);
                break;
            }
            case TTrendStyle::tsPoints:
                Mark(along, first);
                if (last != first) Mark(along, last);
                break;
        }
    }

    void Start(int alongPixel, int across) {
        open = true;
        along = alongPixel;
        first = low = high = last = across;
    }

    void Add(int alongPixel, int across) {
        if (!open) return Start(alongPixel, across);
        if (alongPixel == along) {
            low = std::min(low, across);
            high = std::max(high, across);
            last = across;
            return;
        }
        Flush();
        const int fromAlong = along;
        const int fromAcross = last;
        const bool backwards = vertical ? alongPixel > fromAlong : alongPixel < fromAlong;
        if (style != TTrendStyle::tsLines) return Start(alongPixel, across);
        if (backwards) {
            // The clock went back: the joint is drawn in its own colour, with nothing merged into the next column.
            Join(fromAlong, fromAcross, alongPixel, across, backward);
            return Start(alongPixel, across);
        }
        const bool adjacent = std::abs(alongPixel - fromAlong) <= 1;
        if (interpolation == TChannelInterpolation::ciNone || adjacent) {
            // Between neighbouring columns the step lies inside the two columns' spans already.
            if (!adjacent) Run(fromAlong, alongPixel, fromAcross, fromAcross, color);
            Start(alongPixel, across);
            low = std::min(low, fromAcross);
            high = std::max(high, fromAcross);
            return;
        }
        Join(fromAlong, fromAcross, alongPixel, across, color);
        Start(alongPixel, across);
    }

    void Join(int along0, int across0, int along1, int across1, TColor with) {
        if (interpolation == TChannelInterpolation::ciNone) {
            Run(along0, along1, across0, across0, with);
            Run(along1, along1, across0, across1, with);
            return;
        }
        canvas.pen = {.color = with, .width = width, .cap = TPenCap::Square};
        if (!smooth) return canvas.Line(At(along0, across0), At(along1, across1));
        const auto point = [](TPoint at) { return TPointF{static_cast<float>(at.x), static_cast<float>(at.y)}; };
        canvas.SmoothLine(point(At(along0, across0)), point(At(along1, across1)));
    }
};

void TLineTrendField::PaintSeries(TCanvas& canvas) {
    TCustomTrendView* const view = View();
    if (view == nullptr || IsDesigning() || view->EffectiveServer() == nullptr || view->Channels().Count() == 0) return;
    lastPointPos_ = 0;
    bool rangeChanged = false;
    for (TTrendViewChannel& channel : view->Channels().Items()) PaintCurve(canvas, channel, rangeChanged);
    if (rangeChanged) {
        view->UpdateChannelMapping();
        Invalidate();
        if (view->ValueScale() != nullptr) view->ValueScale()->Invalidate();
    }
}

void TLineTrendField::PaintCurve(TCanvas& canvas, TTrendViewChannel& channel, bool& rangeChanged) {
    TCustomTrendView* const view = View();
    const TTrendServerChannel* const data = channel.DataChannel();
    if (data == nullptr || data->Count() == 0 || !channel.Enabled()) return;
    const TCanvas::InkScope ink{canvas};
    const bool vertical = view->TrendKind() == TTrendKind::tkVertLine;
    const int width = ScaledAtLeastOne(channel.LineWidth() + (channel.Selected() ? 2 : 0));
    const int half = ScaledAtLeastOne(channel.MarkerSize() / 2);
    TRect clip = canvas.ClipRect();
    clip.right = std::min(clip.right, DataRect().right);
    clip = clip.Intersection(DataRect().Inflated(half + 1));
    const int zeroLine = [&] {
        const double zero = channel.PixelOffset();
        const int pixel = std::isfinite(zero) ? static_cast<int>(std::clamp(zero, -1e7, 1e7)) : 0;
        return vertical ? std::clamp(pixel, DataRect().left, DataRect().right - 1)
                        : std::clamp(pixel, DataRect().top, DataRect().bottom - 1);
    }();
    Curve curve{
        .canvas = canvas,
        .vertical = vertical,
        .clip = clip,
        .width = width,
        .half = half,
        .color = channel.Color(),
        .backward = BackwardColor(),
        .interpolation = channel.Interpolation(),
        .style = view->TrendStyle(),
        .marker = view->TrendStyle() == TTrendStyle::tsPoints && channel.MarkerType() == TChannelMarkerType::mtNone
                      ? TChannelMarkerType::mtRect
                      : channel.MarkerType(),
        .markerFill = channel.MarkerFillColor(),
        .zeroLine = zeroLine,
        .smooth = SmoothEdges()};

    // Only the samples near the visible window are visited: between time shifts they ascend, so each run is bisected.
    const double visibleStart = VisibleStart();
    const double p = PixelsPerSecond();
    const double reach = (half + width + 2) / p;
    const double fromSeconds = visibleStart - reach;
    const double toSeconds = VisibleEnd() + reach;
    std::vector<std::int32_t> runStarts;
    for (const TrendTimeShift& shift : data->TimeShifts()) runStarts.push_back(data->LogicalIndex(shift.RingIndex));
    std::ranges::sort(runStarts);
    runStarts.push_back(data->Count());
    const std::span<const TrendValueSample> slots = data->Slots();
    const std::int32_t capacity = data->Capacity();
    const std::int32_t head = data->Head();
    const auto sampleAt = [&](std::int32_t index) -> const TrendValueSample& {
        const std::int32_t position = head + index;
        return slots[static_cast<std::size_t>(position >= capacity ? position - capacity : position)];
    };
    const auto secondsAt = [&](std::int32_t index) { return sampleAt(index).Time * kSecondsPerDay; };
    const TTrendViewChannel::PixelMap map = channel.Mapping();
    const bool verticalKind = view->TrendKind() == TTrendKind::tkVertLine;
    const int edge = verticalKind ? DataRect().bottom - 1 : DataRect().left;
    const double direction = verticalKind ? -1 : 1;
    const auto alongOf = [&](double time) {
        const double offset = std::clamp(p * (time * kSecondsPerDay - visibleStart), -1e7, 1e7);
        return edge + static_cast<int>(direction * std::nearbyint(offset));
    };

    bool first = true;
    struct Column {
        bool open = false;
        int along = 0;
        double from = 0;  // the seconds that fall into this column
        double to = 0;
        double first = 0;
        double low = 0;
        double high = 0;
        double last = 0;
    } column;
    const auto flushColumn = [&] {
        if (!column.open) return;
        column.open = false;
        if (first) {
            channel.ResetDataRange(column.low);
            first = false;
        } else {
            channel.UpdateDataRange(column.low);
        }
        channel.UpdateDataRange(column.high);
        curve.Add(column.along, map.Pixel(column.first));
        curve.Add(column.along, map.Pixel(column.low));
        curve.Add(column.along, map.Pixel(column.high));
        curve.Add(column.along, map.Pixel(column.last));
    };
    std::int32_t previous = -2;
    std::int32_t from = 0;
    std::int32_t lastVisited = -1;
    for (const std::int32_t to : runStarts) {
        // The last sample before the window and the first after it join the curve to the edges.
        std::int32_t low = from;
        std::int32_t high = to;
        while (low < high) {
            const std::int32_t middle = low + (high - low) / 2;
            secondsAt(middle) < fromSeconds ? low = middle + 1 : high = middle;
        }
        std::int32_t begin = std::max(from, low - 1);
        low = begin;
        high = to;
        while (low < high) {
            const std::int32_t middle = low + (high - low) / 2;
            secondsAt(middle) <= toSeconds ? low = middle + 1 : high = middle;
        }
        const std::int32_t end = std::min(to, low + 1);
        // A run that starts inside the window joins the run before it, so the backward step is drawn.
        if (begin == from && from > 0 && previous == from - 1) begin = from;
        for (std::int32_t i = begin; i < end; ++i) {
            const TrendValueSample& sample = sampleAt(i);
            if (std::isnan(sample.Value)) continue;  // no value: the curve breaks there
            if (i != previous + 1 && column.open) {
                flushColumn();
                curve.Flush();
                curve.open = false;
            }
            previous = i;
            lastVisited = i;
            // Samples are gathered per pixel column by value, so that most of them cost a comparison or two.
            const double seconds = sample.Time * kSecondsPerDay;
            if (column.open && seconds >= column.from && seconds < column.to) {
                column.low = std::min(column.low, sample.Value);
                column.high = std::max(column.high, sample.Value);
                column.last = sample.Value;
                continue;
            }
            const int along = alongOf(sample.Time);
            if (column.open && along == column.along) {
                column.low = std::min(column.low, sample.Value);
                column.high = std::max(column.high, sample.Value);
                column.last = sample.Value;
                continue;
            }
            flushColumn();
            const double step = along - edge;
            const double centre = visibleStart + direction * step / p;
            column = {.open = true,
                      .along = along,
                      .from = centre - 0.5 / p,
                      .to = centre + 0.5 / p,
                      .first = sample.Value,
                      .low = sample.Value,
                      .high = sample.Value,
                      .last = sample.Value};
            lastPointPos_ = along;
        }
        from = to;
    }
    flushColumn();
    if (curve.open && curve.style == TTrendStyle::tsLines && lastVisited == data->Count() - 1) {
        // The last value holds until now, or in an archive until where the data were loaded to.
        const double until = view->PositionMode() ? data->LoadedTime() : view->CurrentTime();
        const int nowAlong = TimeToPixel(visibleStart, until);
        const bool forward = vertical ? nowAlong < curve.along : nowAlong > curve.along;
        curve.Flush();
        if (forward) curve.Run(curve.along, nowAlong, curve.last, curve.last, curve.color);
        curve.open = false;
    }
    curve.Flush();
    const TCustomTrendServer* const server = view->EffectiveServer();
    if (server != nullptr && server->CursorEnabled() && data->CursorIndex() >= 0) {
        const TrendValueSample& sample = data->GetSample(data->CursorIndex());
        curve.markOpen = false;
        if (curve.marker != TChannelMarkerType::mtNone && !std::isnan(sample.Value)) {
            curve.Mark(TimeToPixel(visibleStart, sample.Time), channel.ValueToPixel(sample.Value), true);
        }
    }
    if (channel.IsAutoScaled() && channel.RoundAutoRange()) rangeChanged = true;
}

}  // namespace velmora
