#include "desktop/mimic/indicators/line_indicator.h"

#include <algorithm>
#include <cmath>

#include "desktop/designer/base/design_utils.h"
#include "desktop/mimic/indicators/indicator_properties.h"
#include "platform/components/class_builder.h"
#include "platform/controls/graphics/canvas.h"
#include "platform/controls/graphics/text_block.h"
#include "platform/os/cp1251.h"

namespace velmora {
namespace {

using enum TIndicatorTickPlace;
using TickKind = TMsCustomIndicatorElement::TickKind;

constexpr int kMinBarSize = 10;
constexpr int kMinLineSize = 10;
constexpr int kLabelMargin = 4;
// Ticks nearer than this along the scale are one tick.
constexpr float kCoincidence = 0.05F;

bool OnFirstSide(TIndicatorTickPlace place) {
    return place == tplTopLeft || place == tplBoth;
}

bool OnSecondSide(TIndicatorTickPlace place) {
    return place == tplBottomRight || place == tplBoth;
}

// x and y exchanged: the layout of a vertical bar is that of a horizontal one turned over its diagonal.
TRect Transposed(const TRect& r) {
    return {r.top, r.left, r.bottom, r.right};
}

// Pixels per value unit along a scale of `length`, 0 for an empty range.
double PerValue(double length, const TMsCustomIndicatorElement& element) {
    const double range = element.Max() - element.Min();
    if (!(range > 0)) return 0;
    const double per = length / range;
    return std::isfinite(per) ? per : 0;
}

}  // namespace

// TMsLineIndicatorPaintData

void TMsLineIndicatorPaintData::Build(TMsCustomIndicatorElement& element) {
    auto& line = static_cast<TMsLineIndicator&>(element);
    *this = TMsLineIndicatorPaintData{};
    const std::array<TTickCount, 3> counts{CountTicks(line, line.Ticks(TickKind::SubMinor).step),
                                           CountTicks(line, line.Ticks(TickKind::Minor).step),
                                           CountTicks(line, line.Ticks(TickKind::Major).step)};
    zones.assign(line.Zones().Count(), {});
    BuildLabels(line, labels, counts[2].first, counts[2].count);
    int thick = 0;
    int thin = 0;
    GetTickExtents(line, thick, thin);
    LayOut(line, labels.width, labels.height, thick);
    BuildTicks(line, counts, GetScaledTickLengths(line));
    DropCoinciding(line);
    BuildLabelRects(line);
    BuildValue(line);
    BuildZones(line, thin);
}

void TMsLineIndicatorPaintData::LayOut(const TMsLineIndicator& e, int lw, int lh, int a) {
    inner = GetInnerRect(e);
    const bool horizontal = e.Horizontal();
    const auto turn = [horizontal](const TRect& r) { return horizontal ? r : Transposed(r); };
    // Worked out for a horizontal bar: along the scale a label takes its width, across it its height.
    const TRect c = turn(inner);
    const int along = horizontal ? lw : lh;
    const int across = horizontal ? lh : lw;
    const TIndicatorTickPlace place = e.TickPlace();
    const bool values1 = e.ShowValues() && OnFirstSide(place);
    const bool values2 = e.ShowValues() && OnSecondSide(place);
    const bool ticksPlaced = e.ShowTicks() || e.ShowZones();
    const bool ticks1 = ticksPlaced && OnFirstSide(place);
    const bool ticks2 = ticksPlaced && OnSecondSide(place);
    const int s = e.ScaleRound(e.LineSpacing());
    const int minimum = e.ScaleRound(kMinBarSize);
    bar = c;
    firstValues = firstTicks = {c.left, c.top, c.right, c.top};
    secondTicks = secondValues = {c.left, c.bottom, c.right, c.bottom};
    if (values1 || values2) {
        for (TRect* const r : {&firstTicks, &secondTicks, &bar}) r->left += along / 2, r->right -= along / 2;
    }
    if (values1) firstValues.bottom = firstValues.top + across, firstTicks.top += across, firstTicks.bottom += across;
    if (ticks1) firstTicks.bottom = firstTicks.top + a;
    if (values2) secondValues.top = c.bottom - across, secondTicks.top -= across, secondTicks.bottom -= across;
    if (ticks2) secondTicks.top -= a, secondTicks.bottom = secondTicks.top + a;
    bar.top = firstTicks.bottom + s;
    int shift = 0;
    if (e.FixedLineSize()) {
        bar.bottom = bar.top + e.ScaleRound(e.LineSize());
        shift = bar.bottom + s - secondTicks.top;
    } else {
        bar.bottom = secondTicks.top - s;
        if (bar.bottom - bar.top < minimum) {
            shift = minimum - (bar.bottom - bar.top);
            bar.bottom = bar.top + minimum;
        }
    }
    secondTicks = secondTicks.Moved({0, shift});
    secondValues = secondValues.Moved({0, shift});
    for (TRect* const r : {&bar, &firstValues, &firstTicks, &secondTicks, &secondValues}) *r = turn(*r);
}

void TMsLineIndicatorPaintData::BuildTicks(const TMsLineIndicator& e, const std::array<TTickCount, 3>& counts,
                                           const TTickLengths& lengths) {
    const int kinds[] = {lengths.subMinor, lengths.minor, lengths.major};
    const double steps[] = {e.Ticks(TickKind::SubMinor).step, e.Ticks(TickKind::Minor).step,
                            e.Ticks(TickKind::Major).step};
    const TRect& t1 = firstTicks;
    const TRect& t2 = secondTicks;
    const bool flat = e.Horizontal() ? t1.left >= t1.right : t1.top >= t1.bottom;
    for (int kind = 0; kind < 3; ++kind) {
        const int k = kinds[kind];
        const int count = counts[kind].count;
        const auto value = [&](int i) {
            if (i == 0) return e.Min();
            if (i == count - 1) return e.Max();
            return counts[kind].first + (i - 1) * steps[kind];
        };
        for (int side = 0; side < 2; ++side) {
            TLineTickList& list = tickLists[side * 3 + kind];
            list.first = counts[kind].first;
            list.ticks.resize(count);
            const TRect& area = side == 0 ? t1 : t2;
            for (int i = 0; i < count; ++i) {
                const bool copy = flat && i > 0 && i < count - 1;
                const double v = copy ? e.Min() : value(i);
                if (e.Horizontal()) {
                    float x = static_cast<float>(area.left + PerValue(t1.right - t1.left - 1, e) * (v - e.Min()));
                    if (i == 0) x = static_cast<float>(area.left);
                    if (i == count - 1 && !flat) x = static_cast<float>(area.right - 1);
                    list.ticks[i] = side == 0 ? TTickSegmentF{x, float(area.bottom - 1), x, float(area.bottom - k - 1)}
                                              : TTickSegmentF{x, float(area.top), x, float(area.top + k)};
                } else {
                    float y = static_cast<float>(area.bottom - PerValue(t1.bottom - t1.top - 1, e) * (v - e.Min()) - 1);
                    if (i == 0) y = static_cast<float>(area.bottom - 1);
                    if (i == count - 1 && !flat) y = static_cast<float>(area.top);
                    if (side == 0) {
                        const float start = static_cast<float>(i == 0 ? area.right : area.right - 1);
                        list.ticks[i] = {start, y, float(area.right - k - 1), y};
                    } else {
                        list.ticks[i] = {float(area.left), y, float(area.left + k), y};
                    }
                }
            }
        }
    }
}

void TMsLineIndicatorPaintData::DropCoinciding(const TMsLineIndicator& e) {
    const bool horizontal = e.Horizontal();
    const auto along = [horizontal](const TTickSegmentF& t) { return horizontal ? t.x1 : -t.y1; };
    // Both lists run along the scale in order, so one pass over each finds every coinciding pair.
    const auto drop = [&](int lower, int higher) {
        if (!e.Ticks(static_cast<TickKind>(lower)).visible || !e.Ticks(static_cast<TickKind>(higher)).visible) return;
        const std::vector<TTickSegmentF>& keep = tickLists[higher].ticks;
        std::vector<TTickSegmentF>& first = tickLists[lower].ticks;
        std::vector<TTickSegmentF>& second = tickLists[lower + 3].ticks;
        std::vector<bool> dropped(first.size(), false);
        std::size_t j = 0;
        for (std::size_t i = 0; i < first.size(); ++i) {
            const float at = along(first[i]);
            while (j < keep.size() && along(keep[j]) < at - kCoincidence) ++j;
            dropped[i] = j < keep.size() && std::fabs(along(keep[j]) - at) <= kCoincidence;
        }
        std::size_t out = 0;
        for (std::size_t i = 0; i < first.size(); ++i) {
            if (dropped[i]) continue;
            first[out] = first[i];
            second[out] = second[i];
            ++out;
        }
        first.resize(out);
        second.resize(out);
    };
    drop(0, 1);
    drop(0, 2);
    drop(1, 2);
}

void TMsLineIndicatorPaintData::BuildLabelRects(const TMsLineIndicator& e) {
    const int lw = labels.width;
    const int lh = labels.height;
    const auto& major1 = tickLists[2].ticks;
    const auto& major2 = tickLists[5].ticks;
    for (std::size_t i = 0; i < labels.items.size() && i < major1.size(); ++i) {
        TIndicatorLabel& label = labels.items[i];
        if (e.Horizontal()) {
            const int left1 = RoundAway(major1[i].x1 - lw / 2);
            const int left2 = RoundAway(major2[i].x1 - lw / 2);
            label.first = {left1, firstValues.top, left1 + lw, firstValues.bottom};
            label.second = {left2, secondValues.top, left2 + lw, secondValues.bottom};
        } else {
            const int top1 = RoundAway(major1[i].y1 - lh / 2);
            const int top2 = RoundAway(major2[i].y1 - lh / 2);
            label.first = {firstValues.left, top1, firstValues.right, top1 + lh};
            label.second = {secondValues.left, top2, secondValues.right, top2 + lh};
        }
    }
}

void TMsLineIndicatorPaintData::BuildValue(const TMsLineIndicator& e) {
    barBack = bar;
    value = bar;
    const double shown = e.Position() - e.Min();
    if (e.Horizontal()) {
        value.right = bar.left + RoundAway(shown * PerValue(bar.right - bar.left, e));
    } else {
        value.top = bar.bottom - RoundAway(shown * PerValue(bar.bottom - bar.top, e));
    }
}

void TMsLineIndicatorPaintData::BuildZones(const TMsLineIndicator& e, int z) {
    const TRect& t1 = firstTicks;
    const TRect& t2 = secondTicks;
    if (zones.empty() || (e.Horizontal() ? t1.left >= t1.right : t1.top >= t1.bottom)) return;
    int previous = e.Horizontal() ? t1.left : t1.bottom;
    const TIndicatorZones& list = e.Zones();
    for (int i = 0; i < list.Count(); ++i) {
        const double offset = list[i].Max() - e.Min();
        if (e.Horizontal()) {
            const int end = RoundAway(t1.left + PerValue(t1.right - t1.left - 1, e) * offset);
            zones[i].first = {previous, t1.bottom - z - 1, end, t1.bottom - 1};
            zones[i].second = {previous, t2.top, end, t2.top + z + 1};
            previous = end;
        } else {
            const int end = RoundAway(t1.bottom - PerValue(t1.bottom - t1.top - 1, e) * offset - 1);
            zones[i].first = {t1.right - z - 1, end, t1.right, previous};
            zones[i].second = {t2.left, end, t2.left + z + 1, previous};
            previous = end;
        }
    }
}

// TMsLineIndicator

TMsLineIndicator::TMsLineIndicator() {
    SetKind(TIndicatorKind::Line);
    SetTickPlace(tplBoth);
    SetFrameWidth(1);
}

void TMsLineIndicator::Init() {
    Inherited::Init();
    orient_ = DefaultOrient();
    SetDefaultRect(TRect::At({Left(), Top()}, Horizontal() ? TSize{301, 111} : TSize{111, 301}), true);
    Rebuild();
}

std::unique_ptr<TCustomIndicatorPaintData> TMsLineIndicator::CreatePaintData() {
    return std::make_unique<TMsLineIndicatorPaintData>();
}

const TMsLineIndicatorPaintData& TMsLineIndicator::LinePaintData() const {
    return static_cast<const TMsLineIndicatorPaintData&>(PaintData());
}

void TMsLineIndicator::InitStyleSlots() {
    Inherited::InitStyleSlots();
    Register(axisSlot_, style_list::kAxis);
    Register(frameSlot_, style_list::kFrame);
    Register(valueSlot_, style_list::kValue);
    Register(ticksSlot_, style_list::kTicks);
    Register(deviceSlot_, style_list::kLineDevice);
    Register(colorSlot_, style_list::kLineColor);
}

bool TMsLineIndicator::TicksShown() const {
    return ShowTicks() && TickPlace() != tplNone;
}

bool TMsLineIndicator::ValuesShown() const {
    return ShowValues() && TickPlace() != tplNone;
}

void TMsLineIndicator::PositionChanged() {
    static_cast<TMsLineIndicatorPaintData&>(PaintData()).BuildValue(*this);
    Inherited::PositionChanged();
}

void TMsLineIndicator::SwapOrigRect() {
    const TRect old = OrigSize().OrigRect();
    const TRect swapped = TRect::At(old.TopLeft(), {old.Height(), old.Width()});
    if (swapped == old) {
        Rebuild();
    } else {
        SetOrigRect(swapped);
    }
}

void TMsLineIndicator::SetOrient(TOrient orient) {
    if (Reading()) {
        orient_ = orient;
        return;
    }
    if (orient == orient_) return;
    orient_ = orient;
    SwapOrigRect();
}

void TMsLineIndicator::SetFrameType(TIndicatorBorder type) {
    if (type > kLastLineBorder) return;
    ChangeAnd(frameType_, type, &TMsLineIndicator::Rebuild);
}

void TMsLineIndicator::SetLineSize(int size) {
    if (size < kMinLineSize) return;
    ChangeAnd(lineSize_, size, &TMsLineIndicator::Rebuild);
}

void TMsLineIndicator::SetLineSpacing(int spacing) {
    if (Reading()) {
        lineSpacing_ = spacing;
        return;
    }
    if (spacing < 0) return;
    ChangeAnd(lineSpacing_, spacing, &TMsLineIndicator::Rebuild);
}

void TMsLineIndicator::SetFixedLineSize(bool fixed) {
    ChangeAnd(fixedLineSize_, fixed, &TMsLineIndicator::Rebuild);
}

void TMsLineIndicator::SetLineBackColorKind(TColorKind kind) {
    if (kind == TColorKind::ckPointerColor) return;
    ChangeAnd(lineBackColorKind_, kind, &TMsLineIndicator::Redraw);
}

void TMsLineIndicator::SetLineBackColor(TColor color) {
    ChangeAnd(lineBackColor_, color, &TMsLineIndicator::Redraw);
}

void TMsLineIndicator::SetLineValueColor(TColor color) {
    ChangeAnd(lineValueColor_, color, &TMsLineIndicator::Redraw);
}

void TMsLineIndicator::SetLineFrameType(TIndicatorBorder type) {
    if (type > kLastBarBorder) return;
    ChangeAnd(lineFrameType_, type, &TMsLineIndicator::Redraw);
}

void TMsLineIndicator::SetLineFrameColorKind(TColorKind kind) {
    ChangeAnd(lineFrameColorKind_, kind, &TMsLineIndicator::Redraw);
}

void TMsLineIndicator::SetLineFrameColor(TColor color) {
    ChangeAnd(lineFrameColor_, color, &TMsLineIndicator::Redraw);
}

void TMsLineIndicator::SetLineFrameWidth(int width) {
    if (width < 1) return;
    ChangeAnd(lineFrameWidth_, width, &TMsLineIndicator::Redraw);
}

// Flip and rotate

bool TMsLineIndicator::CanFlip(TFlipType flip) {
    const bool across = Horizontal() ? flip == TFlipType::fVert : flip == TFlipType::fHorz;
    return across && (TickPlace() == tplTopLeft || TickPlace() == tplBottomRight);
}

void TMsLineIndicator::Flip(TFlipType flip) {
    if (!CanFlip(flip)) return;
    SetTickPlace(TickPlace() == tplTopLeft ? tplBottomRight : tplTopLeft);
}

void TMsLineIndicator::Rotate(TRotateType rotate) {
    if (rotate == TRotateType::rNone) return;
    const TRect old = OrigSize().OrigRect();
    const TPoint centre{old.left + old.Width() / 2, old.top + old.Height() / 2};
    const TRect turned =
        TRect::At({centre.x - old.Height() / 2, centre.y - old.Width() / 2}, {old.Height(), old.Width()});
    orient_ = Horizontal() ? TOrient::oVert : TOrient::oHorz;
    const bool swapSides = (!Horizontal() && rotate == TRotateType::rClockWise) ||
                           (Horizontal() && rotate == TRotateType::rCounterClockWise);
    if (swapSides && TickPlace() == tplTopLeft) {
        SetTickPlace(tplBottomRight);
    } else if (swapSides && TickPlace() == tplBottomRight) {
        SetTickPlace(tplTopLeft);
    }
    if (turned == old) {
        Rebuild();
    } else {
        SetOrigRect(turned);
    }
}

// Painting

void TMsLineIndicator::PaintAll(TCanvas& canvas) {
    const auto& data = LinePaintData();
    PaintBackground(canvas);
    {
        const TCanvas::ClipScope clip{canvas, data.inner};
        if (ShowZones()) {
            for (int i = 0; i < Zones().Count() && i < static_cast<int>(data.zones.size()); ++i) {
                const TIndicatorZone& zone = Zones()[i];
                if (zone.Transparent()) continue;
                if (OnFirstSide(TickPlace())) canvas.FillRect(data.zones[i].first.Normalized(), zone.FillColor());
                if (OnSecondSide(TickPlace())) canvas.FillRect(data.zones[i].second.Normalized(), zone.FillColor());
            }
        }
        PaintBar(canvas, data);
        PaintTicks(canvas, data);
        if (ValuesShown()) PaintLabels(canvas, data);
    }
    PaintFrame(canvas);
    if (Selected()) DrawAllElementCorners(canvas, *this);
}

void TMsLineIndicator::PaintBar(TCanvas& canvas, const TMsLineIndicatorPaintData& data) {
    canvas.FillRect(data.value, lineValueColor_);
    if (lineBackColorKind_ == TColorKind::ckCustom) {
        TRect rest = data.barBack;
        if (Horizontal()) {
            rest.left = data.value.right;
        } else {
            rest.bottom = data.value.top;
        }
        if (!rest.Empty()) canvas.FillRect(rest, lineBackColor_);
    }
    if (lineFrameType_ != TIndicatorBorder::ibFlat || lineFrameColorKind_ == TColorKind::ckNone) return;
    const int p = ScaleAtLeast1(lineFrameWidth_);
    const TCanvas::InkScope ink{canvas};
    canvas.pen = {.color = lineFrameColorKind_ == TColorKind::ckPointerColor ? lineValueColor_ : lineFrameColor_,
                  .width = p,
                  .cap = TPenCap::Square,
                  .join = TPenJoin::Miter};
    canvas.brush = kNoBrush;
    canvas.SmoothRectangle(FrameRect(data.bar, p));
}

void TMsLineIndicator::PaintTicks(TCanvas& canvas, const TMsLineIndicatorPaintData& data) {
    const TCanvas::InkScope ink{canvas};
    canvas.pen = {.color = AxisColor(), .cap = TPenCap::Square};
    const TRect& t1 = data.firstTicks;
    const TRect& t2 = data.secondTicks;
    for (int side = 0; side < 2; ++side) {
        if (!(side == 0 ? OnFirstSide(TickPlace()) : OnSecondSide(TickPlace()))) continue;
        if (TicksShown()) {
            for (int kind = 0; kind < 3; ++kind) {
                const TickSettings& tick = Ticks(static_cast<TickKind>(kind));
                if (!tick.visible) continue;
                canvas.pen.width = ScaleAtLeast1(tick.width);
                for (const TTickSegmentF& t : data.tickLists[side * 3 + kind].ticks) {
                    canvas.SmoothLine({t.x1, t.y1}, {t.x2, t.y2});
                }
            }
        }
        if (!ShowAxis()) continue;
        canvas.pen.width = ScaleAtLeast1(AxisWidth());
        const auto f = [](int v) { return static_cast<float>(v); };
        if (side == 0) {
            if (Horizontal()) {
                canvas.SmoothLine({f(t1.left), f(t1.bottom - 1)}, {f(t1.right - 1), f(t1.bottom - 1)});
            } else {
                canvas.SmoothLine({f(t1.right - 1), f(t1.top)}, {f(t1.right - 1), f(t1.bottom - 1)});
            }
        } else if (Horizontal()) {
            canvas.SmoothLine({f(t2.left), f(t2.top)}, {f(t2.right - 1), f(t2.top)});
        } else {
            canvas.SmoothLine({f(t2.left), f(t2.top)}, {f(t2.left), f(t2.bottom - 1)});
        }
    }
}

void TMsLineIndicator::PaintLabels(TCanvas& canvas, const TMsLineIndicatorPaintData& data) {
    const TCanvas::InkScope ink{canvas};
    canvas.font = ScaledFont();
    const int inset = ScaleRound(kLabelMargin);
    for (int side = 0; side < 2; ++side) {
        if (!(side == 0 ? OnFirstSide(TickPlace()) : OnSecondSide(TickPlace()))) continue;
        TTextFormat format{.layout = TTextLayout::tlCenter};
        format.alignment = Horizontal() ? TAlignment::taCenter
                           : side == 0  ? TAlignment::taRightJustify
                                        : TAlignment::taLeftJustify;
        for (const TIndicatorLabel& label : data.labels.items) {
            if (label.text.empty()) continue;
            const TRect rect = (side == 0 ? label.first : label.second).Inflated(-inset, -inset);
            DrawText(canvas, rect, label.text, format);
        }
    }
}

VELMORA_DESCRIBE(TMsLineIndicator) {
    using T = TMsLineIndicator;
    DescribeIndicatorCommon(c, {.frameWidth = 1, .tickPlace = tplBoth});
    c.Property("FixedLineSize", &T::FixedLineSize, &T::SetFixedLineSize).Default(false);
    c.Property("FrameType", &T::FrameType, &T::SetFrameType).Default(TIndicatorBorder::ibFlat);
    c.Property("LineBackColorKind", &T::LineBackColorKind, &T::SetLineBackColorKind).Default(TColorKind::ckCustom);
    c.Property("LineBackColor", &T::LineBackColor, &T::SetLineBackColor).Default(clBtnFace);
    c.Property("LineFrameColorKind", &T::LineFrameColorKind, &T::SetLineFrameColorKind).Default(TColorKind::ckCustom);
    c.Property("LineFrameColor", &T::LineFrameColor, &T::SetLineFrameColor).Default(TColor{0});
    c.Property("LineFrameType", &T::LineFrameType, &T::SetLineFrameType).Default(TIndicatorBorder::ibNone);
    c.Property("LineFrameWidth", &T::LineFrameWidth, &T::SetLineFrameWidth).Default(1);
    c.Property("LineSize", &T::LineSize, &T::SetLineSize).Default(10);
    c.Property("LineSpacing", &T::LineSpacing, &T::SetLineSpacing).Default(4);
    c.Property("LineValueColor", &T::LineValueColor, &T::SetLineValueColor).Default(TColor{0x00FF00});
    c.Property("Orient", &T::Orient, &T::SetOrient).Default(TOrient::oVert);
    c.Property("StdColorStyle", &T::StdColorStyle, &T::SetStdColorStyle).Default(0);
    c.Property("StdDeviceStyle", &T::StdDeviceStyle, &T::SetStdDeviceStyle).Default(9);
}

VELMORA_DESCRIBE(TMsHorzLineIndicator) {
    c.Redeclare("Orient").Default(TOrient::oHorz);
}

VELMORA_DESCRIBE(TMsVertLineIndicator) {
    c.Redeclare("Orient").Default(TOrient::oVert);
}

}  // namespace velmora
