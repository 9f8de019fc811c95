#include "desktop/designer/elements/primitives.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "desktop/designer/base/design_utils.h"
#include "platform/base/format.h"
#include "platform/components/class_builder.h"
#include "platform/components/filer.h"
#include "platform/components/property.h"
#include "platform/controls/graphics/canvas.h"
#include "platform/controls/published.h"
#include "platform/os/cp1251.h"

namespace velmora {
namespace {

// Nodes are found within this many design units on each axis.
constexpr int kNodeReach = 3;
// The extra width, in pixels, within which a line is hit.
constexpr int kLineHitExtra = 8;
constexpr double kMinSegmentTolerance = 2;
constexpr TRect kNodeMark{-3, -3, 4, 4};
// Nodes lie within this many design units of the surface's origin and margins are at most this wide, so that the
// bounds, their size and a node's place in them stay integers whatever a stored text says.
constexpr std::int64_t kFarthestNode = 1 << 29;
constexpr int kWidestMargin = 1 << 20;

int HeldNode(std::int64_t coordinate) {
    return static_cast<int>(std::clamp(coordinate, -kFarthestNode, kFarthestNode));
}

// A scaled point is drawn relative to the element, which never reaches beyond what a canvas holds.
int HeldPixel(double node, double origin, const TOriginalSize& size) {
    const std::int64_t offset =
        std::int64_t{RoundOutward(node * size.Scale())} - std::int64_t{RoundOutward(origin * size.Scale())};
    return static_cast<int>(std::clamp<std::int64_t>(offset, -kCoordinateLimit, kCoordinateLimit));
}

// HeldPixel at a scale of 1, where rounding outward leaves a whole number as it is, but for stopping at the ends of
// an int; the sum of a node read from stored text and its origin may lie beyond them.
int HeldWholePixel(int node, int origin) {
    constexpr std::int64_t kLeast = std::numeric_limits<int>::min();
    constexpr std::int64_t kMost = std::numeric_limits<int>::max();
    const std::int64_t offset = std::clamp(std::int64_t{node} + origin, kLeast, kMost) - origin;
    return static_cast<int>(std::clamp<std::int64_t>(offset, -kCoordinateLimit, kCoordinateLimit));
}

[[noreturn]] void BadIndex(int index) {
    throw EListError{Format("Недопустимый индекс (%d)"_cp, index)};
}

}  // namespace

// TVelPrimitive

VELMORA_DESCRIBE(TVelPrimitive) {
    c.Property("LineColor", &TVelPrimitive::LineColor, &TVelPrimitive::SetLineColor).Default(clBlack);
    c.Property("LineStyle", &TVelPrimitive::LineStyle, &TVelPrimitive::SetLineStyle).Default(TPenStyle::psSolid);
    c.Property("LineWidth", &TVelPrimitive::LineWidth, &TVelPrimitive::SetLineWidth).Default(1);
    c.Property("FillColor", &TVelPrimitive::FillColor, &TVelPrimitive::SetFillColor)
        .Default(clWhite)
        .StoredIf([](TVelPrimitive& e) { return !e.ParentColor(); });
    c.Property("FillStyle", &TVelPrimitive::FillStyle, &TVelPrimitive::SetFillStyle).Default(TBrushStyle::bsSolid);
    publish::ParentColor(c);
}

TVelPrimitive::TVelPrimitive() {
    SetColor(clWhite);
    SetParentColor(false);
}

void TVelPrimitive::SetLineWidth(int width) {
    if (width < 1 || width == lineWidth_) return;
    lineWidth_ = width;
    Invalidate();
}

bool TVelPrimitive::GetParam(std::any& value, TElementParamKinds kind) {
    if (kind == param_kind::kLine) {
        value = TElementLineParams{lineVariant_, lineStyle_, lineWidth_, lineColor_};
        return true;
    }
    if (kind == param_kind::kFill) {
        value = FillParamsOf(*this, fillVariant_);
        return true;
    }
    return Inherited::GetParam(value, kind);
}

bool TVelPrimitive::SetParam(const std::any& value, TElementParamKinds kind) {
    if (kind == param_kind::kLine) {
        return ApplyLineParams(value, [this](const TElementLineParams& line) {
            SetLineStyle(line.style);
            SetLineWidth(line.width);
            SetLineColor(line.color);
        });
    }
    if (kind == param_kind::kFill) return ApplyFillParams(*this, value);
    return Inherited::SetParam(value, kind);
}

// TVelNodePrimitive

VELMORA_DESCRIBE(TVelNodePrimitive) {}

TVelNodePrimitive::TVelNodePrimitive() {
    constexpr TRect kNoNodes{-7, -7, 7, 7};
    SetDefaultRect(kNoNodes, true);
}

int TVelNodePrimitive::GetHitAllowance() {
    return static_cast<int>(std::min<std::int64_t>(std::int64_t{LineWidth()} * 3, kWidestMargin));
}

int TVelNodePrimitive::CheckedIndex(int index) const {
    if (index < 0 || index >= static_cast<int>(points_.size())) BadIndex(index);
    return index;
}

bool TVelNodePrimitive::AnyNodeSelected() const {
    return std::find(selected_.begin(), selected_.end(), 1) != selected_.end();
}

void TVelNodePrimitive::NodesEdited(bool withGradient) {
    UpdateBounds();
    if (withGradient) UpdateGradient();
    NodesChanged();
    Invalidate();
}

void TVelNodePrimitive::SetLineWidth(int width) {
    if (width < 1 || width == LineWidth()) return;
    StoreLineWidth(width);
    UpdateBounds();
    Invalidate();
}

void TVelNodePrimitive::SetScale(double value) {
    OrigSize().SetScale(value);
    ApplyScale();
    // Nodes that UpdateBounds places are scaled there, after they have moved.
    if (!BoundsFollowNodes()) UpdatePoints();
    UpdateGradient();
    ReleasePen();
    UpdateBounds();
    Invalidate();
}

bool TVelNodePrimitive::BoundsFollowNodes() {
    return GetNodeCount() >= minNodeCount_ && !points_.empty();
}

void TVelNodePrimitive::UpdateBounds() {
    // Not while the element is read: a snapshot read into an element that has its nodes brings its rectangle before
    // its nodes, and the nodes it still has belong to the rectangle it had. Loaded fits both once they are read.
    if (BoundsFollowNodes() && !IsLoading()) {
        const TRect orig = OrigSize().OrigRect();
        for (TPoint& point : points_) {
            point = {HeldNode(std::int64_t{point.x} + orig.left), HeldNode(std::int64_t{point.y} + orig.top)};
        }
        TRect bounds = GetNodesBounds();
        nodeMargin_ = std::clamp(GetHitAllowance(), -kWidestMargin, kWidestMargin);
        bounds = bounds.Inflated(nodeMargin_);
        OrigSize().SetOrigRect(bounds);
        ApplyScale();
        for (TPoint& point : points_) point = point - bounds.TopLeft();
        UpdatePoints();
    }
    ReleasePen();
}

void TVelNodePrimitive::UpdatePoints() {
    // Scaled where they lie in the parent, so that a node meets the same point of any other element at every zoom.
    // In floating point, as nodes just read need not yet lie within their bounds.
    const TPoint origin = OrigSize().OrigRect().TopLeft();
    const double x = origin.x;
    const double y = origin.y;
    scaledPoints_.resize(points_.size());
    if (OrigSize().Scale() == 1) {
        for (std::size_t i = 0; i < points_.size(); ++i) {
            scaledPoints_[i] = {HeldWholePixel(points_[i].x, origin.x), HeldWholePixel(points_[i].y, origin.y)};
        }
        return;
    }
    for (std::size_t i = 0; i < points_.size(); ++i) {
        scaledPoints_[i] = {HeldPixel(points_[i].x + x, x, OrigSize()), HeldPixel(points_[i].y + y, y, OrigSize())};
    }
}

void TVelNodePrimitive::AddNode(int x, int y) {
    points_.push_back({x, y});
    selected_.push_back(0);
    NodesEdited(false);
}

void TVelNodePrimitive::AssignNodes(std::span<const TPoint> points, bool reverse) {
    std::vector<TPoint> nodes(points.begin(), points.end());
    if (reverse) std::reverse(nodes.begin(), nodes.end());
    points_ = std::move(nodes);
    selected_.assign(points_.size(), 0);
    NodesEdited(false);
}

void TVelNodePrimitive::ClearNodes() {
    points_.clear();
    scaledPoints_.clear();
    selected_.clear();
}

void TVelNodePrimitive::DeleteNode(int index) {
    const int checked = CheckedIndex(index);
    DeleteNodeList(std::span{&checked, 1});
}

void TVelNodePrimitive::DeleteNodeList(std::span<const int> indexes) {
    const int remaining = GetNodeCount() - static_cast<int>(indexes.size());
    if (remaining < minNodeCount_) {
        throw EListError{Format("Нельзя удалить узел, так как число узлов не может быть меньше %d"_cp, minNodeCount_)};
    }
    std::vector<TPoint> kept;
    kept.reserve(static_cast<std::size_t>(std::max(remaining, 0)));
    for (int i = 0; i < GetNodeCount(); ++i) {
        if (std::find(indexes.begin(), indexes.end(), i) == indexes.end()) kept.push_back(points_[i]);
    }
    points_ = std::move(kept);
    selected_.assign(points_.size(), 0);
    NodesEdited(false);
}

bool TVelNodePrimitive::TryGetNode(int index, TPoint& point) {
    if (index < 0 || index >= GetNodeCount()) return false;
    point = points_[index];
    return true;
}

bool TVelNodePrimitive::FindNodeAt(TPoint point, int& index) {
    for (int i = 0; i < GetNodeCount(); ++i) {
        if (std::abs(points_[i].x - point.x) <= kNodeReach && std::abs(points_[i].y - point.y) <= kNodeReach) {
            index = i;
            return true;
        }
    }
    index = -1;
    return false;
}

TRect TVelNodePrimitive::GetNodesBounds() {
    if (points_.empty()) return {};
    TRect bounds{points_[0].x, points_[0].y, points_[0].x, points_[0].y};
    for (const TPoint& point : points_) {
        bounds = {std::min(bounds.left, point.x), std::min(bounds.top, point.y), std::max(bounds.right, point.x),
                  std::max(bounds.bottom, point.y)};
    }
    return bounds;
}

bool TVelNodePrimitive::FindSegmentAt(TPoint /*point*/, int& first, int& second) {
    first = second = -1;
    return false;
}

void TVelNodePrimitive::InsertNode(int index, int x, int y) {
    CheckedIndex(index);
    points_.insert(points_.begin() + index, TPoint{x, y});
    selected_.insert(selected_.begin() + index, 0);
    NodesEdited(false);
}

void TVelNodePrimitive::SetNode(int index, int dx, int dy) {
    TPoint& point = points_[CheckedIndex(index)];
    point = point + TPoint{dx, dy};
    NodesEdited(true);
}

void TVelNodePrimitive::MoveBy(int dx, int dy) {
    for (TPoint& point : points_) point = point + TPoint{dx, dy};
    NodesEdited(true);
}

void TVelNodePrimitive::MoveNodes(std::span<const int> indexes, int dx, int dy) {
    for (const int index : indexes) {
        if (index >= 0 && index < GetNodeCount()) points_[index] = points_[index] + TPoint{dx, dy};
    }
    NodesEdited(true);
}

void TVelNodePrimitive::SelectAllNodes(bool value) {
    std::fill(selected_.begin(), selected_.end(), value ? 1 : 0);
}

bool TVelNodePrimitive::SelectNodesInRect(const TRect& rect, int mode) {
    if (mode == 0) SelectAllNodes(false);
    bool any = false;
    for (int i = 0; i < GetNodeCount(); ++i) {
        if (!rect.Contains(points_[i])) continue;
        selected_[i] = 1;
        any = true;
    }
    return any;
}

bool TVelNodePrimitive::IsSelectedSegmentAt(TPoint point, int& first, int& second) {
    return FindSegmentAt(point, first, second) && (selected_.at(first) != 0 || selected_.at(second) != 0);
}

int TVelNodePrimitive::GetSelectedNodeCount() {
    return static_cast<int>(std::count(selected_.begin(), selected_.end(), 1));
}

bool TVelNodePrimitive::ToggleNodeSelection(int index, int& selectedCount) {
    std::uint8_t& flag = selected_.at(CheckedIndex(index));
    flag = flag != 0 ? 0 : 1;
    selectedCount = GetSelectedNodeCount();
    return flag != 0;
}

void TVelNodePrimitive::MoveSelectedNodes(int dx, int dy) {
    for (int i = 0; i < GetNodeCount(); ++i) {
        if (selected_[i] != 0) points_[i] = points_[i] + TPoint{dx, dy};
    }
    NodesEdited(true);
}

void TVelNodePrimitive::SetNodeSelected(int index, bool value, bool clearOthers) {
    const int checked = CheckedIndex(index);
    if (value && clearOthers) SelectAllNodes(false);
    selected_[checked] = value ? 1 : 0;
}

void TVelNodePrimitive::SetNodePositions(std::span<const TNodePosition> items) {
    bool moved = false;
    for (const TNodePosition& item : items) {
        if (item.index < 0 || item.index >= GetNodeCount() || IsNodeLocked(item.index)) continue;
        points_[item.index] = {item.x, item.y};
        moved = true;
    }
    if (moved) NodesEdited(true);
}

void TVelNodePrimitive::SetNodeXY(int index, int x, int y) {
    points_[CheckedIndex(index)] = {x, y};
    NodesEdited(false);
}

void TVelNodePrimitive::FitNodesToRect(const TRect& rect) {
    const TRect bounds = GetNodesBounds();
    if (bounds == rect) return;
    const TPoint shift{rect.left - bounds.left, rect.top - bounds.top};
    const double sx = bounds.Width() == 0 ? 1 : static_cast<double>(rect.Width()) / bounds.Width();
    const double sy = bounds.Height() == 0 ? 1 : static_cast<double>(rect.Height()) / bounds.Height();
    for (int i = 0; i < GetNodeCount(); ++i) {
        if (IsNodeLocked(i)) continue;
        const TPoint moved = points_[i] + shift;
        points_[i] = {RoundOutward(moved.x * sx), RoundOutward(moved.y * sy)};
    }
    NodesEdited(true);
}

void TVelNodePrimitive::Flip(TFlipType flip) {
    const TOriginalSize& size = OrigSize();
    if (flip == TFlipType::fHorz) {
        for (TPoint& point : points_) point.x = size.OrigWidth() - point.x;
    } else if (flip == TFlipType::fVert) {
        for (TPoint& point : points_) point.y = size.OrigHeight() - point.y;
    } else {
        return;
    }
    NodesEdited(true);
    SetChanged(true);
}

void TVelNodePrimitive::Rotate(TRotateType rotate) {
    const int cx = OrigSize().OrigWidth() / 2;
    const int cy = OrigSize().OrigHeight() / 2;
    if (rotate == TRotateType::rClockWise) {
        for (TPoint& point : points_) point = {cx + cy - point.y, point.x + cy - cx};
    } else if (rotate == TRotateType::rCounterClockWise) {
        for (TPoint& point : points_) point = {point.y + cx - cy, cy + cx - point.x};
    } else {
        return;
    }
    NodesEdited(true);
    SetChanged(true);
}

void TVelNodePrimitive::DefineProperties(TFiler& filer) {
    Inherited::DefineProperties(filer);
    filer.DefineProperty(
        "NodeCount", [this](const TValueNode& value) { ReadNodeCount(value); },
        [this] { return TValueNode::Integer(GetNodeCount()); }, true);
    filer.DefineProperty(
        "Nodes", [this](const TValueNode& value) { ReadNodes(value); },
        [this] {
            TTreeList<TValueNode> items;
            items.reserve(points_.size() * 2);
            for (const TPoint& point : points_) {
                items.push_back(TValueNode::Integer(point.x));
                items.push_back(TValueNode::Integer(point.y));
            }
            return TValueNode::List(std::move(items));
        },
        !points_.empty());
}

void TVelNodePrimitive::ReadNodeCount(const TValueNode& value) {
    const int count = value.AsInt();
    // The count is not allocated before it is checked.
    if (count < 0 || count > kMaxNodeCount) throw EPropertyError{Format("Invalid node count (%d)", count)};
    points_.assign(static_cast<std::size_t>(count), TPoint{});
    scaledPoints_.assign(points_.size(), TPoint{});
    selected_.assign(points_.size(), 0);
}

void TVelNodePrimitive::ReadNodes(const TValueNode& value) {
    if (value.kind == TValueKind::List) {
        const TTreeList<TValueNode>& items = value.elements;
        std::size_t node = 0;
        for (std::size_t i = 0; i + 1 < items.size() && node < points_.size(); i += 2, ++node) {
            try {
                points_[node] = {items[i].AsInt(), items[i + 1].AsInt()};
            } catch (const Exception&) {
                // A coordinate that is no number leaves its node at zero.
            }
        }
    }
    UpdatePoints();
    Invalidate();
}

void TVelNodePrimitive::Loaded() {
    Inherited::Loaded();
    UpdateBounds();
    Invalidate();
}

void TVelNodePrimitive::OrigRectChanged() {
    ApplyScale();
    UpdateGradient();
    ReleasePen();
}

// TVelCustomLine

VELMORA_DESCRIBE(TVelCustomLine) {}

TVelCustomLine::TVelCustomLine() {
    SetFillStyle(TBrushStyle::bsClear);
}

const TRegion* TVelCustomLine::GetPenHandle() {
    if (!hitRegion_ && ScaledPoints().size() >= 2) {
        hitRegion_ = TRegion::Widened(ScaledPoints(), static_cast<float>(LineWidth() + kLineHitExtra));
    }
    return Inherited::GetPenHandle();
}

bool TVelCustomLine::ContainsPointExtra(TPoint point) {
    const TRegion* const region = GetPenHandle();
    return region != nullptr && region->Contains(point);
}

bool TVelCustomLine::IntersectsRectExtra(const TRect& rect) {
    const TRect local = rect.Moved(-Left(), -Top());
    const std::vector<TPoint>& points = ScaledPoints();
    for (std::size_t i = 0; i + 1 < points.size(); ++i) {
        if (ClipLineToRect(local, points[i], points[i + 1])) return true;
    }
    return IsClosed() && points.size() >= 2 && ClipLineToRect(local, points.back(), points.front());
}

bool TVelCustomLine::FindSegmentAt(TPoint point, int& first, int& second) {
    first = second = -1;
    const int count = GetNodeCount();
    if (count < MinNodeCount() || count < 2) return false;
    const double tolerance = std::max(LineWidth() / 2.0, kMinSegmentTolerance);
    const std::vector<TPoint>& points = Points();
    for (int i = 0; i + 1 < count; ++i) {
        if (!PointNearSegment(points[i].x, points[i].y, points[i + 1].x, points[i + 1].y, tolerance, point)) continue;
        first = i;
        second = i + 1;
        return true;
    }
    return false;
}

TCursor TVelCustomLine::GetNodeCursor(TPoint point) {
    if (!Selected()) return TCursor::crDefault;
    const bool onlySelected = AnyNodeSelected();
    for (int i = 0; i < GetNodeCount(); ++i) {
        if (onlySelected && !IsNodeSelected(i)) continue;
        if (kNodeMark.Moved(Points()[i]).Contains(point)) return TCursor::crHandPoint;
    }
    return TCursor::crDefault;
}

void TVelCustomLine::Paint(TCanvas& canvas) {
    PaintLine(canvas);
    if (Selected()) DrawNodeMarks(canvas);
}

void TVelCustomLine::PaintLine(TCanvas& canvas) {
    if (LineStyle() == TPenStyle::psClear || GetNodeCount() < MinNodeCount()) return;
    const int width = OrigSize().ScaleSize(LineWidth());
    const TCanvas::InkScope ink{canvas};
    const std::vector<TPoint>& points = ScaledPoints();
    if (SmoothEdges()) {
        // Smooth lines are solid whatever their style.
        canvas.pen = TPen{.color = LineColor(), .width = width};
        for (std::size_t i = 0; i + 1 < points.size(); ++i)
            canvas.SmoothLine(ToFloat(points[i]), ToFloat(points[i + 1]));
    } else if (const auto pen = CreateFlatLinePen(LineStyle(), LineColor(), width)) {
        canvas.pen = *pen;
        canvas.Polyline(points);
    }
}

void TVelCustomLine::DrawNodeMarks(TCanvas& canvas) {
    if (!Selected() || GetNodeCount() < MinNodeCount()) return;
    const TCanvas::InkScope ink{canvas};
    canvas.pen = TPen{.color = clBlack};
    canvas.brush = TBrush{.color = clSilver};
    const bool onlySelected = AnyNodeSelected();
    for (int i = 0; i < GetNodeCount(); ++i) {
        if (!onlySelected || IsNodeSelected(i)) canvas.Rectangle(kNodeMark.Moved(ScaledPoints()[i]));
    }
}

// TNodeElement

std::optional<TPoint> TNodeElement::LastPoint() const {
    if (points_.empty()) return std::nullopt;
    return points_.back();
}

TPoint TNodeElement::GetPoint(int index) const {
    if (index < 0 || index >= Count()) BadIndex(index);
    return points_[index];
}

TOverlayShape TNodeElement::Shape() const {
    return TOverlayShape{.kind = TOverlayShape::Kind::Polyline,
                         .points = points_,
                         .pen = TPen{.color = clTeal, .mode = TPenMode::pmNotXor}};
}

void TNodeElement::Draw(TCanvas& canvas) const {
    if (Count() >= 2) Shape().Draw(canvas);
}

void TNodeElement::OffsetBy(int dx, int dy) {
    for (TPoint& point : points_) point = point + TPoint{dx, dy};
}

void TNodeElement::DivideByScale(double scale) {
    for (TPoint& point : points_) point = {RoundOutward(point.x / scale), RoundOutward(point.y / scale)};
}

}  // namespace velmora
