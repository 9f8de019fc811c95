#include "desktop/designer/editor/selection_frame.h"

#include <algorithm>
#include <cmath>

#include "desktop/designer/base/design_utils.h"
#include "desktop/designer/base/element_tools.h"
#include "desktop/designer/editor/designer.h"
#include "platform/base/format.h"
#include "platform/components/class_builder.h"
#include "platform/controls/graphics/canvas.h"
#include "platform/controls/graphics/canvas_device.h"
#include "platform/controls/overlay.h"

namespace velmora {
namespace {

using enum TSelectionDotKind;

// The drag outline: teal, three pixels wide, inverting.

constexpr TPen kDragPen{.color = clTeal, .width = 3, .mode = TPenMode::pmNotXor};
constexpr TColor kManyNodesColor = clSilver;

struct DotRole {
    std::uint8_t sides;
    TCursor cursor;
};

// By kind, from None to Node.
constexpr DotRole kDotRoles[] = {
    {0, TCursor::crDefault},
    {kSideLeft | kSideTop, TCursor::crSizeNWSE},
    {kSideTop, TCursor::crSizeNS},
    {kSideTop | kSideRight, TCursor::crSizeNESW},
    {kSideLeft, TCursor::crSizeWE},
    {kSideRight, TCursor::crSizeWE},
    {kSideLeft | kSideBottom, TCursor::crSizeNESW},
    {kSideBottom, TCursor::crSizeNS},
    {kSideRight | kSideBottom, TCursor::crSizeNWSE},
    {kAllSides, TCursor::crHandPoint},
};

const DotRole& RoleOf(TSelectionDotKind kind) {
    return kDotRoles[static_cast<std::size_t>(kind)];
}

// Where a sizing dot sits on a rectangle.
TPoint DotPlace(TSelectionDotKind kind, const TRect& r) {
    const int midX = r.left + r.Width() / 2;
    const int midY = r.top + r.Height() / 2;
    switch (kind) {
        case TopLeft: return {r.left, r.top};
        case Top: return {midX, r.top};
        case TopRight: return {r.right, r.top};
        case Left: return {r.left, midY};
        case Right: return {r.right, midY};
        case BottomLeft: return {r.left, r.bottom};
        case Bottom: return {midX, r.bottom};
        case BottomRight: return {r.right, r.bottom};
        default: return r.TopLeft();
    }
}

// Takes down what a drag-outline painter draws, as overlay shapes in the canvas's coordinates.
class OutlineRecorder : public ICanvasDevice {
public:
    std::vector<TOverlayShape> shapes;

