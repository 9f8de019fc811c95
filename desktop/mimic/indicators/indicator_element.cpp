#include "desktop/mimic/indicators/indicator_element.h"

#include <algorithm>
#include <cmath>

#include "desktop/designer/base/design_utils.h"
#include "desktop/mimic/actions/action_item.h"
#include "desktop/mimic/scheme/run_mode.h"
#include "desktop/mimic/scheme/scheme.h"
#include "platform/base/number_picture.h"
#include "platform/base/number_text.h"
#include "platform/components/class_builder.h"
#include "platform/controls/graphics/canvas.h"
#include "platform/controls/graphics/text_metrics.h"
#include "platform/os/cp1251.h"
#include "platform/os/numbers.h"

namespace velmora {
namespace {

constexpr double kRoundingNoise = 5e-8;
constexpr int kLabelMargin = 4;

bool Differ(double a, double b) {
    return std::fabs(a - b) > TMsCustomIndicatorElement::kValueTolerance;
}

std::string FormatLabel(const TMsCustomIndicatorElement& element, double value) {
    const double shown = value / element.ValuesScale();
    std::string text;
    try {
        text = element.ValueFormat().empty() ? FloatToStr(shown) : FormatFloat(element.ValueFormat(), shown);
    } catch (const Exception&) {
        text = FloatToStr(shown);
    }
    if (text.size() > TCustomIndicatorPaintData::kMaxLabelLength)
        text.resize(TCustomIndicatorPaintData::kMaxLabelLength);
    return text;
}

}  // namespace

int RoundAway(double value) {
    if (std::isnan(value)) return 0;
    value = std::clamp(value, -double{kCoordinateLimit}, double{kCoordinateLimit});
    const double whole = std::trunc(value);
    const int result = static_cast<int>(whole);
    if (std::fabs(value - whole) <= kRoundingNoise) return result;
    return result + (value > 0 ? 1 : -1);
}

// TMsGetIndicatorPositionExecItem

VELMORA_DESCRIBE(TMsGetIndicatorPositionExecItem) {}

void TMsGetIndicatorPositionExecItem::SetOwner(TComponent* owner) {
    if (owner == nullptr || dynamic_cast<TMsCustomIndicatorElement*>(owner) != nullptr) Inherited::SetOwner(owner);
}

// TCustomIndicatorPaintData

TTickCount TCustomIndicatorPaintData::CountTicks(const TMsCustomIndicatorElement& element, double step) {
    const double low = element.Min();
    const double high = element.Max();
    const TTickCount ends{2, low};
    if (step <= 0 || !std::isfinite(step)) return ends;
    const double estimate = (high - low) / step;
    if (!std::isfinite(estimate) || estimate > kMaxTicks) return ends;
    // The first multiple above Min and the last below Max, each by a tolerance; computed, not stepped, since a step
    // below the tolerance or lost in a large Min would step for ever.
    double first = step * std::trunc(low / step);
    if (first <= low + TMsCustomIndicatorElement::kValueTolerance)
        first += step * (std::floor((low + TMsCustomIndicatorElement::kValueTolerance - first) / step) + 1);
    double last = step * std::trunc(high / step);
    if (last >= high - TMsCustomIndicatorElement::kValueTolerance)
        last -= step * (std::floor((last - (high - TMsCustomIndicatorElement::kValueTolerance)) / step) + 1);
    const double inner = (last - first) / step + 1;
    const int count = inner <= 0 ? 2 : 2 + RoundAway(inner);
    if (count > kMaxTicks) return ends;
    return {count, count > 2 ? first : low};
}

void TCustomIndicatorPaintData::BuildLabels(const TMsCustomIndicatorElement& element, TIndicatorLabels& labels,
                                            double majorFirst, int count) {
    labels.firstValue = majorFirst;
    labels.items.assign(std::max(count, 0), {});
    labels.width = labels.height = 0;
    if (labels.items.empty()) return;
    const int margin = element.ScaleRound(kLabelMargin);
    const TFontMetrics& metrics = FontMetrics(element.ScaledFont());
    labels.height = metrics.TextExtent("Wq").height + 2 * margin;
    auto& items = labels.items;
    switch (element.LabelShow()) {
        case TLabelShow::lsLabel:
            items.front().text = element.ValueMinMark().substr(0, kMaxLabelLength);
            items.back().text = element.ValueMaxMark().substr(0, kMaxLabelLength);
            break;
        case TLabelShow::lsNone: break;
        default: {
            items.front().text = FormatLabel(element, element.Min());
            items.back().text = FormatLabel(element, element.Max());
            if (element.LabelShow() != TLabelShow::lsMajorAll) break;
            const double step = element.Ticks(TMsCustomIndicatorElement::TickKind::Major).step;
            for (int j = 1; j + 1 < count; ++j) items[j].text = FormatLabel(element, majorFirst + (j - 1) * step);
        }
    }
    int widest = 0;
    for (const TIndicatorLabel& label : items) widest = std::max(widest, metrics.TextWidth(label.text));
    labels.width = widest + 2 * margin;
}

TTickLengths TCustomIndicatorPaintData::GetScaledTickLengths(const TMsCustomIndicatorElement& element) {
    using enum TMsCustomIndicatorElement::TickKind;
    return {element.ScaleRound(element.Ticks(SubMinor).length), element.ScaleRound(element.Ticks(Minor).length),
            element.ScaleRound(element.Ticks(Major).length)};
}

void TCustomIndicatorPaintData::GetTickExtents(const TMsCustomIndicatorElement& element, int& thick, int& thin) {
    using enum TMsCustomIndicatorElement::TickKind;
    const TTickLengths lengths = GetScaledTickLengths(element);
    const int all[] = {lengths.subMinor, lengths.minor, lengths.major};
    thick = thin = 0;
    if (element.ShowZones()) {
        thick = *std::max_element(std::begin(all), std::end(all));
        thin = *std::min_element(std::begin(all), std::end(all));
    } else if (element.TicksShown()) {
        int shown[3];
        for (int i = 0; i < 3; ++i) shown[i] = element.Ticks(static_cast<decltype(SubMinor)>(i)).visible ? all[i] : 0;
        thick = *std::max_element(std::begin(shown), std::end(shown));
        thin = *std::min_element(std::begin(shown), std::end(shown));
    }
}

int TCustomIndicatorPaintData::GetFrameAllowance(const TMsCustomIndicatorElement& element) {
    const int allowance = element.FrameBorderWidth() + element.Spacing();
    if (element.Scale() == 1) return allowance;
    return std::max(element.ScaleRound(allowance), 1);
}

TRect TCustomIndicatorPaintData::GetInnerRect(const TMsCustomIndicatorElement& element) {
    const int allowance = element.FrameBorderWidth() + element.Spacing();
    const TRect orig = element.OrigSize().OrigRect();
    const TRect inner = TRect{0, 0, orig.Width(), orig.Height()}.Inflated(-allowance, -allowance);
    if (element.Scale() == 1) return inner;
    return {element.ScaleRound(inner.left), element.ScaleRound(inner.top), element.ScaleRound(inner.right),
            element.ScaleRound(inner.bottom)};
}

// TMsCustomIndicatorElement

TMsCustomIndicatorElement::TMsCustomIndicatorElement() {
    SetParentColor(true);
    zones_.onChange = [this] { Rebuild(); };
    unitsFont_.OnChange = [this](TObject&) {
        if (!Reading()) Rebuild();
    };
    positionConditions_.SetOwner(this);
    positionConditions_.OnApplyValue = [this](TVelCustomGetStateExecItem&, TComponent&) { OnConditionValue(); };
}

TMsCustomIndicatorElement::~TMsCustomIndicatorElement() = default;

void TMsCustomIndicatorElement::Init() {
    Inherited::Init();
    paintData_ = CreatePaintData();
    InitStyleSlots();
    SetDefaultSize();
    zones_.SetRangeMax(max_);
    zones_.SetRangeMin(min_);
}

void TMsCustomIndicatorElement::SetDefaultSize() {
    SetDefaultRect(TRect::At({Left(), Top()}, {101, 101}), true);
}

int TMsCustomIndicatorElement::ScaleAtLeast1(int value) const {
    const int scaled = ScaleRound(value);
    return scaled < 2 ? 1 : scaled;
}

int TMsCustomIndicatorElement::FrameBorderWidth() const {
    return GetFrameType() != TIndicatorBorder::ibNone ? frameWidth_ : 0;
}

// Range and value

void TMsCustomIndicatorElement::SetMax(double value) {
    if (!std::isfinite(value)) return;
    if (Reading()) {
        max_ = value;
        return;
    }
    value = std::max(value, min_);
    if (!Differ(value, max_)) return;
    max_ = value;
    zones_.SetRangeMax(value);
    position_ = std::clamp(position_, min_, max_);
    Rebuild();
}

void TMsCustomIndicatorElement::SetMin(double value) {
    if (!std::isfinite(value)) return;
    if (Reading()) {
        min_ = value;
        return;
    }
    value = std::min(value, max_);
    if (!Differ(value, min_)) return;
    min_ = value;
    zones_.SetRangeMin(value);
    position_ = std::clamp(position_, min_, max_);
    Rebuild();
}

void TMsCustomIndicatorElement::SetPosition(double value) {
    if (std::isnan(value)) return;
    if (Reading()) {
        position_ = value;
        return;
    }
    value = std::clamp(value, min_, max_);
    if (!Differ(value, position_)) return;
    position_ = value;
    PositionChanged();
}

void TMsCustomIndicatorElement::Loaded() {
    Inherited::Loaded();
    inLoaded_ = true;
    // The range arrives after the zones and is read as stored; only now are the two put in order.
    if (max_ < min_) max_ = min_;
    zones_.ReplayStoredBounds(min_, max_);
    position_ = std::clamp(position_, min_, max_);
    Rebuild();
    inLoaded_ = false;
}

void TMsCustomIndicatorElement::SetSpacing(int value) {
    if (Reading()) {
        spacing_ = value;
        return;
    }
    if (value < 0) return;
    ChangeAnd(spacing_, value, &TMsCustomIndicatorElement::Rebuild);
}

void TMsCustomIndicatorElement::SetZones(const TIndicatorZones& zones) {
    if (Reading() || &zones == &zones_) return;
    zones_.Assign(zones);
    Rebuild();
}

void TMsCustomIndicatorElement::SetShowZones(bool show) {
    ChangeAnd(showZones_, show, &TMsCustomIndicatorElement::Rebuild);
}

void TMsCustomIndicatorElement::SetShowUnits(bool show) {
    ChangeAnd(showUnits_, show, &TMsCustomIndicatorElement::Rebuild);
}

void TMsCustomIndicatorElement::SetUnits(std::string_view units) {
    ChangeAnd(units_, std::string{units}, &TMsCustomIndicatorElement::Rebuild);
}

void TMsCustomIndicatorElement::SetUnitsPlace(TUnitsPlace place) {
    ChangeAnd(unitsPlace_, place, &TMsCustomIndicatorElement::Rebuild);
}

void TMsCustomIndicatorElement::SetUnitsOffset(int offset) {
    if (Reading()) {
        unitsOffset_ = offset;
        return;
    }
    if (offset == unitsOffset_) return;
    unitsOffset_ = offset;
    unitsPlace_ = TUnitsPlace::upUserDefined;
    Rebuild();
}

void TMsCustomIndicatorElement::SetFillColor(TColor color) {
    ChangeAnd(fillColor_, color, &TMsCustomIndicatorElement::Redraw);
}

void TMsCustomIndicatorElement::SetBackImageId(std::int32_t id) {
    ChangeAnd(backImageId_, id, &TMsCustomIndicatorElement::Redraw);
}

void TMsCustomIndicatorElement::SetBackImageStyle(TIndicatorImageStyle style) {
    ChangeAnd(backImageStyle_, style, &TMsCustomIndicatorElement::Redraw);
}

void TMsCustomIndicatorElement::SetFrameColor(TColor color) {
    ChangeAnd(frameColor_, color, &TMsCustomIndicatorElement::Redraw);
}

void TMsCustomIndicatorElement::SetFrameWidth(int width) {
    if (Reading()) {
        frameWidth_ = width;
        return;
    }
    ChangeAnd(frameWidth_, std::max(width, 1), &TMsCustomIndicatorElement::Rebuild);
}

void TMsCustomIndicatorElement::SetFrameCurvature(int curvature) {
    ChangeAnd(frameCurvature_, std::max(curvature, 0), &TMsCustomIndicatorElement::Redraw);
}

void TMsCustomIndicatorElement::SetShowAxis(bool show) {
    ChangeAnd(showAxis_, show, &TMsCustomIndicatorElement::Redraw);
}

void TMsCustomIndicatorElement::SetAxisWidth(int width) {
    ChangeAnd(axisWidth_, std::max(width, 1), &TMsCustomIndicatorElement::Redraw);
}

void TMsCustomIndicatorElement::SetAxisColor(TColor color) {
    ChangeAnd(axisColor_, color, &TMsCustomIndicatorElement::Redraw);
}

void TMsCustomIndicatorElement::SetShowTicks(bool show) {
    ChangeAnd(showTicks_, show, &TMsCustomIndicatorElement::Rebuild);
}

void TMsCustomIndicatorElement::SetTickPlace(TIndicatorTickPlace place) {
    ChangeAnd(tickPlace_, place, &TMsCustomIndicatorElement::Rebuild);
}

void TMsCustomIndicatorElement::SetTickStep(TickKind kind, double step) {
    TickSettings& tick = ticks_[static_cast<int>(kind)];
    if (Reading() && kind != TickKind::Minor) {
        tick.step = step;
        return;
    }
    if (!(step > 0) || !std::isfinite(step) || !Differ(step, tick.step)) return;
    tick.step = step;
    if (!Reading()) Rebuild();
}

void TMsCustomIndicatorElement::SetTickLength(TickKind kind, int length) {
    TickSettings& tick = ticks_[static_cast<int>(kind)];
    if (Reading() && kind != TickKind::Minor) {
        tick.length = length;
        return;
    }
    if (length < 0) return;
    ChangeAnd(tick.length, length, &TMsCustomIndicatorElement::Rebuild);
}

void TMsCustomIndicatorElement::SetTickWidth(TickKind kind, int width) {
    TickSettings& tick = ticks_[static_cast<int>(kind)];
    if (Reading() && kind == TickKind::SubMinor) {
        tick.width = width;
        return;
    }
    if (width < 1) return;
    ChangeAnd(tick.width, width, &TMsCustomIndicatorElement::Redraw);
}

void TMsCustomIndicatorElement::SetTickVisible(TickKind kind, bool visible) {
    ChangeAnd(ticks_[static_cast<int>(kind)].visible, visible, &TMsCustomIndicatorElement::Rebuild);
}

void TMsCustomIndicatorElement::SetShowValues(bool show) {
    ChangeAnd(showValues_, show, &TMsCustomIndicatorElement::Rebuild);
}

void TMsCustomIndicatorElement::SetValueFormat(std::string_view format) {
    ChangeAnd(valueFormat_, std::string{format}, &TMsCustomIndicatorElement::Rebuild);
}

void TMsCustomIndicatorElement::SetValuesScale(double scale) {
    if (Reading()) {
        valuesScale_ = scale;
        return;
    }
    if (!(scale > kValueTolerance) || !std::isfinite(scale)) return;
    double result = 1;
    if (scale != 1) result = std::pow(10.0, RoundAway(std::log10(scale)));
    if (result == valuesScale_) return;
    valuesScale_ = result;
    Rebuild();
}

void TMsCustomIndicatorElement::SetValueMinMark(std::string_view mark) {
    ChangeAnd(valueMinMark_, std::string{mark}, &TMsCustomIndicatorElement::Rebuild);
}

void TMsCustomIndicatorElement::SetValueMaxMark(std::string_view mark) {
    ChangeAnd(valueMaxMark_, std::string{mark}, &TMsCustomIndicatorElement::Rebuild);
}

void TMsCustomIndicatorElement::SetLabelShow(TLabelShow show) {
    ChangeAnd(labelShow_, show, &TMsCustomIndicatorElement::Rebuild);
}

void TMsCustomIndicatorElement::SetShowBlind(bool show) {
    ChangeAnd(showBlind_, show, &TMsCustomIndicatorElement::Rebuild);
}

void TMsCustomIndicatorElement::SetBlindStyle(TBlindStyle style) {
    ChangeAnd(blindStyle_, style, &TMsCustomIndicatorElement::Rebuild);
}

void TMsCustomIndicatorElement::SetBlindFillColor(TColor color) {
    ChangeAnd(blindFillColor_, color, &TMsCustomIndicatorElement::Redraw);
}

void TMsCustomIndicatorElement::SetBlindShowFrame(bool show) {
    ChangeAnd(blindShowFrame_, show, &TMsCustomIndicatorElement::Redraw);
}

namespace {

// The user's blind size: raised to 0, and the blind becomes user-defined.
void SetBlindSize(TMsCustomIndicatorElement& element, int& field, int size, TBlindStyle& style, bool loading) {
    if (loading) {
        field = size;
        return;
    }
    size = std::max(size, 0);
    if (size == field) return;
    field = size;
    style = TBlindStyle::bsUser;
    element.Rebuild();
}

}  // namespace

void TMsCustomIndicatorElement::SetBlindWallViewSize(int size) {
    SetBlindSize(*this, blindWallViewSize_, size, blindStyle_, Reading());
}

void TMsCustomIndicatorElement::SetBlindCircleRadius(int radius) {
    SetBlindSize(*this, blindCircleRadius_, radius, blindStyle_, Reading());
}

void TMsCustomIndicatorElement::SetBlindCircleViewSize(int size) {
    SetBlindSize(*this, blindCircleViewSize_, size, blindStyle_, Reading());
}

void TMsCustomIndicatorElement::StoreComputedSizes(std::optional<int> unitsOffset, std::optional<int> wall,
                                                   std::optional<int> circleRadius, std::optional<int> circleView) {
    if (unitsOffset) unitsOffset_ = *unitsOffset;
    if (wall) blindWallViewSize_ = *wall;
    if (circleRadius) blindCircleRadius_ = *circleRadius;
    if (circleView) blindCircleViewSize_ = *circleView;
}

// Styles

void TMsCustomIndicatorElement::InitStyleSlots() {
    registered_.clear();
    for (TStyleSlot* const slot : {&axisSlot_, &colorSlot_, &deviceSlot_, &frameSlot_, &ticksSlot_, &valueSlot_}) {
        *slot = {};
    }
}

void TMsCustomIndicatorElement::Register(TStyleSlot& slot, int listId) {
    slot.list = IndicatorStyleList(listId);
    if (slot.list != nullptr) registered_.push_back(&slot);
}

void TMsCustomIndicatorElement::ApplyStyles() {
    for (TStyleSlot* const slot : registered_) slot->index = slot->list->Detect(*this);
}

void TMsCustomIndicatorElement::SelectStyle(TStyleSlot& slot, int id) {
    if (Reading()) {
        slot.index = id;
        return;
    }
    if (id == slot.index || slot.list == nullptr) return;
    if (id == 0) {
        slot.index = 0;
    } else {
        const int at = slot.list->IndexOfId(id);
        if (at < 0) {
            ApplyStyles();
            return;
        }
        slot.index = id;
        slot.list->GetItem(at).apply(*this);
    }
    ApplyStyles();
    Invalidate();
}

// Refresh levels

void TMsCustomIndicatorElement::UpdateGeometry() {
    if (Reading() || !paintData_) return;
    paintData_->Build(*this);
    ApplyStyles();
}

void TMsCustomIndicatorElement::Redraw() {
    ApplyStyles();
    Invalidate();
}

void TMsCustomIndicatorElement::Rebuild() {
    UpdateGeometry();
    Invalidate();
}

void TMsCustomIndicatorElement::Invalidate() {
    ++invalidations_;
    Inherited::Invalidate();
}

void TMsCustomIndicatorElement::FontChanged() {
    UpdateGeometry();
    Inherited::FontChanged();
}

void TMsCustomIndicatorElement::ColorChanged() {
    ApplyStyles();
    Inherited::ColorChanged();
}

void TMsCustomIndicatorElement::UpdateScale() {
    Inherited::UpdateScale();
    zones_.CheckAutoFill();
}

// Painting

void TMsCustomIndicatorElement::Paint(TCanvas& canvas) {
    PaintAll(canvas);
}

TRectF TMsCustomIndicatorElement::FrameRect(const TRect& client, int width) const {
    TRectF rect{static_cast<float>(client.left), static_cast<float>(client.top), static_cast<float>(client.right - 1),
                static_cast<float>(client.bottom - 1)};
    if (width > 1) {
        const auto inset = static_cast<float>(width / 2);
        rect = {rect.left + inset, rect.top + inset, rect.right - inset, rect.bottom - inset};
    }
    return rect;
}

void TMsCustomIndicatorElement::PaintBackground(TCanvas& canvas) {
    const TRect client = ClientRect();
    canvas.FillRect(client, Color());
    const int w = ScaleAtLeast1(frameWidth_);
    const int c = ScaleAtLeast1(frameCurvature_);
    const TCanvas::InkScope ink{canvas};
    canvas.brush = {.color = fillColor_};
    canvas.pen = kNoPen;
    switch (GetFrameType()) {
        case TIndicatorBorder::ibFlatRound: {
            const auto inset = static_cast<float>(w / 2);
            canvas.SmoothRoundRect(
                {client.left + inset, client.top + inset, client.right - 1 - inset, client.bottom - 1 - inset},
                {static_cast<float>(c), static_cast<float>(c)});
            break;
        }
        case TIndicatorBorder::ibCircle: canvas.SmoothEllipse(FrameRect(client, w)); break;
        default: canvas.FillRect(client, fillColor_);
    }
}

void TMsCustomIndicatorElement::PaintFrame(TCanvas& canvas) {
    const TIndicatorBorder type = GetFrameType();
    if (type == TIndicatorBorder::ibNone) return;
    const int w = ScaleAtLeast1(frameWidth_);
    const int c = ScaleAtLeast1(frameCurvature_);
    const TCanvas::InkScope ink{canvas};
    canvas.pen = {.color = frameColor_, .width = w, .cap = TPenCap::Square, .join = TPenJoin::Miter};
    canvas.brush = kNoBrush;
    const TRectF rect = FrameRect(ClientRect(), w);
    switch (type) {
        case TIndicatorBorder::ibFlat: canvas.SmoothRectangle(rect); break;
        case TIndicatorBorder::ibFlatRound:
            canvas.SmoothRoundRect(rect, {static_cast<float>(c), static_cast<float>(c)});
            break;
        default: canvas.SmoothEllipse(rect);
    }
}

TPath TMsCustomIndicatorElement::FrameRegion(const TRect& rect, bool inner) const {
    const TIndicatorBorder type = GetFrameType();
    const int w = ScaleAtLeast1(frameWidth_);
    const int c = ScaleAtLeast1(frameCurvature_);
    TRectF area{static_cast<float>(rect.left), static_cast<float>(rect.top), static_cast<float>(rect.right),
                static_cast<float>(rect.bottom)};
    if (inner && type != TIndicatorBorder::ibNone && w > 1) {
        area = {area.left + w / 2, area.top + w / 2, area.right - (w - w / 2), area.bottom - (w - w / 2)};
    }
    TPath path;
    if (type == TIndicatorBorder::ibFlatRound) {
        path.AddRoundRect(area, {static_cast<float>(c), static_cast<float>(c)});
    } else if (type != TIndicatorBorder::ibCircle) {
        path.AddRect(area);
    }
    return path;
}

void TMsCustomIndicatorElement::PaintBlindOutline(TCanvas& canvas) {
    if (!showBlind_) return;
    const TPen pen{.color = frameColor_, .width = ScaleAtLeast1(frameWidth_)};
    PaintBlind(canvas, pen);
}

// Run time

void TMsCustomIndicatorElement::Prepare() {
    blocked_ = true;
    TCustomScheme* const scheme = FindOwnerScheme(this);
    if (!IsRunTime() || scheme == nullptr) return;
    positionConditions_.Prepare();
    blocked_ = positionConditions_.ConfigError() && positionConditions_.DisableOwnerOnConfigError();
    SetEnabled(!blocked_);
    if (blocked_) scheme->LogWarningFmt("Индикатор \"%s\" БЛОКИРОВАН"_cp, SchemeNamePath(*this));
}

bool TMsCustomIndicatorElement::WantsRefresh() {
    return IsRunTime() && !blocked_ && FindOwnerScheme(this) != nullptr;
}

void TMsCustomIndicatorElement::Refresh() {
    if (blocked_ || positionConditions_.ConfigError()) return;
    positionConditions_.Refresh();
}

void TMsCustomIndicatorElement::OnConditionValue() {
    const auto value = positionConditions_.GetSourceValue();
    if (!value) return;
    if (const auto number = BasicValueToFloat(value->type, value->value)) SetPosition(*number);
}

void TMsCustomIndicatorElement::AddHint(TStringList& lines) {
    if (IsDesignTime()) {
        AddElementHint(lines, *this, ContextMenu(), "Индикатор"_cp);
        AddConditionHint(lines, &positionConditions_, true);
    } else {
        AddConditionSourceHint(FindOwnerScheme(this), positionConditions_, lines);
    }
}

void TMsCustomIndicatorElement::RemapObjectIds(TMediaKind kind, const TStringList& map) {
    if (kind == TMediaKind::Image) SetBackImageId(RemapId(backImageId_, map));
}

TElementParamKinds TMsCustomIndicatorElement::GetParamKinds() {
    return Inherited::GetParamKinds() | param_kind::kFont | param_kind::kColorZones | param_kind::kCurrentValue;
}

TElementParamKinds TMsCustomIndicatorElement::GetParamKinds2() {
    return param_kind::kCurrentValue;
}

bool TMsCustomIndicatorElement::GetParam(std::any& value, TElementParamKinds kind) {
    if (kind == param_kind::kColorZones) {
        auto* const target = std::any_cast<TIndicatorZones*>(&value);
        if (target == nullptr || *target == nullptr) return false;
        (*target)->Assign(zones_);
        return true;
    }
    if (kind == param_kind::kCurrentValue) {
        value = static_cast<TVelCustomGetStateExecItem*>(&positionConditions_);
        return true;
    }
    return Inherited::GetParam(value, kind);
}

bool TMsCustomIndicatorElement::SetParam(const std::any& value, TElementParamKinds kind) {
    if (kind == param_kind::kColorZones) {
        const auto* const zones = std::any_cast<const TIndicatorZones*>(&value);
        if (zones == nullptr || *zones == nullptr) return false;
        SetZones(**zones);
        return true;
    }
    return Inherited::SetParam(value, kind);
}

VELMORA_DESCRIBE(TMsCustomIndicatorElement) {
    using T = TMsCustomIndicatorElement;
    using enum TMsCustomIndicatorElement::TickKind;
    c.Object(
        "Zones", [](T& e) -> TIndicatorZones& { return e.Zones(); }, &T::SetZones);
    struct TickNames {
        TickKind kind;
        std::string_view step, length, width, visible;
        double defaultStep;
        int defaultLength, defaultWidth;
    };
    static constexpr TickNames kTicks[] = {
        {SubMinor, "SubMinorTickStep", "SubMinorTickLength", "SubMinorTickWidth", "SubMinorTickVisible", 5, 5, 1},
        {Minor, "MinorTickStep", "MinorTickLength", "MinorTickWidth", "MinorTickVisible", 10, 10, 1},
        {Major, "MajorTickStep", "MajorTickLength", "MajorTickWidth", "MajorTickVisible", 20, 15, 2},
    };
    for (const TickNames& t : kTicks) {
        const TickKind kind = t.kind;
        c.Property(
             t.step, [kind](T& e) { return e.Ticks(kind).step; },
             [kind](T& e, double value) { e.SetTickStep(kind, value); })
            .DefaultFrom([step = t.defaultStep](T&) { return step; });
        c.Property(
             t.length, [kind](T& e) { return e.Ticks(kind).length; },
             [kind](T& e, int value) { e.SetTickLength(kind, value); })
            .Default(t.defaultLength);
        c.Property(
             t.width, [kind](T& e) { return e.Ticks(kind).width; },
             [kind](T& e, int value) { e.SetTickWidth(kind, value); })
            .Default(t.defaultWidth);
        c.Property(
             t.visible, [kind](T& e) { return e.Ticks(kind).visible; },
             [kind](T& e, bool value) { e.SetTickVisible(kind, value); })
            .Default(true);
    }
}

}  // namespace velmora
