#include <cmath>

#include "core/format/formats.h"
#include "core/time/date_time.h"
#include "desktop/designer/base/design_utils.h"
#include "desktop/trends/views/line_trends.h"
#include "desktop/trends/views/trend_legend.h"
#include "platform/base/exception.h"
#include "platform/components/class_builder.h"
#include "platform/os/cp1251.h"

namespace velmora {
namespace {

constexpr int kSplitterSize = 5;
constexpr int kDefaultValueScaleSize = 50;
constexpr double kHighestPixelsPerSecond = 1000;
constexpr TSize kNewViewSize{720, 400};

[[noreturn]] void ThrowCircle() {
    throw Exception{"Не реализовано"_cp};
}

struct UnitStep {
    double upTo;  // b at most
    double unit;
};

// Below one second and from an hour up, the unit is looked up; between, it is counted in seconds or minutes.
constexpr UnitStep kShortUnits[] = {{0.1, 0.1}, {0.2, 0.2}, {0.25, 0.25}, {0.5, 0.5}};
constexpr UnitStep kLongUnits[] = {{7200, 7200}, {14400, 14400}, {28800, 28800}, {43200, 43200}};
constexpr double kCountedSteps[] = {2, 5, 10, 20, 30};

double MajorUnitFor(double seconds) {
    for (const UnitStep& step : kShortUnits) {
        if (seconds <= step.upTo) return step.unit;
    }
    if (seconds < 1) return 1;
    if (seconds < 3600) {
        const double base = seconds <= 60 ? 1 : 60;
        const double count = seconds / base;
        for (const double step : kCountedSteps) {
            if (count <= step) return step * base;
        }
        return 60 * base;
    }
    if (seconds == 3600) return 3600;
    for (const UnitStep& step : kLongUnits) {
        if (seconds <= step.upTo) return step.unit;
    }
    if (seconds < kSecondsPerDay) return kSecondsPerDay;
    return std::nearbyint(seconds / kSecondsPerDay) * kSecondsPerDay;
}

}  // namespace

// --- time scale ---

VELMORA_DESCRIBE(TLineTrendTimeScale) {
    c.Property("AnotherSide", &TLineTrendTimeScale::AnotherSide, &TLineTrendTimeScale::SetAnotherSide).Default(false);
    c.Property("AutomaticUnits", &TLineTrendTimeScale::AutomaticUnits, &TLineTrendTimeScale::SetAutomaticUnits)
        .Default(true);
}

void TLineTrendTimeScale::UpdateUnits() {
    if (!AutomaticUnits()) return;
    const double major = MajorUnitFor(LabelSpacing() / PixelsPerSecond());
    SetTimeFormatQuietly(major >= 1 ? "hh:nn:ss" : "hh:nn:ss.zzz");
    SetUnits(major, major / 2);
}

std::string TLineTrendTimeScale::GetUnitText(bool minor) const {
    const double unit = minor ? MinorUnit() : MajorUnit();
    const double asTime = unit / kSecondsPerDay;
    if (unit < 1) return FmtDateTimeToStr("zzz", asTime) + " мс."_cp;
    if (unit < 60) return FmtDateTimeToStr("s", asTime) + " с."_cp;
    if (unit < 3600) return FmtDateTimeToStr("n", asTime) + " м."_cp;
    if (unit >= kSecondsPerDay) return std::to_string(static_cast<std::int64_t>(unit / kSecondsPerDay)) + " д."_cp;
    return FmtDateTimeToStr("h", asTime) + " ч."_cp;
}

// --- view ---

VELMORA_DESCRIBE(TLineTrendView) {
    c.Object("Grid",
             [](const TLineTrendView& self) -> const TTrendGrid& { return const_cast<TLineTrendView&>(self).Grid(); });
    c.Property("ScaleMode", &TLineTrendView::ScaleMode, &TLineTrendView::SetScaleMode).Default(TTrendScaleMode::tsmTE);
    c.Object("TimeScale", [](const TLineTrendView& self) -> const TTrendTimeScale& { return self.TimeScale(); });
    c.Object("TrendField", [](const TLineTrendView& self) -> const TTrendField* { return self.field_; });
    c.Property("TrendStyle", &TLineTrendView::TrendStyle, &TLineTrendView::SetTrendStyle).Default(TTrendStyle::tsLines);
    c.Object("ValueScale", [](const TLineTrendView& self) -> const TTrendValueScale* { return self.valueScale_; });
    c.Property("TrendKind", &TLineTrendView::TrendKind, &TLineTrendView::SetTrendKind).Default(TTrendKind::tkHorzLine);
    c.Object("Channels", [](const TLineTrendView& self) -> const TTrendViewChannels& { return self.Channels(); });
    c.Object("Legend", [](const TLineTrendView& self) -> const TTrendLegend2* { return self.legend_; });
    c.Property("GroupsMode", &TLineTrendView::GroupsMode, &TLineTrendView::SetGroupsMode)
        .Default(TChannelGroupsMode::cgNone);
}

TLineTrendView::TLineTrendView() = default;

void TLineTrendView::Init() {
    Inherited::Init();
    SetOrigRect(TRect::At({Left(), Top()}, kNewViewSize));
}

std::unique_ptr<TTrendTimeScale> TLineTrendView::CreateTimeScale() {
    return std::make_unique<TLineTrendTimeScale>(this);
}

void TLineTrendView::CreateLegend() {
    legend_ = New<TTrendLegend2>(this);
    legend_->SetAlign(TAlign::alBottom);
    legend_->SetParent(this);
    legendSplitter_ = New<TTrendSplitter>(this);
    legendSplitter_->SetAlign(TAlign::alBottom);
    legendSplitter_->SetOrigHeight(kSplitterSize);
    legendSplitter_->SetAutoSnap(false);
    legendSplitter_->SetMinSize(1);
    legendSplitter_->SetBeveled(true);
    legendSplitter_->SetParent(this);
    legendSplitter_->OnCanResize = [this](TObject&, int& size) {
        if (legend_ == nullptr) return false;
        size = std::max(std::min(size, legend_->MaxHeight()), legend_->MinHeight());
        return true;
    };
}

void TLineTrendView::CreateScales() {
    if (TrendKind() == TTrendKind::tkCircle) ThrowCircle();
    valueScale_ = New<TLineTrendValueScale>(this);
    valueScale_->SetParent(this);
    valueScale_->SetOrigSizeValue(kDefaultValueScaleSize);
    valueScale_->OnChange = [this](TObject& sender) { ElementChanged(sender); };
    valueScale_->OnSideChanged = [this](TObject&) { UpdateValueSplitter(); };
    valueScale_->OnColumnClicked = [this](int channel) {
        if (legend_ == nullptr) return;
        if (channel < 0) return legend_->SetCursorSelected(false);
        legend_->SetCursorCell({std::max(legend_->CursorCell().Col, 0), channel});
        legend_->SetCursorSelected(true);
    };
    valueSplitter_ = New<TTrendSplitter>(this);
    valueSplitter_->SetParent(this);
    valueSplitter_->SetAutoSnap(false);
    valueSplitter_->SetMinSize(1);
    valueSplitter_->SetBeveled(true);
    valueSplitter_->OnCanResize = [this](TObject&, int& size) {
        if (TrendKind() == TTrendKind::tkCircle) {
            valueSplitter_->Hide();
            return false;
        }
        const TSizeLimits& limits = valueScale_->Constraints().Limits();
        const bool across = TrendKind() == TTrendKind::tkHorzLine;
        const int least = across ? limits.minWidth : limits.minHeight;
        const int most = across ? limits.maxWidth : limits.maxHeight;
        if (least > 0) size = std::max(size, least);
        if (most > 0) size = std::min(size, most);
        return true;
    };
    UpdateValueSplitter();
    SetParts(valueScale_, nullptr);
}

void TLineTrendView::CreateTrendField() {
    if (TrendKind() == TTrendKind::tkCircle) ThrowCircle();
    field_ = New<TLineTrendField>(this);
    field_->SetAlign(TAlign::alClient);
    field_->SetParent(this);
    field_->OnChange = [this](TObject&) { FieldChanged(); };
    field_->OnResize = [this](TObject&) { FieldResized(); };
    SetParts(nullptr, field_);
}

void TLineTrendView::UpdateValueSplitter() {
    if (valueSplitter_ == nullptr || valueScale_ == nullptr) return;
    switch (TrendKind()) {
        case TTrendKind::tkHorzLine:
            valueSplitter_->SetAlign(valueScale_->AnotherSide() ? TAlign::alRight : TAlign::alLeft);
            valueSplitter_->SetOrigWidth(kSplitterSize);
            valueSplitter_->Show();
            break;
        case TTrendKind::tkVertLine:
            valueSplitter_->SetAlign(valueScale_->AnotherSide() ? TAlign::alTop : TAlign::alBottom);
            valueSplitter_->SetOrigHeight(kSplitterSize);
            valueSplitter_->Show();
            break;
        case TTrendKind::tkCircle: valueSplitter_->Hide(); break;
    }
    Realign();
}

void TLineTrendView::AlignControls(TRect& rect) {
    rect = InsideBevel(rect);
    const int gap = RoundOutward(kSplitterSize * GetScale());
    // A tool bar or any other strip put on top of the view takes its height there first.
    for (TControl* const child : Controls()) {
        if (child == legend_ || child == legendSplitter_ || child == valueScale_ || child == valueSplitter_ ||
            child == field_ || !child->Visible() || child->Align() != TAlign::alTop) {
            continue;
        }
        child->SetBounds({rect.left, rect.top, rect.right, rect.top + child->Height()});
        rect.top += child->Height();
    }
    if (legend_ != nullptr && legend_->Visible() && legendSplitter_ != nullptr) {
        const int height = legend_->Height();
        legend_->SetBounds({rect.left, rect.bottom - height, rect.right, rect.bottom});
        legendSplitter_->SetBounds({rect.left, rect.bottom - height - gap, rect.right, rect.bottom - height});
        rect.bottom -= height + gap;
    }
    if (valueScale_ != nullptr && valueScale_->Visible() && valueSplitter_ != nullptr) {
        const bool other = valueScale_->AnotherSide();
        switch (TrendKind()) {
            case TTrendKind::tkHorzLine: {
                const int width = valueScale_->Width();
                if (other) {
                    valueScale_->SetBounds({rect.right - width, rect.top, rect.right, rect.bottom});
                    valueSplitter_->SetBounds({rect.right - width - gap, rect.top, rect.right - width, rect.bottom});
                    rect.right -= width + gap;
                } else {
                    valueScale_->SetBounds({rect.left, rect.top, rect.left + width, rect.bottom});
                    valueSplitter_->SetBounds({rect.left + width, rect.top, rect.left + width + gap, rect.bottom});
                    rect.left += width + gap;
                }
                break;
            }
            case TTrendKind::tkVertLine: {
                const int height = valueScale_->Height();
                if (other) {
                    valueScale_->SetBounds({rect.left, rect.top, rect.right, rect.top + height});
                    valueSplitter_->SetBounds({rect.left, rect.top + height, rect.right, rect.top + height + gap});
                    rect.top += height + gap;
                } else {
                    valueScale_->SetBounds({rect.left, rect.bottom - height, rect.right, rect.bottom});
                    valueSplitter_->SetBounds(
                        {rect.left, rect.bottom - height - gap, rect.right, rect.bottom - height});
                    rect.bottom -= height + gap;
                }
                break;
            }
            case TTrendKind::tkCircle: ThrowCircle();
        }
    }
    if (field_ != nullptr) field_->SetBounds(rect);
    rect = {rect.left, rect.top, rect.left, rect.top};
}

void TLineTrendView::DestroyElements() {
    // Freeing a part realigns the view, which must not meet the parts already gone.
    const std::initializer_list<TControl*> parts{legend_, legendSplitter_, valueScale_, valueSplitter_, field_};
    legend_ = nullptr;
    legendSplitter_ = valueSplitter_ = nullptr;
    valueScale_ = nullptr;
    field_ = nullptr;
    const AlignLock lock{*this};
    for (TControl* part : parts) {
        if (part != nullptr) part->Free();
    }
    SetParts(nullptr, nullptr);
}

void TLineTrendView::ElementChanged(TObject& /*sender*/) {
    if (field_ == nullptr || field_->IsLoading()) return;
    field_->UpdateLayout();
    field_->Invalidate();
}

void TLineTrendView::UpdateValueScaleAxis() {
    if (valueScale_ == nullptr || field_ == nullptr) return;
    const TRect& data = field_->DataRect();
    const bool horizontal = TrendKind() == TTrendKind::tkHorzLine;
    // Both parts are drawn inside their own frames: the axis lines up with the data band on the screen.
    const int shift = field_->Top() - valueScale_->Top();
    const int shiftAcross = field_->Left() - valueScale_->Left();
    valueScale_->SetAxisOffset(horizontal ? data.top + shift : data.left + shiftAcross);
    valueScale_->SetAxisLength(horizontal ? data.Height() : data.Width());
}

void TLineTrendView::UpdateChannelMapping() {
    if (field_ == nullptr) return;
    const TRect& data = field_->DataRect();
    const bool reverse = valueScale_ != nullptr && valueScale_->ReverseOrder();
    for (TTrendViewChannel& channel : Channels().Items()) {
        if (TrendKind() == TTrendKind::tkVertLine) {
            reverse ? channel.SetPixelRange(data.right - 1, data.left)
                    : channel.SetPixelRange(data.left, data.right - 1);
        } else {
            reverse ? channel.SetPixelRange(data.top, data.bottom - 1)
                    : channel.SetPixelRange(data.bottom - 1, data.top);
        }
    }
}

void TLineTrendView::SetZoom(int zoom) {
    zoom = std::clamp(zoom, zoomMin_, zoomMax_);
    if (zoom == zoom_) return;
    zoom_ = zoom;
    FitZoomRange();
}

void TLineTrendView::FitZoomRange() {
    if (field_ == nullptr) return;
    field_->UpdateLayout();
    const TRect& data = field_->DataRect();
    const int band = TrendKind() == TTrendKind::tkVertLine ? data.Height() : data.Width();
    const double range = Duration();
    if (band == 0 || range <= 0) return;
    lnPixelsPerSecondLow_ = std::log(band / (range * kSecondsPerDay));
    lnPixelsPerSecondHigh_ = std::log(kHighestPixelsPerSecond);
    ApplyZoom();
}

void TLineTrendView::ApplyZoom() {
    if (field_ == nullptr) return;
    const double share = static_cast<double>(zoom_ - zoomMin_) / (zoomMax_ - zoomMin_);
    const double pixels = std::exp(lnPixelsPerSecondLow_ + share * (lnPixelsPerSecondHigh_ - lnPixelsPerSecondLow_));
    TTrendScrollBar& bar = field_->ScrollBar();
    const int oldMax = bar.Max();
    const int oldPage = bar.PageSize();
    double anchor = 0;
    if (oldMax != 0) {
        const int position = bar.Position();
        anchor = zoomAnchor_ == 0   ? static_cast<double>(position) / oldMax
                 : zoomAnchor_ == 1 ? static_cast<double>(position + oldPage / 2) / oldMax
                                    : static_cast<double>(position + oldPage) / oldMax;
    }
    TimeScale().SetPixelsPerSecond(pixels);
    field_->UpdateTimeExtent();
    field_->UpdateScrollRange();
    const int max = bar.Max();
    const int page = bar.PageSize();
    int position = 0;
    if (oldMax != 0) {
        const int at = static_cast<int>(std::nearbyint(anchor * max));
        position = zoomAnchor_ == 0 ? at : zoomAnchor_ == 1 ? at - page / 2 : at - page;
    } else {
        position = zoomAnchor_ == 0 ? max - page : zoomAnchor_ == 1 ? (max - page) / 2 : max;
    }
    bar.ScrollTo(position);
    field_->Invalidate();
}

double TLineTrendView::GetPositionTime() const {
    return field_ == nullptr ? 0 : field_->EdgeTime();
}

void TLineTrendView::SetPositionTime(double time) {
    if (!PositionMode()) return;
    if (field_ != nullptr && field_->HandleAllocated()) field_->ScrollToTime(time);
    positionTime_ = time;
}

void TLineTrendView::FieldResized() {
    if (zoom_ == zoomMin_) {
        FitZoomRange();
    } else if (field_ != nullptr && field_->ScrollBar().Max() == field_->ScrollBar().Min()) {
        ZoomOut();
    }
}

void TLineTrendView::ServerDataChanged(TCustomTrendServer& server, bool starting) {
    if (starting || IsLocked()) return;
    const double oldStart = StartTime();
    const double oldLength = Duration();
    CopyRangeFrom(&server);
    if (Duration() != oldLength) {
        ServerRangeChanged(server);
    } else if (field_ != nullptr) {
        const auto seconds = static_cast<std::int64_t>((StartTime() - oldStart) * kSecondsPerDay);
        const auto pixels = static_cast<int>(seconds * static_cast<std::int64_t>(field_->PixelsPerSecond()));
        if (pixels == 0) {
            field_->Invalidate();
        } else {
            field_->ScrollBy(pixels);
        }
    }
    if (legend_ != nullptr) legend_->InvalidateValueColumns();
}

void TLineTrendView::ServerRangeChanged(TCustomTrendServer& server) {
    Inherited::ServerRangeChanged(server);
    FitZoomRange();
    if (field_ != nullptr) field_->Invalidate();
}

void TLineTrendView::ServerParamsChanged(TCustomTrendServer& server) {
    Inherited::ServerParamsChanged(server);
    Invalidate();
    if (field_ != nullptr) field_->Invalidate();
    if (valueScale_ != nullptr) valueScale_->Invalidate();
}

void TLineTrendView::Notify(int kind, int arg0, int arg1) {
    switch (kind) {
        case 14:
        case kLockChanged: return;
        case kSelectionChanged:
        case kChannelChanged:
            if (field_ != nullptr) field_->Invalidate();
            if (legend_ != nullptr) legend_->Invalidate();
            if (valueScale_ != nullptr) valueScale_->Invalidate();
            return;
        default: Inherited::Notify(kind, arg0, arg1);
    }
}

void TLineTrendView::ChannelsChanged() {
    if (legend_ != nullptr) legend_->ChannelsChanged();
}

void TLineTrendView::GroupsChanged() {
    if (GroupsMode() != TChannelGroupsMode::cgNone || valueScale_ == nullptr) return;
    valueScale_->UpdateLayout();
    valueScale_->Invalidate();
}

void TLineTrendView::TrendKindChanged() {
    Inherited::TrendKindChanged();
    {
        const AlignLock lock{*this};
        ReplaceTimeScale(TrendKind() == TTrendKind::tkCircle ? std::make_unique<TTrendTimeScale>(this)
                                                             : std::make_unique<TLineTrendTimeScale>(this));
        if (valueScale_ != nullptr) valueScale_->TrendKindChanged();
        if (field_ != nullptr) field_->TrendKindChanged();
        UpdateValueSplitter();
    }
}

void TLineTrendView::CursorChanged(int x, int y, int flags) {
    if (field_ != nullptr) field_->InvalidateCursor(x, y, flags);
    if (valueScale_ != nullptr) valueScale_->InvalidateCursor(flags);
    if (legend_ != nullptr) legend_->InvalidateValueColumns();
}

void TLineTrendView::ApplyScale() {
    {
        const AlignLock lock{*this};
        if (legend_ != nullptr) legend_->ApplyScale();
        if (legendSplitter_ != nullptr) legendSplitter_->ApplyScale();
        if (valueSplitter_ != nullptr) valueSplitter_->ApplyScale();
        if (valueScale_ != nullptr) valueScale_->ApplyScale();
        if (field_ != nullptr) field_->ApplyScale();
        UpdateChannelMapping();
        UpdateValueScaleAxis();
    }
    FitZoomRange();
}

void TLineTrendView::UpdateScale() {
    Inherited::UpdateScale();
    if (field_ == nullptr) return;
    field_->UpdateLayout();
    field_->UpdateTimeExtent();
    field_->UpdateScrollRange();
    FitZoomRange();
    TTrendScrollBar& bar = field_->ScrollBar();
    if (bar.Max() != 0 && bar.Visible()) bar.ScrollTo(TrendKind() == TTrendKind::tkVertLine ? 0 : bar.Max());
}

void TLineTrendView::Loaded() {
    Inherited::Loaded();
    ApplyScale();
    ChannelsChanged();
    GroupsChanged();
    UpdateValueScaleAxis();
}

}  // namespace velmora