    bool IsVector() const override { return false; }
    double Scale() const override { return 1; }
    void SetClip(const TClip* /*clip*/) override {}
    void Fill(const TRect& /*rect*/, const TBrush& /*brush*/, TPoint /*origin*/, TPenMode /*mode*/) override {}
    void DrawRect(const TRectF& rect, TSizeF /*corners*/, const TInk& ink) override {
        shapes.push_back(TOverlayShape::Box(TOverlayShape::Kind::Rectangle, Outer(rect, ink.origin), kDragPen));
    }
    void DrawEllipse(const TRectF& ellipse, const TInk& ink) override {
        shapes.push_back(TOverlayShape::Box(TOverlayShape::Kind::Ellipse, Outer(ellipse, ink.origin), kDragPen));
    }
    void DrawPoints(std::span<const TPointF> points, bool closed, const TInk& ink) override {
        TOverlayShape shape{.kind = closed ? TOverlayShape::Kind::Polygon : TOverlayShape::Kind::Polyline,
                            .pen = kDragPen};
        for (const TPointF point : points) {
            shape.points.push_back({static_cast<int>(std::lround(point.x)) + ink.origin.x,
                                    static_cast<int>(std::lround(point.y)) + ink.origin.y});
        }
        shapes.push_back(std::move(shape));
    }
    void DrawPath(const TPath& /*path*/, const TInk& /*ink*/) override {}
    void DrawText(TPoint /*anchor*/, int /*baseline*/, std::string_view /*text*/, const TFontData& /*font*/) override {}
    void DrawBitmap(const TRect& /*target*/, const TBitmap& /*bitmap*/, const TRect& /*source*/) override {}
    bool DrawThemed(TPart /*part*/, const TRect& /*rect*/, TPartStates /*states*/) override { return false; }

private:
    // A canvas hands over the centres of the outermost pixels.
    static TRect Outer(const TRectF& rect, TPoint origin) {
        const auto at = [](float value) { return static_cast<int>(std::lround(value)); };
        return TRect{at(rect.left), at(rect.top), at(rect.right) + 1, at(rect.bottom) + 1}.Moved(origin);
    }
};

using PainterFunction = void (*)(TCanvas&, int, int, TControl&, TCustomVelDesignField&);

bool IsDefaultPainter(const TDragOutlinePainter& painter) {
    const PainterFunction* const function = painter.target<PainterFunction>();
    return function != nullptr && *function == &DefaultDragOutline;
}

}  // namespace

std::uint8_t SideMaskOf(TSelectionDotKind kind) {
    return RoleOf(kind).sides;
}

// Dots

VELMORA_DESCRIBE(TVelSelectionDot) {}

TVelSelectionDot::TVelSelectionDot() {
    SetColor(clWhite);
    SetBounds(TRect::At({}, {kSize, kSize}));
    SetVisible(false);
}

void TVelSelectionDot::SetKind(TSelectionDotKind kind) {
    kind_ = kind;
    SetCursor(KindCursor());
}

void TVelSelectionDot::SetReadOnly(bool readOnly) {
    readOnly_ = readOnly;
    SetCursor(KindCursor());
}

TCursor TVelSelectionDot::KindCursor() const {
    return readOnly_ ? TCursor::crDefault : RoleOf(kind_).cursor;
}

void TVelSelectionDot::CenterAt(TPoint point) {
    SetPosition({point.x - Width() / 2, point.y - Height() / 2});
}

void TVelSelectionDot::Paint(TCanvas& canvas) {
    canvas.pen = TPen{.color = clBlack};
    canvas.brush = TBrush{.color = Color()};
    canvas.Rectangle(ClientRect());
}

// One element's marks

TVelElementSelectionFrame::TVelElementSelectionFrame(TComponent& element, TVelSelectionFrame& owner,
                                                     TVelDesigner& designer)
    : designer_{designer}, owner_{owner} {
    Attach(element);
}

TVelElementSelectionFrame::~TVelElementSelectionFrame() {
    Release();
}

void TVelElementSelectionFrame::Attach(TComponent& element) {
    if (element_.Get() != &element) element_ = &element;
    address_ = &element;
    designOptions_ = kAllSides;
    if (auto* const tool = ToolOf<IVelDesignTool>(&element)) designOptions_ = tool->GetSizeableSides();
    control_ = designer_.GetControl(&element);
    nodes_ = ToolOf<IVelNodeTool>(&element);
    nodePrimitive_ = FastCast<TVelNodePrimitive>(control_) != nullptr;
    multi_ = false;
}

void TVelElementSelectionFrame::Release() {
    if (IVelNodeTool* const nodes = NodeTool()) {
        if (!(keepNodeSelection_ && designer_.IsSelected(element_))) nodes->SelectAllNodes(false);
    }
    FreeDots();
}

void TVelElementSelectionFrame::SetMulti(bool multi) {
    multi_ = multi;
    if (!multi) RebuildDots();
}

void TVelElementSelectionFrame::RebuildDots() {
    HideDots();
    FreeDots();
    CreateDots();
    UpdateDots();
}

void TVelElementSelectionFrame::CreateDots() {
    TVelDesignField* const root = designer_.Root();
    if (!element_ || root == nullptr || element_ == root) return;
    const auto add = [&](TSelectionDotKind kind, int index) {
        Owned<TVelSelectionDot> dot = NewOwned<TVelSelectionDot>();
        dot->frame_ = this;
        dot->index_ = index;
        dot->SetKind(kind);
        dot->SetReadOnly(root->ReadOnly());
        dot->SetParent(root);
        dots_.push_back(dot.Get());
        ownedDots_.push_back(std::move(dot));
    };
    if (IVelNodeTool* const nodes = NodeTool()) {
        for (int i = 0; i < nodes->GetNodeCount(); ++i) add(Node, i);
    } else {
        for (int kind = 1; kind <= static_cast<int>(BottomRight); ++kind)
            add(static_cast<TSelectionDotKind>(kind), kind - 1);
    }
}

void TVelElementSelectionFrame::FreeDots() {
    dots_.clear();
    while (!ownedDots_.empty()) ownedDots_.pop_back();
}

void TVelElementSelectionFrame::HideDots() {
    for (TVelSelectionDot* const dot : dots_) dot->Hide();
}

TControl* TVelElementSelectionFrame::ElementControl() const {
    return element_ ? control_ : nullptr;
}

TPoint TVelElementSelectionFrame::NodeOnSurface(int index) const {
    TControl* const control = ElementControl();
    const double scale = designer_.Root()->GetScale();
    const TPoint node = NodePoint(index);
    const TPoint pixel{RoundOutward(node.x * scale), RoundOutward(node.y * scale)};
    return control->MapTo(*designer_.Root(), pixel);
}

void TVelElementSelectionFrame::UpdateDots() {
    if (multi_) return;
    TVelDesignField* const root = designer_.Root();
    TControl* const control = ElementControl();
    if (control == nullptr || root == nullptr) return;
    TRect rect;
    const bool nodes = NodeTool() != nullptr;
    if (!nodes && !GetElementRect(rect)) return;
    for (TVelSelectionDot* const dot : dots_) {
        dot->CenterAt(nodes ? NodeOnSurface(dot->Index()) : DotPlace(dot->Kind(), rect));
        dot->SetReadOnly(root->ReadOnly());
        dot->BringToFront();
    }
    if (designer_.IsRootSelected()) HideDots();
}

void TVelElementSelectionFrame::UpdateDotStates() {
    if (multi_) return HideDots();
    const bool enabled = !designer_.IsSourceReadOnly();
    IVelNodeTool* const nodes = NodeTool();
    const int selectedNodes = nodes != nullptr ? nodes->GetSelectedNodeCount() : 0;
    for (TVelSelectionDot* const dot : dots_) {
        dot->SetEnabled(enabled);
        if (selectedNodes == 0) {
            dot->SetColor(clWhite);
            continue;
        }
        const bool chosen = nodes->IsNodeSelected(dot->Index());
        dot->SetColor(selectedNodes == 1 ? clWhite : kManyNodesColor);
        if (!chosen) dot->Hide();
    }
}

void TVelElementSelectionFrame::ShowDots() {
    UpdateDots();
    if (designer_.IsRootSelected() && element_ == designer_.Root()) return;
    IVelNodeTool* const nodes = NodeTool();
    const bool some = HasSelectedNodes();
    for (TVelSelectionDot* const dot : dots_) {
        dot->SetVisible(!some || nodes->IsNodeSelected(dot->Index()));
        dot->Invalidate();
    }
}

// An element of several selected draws its own node marks: only their squares are repainted.
void TVelElementSelectionFrame::ShowMarks() {
    if (!multi_) return ShowDots();
    TControl* const control = ElementControl();
    IVelNodeTool* const nodes = NodeTool();
    if (control == nullptr || nodes == nullptr || designer_.Root() == nullptr) return;
    constexpr int kMarkReach = TVelSelectionDot::kSize / 2;
    const double scale = designer_.Root()->GetScale();
    for (int i = 0; i < nodes->GetNodeCount(); ++i) {
        const TPoint node = NodePoint(i);
        const TPoint pixel{RoundOutward(node.x * scale), RoundOutward(node.y * scale)};
        control->InvalidateRect(
            {pixel.x - kMarkReach, pixel.y - kMarkReach, pixel.x + kMarkReach + 1, pixel.y + kMarkReach + 1});
    }
}

bool TVelElementSelectionFrame::GetElementRect(TRect& rect) const {
    TControl* const control = ElementControl();
    if (control == nullptr || control->Parent() == nullptr || designer_.Root() == nullptr) return false;
    rect = control->BoundsRect().Moved(control->Parent()->MapTo(*designer_.Root(), {}));
    return true;
}

bool TVelElementSelectionFrame::GetParentRect(TRect& rect) const {
    TControl* const control = ElementControl();
    TVelDesignField* const root = designer_.Root();
    if (control == nullptr || root == nullptr) return false;
    const TWinControl* const parent = control->Parent() != nullptr ? control->Parent() : root;
    rect = parent->ClientRect().Moved(parent->MapTo(*root, {}));
    return true;
}

IVelNodeTool* TVelElementSelectionFrame::NodeTool() const {
    if (!element_ || element_->IsDestroying()) return nullptr;
    return nodes_;
}

TPoint TVelElementSelectionFrame::NodePoint(int index) const {
    TPoint point;
    if (IVelNodeTool* const nodes = NodeTool(); nodes == nullptr || !nodes->TryGetNode(index, point)) return {};
    return point;
}

bool TVelElementSelectionFrame::HasSelectedNodes() const {
    IVelNodeTool* const nodes = NodeTool();
    return nodes != nullptr && nodes->GetSelectedNodeCount() > 0;
}

bool TVelElementSelectionFrame::DotAffects(TSelectionDotKind kind) const {
    if (!element_) return false;
    return kind == Node || (SideMaskOf(kind) & designOptions_) != 0;
}

TRect TVelElementSelectionFrame::ResizeRect(const TRect& rect, int dx, int dy, TSelectionDotKind kind) const {
    const std::uint8_t sides = kind == Node ? kAllSides : SideMaskOf(kind) & designOptions_;
    TRect result = rect;
    if ((sides & kSideLeft) != 0) result.left = std::min(result.left + dx, result.right - 1);
    if ((sides & kSideTop) != 0) result.top = std::min(result.top + dy, result.bottom - 1);
    if ((sides & kSideRight) != 0) result.right = std::max(result.right + dx, result.left + 1);
    if ((sides & kSideBottom) != 0) result.bottom = std::max(result.bottom + dy, result.top + 1);
    return result;
}

namespace {

TPoint ToUnits(int dx, int dy, double scale) {
    return {RoundOutward(dx / scale), RoundOutward(dy / scale)};
}

}  // namespace

void TVelElementSelectionFrame::MoveElement(int dx, int dy) {
    TControl* const control = ElementControl();
    if (control == nullptr || element_ == designer_.Root() || (dx == 0 && dy == 0)) return;
    std::optional<TWinControl::AlignLock> lock;
    if (control->Parent() != nullptr) lock.emplace(*control->Parent());
    if (auto* const scaled = ToolOf<IVelScaleTool>(control)) {
        const TPoint units = ToUnits(dx, dy, scaled->GetScale());
        if (HasSelectedNodes()) {
            NodeTool()->MoveSelectedNodes(units.x, units.y);
        } else {
            scaled->SetOrigRect(scaled->GetOrigRect().Moved(units));
        }
    } else {
        control->SetBounds(control->BoundsRect().Moved(dx, dy));
    }
    control->Invalidate();
}

void TVelElementSelectionFrame::ResizeElement(int dx, int dy, int nodeIndex, TSelectionDotKind kind) {
    TControl* const control = ElementControl();
    if (control == nullptr || element_ == designer_.Root() || (dx == 0 && dy == 0)) return;
    auto* const scaled = ToolOf<IVelScaleTool>(control);
    const TPoint units = scaled != nullptr ? ToUnits(dx, dy, scaled->GetScale()) : TPoint{dx, dy};
    if (kind != Node) {
        if (scaled != nullptr) {
            scaled->SetOrigRect(ResizeRect(scaled->GetOrigRect(), units.x, units.y, kind));
        } else {
            control->SetBounds(ResizeRect(control->BoundsRect(), dx, dy, kind));
        }
        return;
    }
    IVelNodeTool* const nodes = NodeTool();
    if (nodes == nullptr) return;
    if (HasSelectedNodes()) {
        nodes->MoveSelectedNodes(units.x, units.y);
    } else {
        nodes->SetNode(nodeIndex, units.x, units.y);
    }
}

// The outline of an element or of its nodes, on the overlay of its parent, clipped there to what is visible.
void TVelElementSelectionFrame::DrawMoveOutline(int dx, int dy) {
    TControl* const control = ElementControl();
    if (!owner_.Dragging() || control == nullptr || element_ == designer_.Root() || control->Parent() == nullptr)
        return;
    if (nodePrimitive_ && NodeTool() != nullptr) {
        DrawSizeOutline(dx, dy, true, -1, Node);
        return;
    }
    const TDragOutlinePainter painter = GetDragOutlinePainter(control->Class());
    if (!painter || IsDefaultPainter(painter)) {
        control->Parent()->ToggleOverlay(TOverlayShape::Box(
            TOverlayShape::Kind::Rectangle, control->BoundsRect().Moved(dx, dy).Inflated(-1), kDragPen));
        return;
    }
    // The element's own outline, drawn in surface coordinates and shown on its parent's overlay.
    TVelDesignField& root = *designer_.Root();
    auto recorder = std::make_unique<OutlineRecorder>();
    OutlineRecorder& shapes = *recorder;
    TCanvas canvas{std::move(recorder), root.ClientRect()};
    canvas.pen = kDragPen;
    canvas.brush = kNoBrush;
    painter(canvas, dx, dy, *control, root);
    const TPoint toParent = root.MapTo(*control->Parent(), {});
    for (TOverlayShape& shape : shapes.shapes) {
        for (TPoint& point : shape.points) point = point + toParent;
        control->Parent()->ToggleOverlay(shape);
    }
}

void TVelElementSelectionFrame::ToggleLines(const std::vector<std::pair<TPoint, TPoint>>& lines, bool nearOnly) {
    TWinControl* const parent = ElementControl()->Parent();
    const TPoint fromSurface = designer_.Root()->MapTo(*parent, {});
    const TRect clip = parent->ClientRect().Moved(-fromSurface);
    for (const auto& [a, b] : lines) {
        if (nearOnly && !clip.Contains(a) && !clip.Contains(b)) continue;
        parent->ToggleOverlay(TOverlayShape::Line(a + fromSurface, b + fromSurface, kDragPen));
    }
}

void TVelElementSelectionFrame::DrawSizeOutline(int dx, int dy, bool copy, int nodeIndex, TSelectionDotKind kind) {
    TControl* const control = ElementControl();
    if (!owner_.Dragging() || control == nullptr || element_ == designer_.Root() || control->Parent() == nullptr)
        return;
    const bool readOnly = designer_.IsSourceReadOnly();
    if (kind != Node) {
        if (readOnly) return;
        control->Parent()->ToggleOverlay(TOverlayShape::Box(TOverlayShape::Kind::Rectangle,
                                                            ResizeRect(control->BoundsRect(), dx, dy, kind), kDragPen));
        return;
    }
    IVelNodeTool* const nodes = NodeTool();
    if (nodes == nullptr) return;
    const int count = nodes->GetNodeCount();
    if (count < 2) return;
    const TPoint shift = readOnly ? TPoint{} : TPoint{dx, dy};
    const bool closed = nodes->IsClosed();
    const auto at = [&](int i, bool moved) { return NodeOnSurface(i) + (moved ? shift : TPoint{}); };
    std::vector<std::pair<TPoint, TPoint>> lines;
    const int edges = closed ? count : count - 1;
    if (copy) {
        for (int i = 0; i < edges; ++i) lines.emplace_back(at(i, true), at((i + 1) % count, true));
    } else if (HasSelectedNodes()) {
        for (int i = 0; i < edges; ++i) {
            const int j = (i + 1) % count;
            const bool si = nodes->IsNodeSelected(i);
            const bool sj = nodes->IsNodeSelected(j);
            if (si || sj) lines.emplace_back(at(i, si), at(j, sj));
        }
    } else if (nodeIndex >= 0 && nodeIndex < count) {
        const TPoint moved = at(nodeIndex, true);
        std::vector<int> neighbours;
        if (nodeIndex > 0) neighbours.push_back(nodeIndex - 1);
        if (nodeIndex < count - 1) neighbours.push_back(nodeIndex + 1);
        if (closed && nodeIndex == 0) neighbours.push_back(count - 1);
        if (closed && nodeIndex == count - 1) neighbours.push_back(0);
        for (const int other : neighbours) lines.emplace_back(moved, at(other, false));
    }
    // A copy's outline is drawn whole: it shows where the whole copy will stand.
    ToggleLines(lines, !copy);
}

void TVelElementSelectionFrame::DrawSizeOutlineIfAffected(int dx, int dy, bool copy, int nodeIndex,
                                                          TSelectionDotKind kind) {
    if (DotAffects(kind)) DrawSizeOutline(dx, dy, copy, nodeIndex, kind);
}

// The whole selection

void TVelSelectionFrame::Rebuild() {
    Clear();
    const TComponentSelection& selection = *designer_.GetSelection();
    const bool multi = selection.size() > 1;
    frames_.reserve(selection.size());
    for (TComponent* const component : selection) {
        auto frame = std::make_unique<TVelElementSelectionFrame>(*component, *this, designer_);
        frame->SetKeepNodeSelection(keepNodeSelection_);
        frame->SetMulti(multi);
        frames_.push_back(std::move(frame));
        indexed_ = false;
        frames_.back()->UpdateDotStates();
    }
}

bool TVelSelectionFrame::Renew(bool multi, TCallableRef<void(TComponent&)> between) {
    Settle();
    const TComponentSelection& selection = *designer_.GetSelection();
    if (frames_.size() != selection.size()) return false;
    for (std::size_t i = 0; i < frames_.size(); ++i) {
        if (frames_[i]->ElementAddress() != selection[i]) return false;
    }
    for (std::size_t i = 0; i < frames_.size(); ++i) {
        TVelElementSelectionFrame& frame = *frames_[i];
        frame.HideDots();
        frame.Release();
        between(*selection[i]);
        frame.Attach(*selection[i]);
        frame.SetKeepNodeSelection(keepNodeSelection_);
        frame.SetMulti(multi);
        frame.UpdateDotStates();
    }
    indexed_ = false;
    return true;
}

void TVelSelectionFrame::Clear() {
    HideDots();
    index_.clear();
    indexed_ = false;
    while (!frames_.empty()) frames_.pop_back();
}

void TVelSelectionFrame::Remove(const TComponent& component) {
    const std::optional<std::size_t> place = PlaceOf(component);
    if (!place || !frames_[*place]) return;
    const std::unique_ptr<TVelElementSelectionFrame> removed = std::move(frames_[*place]);
    ++holes_;
}

void TVelSelectionFrame::Settle() const {
    if (holes_ == 0) return;
    std::erase(frames_, nullptr);
    index_.clear();
    indexed_ = false;
    holes_ = 0;
}

std::optional<std::size_t> TVelSelectionFrame::PlaceOf(const TComponent& component) const {
    if (!indexed_) {
        index_.clear();
        for (std::size_t i = 0; i < frames_.size(); ++i) {
            if (frames_[i]) index_.emplace_back(frames_[i]->Element(), i);
        }
        std::ranges::sort(index_);
        indexed_ = true;
    }
    const auto found =
        std::ranges::lower_bound(index_, &component, {}, &std::pair<const TComponent*, std::size_t>::first);
    if (found == index_.end() || found->first != &component) return std::nullopt;
    return found->second;
}

TVelElementSelectionFrame& TVelSelectionFrame::GetFrame(int index) const {
    if (index < 0 || index >= Count()) throw EListError{Format("Недопустимый индекс (%d)"_cp, index)};
    return *frames_[static_cast<std::size_t>(index)];
}

TVelElementSelectionFrame* TVelSelectionFrame::FindFrame(const TComponent& component) const {
    const std::optional<std::size_t> place = PlaceOf(component);
    return place ? frames_[*place].get() : nullptr;
}

void TVelSelectionFrame::UpdateDots() {
    Settle();
    for (const auto& frame : frames_) frame->UpdateDots();
}

void TVelSelectionFrame::ShowDots() {
    Settle();
    for (const auto& frame : frames_) frame->ShowMarks();
}

void TVelSelectionFrame::HideDots() {
    Settle();
    for (const auto& frame : frames_) frame->HideDots();
}

void TVelSelectionFrame::FreeDots() {
    Settle();
    for (const auto& frame : frames_) frame->FreeDots();
}

// After a change of the node selection: the dots of selected nodes, or of every node when none is selected.
void TVelSelectionFrame::UpdateDotStatesOf(const TComponent& component) {
    TVelElementSelectionFrame* const frame = FindFrame(component);
    if (frame == nullptr) return;
    frame->UpdateDotStates();
    if (!frame->Multi()) frame->ShowDots();
}

void TVelSelectionFrame::SetKeepNodeSelection(bool keep) {
    keepNodeSelection_ = keep;
    Settle();
    for (const auto& frame : frames_) frame->SetKeepNodeSelection(keep);
}

bool TVelSelectionFrame::IsTopLevel(int index) const {
    const TComponentSelection& top = designer_.TopLevel();
    return index < static_cast<int>(top.size()) && top[static_cast<std::size_t>(index)] != nullptr;
}

// Each top-level frame in turn, so that a later one sees the corrections of those before.
void TVelSelectionFrame::ClampMove(int& dx, int& dy) {
    for (int i = 0; i < Count(); ++i) {
        if (!IsTopLevel(i)) continue;
        TRect element;
        TRect parent;
        if (!frames_[static_cast<std::size_t>(i)]->GetElementRect(element) ||
            !frames_[static_cast<std::size_t>(i)]->GetParentRect(parent))
            continue;
        element = element.Moved(dx, dy);
        if (element.left < parent.left) dx += parent.left - element.left;
        if (element.top < parent.top) dy += parent.top - element.top;
    }
}

void TVelSelectionFrame::ToggleMoveOutline(bool copy) {
    for (int i = 0; i < Count(); ++i) {
        if (!IsTopLevel(i)) continue;
        TVelElementSelectionFrame& frame = *frames_[static_cast<std::size_t>(i)];
        if (frame.HasSelectedNodes()) {
            frame.DrawSizeOutline(offset_.x, offset_.y, copy, -1, Node);
        } else {
            frame.DrawMoveOutline(offset_.x, offset_.y);
        }
    }
}

void TVelSelectionFrame::ApplyMove() {
    for (int i = 0; i < Count(); ++i) {
        if (!IsTopLevel(i)) continue;
        TVelElementSelectionFrame& frame = *frames_[static_cast<std::size_t>(i)];
        if (frame.HasSelectedNodes()) {
            frame.ResizeElement(offset_.x, offset_.y, -1, Node);
        } else {
            frame.MoveElement(offset_.x, offset_.y);
        }
    }
}

void TVelSelectionFrame::ClampSize(TSelectionDotKind kind, int nodeIndex, int& dy, int& dx) {
    if (kind == Node && Count() == 1) {
        TVelElementSelectionFrame& frame = *frames_.front();
        TRect element;
        TRect parent;
        if (!frame.GetElementRect(element) || !frame.GetParentRect(parent)) return;
        const double scale = designer_.Root()->GetScale();
        const TPoint node = frame.NodePoint(nodeIndex);
        const int x = RoundOutward(node.x * scale) + element.left + dx;
        const int y = RoundOutward(node.y * scale) + element.top + dy;
        if (x < parent.left) dx += parent.left - x;
        if (y < parent.top) dy += parent.top - y;
        return;
    }
    const std::uint8_t sides = SideMaskOf(kind);
    if (kind == Node) return;
    Settle();
    for (const auto& frame : frames_) {
        TRect element;
        TRect parent;
        if (!frame->GetElementRect(element) || !frame->GetParentRect(parent)) continue;
        element = element.Moved(dx, dy);
        if ((sides & kSideLeft) != 0 && element.left < parent.left) dx += parent.left - element.left;
        if ((sides & kSideTop) != 0 && element.top < parent.top) dy += parent.top - element.top;
    }
}

template <class Draw>
void TVelSelectionFrame::ToggleSize(TSelectionDotKind kind, int nodeIndex, bool copy, Draw draw) {
    Settle();
    const bool several = kind == Node && Count() > 1;
    for (const auto& frame : frames_) {
        if (several && !frame->HasSelectedNodes()) {
            frame->DrawMoveOutline(offset_.x, offset_.y);
        } else {
            draw(*frame, several ? -1 : nodeIndex);
        }
    }
    static_cast<void>(copy);
}

void TVelSelectionFrame::ToggleSizeOutline(TSelectionDotKind kind, int nodeIndex, bool copy) {
    ToggleSize(kind, nodeIndex, copy, [&](TVelElementSelectionFrame& frame, int node) {
        frame.DrawSizeOutline(offset_.x, offset_.y, copy, node, kind);
    });
}

void TVelSelectionFrame::ToggleAffectedSizeOutline(TSelectionDotKind kind, int nodeIndex, bool copy) {
    ToggleSize(kind, nodeIndex, copy, [&](TVelElementSelectionFrame& frame, int node) {
        frame.DrawSizeOutlineIfAffected(offset_.x, offset_.y, copy, node, kind);
    });
}

void TVelSelectionFrame::ApplySize(TSelectionDotKind kind, int nodeIndex) {
    Settle();
    const bool several = kind == Node && Count() > 1;
    for (const auto& frame : frames_) {
        if (several && !frame->HasSelectedNodes()) {
            frame->MoveElement(offset_.x, offset_.y);
        } else if (several) {
            frame->ResizeElement(offset_.x, offset_.y, -1, Node);
        } else {
            frame->ResizeElement(offset_.x, offset_.y, nodeIndex, kind);
        }
    }
}

}  // namespace velmora
