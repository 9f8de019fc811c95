#include "desktop/mimic/ranges/track_bar.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "desktop/designer/base/design_utils.h"
#include "desktop/mimic/scheme/run_mode.h"
#include "desktop/mimic/scheme/scheme.h"
#include "platform/components/class_builder.h"
#include "platform/controls/graphics/canvas.h"
#include "platform/controls/graphics/parts.h"
#include "platform/controls/published.h"
#include "platform/os/cp1251.h"

namespace velmora {
namespace {

// The thumb without a visual style, and the margins around the channel, in unscaled pixels.
constexpr int kThumbLength = 11;
constexpr int kThumbBreadth = 19;
constexpr int kMargin = 6;
constexpr double kStepTolerance = 1e-5;
// Fractions of the path beyond this are drawn at its end: a position far out of the range stays within reach.
constexpr double kFarOut = 1e4;

constexpr std::string_view kIncrease = "Ползунок \"%s\" УВЕЛИЧЕНИЕ текущего значения"_cp;
constexpr std::string_view kDecrease = "Ползунок \"%s\" УМЕНЬШЕНИЕ текущегозначения"_cp;
constexpr std::string_view kAutoIncrease = "Ползунок \"%s\" автоматическое УВЕЛИЧЕНИЕ текущего значения"_cp;
constexpr std::string_view kAutoDecrease = "Ползунок \"%s\" автоматическое УМЕНЬШЕНИЕ текущего значения"_cp;
constexpr std::string_view kToMaximum = "Ползунок \"%s\" установка значения в МАКСИМУМ"_cp;
constexpr std::string_view kToMinimum = "Ползунок \"%s\" установка значения в МИНИМУМ"_cp;

bool DecreaseKey(TKey key) {
    return key == TKey::PageDown || key == TKey::Left || key == TKey::Down;
}

bool IncreaseKey(TKey key) {
    return key == TKey::PageUp || key == TKey::Up || key == TKey::Right;
}

bool RangeKey(TKey key) {
    return DecreaseKey(key) || IncreaseKey(key) || key == TKey::End || key == TKey::Home;
}

// Round-away of a coordinate held far beyond any screen, so that a huge stored size cannot overflow.
int Rounded(double value) {
    constexpr double kFarthest = 1e8;
    return std::isnan(value) ? 0 : RoundOutward(std::clamp(value, -kFarthest, kFarthest));
}

// Where a value lies between the ends of the range, computed by halves so that a huge range cannot overflow.
double Fraction(double value, double low, double high) {
    const double span = high / 2 - low / 2;
    if (span == 0) return 0;
    const double fraction = (value / 2 - low / 2) / span;
    return std::isfinite(fraction) ? std::clamp(fraction, -kFarOut, kFarOut) : 0;
}

std::shared_ptr<const TBitmap> PressedPattern(TColor color) {
    auto pattern = std::make_shared<TBitmap>(2, 2);
    pattern->SetPixel(0, 0, ToPixel(clBtnHighlight));
    pattern->SetPixel(1, 1, ToPixel(clBtnHighlight));
    pattern->SetPixel(0, 1, ToPixel(color));
    pattern->SetPixel(1, 0, ToPixel(color));
    return pattern;
}

}  // namespace

VELMORA_DESCRIBE(TMsTrackBar) {
    using T = TMsTrackBar;
    c.Property("AlignSliderByTicks", &T::AlignSliderByTicks, &T::SetAlignSliderByTicks).Default(true);
    publish::Color(c).Default(clWindow);
    publish::Enabled(c);
    c.Redeclare("Orient").Default(TOrient::oHorz);
    publish::ParentBackground(c).Default(true);
    c.Property("SliderVisible", &T::SliderVisible, &T::SetSliderVisible).Default(true);
    c.Property("TickSize", &T::TickSize, &T::SetTickSize).Default(5);
    c.Property("TickSide", &T::TickSide, &T::SetTickSide).Default(TTickSide::tsBottomRight);
    c.Property("ThumbSize", &T::ThumbSize, &T::SetThumbSize).Default(11);
    c.Property("TickStepStr", &T::TickStepStr, &T::SetTickStepStr).DefaultFrom([](T&) {
        return BasicValueToStoredText(TBasicType::Lreal, TBasicValue::FromFloat64(10));
    });
}

TMsTrackBar::TMsTrackBar() {
    Inherited::SetOrient(TOrient::oHorz);
    SetTabStop(true);
    SetParentBackground(true);
    SetUseParentFont(false);
}

void TMsTrackBar::Init() {
    Inherited::Init();
    SetDefaultRect(TRect::At({Left(), Top()}, {150, 45}), true);
}

void TMsTrackBar::SetSliderVisible(bool visible) {
    if (visible == sliderVisible_) return;
    sliderVisible_ = visible;
    SetChanged(true);
    Invalidate();
}

void TMsTrackBar::SetThumbSize(int size) {
    if (size < 1 || size == thumbSize_) return;
    thumbSize_ = size;
    UpdateLayout();
    SetChanged(true);
    Invalidate();
}

void TMsTrackBar::SetTickSide(TTickSide side) {
    if (side == tickSide_) return;
    tickSide_ = side;
    UpdateLayout();
    SetChanged(true);
    Invalidate();
}

void TMsTrackBar::SetTickSize(int size) {
    if (size < 0 || size == tickSize_) return;
    tickSize_ = size;
    UpdateLayout();
    SetChanged(true);
    Invalidate();
}

std::string TMsTrackBar::TickStepStr() const {
    const TBasicType type = DiapasonTypeNo();
    return BasicValueToStoredText(type, ConvertLRealToBasicValue(type, tickStep_).value_or(TBasicValue{}));
}

void TMsTrackBar::SetTickStepStr(std::string_view text) {
    std::optional<TBasicValue> value;
    try {
        value = StoredTextToBasicValue(DiapasonTypeNo(), text);
    } catch (const Exception&) {
        return;
    }
    if (!value) return;
    const double step = BasicValueToFloat(DiapasonTypeNo(), *value).value_or(0);
    if (std::isnan(step) || step == tickStep_) return;
    tickStep_ = step;
    SetChanged(true);
    Invalidate();
}

double TMsTrackBar::TickStep() const {
    const TBasicType type = DiapasonTypeNo();
    const double step = AsDouble(ConvertLRealToBasicValue(type, tickStep_).value_or(TBasicValue{}));
    return std::isfinite(step) && step > 0 ? step : 0;
}

int TMsTrackBar::Scaled(int value) const {
    return Rounded(value * OrigSize().Scale());
}

void TMsTrackBar::ScaleHook() {
    Inherited::ScaleHook();
    UpdateLayout();
}

int TMsTrackBar::CentreOf(double value, bool limited) const {
    const TRect& a = origBandA_;
    const double fraction = Fraction(value, AsDouble(Minimum()), AsDouble(Maximum()));
    if (Orient() == TOrient::oHorz) {
        const int centre = Rounded(a.left + static_cast<double>(a.right - a.left) * fraction);
        return limited ? std::clamp(centre, a.left, a.right) : centre;
    }
    const int centre = Rounded(a.bottom - static_cast<double>(a.bottom - a.top) * fraction);
    return limited ? std::clamp(centre, a.top, a.bottom) : centre;
}

void TMsTrackBar::UpdateLayout() {
    // Sizes far beyond any screen are held there, so that the sums below cannot overflow.
    constexpr int kLargest = 100'000'000;
    const TRect& orig = OrigSize().OrigRect();
    const int w = std::min(orig.Width(), kLargest);
    const int h = std::min(orig.Height(), kLargest);
    const bool horizontal = Orient() == TOrient::oHorz;
    const int t = horizontal ? kThumbLength : kThumbBreadth;
    const int q = horizontal ? kThumbBreadth : kThumbLength;
    const int s = std::min(thumbSize_, kLargest);
    const bool before = tickSide_ == TTickSide::tsTopLeft || tickSide_ == TTickSide::tsBoth;
    const bool after = tickSide_ == TTickSide::tsBottomRight || tickSide_ == TTickSide::tsBoth;
    const int ka = before ? std::min(tickSize_, kLargest) : 0;
    const int kb = after ? std::min(tickSize_, kLargest) : 0;
    TRect a, channel, track, b;
    if (horizontal) {
        const int minimum = t + 12;
        a.left = t / 2 + kMargin;
        a.top = kMargin;
        a.right = std::max(a.left, w - (t - t / 2) - kMargin);
        a.bottom = kMargin + ka;
        channel = {kMargin, a.bottom, std::max(w - kMargin, kMargin + minimum), a.bottom + std::max(s, q) + kMargin};
        track.left = kMargin;
        track.right = channel.right;
        track.top = channel.top + (std::max(s, q) + kMargin) / 2 - s / 2;
        track.bottom = track.top + s;
        b = {a.left, channel.bottom, a.right, channel.bottom + kb};
    } else {
        const int minimum = q + 12;
        a.left = kMargin;
        a.top = q / 2 + kMargin;
        a.right = kMargin + ka;
        a.bottom = std::max(a.top, h - (q - q / 2) - kMargin);
        channel = {a.right, kMargin, a.right + std::max(s, t) + kMargin, std::max(h - kMargin, kMargin + minimum)};
        const int middle = channel.left + (channel.right - channel.left) / 2;
        track = {middle - s / 2, channel.top, middle + s - s / 2, channel.bottom};
        b = {channel.right, a.top, channel.right + kb, a.bottom};
    }
    const auto scaled = [&](const TRect& r) {
        return TRect{Scaled(r.left), Scaled(r.top), Scaled(r.right), Scaled(r.bottom)};
    };
    origBandA_ = a;
    bandA_ = scaled(a);
    channel_ = scaled(channel);
    track_ = scaled(track);
    bandB_ = scaled(b);
    const double shown = AsDouble(state_ == ThumbState::Pressed && pressed_ ? dragValue_ : Position());
    const int along = CentreOf(shown, IsRunTime());
    TPoint centre = horizontal ? TPoint{along, channel.top + (channel.bottom - channel.top) / 2}
                               : TPoint{channel.left + (channel.right - channel.left) / 2, along};
    thumb_ = scaled(TRect::At({centre.x - t / 2, centre.y - q / 2}, {t, q}));
}

TBasicValue TMsTrackBar::ValueAt(TPoint point) const {
    const double low = AsDouble(Minimum());
    const double high = AsDouble(Maximum());
    if (CompareBasicValues(DiapasonTypeNo(), Minimum(), Maximum()) == 0) return Minimum();
    double fraction = 0;
    if (Orient() == TOrient::oHorz) {
        const int span = channel_.right - channel_.left;
        fraction = span != 0 ? static_cast<double>(point.x - channel_.left) / span : 0;
    } else {
        const int span = channel_.bottom - channel_.top;
        fraction = span != 0 ? 1 - static_cast<double>(point.y - channel_.top) / span : 0;
    }
    // Weighted, not low + fraction * (high - low), which overflows for a range of the whole double.
    double value = low * (1 - fraction) + high * fraction;
    if (!std::isfinite(value)) return Minimum();
    const double step = TickStep();
    if (alignSliderByTicks_ && step > kStepTolerance) {
        const double snapped = std::nearbyint(value / step) * step;
        if (value > high) {
            value = high;
        } else if (value < low) {
            value = low;
        } else {
            value = value > snapped + step / 2 ? snapped + step : snapped;
        }
    }
    return FromDouble(value);
}

std::vector<double> TMsTrackBar::TickValues() const {
    const double step = TickStep();
    if (step <= kStepTolerance) return {};
    const double low = AsDouble(Minimum());
    const double high = AsDouble(Maximum());
    const double count = (high / 2 - low / 2) / step * 2;
    if (!std::isfinite(count) || count > kMaxTicks) return {low, high};
    std::vector<double> values{low};
    double previous = low;
    for (int k = 1; k <= kMaxTicks; ++k) {
        const double value = low + k * step;
        // A step lost in a large minimum would never get there.
        if (value >= high || value <= previous) break;
        values.push_back(value);
        previous = value;
    }
    values.push_back(high);
    return values;
}

void TMsTrackBar::ApplyPositionCondition() {
    if (Dragging() && !AutoInc()) return;
    Inherited::ApplyPositionCondition();
}

void TMsTrackBar::ChangeState(ThumbState state) {
    if (state == state_) return;
    state_ = state;
    Invalidate();
}

void TMsTrackBar::SetFocused(bool focused) {
    Inherited::SetFocused(focused);
    if (focused && state_ == ThumbState::Pressed) return;
    ChangeState(focused ? ThumbState::Focused : ThumbState::Normal);
}

void TMsTrackBar::AbandonPress() {
    const bool held = pressed_ || heldKey_ != TKey::None || state_ == ThumbState::Pressed;
    StopAutoInc();
    pressed_ = false;
    heldKey_ = TKey::None;
    keyDirection_ = KeyDirection::None;
    HideTip();
    if (!held) return;
    if (state_ == ThumbState::Pressed) state_ = RestingState();
    UpdateLayout();
    Invalidate();
}

void TMsTrackBar::UpdateToolTip() {
    const bool dragged = state_ == ThumbState::Pressed && pressed_;
    const TPoint centre{thumb_.left + thumb_.Width() / 2, thumb_.top + thumb_.Height() / 2};
    const bool before = PositionToolTip() == TToolTipPlace::ttpLeft || PositionToolTip() == TToolTipPlace::ttpTop;
    constexpr int kGap = 6;
    PlaceTip(ToolTipText(dragged ? dragValue_ : Position()), [&](TSize size) {
        if (Orient() == TOrient::oHorz) {
            return TPoint{centre.x - size.width / 2, before ? bandA_.top - kGap - size.height : bandB_.bottom + kGap};
        }
        return TPoint{before ? bandA_.left - kGap - size.width : bandB_.left + kGap, centre.y - size.height / 2};
    });
}

// Keyboard

void TMsTrackBar::RunKeyDown(TKeyEvent& event) {
    const TKey key = event.key;
    if (!RangeKey(key)) return;
    // The auto-repeat timer steps a held key; the repeats of the keyboard itself would each step again.
    if (event.repeat) {
        event.handled = heldKey_ == key;
        return;
    }
    if (state_ == ThumbState::Pressed || MouseCapture() || !Acts()) return;
    state_ = ThumbState::Pressed;
    heldKey_ = key;
    if (DecreaseKey(key) || IncreaseKey(key)) {
        lineStep_ = key != TKey::PageDown && key != TKey::PageUp;
        keyDirection_ = DecreaseKey(key) ? KeyDirection::Decrease : KeyDirection::Increase;
        StartAutoInc();
    }
    Invalidate();
    event.handled = true;
}

void TMsTrackBar::RunKeyUp(TKeyEvent& event) {
    const TKey key = event.key;
    if (!RangeKey(key)) return;
    if (key != heldKey_) {
        // The release of a press that was ended (the focus went) or never taken: it sends nothing.
        event.handled = heldKey_ == TKey::None;
        return;
    }
    StopAutoInc();
    heldKey_ = TKey::None;
    if (DecreaseKey(key) && IsSingleStep()) {
        StepAndSend(lineStep_, false, kDecrease);
    } else if (IncreaseKey(key) && IsSingleStep()) {
        StepAndSend(lineStep_, true, kIncrease);
    } else if (key == TKey::End && CompareBasicValues(DiapasonTypeNo(), Position(), Maximum()) < 0) {
        SendValue(Maximum(), kToMaximum);
    } else if (key == TKey::Home && CompareBasicValues(DiapasonTypeNo(), Position(), Minimum()) > 0) {
        SendValue(Minimum(), kToMinimum);
    }
    state_ = RestingState();
    keyDirection_ = KeyDirection::None;
    Invalidate();
    event.handled = true;
}

// Mouse

void TMsTrackBar::RunMouseDown(const TMouseEvent& event) {
    // The press that opened the context menu moves nothing.
    if (TakePopupShown() || !event.IsLeft() || !Acts() || heldKey_ != TKey::None) return;
    pressed_ = true;
    lastPoint_ = event.position;
    dragValue_ = Position();
    lastSent_ = Position();
    const TBasicValue chosen = ValueAt(event.position);
    pagingDirection_ = CompareBasicValues(DiapasonTypeNo(), chosen, Position());
    if (OverThumb(event.position)) {
        pagingTarget_ = Position();
        state_ = ThumbState::Pressed;
        ShowTip();
    } else {
        pagingTarget_ = chosen;
    }
    StartAutoInc();
    if (CanFocus()) SetFocus();
    Invalidate();
}

void TMsTrackBar::RunMouseMove(const TMouseEvent& event) {
    const TPoint point = event.position;
    if (!MouseCapture() || !pressed_) {
        if (!pressed_) ChangeState(OverThumb(point) ? ThumbState::Hot : RestingState());
        return;
    }
    const bool inside = ClientRect().Contains(point);
    const bool moved = Orient() == TOrient::oHorz ? point.x != lastPoint_.x : point.y != lastPoint_.y;
    if (inside && moved) {
        if (state_ == ThumbState::Pressed) {
            dragValue_ = ValueAt(point);
            UpdateLayout();
            UpdateToolTip();
            Invalidate();
        } else {
            pagingTarget_ = ValueAt(point);
        }
    }
    lastPoint_ = point;
}

void TMsTrackBar::RunMouseUp(const TMouseEvent& event) {
    if (!pressed_ || !event.IsLeft()) return;
    pressed_ = false;
    StopAutoInc();
    HideTip();
    const TPoint point = event.position;
    if (state_ == ThumbState::Pressed) {
        const int order = CompareBasicValues(DiapasonTypeNo(), dragValue_, Position());
        if (order != 0) SendValue(dragValue_, order > 0 ? kIncrease : kDecrease);
        UpdateLayout();
        state_ = OverThumb(point) ? ThumbState::Hot : RestingState();
    } else if (track_.Contains(point) && IsSingleStep()) {
        PageTowardsTarget(false);
    } else if (OverThumb(point)) {
        state_ = ThumbState::Hot;
    }
    keyDirection_ = KeyDirection::None;
    Invalidate();
}

void TMsTrackBar::RunMouseLeave() {
    if (state_ != ThumbState::Pressed) ChangeState(RestingState());
}

void TMsTrackBar::PageTowardsTarget(bool automatic) {
    if (pagingDirection_ == 0) return;
    const int side = CompareBasicValues(DiapasonTypeNo(), pagingTarget_, Position());
    if (side != pagingDirection_) return;
    const bool up = pagingDirection_ > 0;
    StepAndSend(false, up, automatic ? (up ? kAutoIncrease : kAutoDecrease) : (up ? kIncrease : kDecrease));
}

void TMsTrackBar::AutoIncTick() {
    if (!AutoIncRunning() || FindOwnerScheme(this) == nullptr) return;
    if (!Acts()) return AbandonPress();
    if (pressed_ && MouseCapture()) {
        if (state_ == ThumbState::Pressed) {
            // While dragging, the value goes out at most once a period.
            if (CompareBasicValues(DiapasonTypeNo(), dragValue_, lastSent_) != 0) {
                SendValue(dragValue_, {});
                lastSent_ = dragValue_;
            }
        } else if (ClientRect().Contains(lastPoint_)) {
            SetTicked();
            PageTowardsTarget(true);
        }
        return;
    }
    if (heldKey_ == TKey::None) return;
    SetTicked();
    if (keyDirection_ == KeyDirection::None) return;
    const bool up = keyDirection_ == KeyDirection::Increase;
    StepAndSend(lineStep_, up, up ? kAutoIncrease : kAutoDecrease);
}

// Painting

void TMsTrackBar::PaintImage(TCanvas& canvas) {
    const TCanvas::InkScope ink{canvas};
    const bool horizontal = Orient() == TOrient::oHorz;
    if (UseThemes()) {
        DrawPart(canvas, TPart::SliderTrack, track_, horizontal ? TPartStates{} : TPartStates{TPartState::Vertical});
    } else {
        canvas.FillRect(track_, Enabled() ? clWindow : Color());
        DrawEdge(canvas, track_, TEdge::Sunken);
    }
    if (sliderVisible_) PaintThumb(canvas);
    canvas.pen = {.color = Enabled() ? clBlack : clGrayText};
    if (tickSide_ == TTickSide::tsTopLeft || tickSide_ == TTickSide::tsBoth) PaintTicks(canvas, bandA_);
    if (tickSide_ == TTickSide::tsBottomRight || tickSide_ == TTickSide::tsBoth) PaintTicks(canvas, bandB_);
}

void TMsTrackBar::PaintThumb(TCanvas& canvas) {
    const TRect& r = thumb_;
    const bool horizontal = Orient() == TOrient::oHorz;
    const bool pressed = state_ == ThumbState::Pressed && Enabled();
    canvas.pen = kNoPen;
    canvas.brush = pressed ? TBrush{.pattern = PressedPattern(Color())} : TBrush{.color = Color()};
    if (tickSide_ == TTickSide::tsNone || tickSide_ == TTickSide::tsBoth) {
        if (UseThemes()) {
            TPartStates states;
            if (!Enabled()) states.Include(TPartState::Disabled);
            if (pressed) states.Include(TPartState::Pressed);
            if (state_ == ThumbState::Hot) states.Include(TPartState::Hot);
            DrawPart(canvas, TPart::SliderThumb, r, states);
            return;
        }
        canvas.FillRect(r);
        DrawEdge(canvas, r, TEdge::Raised);
        return;
    }
    const int a = (horizontal ? r.Width() : r.Height()) / 2;
    const int left = r.left, top = r.top, right = r.right - 1, bottom = r.bottom - 1;
    std::array<TPoint, 5> points;
    const bool after = tickSide_ == TTickSide::tsBottomRight;
    if (horizontal) {
        points = after ? std::array<TPoint, 5>{{{left, top},
                                                {right, top},
                                                {right, bottom - a},
                                                {left + a, bottom},
                                                {left, bottom - a}}}
                       : std::array<TPoint, 5>{
                             {{left + a, top}, {right, top + a}, {right, bottom}, {left, bottom}, {left, top + a}}};
    } else {
        points = after ? std::array<TPoint, 5>{{{left, top},
                                                {right - a, top},
                                                {right, top + a},
                                                {right - a, bottom},
                                                {left, bottom}}}
                       : std::array<TPoint, 5>{
                             {{left + a, top}, {right, top}, {right, bottom}, {left + a, bottom}, {left, top + a}}};
    }
    if (UseThemes()) {
        // The styled thumb: a face one shade lighter when hot, outlined all round.
        if (state_ == ThumbState::Hot && !pressed) canvas.brush = TBrush{.color = AdjustColorBrightness(Color(), 16)};
        canvas.pen = {.color = Enabled() ? clBtnShadow : clGrayText};
        canvas.Polygon(points);
        return;
    }
    canvas.Polygon(points);
    // Light where an edge faces up or left, dark where it faces down or right.
    for (std::size_t i = 0; i < points.size(); ++i) {
        const TPoint from = points[i];
        const TPoint to = points[(i + 1) % points.size()];
        const bool lit = to.x > from.x ? to.y <= from.y : to.y < from.y || (to.x == from.x && to.y < from.y);
        canvas.pen = {.color = lit ? clBtnHighlight : cl3DDkShadow};
        canvas.Line(from, to);
    }
}

void TMsTrackBar::PaintTicks(TCanvas& canvas, const TRect& band) {
    if (band.Width() <= 0 && Orient() == TOrient::oVert) return;
    if (band.Height() <= 0 && Orient() == TOrient::oHorz) return;
    for (const double value : TickValues()) {
        const int at = Scaled(CentreOf(value, false));
        if (Orient() == TOrient::oHorz) {
            canvas.Line({at, band.top}, {at, band.bottom});
        } else {
            canvas.Line({band.left, at}, {band.right, at});
        }
    }
}

void TMsTrackBar::Rotate(TRotateType rotate) {
    if (rotate == TRotateType::rNone) return;
    const bool wasHorizontal = Orient() == TOrient::oHorz;
    SetOrient(wasHorizontal ? TOrient::oVert : TOrient::oHorz);
    const bool swaps = rotate == TRotateType::rClockWise ? wasHorizontal : !wasHorizontal;
    if (swaps && tickSide_ == TTickSide::tsTopLeft) {
        tickSide_ = TTickSide::tsBottomRight;
    } else if (swaps && tickSide_ == TTickSide::tsBottomRight) {
        tickSide_ = TTickSide::tsTopLeft;
    }
    UpdateLayout();
    Invalidate();
}

std::string_view TMsTrackBar::Caption() const {
    return "Ползунок"_cp;
}

std::string_view TMsTrackBar::BlockedText() const {
    return "Ползунок \"%s\" БЛОКИРОВАН"_cp;
}

}  // namespace velmora
