#include "desktop/mimic/indicators/arrow_indicator.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "desktop/designer/base/design_utils.h"
#include "platform/controls/graphics/canvas.h"
#include "platform/controls/graphics/text_block.h"
#include "platform/controls/graphics/text_metrics.h"

namespace velmora {
namespace {

using enum TIndicatorTickPlace;
using TickKind = TMsCustomIndicatorElement::TickKind;

constexpr double kPi = std::numbers::pi;
constexpr int kLabelMargin = 4;
constexpr int kMinInnerRadius = 10;
constexpr float kCoincidence = 0.5F;

bool Outside(TIndicatorTickPlace place) {
    return place == tplTopLeft || place == tplBoth;
}

bool Inside(TIndicatorTickPlace place) {
    return place == tplBottomRight || place == tplBoth;
}

double Radians(double degrees) {
    return degrees * kPi / 180;
}

TPointF Polar(TPoint centre, double radius, double radians) {
    return {static_cast<float>(centre.x + radius * std::cos(radians)),
            static_cast<float>(centre.y + radius * std::sin(radians))};
}

TRectF Around(TPoint centre, double half) {
    const auto h = static_cast<float>(half);
    return {centre.x - h, centre.y - h, centre.x + h, centre.y + h};
}

TRectF Grown(const TRectF& r, float by) {
    return {r.left - by, r.top - by, r.right + by, r.bottom + by};
}

}  // namespace

// TMsCustomArrowIndicatorPaintData

void TMsCustomArrowIndicatorPaintData::Build(TMsCustomIndicatorElement& element) {
    auto& dial = static_cast<TMsCustomArrowIndicator&>(element);
    *this = TMsCustomArrowIndicatorPaintData{};
    client = {0, 0, static_cast<float>(dial.Width()), static_cast<float>(dial.Height())};
    const std::array<TTickCount, 3> counts{CountTicks(dial, dial.Ticks(TickKind::SubMinor).step),
                                           CountTicks(dial, dial.Ticks(TickKind::Minor).step),
                                           CountTicks(dial, dial.Ticks(TickKind::Major).step)};
    zones.assign(dial.Zones().Count(), {});
    BuildLabels(dial, labels, counts[2].first, counts[2].count);
    int thin = 0;
    GetTickExtents(dial, maxTick, thin);
    LayOutRings(dial, maxTick, labels.width);
    BuildTicks(dial, counts, GetScaledTickLengths(dial));
    DropCoinciding(dial);
    BuildLabelRects(dial);
    BuildPointer(dial);
    BuildZones(dial);
    dial.BuildUnits(*this);
    dial.BuildBlind(*this);
}

void TMsCustomArrowIndicatorPaintData::LayOutRings(const TMsCustomArrowIndicator& e, int a, int b) {
    const TIndicatorTickPlace place = e.TickPlace();
    const bool ticksPlaced = e.ShowTicks() || e.ShowZones();
    const TPoint c = e.Centre();
    cap = Around(c, RoundAway(e.PointerCenterSize() * e.Scale() / 2));
    rings.fill(Around(c, e.OuterRadius()));
    double r = e.OuterRadius();
    const auto shrink = [&](int from, int by) {
        for (int i = from; i < 5; ++i) rings[i] = Grown(rings[i], static_cast<float>(-by));
        r -= by;
    };
    if (e.ShowValues() && Outside(place)) shrink(1, b);
    if (ticksPlaced && Outside(place)) shrink(2, a);
    if (ticksPlaced && Inside(place)) shrink(3, a);
    if (e.ShowValues() && Inside(place)) shrink(4, b);
    const int m = RoundAway(kMinInnerRadius * e.Scale());
    if (m > r) {
        for (TRectF& ring : rings) ring = Grown(ring, static_cast<float>(m - r));
    }
    axisRadius = (rings[2].right - rings[2].left) / 2;
}

void TMsCustomArrowIndicatorPaintData::BuildTicks(const TMsCustomArrowIndicator& e,
                                                  const std::array<TTickCount, 3>& counts,
                                                  const TTickLengths& lengths) {
    const int kinds[] = {lengths.subMinor, lengths.minor, lengths.major};
    const double k = e.DegreesPerValue();
    const TPoint c = e.Centre();
    const double ra = axisRadius;
    for (int kind = 0; kind < 3; ++kind) {
        const int count = counts[kind].count;
        const double step = e.Ticks(static_cast<TickKind>(kind)).step;
        const double a0 = counts[kind].first - e.Min() <= TMsCustomIndicatorElement::kValueTolerance
                              ? 0
                              : k * (counts[kind].first - e.Min());
        for (int side = 0; side < 2; ++side) {
            TArrowTickList& list = tickLists[side * 3 + kind];
            list.first = counts[kind].first;
            list.ticks.resize(count);
            const double outerRadius = side == 0 ? ra + kinds[kind] : ra;
            const double innerRadius = side == 0 ? ra : ra - kinds[kind];
            for (int i = 0; i < count; ++i) {
                double angle = e.StartAngle() + a0 + (i - 1) * k * step;
                if (i == 0) angle = e.StartAngle();
                if (i == count - 1) angle = e.StartAngle() + e.SweepAngle();
                const double t = Radians(angle);
                list.ticks[i] = {angle, Polar(c, outerRadius, t), Polar(c, innerRadius, t)};
            }
        }
    }
}

void TMsCustomArrowIndicatorPaintData::DropCoinciding(const TMsCustomArrowIndicator& e) {
    if (e.TickPlace() == tplNone) return;
    const int side = Outside(e.TickPlace()) ? 0 : 3;
    const auto onAxis = [side](const TArrowTick& t) { return side == 0 ? t.inner : t.outer; };
    const double direction = e.SweepAngle() < 0 ? -1 : 1;
    // Ticks are in order along the arc, so a walk over both lists finds each coinciding pair; the neighbours of
    // the place found are checked too, since a whole circle meets itself.
    const auto drop = [&](int lower, int higher) {
        if (!e.Ticks(static_cast<TickKind>(lower)).visible || !e.Ticks(static_cast<TickKind>(higher)).visible) return;
        const std::vector<TArrowTick>& keep = tickLists[side + higher].ticks;
        std::vector<TArrowTick>& outer = tickLists[lower].ticks;
        std::vector<TArrowTick>& inner = tickLists[lower + 3].ticks;
        const std::vector<TArrowTick>& compared = side == 0 ? outer : inner;
        std::vector<bool> dropped(compared.size(), false);
        const auto near = [&](const TArrowTick& a, const TArrowTick& b) {
            const TPointF p = onAxis(a);
            const TPointF q = onAxis(b);
            return std::fabs(p.x - q.x) <= kCoincidence && std::fabs(p.y - q.y) <= kCoincidence;
        };
        std::size_t j = 0;
        for (std::size_t i = 0; i < compared.size(); ++i) {
            const double at = compared[i].angle * direction;
            while (j + 1 < keep.size() && keep[j + 1].angle * direction <= at) ++j;
            for (std::size_t n = j > 0 ? j - 1 : 0; n < std::min(keep.size(), j + 2); ++n) {
                if (near(compared[i], keep[n])) dropped[i] = true;
            }
            if (!keep.empty() && (near(compared[i], keep.front()) || near(compared[i], keep.back()))) {
                dropped[i] = true;
            }
        }
        std::size_t out = 0;
        for (std::size_t i = 0; i < dropped.size(); ++i) {
            if (dropped[i]) continue;
            outer[out] = outer[i];
            inner[out] = inner[i];
            ++out;
        }
        outer.resize(out);
        inner.resize(out);
    };
    drop(0, 1);
    drop(0, 2);
    drop(1, 2);
}

void TMsCustomArrowIndicatorPaintData::BuildLabelRects(const TMsCustomArrowIndicator& e) {
    if (!e.ShowValues() || e.TickPlace() == tplNone || labels.items.empty()) return;
    const double w = labels.width;
    const double h = labels.height;
    const double ra = axisRadius;
    const double a = maxTick;
    const TPoint c = e.Centre();
    const auto& major = tickLists[2].ticks;
    for (std::size_t i = 0; i < labels.items.size() && i < major.size(); ++i) {
        const double t = Radians(major[i].angle);
        const auto at = [&](double rx, double ry) {
            const int x = RoundAway(c.x + std::cos(t) * rx);
            const int y = RoundAway(c.y + std::sin(t) * ry);
            const int left = x - labels.width / 2;
            const int top = y - labels.height / 2;
            return TRect{left, top, left + labels.width, top + labels.height};
        };
        if (Outside(e.TickPlace())) labels.items[i].first = at(ra + a + w / 2, ra + a + h / 2);
        if (Inside(e.TickPlace())) labels.items[i].second = at(ra - a - w / 2, ra - a - h / 2);
    }
    if (e.HidesMaxLabel()) labels.items.back().text.clear();
}

void TMsCustomArrowIndicatorPaintData::BuildPointer(const TMsCustomArrowIndicator& e) {
    using enum TArrowPointerTipPlace;
    const double a = maxTick;
    const double l = std::max(labels.width, labels.height);
    const bool out = Outside(e.TickPlace());
    const bool in = Inside(e.TickPlace());
    double offset = 0;
    switch (e.PointerTipPlace()) {
        case ptpOutTickCenter: offset = out ? a / 2 : 0; break;
        case ptpOutTickSize: offset = out ? a : 0; break;
        case ptpOutValueCenter: offset = out ? a + l / 2 : 0; break;
        case ptpOutValueSize: offset = out ? a + l : 0; break;
        case ptpInTickCenter: offset = in ? -a / 2 : 0; break;
        case ptpInTickSize: offset = in ? -a : 0; break;
        case ptpInValueCenter: offset = in ? -(a + l / 2) : 0; break;
        case ptpInValueSize: offset = in ? -(a + l) : 0; break;
        default: break;
    }
    const double t = Radians(e.AngleOf(e.Position()));
    const double u = t + kPi;
    const double p = axisRadius + offset;
    const double tail = e.PointerTailAuto() ? RoundAway(e.PointerCenterSize() * 0.75 * e.Scale())
                                            : RoundAway(e.PointerTailSize() * e.Scale());
    const double w = e.PointerWidth() * e.Scale() / 2;
    const double q = std::sqrt(w * w + tail * tail);
    const double spread = tail == 0 ? kPi / 2 : std::atan(w / tail);
    const TPoint c = e.Centre();
    pointer = {};
    const auto set = [&](std::initializer_list<std::pair<double, double>> polar) {
        for (const auto& [radius, angle] : polar) pointer.points[pointer.count++] = Polar(c, radius, angle);
    };
    switch (e.PointerKind()) {
        case TPointerKind::pkLine: set({{tail, u}, {p, t}}); break;
        case TPointerKind::pkTriangle: set({{p, t}, {q, u - spread}, {q, u + spread}}); break;
        case TPointerKind::pkArrow: set({{p, t}, {q, u - spread}, {tail - w, u}, {q, u + spread}}); break;
        case TPointerKind::pkBoldArrow: {
            // A pointer too short for a shaft gets square shoulders at the pivot.
            const double d = p - 3 * w;
            const double f = d == 0 ? kPi / 2 : std::atan(w / d);
            set({{p, t}, {d, t + f}, {q, u - spread}, {q, u + spread}, {d, t - f}});
            break;
        }
        case TPointerKind::pkSector:
            pointer.radius = static_cast<float>(p);
            pointer.start = static_cast<float>(e.StartAngle());
            pointer.sweep = static_cast<float>(e.AngleOf(e.Position()) - e.StartAngle());
            break;
    }
    // Clipping to a round frame costs more than the pointer: it is done only where the pointer needs it.
    pointer.clipped = true;
    if (e.PointerKind() == TPointerKind::pkSector) return;
    const TPath region = e.InnerFrameRegion();
    if (region.Empty()) return;
    const float reach = static_cast<float>(std::max(e.PointerWidth(), e.PointerFrameWidth()) * e.Scale()) + 1;
    const auto inside = [&](TPointF at) {
        for (const TPointF d :
             {TPointF{-reach, -reach}, TPointF{reach, -reach}, TPointF{-reach, reach}, TPointF{reach, reach}}) {
            if (!region.Contains({at.x + d.x, at.y + d.y})) return false;
        }
        return true;
    };
    bool all = inside({cap.left, cap.top}) && inside({cap.right, cap.bottom}) && inside({cap.left, cap.bottom}) &&
               inside({cap.right, cap.top});
    for (int i = 0; all && i < pointer.count; ++i) all = inside(pointer.points[i]);
    pointer.clipped = !all;
}

void TMsCustomArrowIndicatorPaintData::BuildZones(const TMsCustomArrowIndicator& e) {
    const double k = e.DegreesPerValue();
    for (int i = 0; i < e.Zones().Count(); ++i) {
        const TIndicatorZone& zone = e.Zones()[i];
        ZoneArc& arc = zones[i];
        // An empty zone draws nothing, rather than an arc back over those before it.
        arc.empty = !(zone.Max() > zone.Min());
        if (arc.empty) continue;
        const double c0 =
            zone.Min() <= e.Min() + TMsCustomIndicatorElement::kValueTolerance ? 0 : k * (zone.Min() - e.Min());
        const double c1 = zone.Max() >= e.Max() ? e.SweepAngle() : k * (zone.Max() - e.Min());
        arc.start = static_cast<float>(e.StartAngle() + c0);
        arc.sweep = static_cast<float>(c1 - c0);
    }
}

// TMsCustomArrowIndicator

TMsCustomArrowIndicator::TMsCustomArrowIndicator() {
    SetTickPlace(tplBottomRight);
}

const TMsCustomArrowIndicatorPaintData& TMsCustomArrowIndicator::DialData() const {
    return static_cast<const TMsCustomArrowIndicatorPaintData&>(PaintData());
}

double TMsCustomArrowIndicator::DegreesPerValue() const {
    const double range = Max() - Min();
    if (!(range > 0)) return 0;
    const double per = sweepAngle_ / range;
    return std::isfinite(per) ? per : 0;
}

double TMsCustomArrowIndicator::AngleOf(double value) const {
    const double offset = std::fabs(value - Min()) <= kValueTolerance ? 0 : DegreesPerValue() * (value - Min());
    const double low = std::min(0, sweepAngle_);
    const double high = std::max(0, sweepAngle_);
    return startAngle_ + std::clamp(std::isfinite(offset) ? offset : 0, low, high);
}

bool TMsCustomArrowIndicator::TicksShown() const {
    return ShowTicks() && TickPlace() != tplNone;
}

bool TMsCustomArrowIndicator::ValuesShown() const {
    return ShowValues() && TickPlace() != tplNone;
}

void TMsCustomArrowIndicator::SetSize(int& field, int size) {
    if (Reading()) {
        field = size;
        return;
    }
    ChangeAnd(field, std::max(size, 0), &TMsCustomArrowIndicator::Rebuild);
}

void TMsCustomArrowIndicator::SetPointerCenterFrameWidth(int w) {
    ChangeAnd(centerFrameWidth_, std::max(w, 0), &TMsCustomArrowIndicator::Redraw);
}

void TMsCustomArrowIndicator::SetPointerFrameWidth(int w) {
    ChangeAnd(pointerFrameWidth_, std::max(w, 0), &TMsCustomArrowIndicator::Redraw);
}

void TMsCustomArrowIndicator::SetPointerCenterView(bool on) {
    if (on == centerView_) return;
    centerView_ = on;
    Rebuild();
}

void TMsCustomArrowIndicator::SetPointerTailAuto(bool on) {
    if (on == tailAuto_) return;
    tailAuto_ = on;
    Rebuild();
}

void TMsCustomArrowIndicator::SetPointerTipPlace(TArrowPointerTipPlace place) {
    ChangeAnd(tipPlace_, place, &TMsCustomArrowIndicator::Rebuild);
}

void TMsCustomArrowIndicator::SetPointerKind(TPointerKind kind) {
    ChangeAnd(pointerKind_, kind, &TMsCustomArrowIndicator::Rebuild);
}

void TMsCustomArrowIndicator::UpdateGeometry() {
    if (Reading()) return;
    UpdateArcGeometry();
    Inherited::UpdateGeometry();
}

void TMsCustomArrowIndicator::PositionChanged() {
    static_cast<TMsCustomArrowIndicatorPaintData&>(PaintData()).BuildPointer(*this);
    pointerOnly_ = true;
    Invalidate();
    pointerOnly_ = false;
}

void TMsCustomArrowIndicator::Invalidate() {
    if (!pointerOnly_) cacheValid_ = false;
    Inherited::Invalidate();
}

TSize TMsCustomArrowIndicator::MeasureLabels() const {
    TIndicatorLabels labels;
    const TTickCount major = TCustomIndicatorPaintData::CountTicks(*this, Ticks(TickKind::Major).step);
    TCustomIndicatorPaintData::BuildLabels(*this, labels, major.first, major.count);
    return {labels.width, labels.height};
}

// Units and blind

void TMsCustomArrowIndicator::BuildUnits(TMsCustomArrowIndicatorPaintData& data) {
    if (UnitsPlace() == TUnitsPlace::upUserDefined) return;
    const double a = data.cap.top;
    double b = data.rings[2].top;
    if (Inside(TickPlace())) {
        if (ShowValues()) {
            b = data.rings[4].top - kLabelMargin * Scale();
        } else if (ShowTicks() || ShowZones()) {
            b = data.rings[3].top;
        }
    }
    const double hc = PointerCenterSize() * Scale() / 2;
    const double d = std::fabs(b - a) / 2;
    int offset = 0;
    switch (UnitsPlace()) {
        case TUnitsPlace::upInsideAxis1: offset = RoundAway(d + hc); break;
        case TUnitsPlace::upInsideAxis2: offset = -RoundAway(d + hc); break;
        default: offset = RoundAway(hc + 3 * d); break;
    }
    StoreComputedSizes(offset, std::nullopt, std::nullopt, std::nullopt);
}

void TMsCustomArrowIndicator::DrawUnits(TCanvas& canvas) {
    if (!ShowUnits() || Units().empty()) return;
    const TCanvas::InkScope ink{canvas};
    canvas.font = UnitsFont().Data();
    const TSize extent = canvas.TextExtent(Units());
    const TPoint c = Centre();
    const int off = UnitsOffset();
    TPoint at = c;
    switch (GetScaleSide()) {
        case 1: at.x -= off; break;
        case 4: at.x += off; break;
        case 8: at.y += off; break;
        default: at.y -= off; break;
    }
    const TRect rect = TRect::At({at.x - extent.width / 2, at.y - extent.height / 2}, extent);
    DrawText(canvas, rect.Inflated(extent.width, 0), Units(),
             {.alignment = TAlignment::taCenter, .layout = TTextLayout::tlCenter});
}

int TMsCustomArrowIndicator::BlindFrameInset() const {
    return GetFrameType() != TIndicatorBorder::ibNone ? std::max(RoundAway(FrameWidth() * Scale() / 2), 1) : 0;
}

void TMsCustomArrowIndicator::GetBlindWall(TMsCustomArrowIndicatorPaintData& data, bool toCapFarSide, TRectF& rect) {
    const int side = GetScaleSide();
    if (side != 1 && side != 2 && side != 4 && side != 8) return;
    const TRectF& cap = data.cap;
    const TPoint c = Centre();
    float thickness = 0;
    if (BlindStyle() == TBlindStyle::bsUser) {
        thickness = static_cast<float>(BlindWallViewSize());
    } else {
        switch (side) {
            case 1: thickness = rect.right - (toCapFarSide ? cap.left : c.x); break;
            case 2: thickness = rect.bottom - (toCapFarSide ? cap.top : c.y); break;
            case 4: thickness = (toCapFarSide ? cap.right : c.x) - rect.left; break;
            default: thickness = (toCapFarSide ? cap.bottom : c.y) - rect.top; break;
        }
        thickness = static_cast<float>(RoundAway(thickness));
        StoreComputedSizes(std::nullopt, static_cast<int>(thickness), std::nullopt, std::nullopt);
    }
    switch (side) {
        case 1: rect.right -= thickness; break;
        case 2: rect.bottom -= thickness; break;
        case 4: rect.left += thickness; break;
        default: rect.top += thickness; break;
    }
}

bool TMsCustomArrowIndicator::GetBlindCircle(TMsCustomArrowIndicatorPaintData& data, const TRectF& rect,
                                             TPointF& centre, float& diameter) {
    const int side = GetScaleSide();
    const double scale = Scale();
    double g = BlindCircleRadius() * scale;
    const TRectF& cap = data.cap;
    centre = {static_cast<float>(Centre().x), static_cast<float>(Centre().y)};
    if (side != 1 && side != 2 && side != 4 && side != 8) {
        // A pivot in the middle has no side to cover from: only the user's circle about the pivot.
        if (BlindStyle() != TBlindStyle::bsUser) return false;
        diameter = static_cast<float>(2 * g);
        return diameter > 0;
    }
    if (BlindStyle() == TBlindStyle::bsUser) {
        const double v = BlindCircleViewSize() * scale;
        switch (side) {
            case 1: centre.x = static_cast<float>(rect.right - v + g); break;
            case 2: centre.y = static_cast<float>(rect.bottom - v + g); break;
            case 4: centre.x = static_cast<float>(rect.left + v - g); break;
            default: centre.y = static_cast<float>(rect.top + v - g); break;
        }
    } else {
        double view = 0;
        switch (side) {
            case 1: view = rect.right - cap.left; break;
            case 2: view = rect.bottom - cap.top; break;
            case 4: view = cap.right - rect.left; break;
            default: view = cap.bottom - rect.top; break;
        }
        g = std::max(g, view);
        StoreComputedSizes(std::nullopt, std::nullopt, RoundAway(g / scale), std::max(RoundAway(view / scale), 0));
        switch (side) {
            case 1: centre.x = static_cast<float>(cap.left + g); break;
            case 2: centre.y = static_cast<float>(cap.top + g); break;
            case 4: centre.x = static_cast<float>(cap.right - g); break;
            default: centre.y = static_cast<float>(cap.bottom - g); break;
        }
    }
    diameter = static_cast<float>(2 * g);
    return diameter > 0;
}

void TMsCustomArrowIndicator::GetBlindRects(TMsCustomArrowIndicatorPaintData& data, const TRectF& rect, TRectF& circle,
                                            TRectF& open) {
    open = rect;
    circle = rect;
    GetBlindWall(data, false, open);
    switch (GetScaleSide()) {
        case 1: circle.right = open.right; break;
        case 2: circle.bottom = open.bottom; break;
        case 4: circle.left = open.left; break;
        case 8: circle.top = open.top; break;
        default: break;
    }
    TPointF centre;
    float diameter = 0;
    if (!GetBlindCircle(data, circle, centre, diameter)) {
        circle = {};
        return;
    }
    const float half = static_cast<float>(RoundAway(diameter)) / 2;
    const TPointF at{static_cast<float>(RoundAway(centre.x)), static_cast<float>(RoundAway(centre.y))};
    circle = {at.x - half, at.y - half, at.x + half, at.y + half};
}

void TMsCustomArrowIndicator::BuildBlind(TMsCustomArrowIndicatorPaintData& data) {
    data.blind = {};
    if (!ShowBlind()) return;
    const auto inset = static_cast<float>(BlindFrameInset());
    const TRectF b = Grown(data.client, -inset);
    switch (BlindStyle()) {
        case TBlindStyle::bsFlat:
            data.blind.open = b;
            GetBlindWall(data, FlatWallCoversCap(), data.blind.open);
            data.blind.wall = GetScaleSide() != 0;
            break;
        case TBlindStyle::bsCircle: {
            TPointF centre;
            float diameter = 0;
            if (GetBlindCircle(data, b, centre, diameter)) {
                data.blind.circle = true;
                data.blind.circleRect = Around({RoundAway(centre.x), RoundAway(centre.y)}, diameter / 2);
            }
            break;
        }
        case TBlindStyle::bsWallWithCenterCircle:
        case TBlindStyle::bsUser:
            GetBlindRects(data, b, data.blind.circleRect, data.blind.open);
            data.blind.wall = GetScaleSide() != 0;
            data.blind.circle = !data.blind.circleRect.Empty();
            break;
        default: break;
    }
}

void TMsCustomArrowIndicator::PaintBlind(TCanvas& canvas, const TPen& /*pen*/) {
    const auto& blind = DialData().blind;
    if (!blind.wall && !blind.circle) return;
    const TCanvas::ClipScope clip{canvas};
    const TPath region = FrameRegion(ClientRect(), GetFrameType() != TIndicatorBorder::ibNone);
    if (!region.Empty()) canvas.IntersectClip(region);
    const TCanvas::InkScope ink{canvas};
    canvas.pen = kNoPen;
    const auto fw = static_cast<float>(ScaleAtLeast1(FrameWidth()));
    const auto fill = [&](float grow) {
        TPath wall;
        wall.fillRule = TFillRule::Alternate;
        if (blind.wall) {
            if (!blind.triangle.empty()) {
                wall.AddPolygon(grow > 0 ? blind.innerTriangle : blind.triangle);
            } else {
                wall.AddRect(ToFloat(ClientRect()));
                wall.AddRect(Grown(blind.open, grow));
            }
        }
        if (!wall.Empty()) canvas.SmoothPath(wall);
        if (blind.circle) canvas.SmoothEllipse(Grown(blind.circleRect, -grow));
    };
    if (BlindShowFrame() && GetFrameType() != TIndicatorBorder::ibNone) {
        canvas.brush = {.color = FrameColor()};
        fill(0);
        canvas.brush = {.color = BlindFillColor()};
        fill(fw);
    } else {
        canvas.brush = {.color = BlindFillColor()};
        fill(0);
    }
}

// Drawing

void TMsCustomArrowIndicator::DrawZones(TCanvas& canvas, const TMsCustomArrowIndicatorPaintData& data) {
    if (!ShowZones() || TickPlace() == tplNone) return;
    const int z =
        std::min({Ticks(TickKind::SubMinor).length, Ticks(TickKind::Minor).length, Ticks(TickKind::Major).length});
    const int band = ScaleAtLeast1(z);
    const TCanvas::ClipScope clip{canvas};
    const TPath region = FrameRegion(ClientRect(), true);
    if (!region.Empty()) canvas.IntersectClip(region);
    const TCanvas::InkScope ink{canvas};
    canvas.brush = kNoBrush;
    for (int i = 0; i < Zones().Count() && i < static_cast<int>(data.zones.size()); ++i) {
        const TIndicatorZone& zone = Zones()[i];
        const auto& arc = data.zones[i];
        if (zone.Transparent() || arc.empty) continue;
        canvas.pen = {.color = zone.FillColor(), .width = band, .cap = TPenCap::Flat};
        if (Outside(TickPlace())) canvas.SmoothArc(Grown(data.rings[2], band / 2.0F), arc.start, arc.sweep);
        if (Inside(TickPlace())) canvas.SmoothArc(Grown(data.rings[2], -band / 2.0F), arc.start, arc.sweep);
    }
}

void TMsCustomArrowIndicator::DrawTicks(TCanvas& canvas, const TMsCustomArrowIndicatorPaintData& data) {
    if (!ShowTicks() || TickPlace() == tplNone) return;
    const TCanvas::InkScope ink{canvas};
    canvas.pen = {.color = AxisColor(), .cap = TPenCap::Flat};
    canvas.brush = kNoBrush;
    for (int side = 0; side < 2; ++side) {
        if (!(side == 0 ? Outside(TickPlace()) : Inside(TickPlace()))) continue;
        for (int kind = 0; kind < 3; ++kind) {
            const TickSettings& tick = Ticks(static_cast<TickKind>(kind));
            if (!tick.visible) continue;
            canvas.pen.width = ScaleAtLeast1(tick.width);
            for (const TArrowTick& t : data.tickLists[side * 3 + kind].ticks) canvas.SmoothLine(t.outer, t.inner);
        }
    }
    if (!ShowAxis()) return;
    canvas.pen.width = ScaleAtLeast1(AxisWidth());
    canvas.SmoothArc(data.rings[2], static_cast<float>(StartAngle()), static_cast<float>(SweepAngle()));
}

void TMsCustomArrowIndicator::DrawValues(TCanvas& canvas, const TMsCustomArrowIndicatorPaintData& data) {
    if (!ShowValues() || TickPlace() == tplNone) return;
    const TCanvas::InkScope ink{canvas};
    canvas.font = ScaledFont();
    const int inset = RoundAway(kLabelMargin * Scale());
    const TTextFormat format{.alignment = TAlignment::taCenter, .layout = TTextLayout::tlCenter};
    for (const TIndicatorLabel& label : data.labels.items) {
        if (label.text.empty()) continue;
        // A label keeps its place; a text wider than its margins runs over them rather than being cut.
        if (Outside(TickPlace()))
            DrawText(canvas, label.first.Inflated(-inset, -inset).Inflated(inset, 0), label.text, format);
        if (Inside(TickPlace()))
            DrawText(canvas, label.second.Inflated(-inset, -inset).Inflated(inset, 0), label.text, format);
    }
}

void TMsCustomArrowIndicator::DrawCap(TCanvas& canvas, const TMsCustomArrowIndicatorPaintData& data) {
    if (centerSize_ == 0 || !centerVisible_) return;
    const TCanvas::InkScope ink{canvas};
    canvas.brush = {.color = centerInherit_ ? pointerFill_ : centerFill_};
    canvas.pen = kNoPen;
    if (centerFrameWidth_ > 0) {
        canvas.pen = {.color = centerInherit_ ? pointerFill_ : centerFrame_, .width = ScaleAtLeast1(centerFrameWidth_)};
    }
    canvas.SmoothEllipse(data.cap);
}

void TMsCustomArrowIndicator::DrawPointer(TCanvas& canvas, const TMsCustomArrowIndicatorPaintData& data) {
    const TCanvas::ClipScope clip{canvas};
    if (data.pointer.clipped) {
        const TPath region = FrameRegion(ClientRect(), true);
        if (!region.Empty()) canvas.IntersectClip(region);
    }
    if (centerLayout_ == TPointerCenterLayout::pclBelow) DrawCap(canvas, data);
    {
        const TCanvas::InkScope ink{canvas};
        const auto& pointer = data.pointer;
        const TPen outline =
            pointerFrameWidth_ > 0 ? TPen{.color = pointerFrame_, .width = ScaleAtLeast1(pointerFrameWidth_)} : kNoPen;
        switch (pointerKind_) {
            case TPointerKind::pkLine:
                if (pointerWidth_ > 0 && pointer.count == 2) {
                    canvas.pen = {.color = pointerFill_, .width = ScaleAtLeast1(pointerWidth_)};
                    canvas.SmoothLine(pointer.points[0], pointer.points[1]);
                }
                break;
            case TPointerKind::pkSector: {
                canvas.brush = {.color = pointerFill_};
                canvas.pen = outline;
                if (pointer.sweep != 0)
                    canvas.SmoothPie(Around(Centre(), pointer.radius), pointer.start, pointer.sweep);
                break;
            }
            default:
                canvas.brush = {.color = pointerFill_};
                canvas.pen = outline;
                canvas.SmoothPolygon(std::span{pointer.points.data(), static_cast<std::size_t>(pointer.count)});
        }
    }
    if (centerLayout_ == TPointerCenterLayout::pclAbove) DrawCap(canvas, data);
}

void TMsCustomArrowIndicator::PaintFace(TCanvas& canvas, const TMsCustomArrowIndicatorPaintData& data) {
    PaintBackground(canvas);
    if (pointerKind_ == TPointerKind::pkSector) DrawPointer(canvas, data);
    DrawZones(canvas, data);
    DrawTicks(canvas, data);
    DrawValues(canvas, data);
    DrawUnits(canvas);
}

void TMsCustomArrowIndicator::PaintCover(TCanvas& canvas) {
    if (ShowBlind()) PaintBlindOutline(canvas);
    PaintFrame(canvas);
}

void TMsCustomArrowIndicator::PaintAll(TCanvas& canvas) {
    const auto& data = DialData();
    // A sector lies under the face, and vector targets and zooms want everything drawn afresh.
    const bool cached =
        pointerKind_ != TPointerKind::pkSector && !canvas.WantsFreshDrawing() && Width() > 0 && Height() > 0;
    if (!cached) {
        PaintFace(canvas, data);
        if (pointerKind_ != TPointerKind::pkSector) DrawPointer(canvas, data);
        PaintCover(canvas);
    } else {
        if (!cacheValid_ || face_.Size() != TSize{Width(), Height()}) {
            face_ = TBitmap{Width(), Height(), Color()};
            TBitmapCanvas faceCanvas{face_};
            PaintFace(faceCanvas, data);
            cover_ = TBitmap{Width(), Height()};
            TBitmapCanvas coverCanvas{cover_};
            PaintCover(coverCanvas);
            cacheValid_ = true;
        }
        canvas.Draw({0, 0}, face_);
        DrawPointer(canvas, data);
        canvas.Draw({0, 0}, cover_);
    }
    if (Selected()) DrawAllElementCorners(canvas, *this);
}

}  // namespace velmora
