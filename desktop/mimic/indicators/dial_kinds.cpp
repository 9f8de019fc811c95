// The three dials: where each kind puts its arc, how the body is kept square or round, its blind, and the presets of
// dials.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "desktop/mimic/indicators/arrow_indicator.h"
#include "desktop/mimic/indicators/indicator_properties.h"
#include "platform/controls/graphics/canvas.h"
#include "platform/controls/graphics/text_block.h"
#include "platform/os/cp1251.h"

namespace velmora {
namespace {

using enum TStdCustomArrowRectAxisKind;
using enum TIndicatorTickPlace;
using TickKind = TMsCustomIndicatorElement::TickKind;

constexpr double kSqrt2 = std::numbers::sqrt2;
constexpr double kSqrt3 = std::numbers::sqrt3;
constexpr double kPi = std::numbers::pi;

// One row a placement of the arc.
struct ArcRow {
    int start;
    int sweep;
    int side;       // where the scale lies seen from the pivot
    int alignment;  // of the fitted rectangle in the inner one
};

constexpr ArcRow kRectArcs[] = {
    {225, 90, 2, 2},  {210, 120, 2, 2}, {180, 180, 2, 2},  {45, -90, 4, 3},   {60, -120, 4, 3},
    {90, -180, 4, 3}, {135, -90, 8, 4}, {150, -120, 8, 4}, {180, -180, 8, 4}, {135, 90, 1, 1},
    {120, 120, 1, 1}, {90, 180, 1, 1},  {150, 240, 0, 0},  {270, 360, 0, 0},  {90, 360, 0, 0},
    {0, -90, 9, 7},   {180, 90, 12, 8}, {90, 90, 6, 6},    {90, -90, 3, 5},
};

// Round dials: start, sweep, side and half angle.
struct CircleRow {
    int start;
    int sweep;
    int side;
    int half;
};

constexpr CircleRow kCircleArcs[] = {
    {240, 60, 2, 30},  {225, 90, 2, 45},  {210, 120, 2, 60}, {30, -60, 4, 30},   {45, -90, 4, 45},
    {60, -120, 4, 60}, {120, -60, 8, 30}, {135, -90, 8, 45}, {150, -120, 8, 60}, {150, 60, 1, 30},
    {135, 90, 1, 45},  {120, 120, 1, 60}, {150, 240, 0, 0},  {270, 360, 0, 0},   {90, 360, 0, 0},
};

const ArcRow& RectArc(TStdCustomArrowRectAxisKind kind) {
    return kRectArcs[static_cast<int>(kind)];
}

int SideGroup(int kind) {
    return kind / 3;  // 0 top, 1 right, 2 bottom, 3 left, 4 centre
}

// Flips and turns of the side kinds: the group changes, the sweep stays.
int FlippedKind(int kind, TFlipType flip) {
    const int group = SideGroup(kind);
    const int sweep = kind % 3;
    if (flip == TFlipType::fHorz && (group == 1 || group == 3)) return (group == 1 ? 3 : 1) * 3 + sweep;
    if (flip == TFlipType::fVert && (group == 0 || group == 2)) return (group == 0 ? 2 : 0) * 3 + sweep;
    return kind;
}

int RotatedKind(int kind, TRotateType rotate) {
    const int group = SideGroup(kind);
    if (group > 3 || rotate == TRotateType::rNone) return kind;
    const int turned = rotate == TRotateType::rClockWise ? (group + 1) % 4 : (group + 3) % 4;
    return turned * 3 + kind % 3;
}

// Side kinds flip across their own axis only, and turn; centre kinds do neither.
bool CanFlipKind(int kind, TFlipType flip) {
    const int group = SideGroup(kind);
    return flip == TFlipType::fHorz ? group == 1 || group == 3 : flip == TFlipType::fVert && (group == 0 || group == 2);
}

bool CanRotateKind(int kind) {
    return SideGroup(kind) < 4;
}

// A body kept square follows the side that changed, or the larger when both did.
TRect SquareFollowing(const TRect& rect, const TRect& old) {
    int side = std::max(rect.Width(), rect.Height());
    if (rect.Width() == old.Width()) side = rect.Height();
    if (rect.Height() == old.Height()) side = rect.Width();
    return TRect::At(rect.TopLeft(), {side, side});
}

double Radians(double degrees) {
    return degrees * kPi / 180;
}

}  // namespace

// TMsCustomArrowRectIndicator

TMsCustomArrowRectIndicator::TMsCustomArrowRectIndicator() {
    SetShowBlind(true);
}

void TMsCustomArrowRectIndicator::SetFrameType(TIndicatorBorder type) {
    if (type > kLastRectBorder) return;
    ChangeAnd(frameType_, type, &TMsCustomArrowRectIndicator::Rebuild);
}

void TMsCustomArrowRectIndicator::SetAxisKind(TStdCustomArrowRectAxisKind kind) {
    if (!AcceptsAxisKind(kind)) return;
    const ArcRow& row = RectArc(kind);
    const bool changed = kind != axisKind_;
    axisKind_ = kind;
    SetArc(row.start, row.sweep);
    scaleAlignment_ = row.alignment;
    if (changed && !Reading()) Rebuild();
}

void TMsCustomArrowRectIndicator::SetSquare(bool square) {
    if (square == square_) return;
    square_ = square;
    if (!square || Reading()) return;
    const TRect old = OrigSize().OrigRect();
    const int side = std::max(old.Width(), old.Height());
    Inherited::SetOrigRect(TRect::At(old.TopLeft(), {side, side}));
    Rebuild();
}

void TMsCustomArrowRectIndicator::SetOrigRect(const TRect& rect) {
    const TRect old = OrigSize().OrigRect();
    if (!square_ || IsLoading() || (rect.Width() == old.Width() && rect.Height() == old.Height())) {
        return Inherited::SetOrigRect(rect);
    }
    Inherited::SetOrigRect(SquareFollowing(rect, old));
}

void TMsCustomArrowRectIndicator::InitStyleSlots() {
    Inherited::InitStyleSlots();
    Register(axisSlot_, style_list::kAxis);
    Register(frameSlot_, style_list::kFrame);
    Register(valueSlot_, style_list::kValue);
    Register(ticksSlot_, style_list::kTicks);
    Register(colorSlot_, style_list::kArrowColor);
}

TRect TMsCustomArrowRectIndicator::Align(const TRect& f, const TRect& c) const {
    int left = c.left + (c.Width() - f.Width()) / 2;
    int top = c.top + (c.Height() - f.Height()) / 2;
    switch (scaleAlignment_) {
        case 1:
        case 5:
        case 7: left = c.left; break;
        case 3:
        case 6:
        case 8: left = c.right - f.Width(); break;
        default: break;
    }
    switch (scaleAlignment_) {
        case 2:
        case 5:
        case 6: top = c.top; break;
        case 4:
        case 7:
        case 8: top = c.bottom - f.Height(); break;
        default: break;
    }
    return TRect::At({left, top}, f.Size());
}

// TMsArrowRectIndicator

TMsArrowRectIndicator::TMsArrowRectIndicator() {
    SetKind(TIndicatorKind::RectArrow);
    SetBlindStyle(TBlindStyle::bsWallWithCenterCircle);
    SetAxisKind(rakTop_120);
}

void TMsArrowRectIndicator::Init() {
    Inherited::Init();
    SetDefaultRect(TRect::At({Left(), Top()}, {251, 201}), true);
    Rebuild();
}

std::unique_ptr<TCustomIndicatorPaintData> TMsArrowRectIndicator::CreatePaintData() {
    return std::make_unique<TMsArrowRecIndicatorPaintData>();
}

void TMsArrowRectIndicator::InitStyleSlots() {
    Inherited::InitStyleSlots();
    Register(deviceSlot_, style_list::kRectDevice);
}

bool TMsArrowRectIndicator::AcceptsAxisKind(TStdCustomArrowRectAxisKind kind) const {
    return kind <= rakCenter_ZeroDown;
}

int TMsArrowRectIndicator::GetScaleSide() const {
    return RectArc(axisKind_).side;
}

bool TMsArrowRectIndicator::HidesMaxLabel() const {
    return axisKind_ == rakCenter_ZeroUp || axisKind_ == rakCenter_ZeroDown;
}

void TMsArrowRectIndicator::UpdateArcGeometry() {
    const TSize label = MeasureLabels();
    const int kind = static_cast<int>(axisKind_);
    const int group = SideGroup(kind);
    const TRect c = TCustomIndicatorPaintData::GetInnerRect(*this);
    const double scale = Scale();
    if (group == 4) {
        const double ratio = axisKind_ == rakCenter_240 ? 0.75 : 1;
        TRect f = c;
        const int wanted = RoundAway(ratio * f.Width());
        if (f.Height() > wanted) {
            f.bottom = f.top + wanted;
        } else if (f.Height() < wanted) {
            f.right = f.left + RoundAway(f.Height() / ratio);
        }
        const int radius = RoundAway(f.Width() / 2.0);
        f = Align(f, c);
        SetPivot({f.left + f.Width() / 2, f.top + radius}, radius);
        return;
    }
    const int a = ScaleRound(
        std::max({Ticks(TickKind::SubMinor).length, Ticks(TickKind::Minor).length, Ticks(TickKind::Major).length}));
    const int cr = RoundAway(PointerCenterSize() * scale / 2);
    const int hh = RoundAway(label.height / 2.0);
    const int sweep = kind % 3;  // 90, 120, 180
    const double p = sweep == 0 ? kSqrt2 : sweep == 1 ? kSqrt3 : 2;
    // Margins on the left, top, right and bottom: the outer labels on the far sides, the pivot's room on its side.
    int labels[4] = {0, 0, 0, 0};
    if (ValuesShown() && (TickPlace() == tplTopLeft || TickPlace() == tplBoth)) {
        const int across = a + label.width;
        const int far = a + label.height;
        switch (group) {
            case 0: labels[0] = labels[2] = across, labels[1] = far; break;
            case 1: labels[1] = labels[3] = far, labels[2] = across; break;
            case 2: labels[0] = labels[2] = across, labels[3] = far; break;
            default: labels[1] = labels[3] = far, labels[0] = across; break;
        }
    }
    int room[4] = {0, 0, 0, 0};
    if (PointerCenterView()) {
        const int pivotSide[] = {3, 0, 1, 2};  // top kinds: bottom; right: left; bottom: top; left: right
        room[pivotSide[group]] = sweep == 2 ? std::max(cr, hh) : cr;
    }
    const auto shrink = [](TRect r, const int(&by)[4], int sign) {
        return TRect{r.left + sign * by[0], r.top + sign * by[1], r.right - sign * by[2], r.bottom - sign * by[3]};
    };
    TRect f = shrink(shrink(c, labels, 1), room, 1);
    int w = f.Width();
    int h = f.Height();
    const bool wide = group == 0 || group == 2;
    if (!PointerCenterView()) {
        if (wide) {
            h = RoundAway(w / p);
        } else {
            w = RoundAway(h / p);
        }
    } else if (wide) {
        if (RoundAway(p * h) != w) {
            if (w < RoundAway(p * h)) {
                h = RoundAway(w / p);
            } else {
                w = RoundAway(p * h);
            }
        }
    } else if (RoundAway(p * w) != h) {
        if (h < RoundAway(p * w)) {
            w = RoundAway(h / p);
        } else {
            h = RoundAway(p * w);
        }
    }
    f = TRect::At(f.TopLeft(), {w, h});
    f = shrink(shrink(f, room, -1), labels, -1);
    f = Align(f, c);
    f = shrink(f, room, 1);
    w = f.Width();
    h = f.Height();
    switch (group) {
        case 0: SetPivot({f.left + w / 2, f.bottom}, RoundAway(std::max<double>(h, w / 2.0))); break;
        case 1: SetPivot({f.left, f.top + h / 2}, RoundAway(std::max<double>(h / 2.0, w))); break;
        case 2: SetPivot({f.left + w / 2, f.top}, RoundAway(std::max<double>(h, w / 2.0))); break;
        default: SetPivot({f.right, f.top + h / 2}, RoundAway(std::max<double>(h / 2.0, w))); break;
    }
}

// The wall of a shorter arc reaches past the cap; that of a half circle to the pivot.
bool TMsArrowRectIndicator::FlatWallCoversCap() const {
    return static_cast<int>(axisKind_) % 3 != 2;
}

bool TMsArrowRectIndicator::CanFlip(TFlipType flip) {
    return CanFlipKind(static_cast<int>(axisKind_), flip);
}

bool TMsArrowRectIndicator::CanRotate(TRotateType /*rotate*/) {
    return CanRotateKind(static_cast<int>(axisKind_));
}

void TMsArrowRectIndicator::Flip(TFlipType flip) {
    if (CanFlip(flip))
        SetAxisKind(static_cast<TStdCustomArrowRectAxisKind>(FlippedKind(static_cast<int>(axisKind_), flip)));
}

void TMsArrowRectIndicator::Rotate(TRotateType rotate) {
    SetAxisKind(static_cast<TStdCustomArrowRectAxisKind>(RotatedKind(static_cast<int>(axisKind_), rotate)));
}

// TMsArrowCornerIndicator

TMsArrowCornerIndicator::TMsArrowCornerIndicator() {
    SetKind(TIndicatorKind::CornerArrow);
    axisKind_ = rakQuadrantII;
    SetAxisKind(rakQuadrantII);
    SetBlindStyle(TBlindStyle::bsCircle);
    SetUnitsPlace(TUnitsPlace::upOutsideAxis);
}

void TMsArrowCornerIndicator::Init() {
    Inherited::Init();
    SetSquare(true);
    SetDefaultRect(TRect::At({Left(), Top()}, {251, 251}), true);
    Rebuild();
}

std::unique_ptr<TCustomIndicatorPaintData> TMsArrowCornerIndicator::CreatePaintData() {
    return std::make_unique<TMsArrowCornerIndicatorPaintData>();
}

void TMsArrowCornerIndicator::InitStyleSlots() {
    Inherited::InitStyleSlots();
    Register(deviceSlot_, style_list::kCornerDevice);
}

bool TMsArrowCornerIndicator::AcceptsAxisKind(TStdCustomArrowRectAxisKind kind) const {
    return kind >= rakQuadrantI;
}

int TMsArrowCornerIndicator::GetScaleSide() const {
    return RectArc(axisKind_).side;
}

void TMsArrowCornerIndicator::Flip(TFlipType flip) {
    // I and II, III and IV mirror left to right; I and IV, II and III top to bottom.
    static constexpr TStdCustomArrowRectAxisKind kHorz[] = {rakQuadrantII, rakQuadrantI, rakQuadrantIV, rakQuadrantIII};
    static constexpr TStdCustomArrowRectAxisKind kVert[] = {rakQuadrantIV, rakQuadrantIII, rakQuadrantII, rakQuadrantI};
    const int at = static_cast<int>(axisKind_) - static_cast<int>(rakQuadrantI);
    if (flip == TFlipType::fHorz) SetAxisKind(kHorz[at]);
    if (flip == TFlipType::fVert) SetAxisKind(kVert[at]);
}

void TMsArrowCornerIndicator::Rotate(TRotateType rotate) {
    static constexpr TStdCustomArrowRectAxisKind kClockwise[] = {rakQuadrantIV, rakQuadrantI, rakQuadrantII,
                                                                 rakQuadrantIII};
    static constexpr TStdCustomArrowRectAxisKind kCounter[] = {rakQuadrantII, rakQuadrantIII, rakQuadrantIV,
                                                               rakQuadrantI};
    const int at = static_cast<int>(axisKind_) - static_cast<int>(rakQuadrantI);
    if (rotate == TRotateType::rClockWise) SetAxisKind(kClockwise[at]);
    if (rotate == TRotateType::rCounterClockWise) SetAxisKind(kCounter[at]);
}

void TMsArrowCornerIndicator::UpdateArcGeometry() {
    const TSize label = MeasureLabels();
    const TRect c = TCustomIndicatorPaintData::GetInnerRect(*this);
    const int cr = RoundAway(PointerCenterSize() * Scale() / 2);
    const int hw = RoundAway(label.width / 2.0);
    const int hh = RoundAway(label.height / 2.0);
    const int side = GetScaleSide();
    const bool pivotLeft = (side & 1) != 0;
    const bool pivotTop = (side & 2) != 0;
    int labels[4] = {0, 0, 0, 0};  // left, top, right, bottom
    if (ValuesShown() && (TickPlace() == tplTopLeft || TickPlace() == tplBoth)) {
        labels[pivotLeft ? 2 : 0] = label.width;
        labels[pivotTop ? 3 : 1] = label.height;
    }
    int room[4] = {0, 0, 0, 0};
    room[pivotLeft ? 0 : 2] = PointerCenterView() ? std::max(cr, hw) : hw;
    room[pivotTop ? 1 : 3] = PointerCenterView() ? std::max(cr, hh) : hh;
    const auto shrink = [](TRect r, const int(&by)[4], int sign) {
        return TRect{r.left + sign * by[0], r.top + sign * by[1], r.right - sign * by[2], r.bottom - sign * by[3]};
    };
    TRect f = shrink(shrink(c, labels, 1), room, 1);
    const int squareSide = std::min(f.Width(), f.Height());
    f = TRect::At(f.TopLeft(), {squareSide, squareSide});
    f = shrink(shrink(f, room, -1), labels, -1);
    f = Align(f, c);
    f = shrink(f, room, 1);
    const TPoint pivot{pivotLeft ? f.left : f.right, pivotTop ? f.top : f.bottom};
    SetPivot(pivot, std::min(f.Width(), f.Height()));
}

void TMsArrowCornerIndicator::BuildUnits(TMsCustomArrowIndicatorPaintData& data) {
    if (UnitsPlace() == TUnitsPlace::upUserDefined) return;
    const double hc = PointerCenterSize() * Scale() / 2;
    const int side = GetScaleSide();
    const TPoint c = Centre();
    int offset = 0;
    if (UnitsPlace() == TUnitsPlace::upOutsideAxis) {
        const int b = GetFrameType() != TIndicatorBorder::ibNone ? ScaleAtLeast1(FrameWidth()) : 0;
        const TRectF k{data.client.left + b, data.client.top + b, data.client.right - b, data.client.bottom - b};
        const float cornerX = (side & 1) != 0 ? k.right : k.left;
        const float cornerY = (side & 2) != 0 ? k.bottom : k.top;
        const double q = std::hypot(cornerX - c.x, cornerY - c.y);
        double p = data.rings[2].top;
        if (TickPlace() == tplTopLeft || TickPlace() == tplBoth) {
            if (ShowValues()) {
                p = data.rings[0].top + 4 * Scale();
            } else if (ShowTicks() || ShowZones()) {
                p = data.rings[1].top;
            }
        }
        offset = RoundAway(q - (q - std::fabs(p - c.y)) / 2);
    } else {
        double p = data.rings[2].top;
        if (TickPlace() == tplBottomRight || TickPlace() == tplBoth) {
            if (ShowValues()) {
                p = data.rings[4].top - 4 * Scale();
            } else if (ShowTicks() || ShowZones()) {
                p = data.rings[3].top;
            }
        }
        offset = RoundAway(std::fabs(p - (c.y + hc)) / 2);
        if (UnitsPlace() == TUnitsPlace::upInsideAxis2) offset = -offset;
    }
    StoreComputedSizes(offset, std::nullopt, std::nullopt, std::nullopt);
}

void TMsArrowCornerIndicator::DrawUnits(TCanvas& canvas) {
    std::string text = Units();
    while (!text.empty() && text.back() == ' ') text.pop_back();
    while (!text.empty() && text.front() == ' ') text.erase(0, 1);
    if (!ShowUnits() || text.empty()) return;
    const TCanvas::InkScope ink{canvas};
    canvas.font = UnitsFont().Data();
    const TSize extent = canvas.TextExtent(Units());
    const int side = GetScaleSide();
    const int d = RoundAway(UnitsOffset() / kSqrt2);
    const TPoint c = Centre();
    const TPoint at{c.x + ((side & 1) != 0 ? d : -d), c.y + ((side & 2) != 0 ? d : -d)};
    const TRect rect = TRect::At({at.x - extent.width / 2, at.y - extent.height / 2}, extent);
    DrawText(canvas, rect.Inflated(extent.width, 0), Units(),
             {.alignment = TAlignment::taCenter, .layout = TTextLayout::tlCenter});
}

void TMsArrowCornerIndicator::BuildBlind(TMsCustomArrowIndicatorPaintData& data) {
    data.blind = {};
    if (!ShowBlind()) return;
    const int side = GetScaleSide();
    const double scale = Scale();
    const double hc = PointerCenterSize() * scale / 2;
    const TPoint c = Centre();
    const double dx = (side & 1) != 0 ? 1 : -1;
    const double dy = (side & 2) != 0 ? 1 : -1;
    const double fw = GetFrameType() != TIndicatorBorder::ibNone ? RoundAway(std::max(FrameWidth() * scale, 1.0)) : 0;
    const TRectF client = data.client;
    const auto corner = [&](const TRectF& r) {
        return TPointF{(side & 1) != 0 ? r.left : r.right, (side & 2) != 0 ? r.top : r.bottom};
    };
    // The wall: a right isosceles triangle in the pivot's corner.
    const auto wall = [&](bool toCapFarSide) {
        const TRectF k{client.left + float(fw / 2), client.top + float(fw / 2), client.right - float(fw / 2),
                       client.bottom - float(fw / 2)};
        const TPointF at = corner(k);
        double q = BlindWallViewSize() * scale;
        if (BlindStyle() != TBlindStyle::bsUser) {
            q = std::hypot(at.x - c.x, at.y - c.y) + (toCapFarSide ? hc : 0);
            StoreComputedSizes(std::nullopt, RoundAway(q), std::nullopt, std::nullopt);
        }
        const double e = q * kSqrt2;
        data.blind.triangle = {
            {at.x, static_cast<float>(at.y + dy * e)}, {static_cast<float>(at.x + dx * e), at.y}, at};
        // The fill inside a framed edge: both legs shorter by the frame's width along the long side.
        const double edge = RoundAway(std::max(FrameWidth() * scale * kSqrt2, 1.0));
        data.blind.innerTriangle = {{at.x, static_cast<float>(at.y + dy * std::max(e - edge, 0.0))},
                                    {static_cast<float>(at.x + dx * std::max(e - edge, 0.0)), at.y},
                                    at};
        data.blind.wall = true;
    };
    const auto circle = [&](TPointF from) {
        double g = BlindCircleRadius() * scale;
        if (BlindStyle() != TBlindStyle::bsUser) {
            const double far = hc * kSqrt2 / 2;
            const TPointF capFar{static_cast<float>(c.x + far * dx), static_cast<float>(c.y + far * dy)};
            const double view = std::hypot(capFar.x - from.x, capFar.y - from.y);
            const int viewSize = RoundAway(view / scale);
            int radius = BlindCircleRadius();
            if (radius < viewSize) radius = viewSize;
            StoreComputedSizes(std::nullopt, std::nullopt, radius, viewSize);
            g = radius * scale;
        }
        const double v = BlindCircleViewSize() * scale;
        const double l = RoundAway((g * kSqrt2 - g + v) / kSqrt2);
        const double sideLength = RoundAway(2 * g);
        // Outside the rectangle with its inner corner on the pivot corner, then moved l into the element.
        const double left = dx > 0 ? from.x - sideLength + l : from.x - l;
        const double top = dy > 0 ? from.y - sideLength + l : from.y - l;
        data.blind.circleRect = {static_cast<float>(left), static_cast<float>(top),
                                 static_cast<float>(left + sideLength), static_cast<float>(top + sideLength)};
        data.blind.circle = sideLength > 0;
    };
    // The styles with a wall and a circle start from half the frame's width, the others from its rounded half.
    const bool both = BlindStyle() == TBlindStyle::bsWallWithCenterCircle || BlindStyle() == TBlindStyle::bsUser;
    const double hf = GetFrameType() == TIndicatorBorder::ibNone ? 0
                      : both                                     ? std::floor(fw / 2)
                                                                 : RoundAway(std::max(FrameWidth() * scale / 2, 1.0));
    const TRectF b{client.left + float(hf), client.top + float(hf), client.right - float(hf),
                   client.bottom - float(hf)};
    switch (BlindStyle()) {
        case TBlindStyle::bsFlat: wall(true); break;
        case TBlindStyle::bsCircle: circle(corner(b)); break;
        case TBlindStyle::bsWallWithCenterCircle:
            wall(false);
            circle({static_cast<float>(c.x), static_cast<float>(c.y)});
            break;
        case TBlindStyle::bsUser: {
            wall(false);
            const double in = RoundAway(BlindWallViewSize() * scale / kSqrt2);
            const TPointF at = corner(b);
            circle({static_cast<float>(at.x + dx * in), static_cast<float>(at.y + dy * in)});
            break;
        }
        default: break;
    }
}

// TMsArrowCircleIndicator

TMsArrowCircleIndicator::TMsArrowCircleIndicator() {
    SetKind(TIndicatorKind::RoundArrow);
    SetShowAxis(false);
    SetArc(150, 240);
    SetPointerTailSize(0);
    SetPointerCenterFillColor(TColor{0});
    SetPointerCenterLayout(TPointerCenterLayout::pclAbove);
}

void TMsArrowCircleIndicator::Init() {
    Inherited::Init();
    Rebuild();
}

void TMsArrowCircleIndicator::SetDefaultSize() {
    SetDefaultRect(TRect::At({Left(), Top()}, {251, 251}), true);
}

std::unique_ptr<TCustomIndicatorPaintData> TMsArrowCircleIndicator::CreatePaintData() {
    return std::make_unique<TMsArrowCircleIndicatorPaintData>();
}

void TMsArrowCircleIndicator::InitStyleSlots() {
    Inherited::InitStyleSlots();
    Register(axisSlot_, style_list::kAxis);
    Register(frameSlot_, style_list::kRoundFrame);
    Register(valueSlot_, style_list::kValue);
    Register(ticksSlot_, style_list::kTicks);
    Register(deviceSlot_, style_list::kRoundDevice);
    Register(colorSlot_, style_list::kArrowColor);
}

void TMsArrowCircleIndicator::SetFrameType(TIndicatorBorder type) {
    if (type > kLastRoundBorder) return;
    ChangeAnd(frameType_, type, &TMsArrowCircleIndicator::Rebuild);
}

void TMsArrowCircleIndicator::SetAxisKind(TStdArrowCircleAxisKind kind) {
    const CircleRow& row = kCircleArcs[static_cast<int>(kind)];
    const bool changed = kind != axisKind_;
    axisKind_ = kind;
    SetArc(row.start, row.sweep);
    if (changed && !Reading()) Rebuild();
}

int TMsArrowCircleIndicator::GetScaleSide() const {
    return kCircleArcs[static_cast<int>(axisKind_)].side;
}

bool TMsArrowCircleIndicator::HidesMaxLabel() const {
    return axisKind_ == TStdArrowCircleAxisKind::cakCenter_ZeroUp ||
           axisKind_ == TStdArrowCircleAxisKind::cakCenter_ZeroDown;
}

void TMsArrowCircleIndicator::SetOrigRect(const TRect& rect) {
    const TRect old = OrigSize().OrigRect();
    if (IsLoading() || (rect.Width() == old.Width() && rect.Height() == old.Height())) {
        return Inherited::SetOrigRect(rect);
    }
    Inherited::SetOrigRect(SquareFollowing(rect, old));
}

bool TMsArrowCircleIndicator::CanFlip(TFlipType flip) {
    return CanFlipKind(static_cast<int>(axisKind_), flip);
}

bool TMsArrowCircleIndicator::CanRotate(TRotateType /*rotate*/) {
    return CanRotateKind(static_cast<int>(axisKind_));
}

void TMsArrowCircleIndicator::Flip(TFlipType flip) {
    if (CanFlip(flip))
        SetAxisKind(static_cast<TStdArrowCircleAxisKind>(FlippedKind(static_cast<int>(axisKind_), flip)));
}

void TMsArrowCircleIndicator::Rotate(TRotateType rotate) {
    SetAxisKind(static_cast<TStdArrowCircleAxisKind>(RotatedKind(static_cast<int>(axisKind_), rotate)));
}

TRectF TMsArrowCircleIndicator::BorderRect(const TRect& rect) const {
    const auto half = static_cast<float>(ScaleAtLeast1(FrameWidth()) / 2);
    return {rect.left + half, rect.top + half, rect.right - 1 - half, rect.bottom - 1 - half};
}

void TMsArrowCircleIndicator::PaintBackground(TCanvas& canvas) {
    canvas.FillRect(ClientRect(), Color());
    const TCanvas::InkScope ink{canvas};
    canvas.brush = {.color = FillColor()};
    canvas.pen = kNoPen;
    canvas.SmoothEllipse(frameType_ == TIndicatorBorder::ibFlat ? BorderRect(ClientRect()) : ToFloat(ClientRect()));
}

void TMsArrowCircleIndicator::PaintFrame(TCanvas& canvas) {
    if (frameType_ != TIndicatorBorder::ibFlat) return;
    const TCanvas::InkScope ink{canvas};
    canvas.brush = kNoBrush;
    canvas.pen = {.color = FrameColor(), .width = ScaleAtLeast1(FrameWidth())};
    canvas.SmoothEllipse(BorderRect(ClientRect()));
}

TPath TMsArrowCircleIndicator::FrameRegion(const TRect& rect, bool inner) const {
    TPath path;
    path.AddEllipse(inner ? BorderRect(rect) : ToFloat(rect));
    return path;
}

void TMsArrowCircleIndicator::UpdateArcGeometry() {
    const int kind = static_cast<int>(axisKind_);
    const int group = SideGroup(kind);
    const TRect c = TCustomIndicatorPaintData::GetInnerRect(*this);
    if (group == 4) {
        SetPivot({c.left + c.Width() / 2, c.top + c.Height() / 2}, c.Width() / 2);
        return;
    }
    const TSize label = MeasureLabels();
    const double scale = Scale();
    const int m = ScaleRound(
        std::max({Ticks(TickKind::SubMinor).length, Ticks(TickKind::Minor).length, Ticks(TickKind::Major).length}));
    const int cr = RoundAway(PointerCenterSize() * scale / 2);
    const int hh = RoundAway(label.height / 2.0);
    const double half = Radians(kCircleArcs[kind].half);
    const bool sixty = kind % 3 == 0;
    int labels[4] = {0, 0, 0, 0};  // left, top, right, bottom
    int room[4] = {0, 0, 0, 0};
    if (sixty) {
        if (ValuesShown() && (TickPlace() == tplTopLeft || TickPlace() == tplBoth)) {
            const int along = m + hh;
            const int far = m + label.height;
            switch (group) {
                case 0: labels[0] = labels[2] = along, labels[1] = far; break;
                case 1: labels[1] = labels[3] = along, labels[2] = far; break;
                case 2: labels[0] = labels[2] = along, labels[3] = far; break;
                default: labels[1] = labels[3] = along, labels[0] = far; break;
            }
        }
        if (PointerCenterView()) {
            const int pivotSide[] = {3, 0, 1, 2};
            room[pivotSide[group]] = cr;
        }
    }
    const auto shrink = [](TRect r, const int(&by)[4], int sign) {
        return TRect{r.left + sign * by[0], r.top + sign * by[1], r.right - sign * by[2], r.bottom - sign * by[3]};
    };
    const TRect f = shrink(shrink(c, labels, 1), room, 1);
    const double r0 = std::min(f.Width(), f.Height()) / 2.0;
    const double x0 = f.left + f.Width() / 2.0;
    const double y0 = f.top + f.Height() / 2.0;
    const double k = std::sqrt(r0 * r0 - r0 * r0 / 9);
    double rs = k / std::sin(half);
    double t = std::sqrt(std::max(rs * rs - k * k, 0.0));
    double px = x0;
    double py = y0;
    const double chordOffset = r0 / 3;
    // The pivot stays inside the body: past its rim the arc is drawn from the rim.
    switch (group) {
        case 0: {
            const double chord = y0 - chordOffset;
            if (chord + t > y0 + r0) t = y0 + r0 - chord, rs = t / std::cos(half);
            py = chord + t;
            break;
        }
        case 1: {
            const double chord = x0 + chordOffset;
            if (chord - t < x0 - r0) t = chord - (x0 - r0), rs = t / std::cos(half);
            px = chord - t;
            break;
        }
        case 2: {
            const double chord = y0 + chordOffset;
            if (chord - t < y0 - r0) t = chord - (y0 - r0), rs = t / std::cos(half);
            py = chord - t;
            break;
        }
        default: {
            const double chord = x0 - chordOffset;
            if (chord + t > x0 + r0) t = x0 + r0 - chord, rs = t / std::cos(half);
            px = chord + t;
            break;
        }
    }
    TRect square{RoundAway(px - rs), RoundAway(py - rs), RoundAway(px + rs), RoundAway(py + rs)};
    if (sixty) {
        square = shrink(shrink(square, room, -1), labels, -1);
        switch (group) {
            case 0: square = square.Moved({0, (c.top - square.top) / 2}); break;
            case 1: square = square.Moved({(c.right - square.right) / 2, 0}); break;
            case 2: square = square.Moved({0, (c.bottom - square.bottom) / 2}); break;
            default: square = square.Moved({(c.left - square.left) / 2, 0}); break;
        }
        square = shrink(square, room, 1);
    }
    const TPoint centre{square.left + square.Width() / 2, square.top + square.Height() / 2};
    SetPivot(centre, group == 0 || group == 2 ? square.Height() / 2 : square.Width() / 2);
}

// Describing

namespace {

template <class T>
void DescribeDial(ClassBuilder<T>& c, const TIndicatorDefaults& defaults) {
    using D = TMsCustomArrowIndicator;
    DescribeIndicatorCommon(c, defaults);
    c.Property("PointerCenterVisible", &D::PointerCenterVisible, &D::SetPointerCenterVisible).Default(true);
    c.Property("PointerCenterInheritColor", &D::PointerCenterInheritColor, &D::SetPointerCenterInheritColor)
        .Default(true);
    c.Property("PointerCenterFillColor", &D::PointerCenterFillColor, &D::SetPointerCenterFillColor)
        .Default(TColor{0x0000FF});
    c.Property("PointerCenterFrameColor", &D::PointerCenterFrameColor, &D::SetPointerCenterFrameColor)
        .Default(TColor{0});
    c.Property("PointerCenterFrameWidth", &D::PointerCenterFrameWidth, &D::SetPointerCenterFrameWidth).Default(1);
    c.Property("PointerCenterLayout", &D::PointerCenterLayout, &D::SetPointerCenterLayout)
        .Default(TPointerCenterLayout::pclBelow);
    c.Property("PointerCenterView", &D::PointerCenterView, &D::SetPointerCenterView).Default(false);
    c.Property("PointerCenterSize", &D::PointerCenterSize, &D::SetPointerCenterSize).Default(40);
    c.Property("PointerFillColor", &D::PointerFillColor, &D::SetPointerFillColor).Default(TColor{0x0000FF});
    c.Property("PointerFrameColor", &D::PointerFrameColor, &D::SetPointerFrameColor).Default(TColor{0});
    c.Property("PointerFrameWidth", &D::PointerFrameWidth, &D::SetPointerFrameWidth).Default(1);
    c.Property("PointerTailAuto", &D::PointerTailAuto, &D::SetPointerTailAuto).Default(false);
    c.Property("PointerTailSize", &D::PointerTailSize, &D::SetPointerTailSize).Default(30);
    c.Property("PointerTipPlace", &D::PointerTipPlace, &D::SetPointerTipPlace).Default(TArrowPointerTipPlace::ptpAxis);
    c.Property("PointerKind", &D::PointerKind, &D::SetPointerKind).Default(TPointerKind::pkLine);
    c.Property("PointerWidth", &D::PointerWidth, &D::SetPointerWidth).Default(3);
}

}  // namespace

VELMORA_DESCRIBE(TMsCustomArrowIndicator) {
    DescribeDial(c, {.dial = true});
}

VELMORA_DESCRIBE(TMsCustomArrowRectIndicator) {
    using T = TMsCustomArrowRectIndicator;
    c.Property("FrameType", &T::FrameType, &T::SetFrameType).Default(TIndicatorBorder::ibFlatRound);
    c.Property("Square", &T::Square, &T::SetSquare);
    c.Property("StdColorStyle", &T::StdColorStyle, &T::SetStdColorStyle).Default(0);
}

VELMORA_DESCRIBE(TMsArrowRectIndicator) {
    using T = TMsArrowRectIndicator;
    c.Property("AxisKind", &T::AxisKind, &T::SetAxisKind).Default(rakTop_120);
    c.Redeclare("BlindStyle").Default(TBlindStyle::bsWallWithCenterCircle);
    c.Redeclare("ShowBlind").Default(true);
    c.Redeclare("Square").Default(false);
    c.Property("StdDeviceStyle", &T::StdDeviceStyle, &T::SetStdDeviceStyle).Default(0);
}

VELMORA_DESCRIBE(TMsArrowCornerIndicator) {
    using T = TMsArrowCornerIndicator;
    c.Property("AxisKind", &T::AxisKind, &T::SetAxisKind).Default(rakQuadrantII);
    c.Redeclare("BlindStyle").Default(TBlindStyle::bsCircle);
    c.Redeclare("ShowBlind").Default(true);
    c.Redeclare("Square").Default(true);
    c.Property("StdDeviceStyle", &T::StdDeviceStyle, &T::SetStdDeviceStyle).Default(0);
    c.Redeclare("UnitsPlace").Default(TUnitsPlace::upOutsideAxis);
}

VELMORA_DESCRIBE(TMsArrowCircleIndicator) {
    using T = TMsArrowCircleIndicator;
    c.Property("AxisKind", &T::AxisKind, &T::SetAxisKind).Default(TStdArrowCircleAxisKind::cakCenter_240);
    c.Property("FrameType", &T::FrameType, &T::SetFrameType).Default(TIndicatorBorder::ibFlat);
    c.Redeclare("PointerCenterFillColor").Default(TColor{0});
    c.Redeclare("PointerCenterLayout").Default(TPointerCenterLayout::pclAbove);
    c.Redeclare("PointerTailSize").Default(0);
    c.Redeclare("ShowAxis").Default(false);
    c.Property("StdColorStyle", &T::StdColorStyle, &T::SetStdColorStyle).Default(0);
    c.Property("StdDeviceStyle", &T::StdDeviceStyle, &T::SetStdDeviceStyle).Default(0);
}

// Presets of dials

void BuildArrowStyles(TIndicatorStyleList& round, TIndicatorStyleList& corner, TIndicatorStyleList& rect,
                      TIndicatorStyleList& colors, std::map<int, std::string>& deviceNames) {
    using E = TMsCustomIndicatorElement;
    struct Device {
        int id;
        std::string_view name, units;
        TIndicatorTickPlace tickPlace;
        TArrowPointerTipPlace tip;
        int axisKind;  // of the class's own enumeration
        TUnitsPlace unitsPlace;
        TBlindStyle blind;
        double max, major, minor, subMinor, valuesScale;
    };
    using enum TArrowPointerTipPlace;
    using enum TUnitsPlace;
    using enum TBlindStyle;
    using C = TStdArrowCircleAxisKind;
    const auto rectKind = [](TStdCustomArrowRectAxisKind k) { return static_cast<int>(k); };
    const auto circleKind = [](C k) { return static_cast<int>(k); };
    const Device rectRows[] = {
        {1, "Амперметр (A)"_cp, "A", tplTopLeft, ptpOutTickCenter, rectKind(rakTop_120), upInsideAxis1,
         bsWallWithCenterCircle, 100, 10, 5, 1, 1},
        {3, "Вольтметр (V)"_cp, "V", tplTopLeft, ptpOutTickCenter, rectKind(rakTop_120), upInsideAxis1,
         bsWallWithCenterCircle, 100, 10, 5, 1, 1},
        {5, "Ометр (Ohm)"_cp, "Ohm", tplTopLeft, ptpOutTickCenter, rectKind(rakTop_120), upInsideAxis1,
         bsWallWithCenterCircle, 100, 10, 5, 1, 1},
        {6, "Ометр (MOhm)"_cp, "MOhm", tplTopLeft, ptpOutTickCenter, rectKind(rakTop_120), upInsideAxis1,
         bsWallWithCenterCircle, 100, 10, 5, 1, 1},
    };
    const Device cornerRows[] = {
        {1, "Амперметр (A)"_cp, "A", tplBottomRight, ptpAxis, rectKind(rakQuadrantII), upOutsideAxis, bsFlat, 100, 10,
         5, 1, 1},
        {3, "Вольтметр (V)"_cp, "V", tplBottomRight, ptpAxis, rectKind(rakQuadrantII), upOutsideAxis, bsFlat, 100, 10,
         5, 1, 1},
    };
    const Device roundRows[] = {
        {1, "Амперметр (A)"_cp, "A", tplBottomRight, ptpAxis, circleKind(C::cakTop_90), upInsideAxis1, bsFlat, 100, 10,
         5, 1, 1},
        {3, "Вольтметр (V)"_cp, "V", tplBottomRight, ptpAxis, circleKind(C::cakTop_90), upInsideAxis1, bsFlat, 100, 10,
         5, 1, 1},
        {7, "Манометр1 (MPa)"_cp, "MPa", tplBottomRight, ptpAxis, circleKind(C::cakCenter_240), upInsideAxis2, bsFlat,
         100, 10, 5, 1, 1},
        {8, "Манометр2 (MPa)"_cp, "MPa", tplBottomRight, ptpAxis, circleKind(C::cakCenter_ZeroDown), upInsideAxis2,
         bsFlat, 100, 10, 5, 1, 1},
        {9, "Тахометр (r/min)"_cp, "r/min x1000", tplBottomRight, ptpAxis, circleKind(C::cakCenter_240), upInsideAxis2,
         bsFlat, 10000, 1000, 500, 100, 1000},
        {10, "Спидометр (km/h)"_cp, "km/h", tplBottomRight, ptpAxis, circleKind(C::cakCenter_240), upInsideAxis2,
         bsFlat, 200, 20, 10, 2, 1},
        {11, "Секундомер (sec)"_cp, "", tplBottomRight, ptpAxis, circleKind(C::cakCenter_ZeroUp), upInsideAxis2, bsFlat,
         60, 10, 5, 1, 1},
    };
    constexpr int kUnitsFontSize = 14;
    const auto axisKindOf = [](const E& e) {
        if (const auto* const r = dynamic_cast<const TMsCustomArrowRectIndicator*>(&e))
            return static_cast<int>(r->AxisKind());
        if (const auto* const o = dynamic_cast<const TMsArrowCircleIndicator*>(&e))
            return static_cast<int>(o->AxisKind());
        return -1;
    };
    const auto add = [&](TIndicatorStyleList& list, std::span<const Device> rows) {
        for (const Device& d : rows) {
            deviceNames.emplace(d.id, std::string{d.name});
            list.Add({d.id, std::string{d.name},
                      [d](E& e) {
                          auto* const dial = dynamic_cast<TMsCustomArrowIndicator*>(&e);
                          if (dial == nullptr) return;
                          dial->SetTickPlace(d.tickPlace);
                          dial->SetValuesScale(d.valuesScale);
                          dial->SetPointerTipPlace(d.tip);
                          if (auto* const r = dynamic_cast<TMsCustomArrowRectIndicator*>(dial)) {
                              r->SetAxisKind(static_cast<TStdCustomArrowRectAxisKind>(d.axisKind));
                          } else if (auto* const o = dynamic_cast<TMsArrowCircleIndicator*>(dial)) {
                              o->SetAxisKind(static_cast<TStdArrowCircleAxisKind>(d.axisKind));
                          }
                          dial->SetShowAxis(false);
                          dial->SetUnits(d.units);
                          dial->SetUnitsPlace(d.unitsPlace);
                          dial->UnitsFont().SetSize(kUnitsFontSize);
                          dial->SetBlindStyle(d.blind);
                          // Each bound is kept to the other: a range above the present one takes its Max first.
                          if (dial->Max() < 0) dial->SetMax(d.max);
                          dial->SetMin(0);
                          dial->SetMax(d.max);
                          dial->SetTickStep(TickKind::Major, d.major);
                          dial->SetTickStep(TickKind::Minor, d.minor);
                          dial->SetTickStep(TickKind::SubMinor, d.subMinor);
                      },
                      [d, axisKindOf](const E& e) {
                          return dynamic_cast<const TMsCustomArrowIndicator*>(&e) != nullptr &&
                                 e.TickPlace() == d.tickPlace && e.ValuesScale() == d.valuesScale &&
                                 static_cast<const TMsCustomArrowIndicator&>(e).PointerTipPlace() == d.tip &&
                                 axisKindOf(e) == d.axisKind && !e.ShowAxis() && e.Units() == d.units &&
                                 e.UnitsPlace() == d.unitsPlace && e.UnitsFont().Size() == kUnitsFontSize &&
                                 e.BlindStyle() == d.blind && e.Min() == 0 && e.Max() == d.max &&
                                 e.Ticks(TickKind::Major).step == d.major && e.Ticks(TickKind::Minor).step == d.minor &&
                                 e.Ticks(TickKind::SubMinor).step == d.subMinor;
                      }});
        }
    };
    add(round, roundRows);
    add(corner, cornerRows);
    add(rect, rectRows);
    const struct {
        int id;
        std::string_view name;
        TColor face, pointer, ink;
    } colorRows[] = {{1, "Черная тема"_cp, TColor{0x000000}, TColor{0xFFFFFF}, TColor{0xFFFFFF}},
                     {2, "Белая тема"_cp, TColor{0xFFFFFF}, TColor{0x0000FF}, TColor{0x000000}},
                     {3, "Бежевая тема"_cp, TColor{0xF0FBFF}, TColor{0x0000FF}, TColor{0x000000}},
                     {4, "Серая тема"_cp, TColor{0x252525}, TColor{0xFFFFFF}, TColor{0xFFFFFF}}};
    for (const auto& row : colorRows) {
        colors.Add({row.id, std::string{row.name},
                    [row](E& e) {
                        auto* const dial = dynamic_cast<TMsCustomArrowIndicator*>(&e);
                        if (dial == nullptr) return;
                        dial->SetFillColor(row.face);
                        dial->SetPointerFillColor(row.pointer);
                        dial->SetAxisColor(row.ink);
                        dial->OrigFont().SetColor(row.ink);
                        dial->UnitsFont().SetColor(row.ink);
                    },
                    [row](const E& e) {
                        const auto* const dial = dynamic_cast<const TMsCustomArrowIndicator*>(&e);
                        return dial != nullptr && dial->FillColor() == row.face &&
                               dial->PointerFillColor() == row.pointer && dial->AxisColor() == row.ink &&
                               dial->OrigFont().Color() == row.ink && dial->UnitsFont().Color() == row.ink;
                    }});
    }
}

}  // namespace velmora
