// The designer's input: how presses, moves and releases on the design surface and its dots become rubber bands,
// moves, sizings, node drags and drawn elements, and what the keys do. Feedback is drawn on the overlay; nothing
// changes in the document until a gesture is applied.
#include <algorithm>
#include <cmath>

#include "desktop/designer/base/design_utils.h"
#include "desktop/designer/editor/designer.h"
#include "desktop/designer/elements/element_roots.h"
#include "platform/base/scope_exit.h"
#include "platform/base/wait_cursor.h"
#include "platform/controls/surface.h"

namespace velmora {
namespace {

using enum TDesignDragMode;

constexpr TPen kRubberBandPen{.color = clTeal, .mode = TPenMode::pmNotXor};

bool IsNodeDrawing(TDesignDragMode mode) {
    return mode == DrawPolyline || mode == DrawPolygon || mode == ExtendLine;
}

bool HasModifier(TShiftState shift) {
    return shift.Has(TShift::ssShift) || shift.Has(TShift::ssCtrl);
}

TPoint ToUnits(TPoint pixels, double scale) {
    return {RoundOutward(pixels.x / scale), RoundOutward(pixels.y / scale)};
}

// Snaps one offset to a step in pixels: an exact half goes down, as on the surface's grid.
int SnapStep(int value, int step) {
    if (step <= 1) return value;
    const int sign = value < 0 ? -1 : 1;
    const int magnitude = std::abs(value);
    const int below = magnitude / step * step;
    return sign * (magnitude - below > step / 2 ? below + step : below);
}

}  // namespace

// Routing

bool TVelDesigner::Owns(TControl& target) const {
    return root_ && (&target == root_.Get() || root_->ContainsControl(&target));
}

TPoint TVelDesigner::ToSurface(const TControl& control, TPoint point) const {
    return control.MapTo(*root_, point);
}

TControl* TVelDesigner::FindControlAt(TWinControl& container, TPoint surfacePoint, bool skipDots) {
    const TControlSearch search{.allowDisabled = true, .skip = [skipDots](const TControl& control) {
                                    const bool dot = dynamic_cast<const TCustomVelSelectionDot*>(&control) != nullptr;
                                    return control.IsSubComponent() ||
                                           (dot ? skipDots : IsDesignHelperControl(control));
                                }};
    return container.ControlAtPos(root_->MapTo(container, surfacePoint), search);
}

TControl* TVelDesigner::ControlUnder(TPoint surfacePoint) {
    TControl* const found = FindControlAt(*root_, surfacePoint, true);
    return found != nullptr ? found : root_.Get();
}

bool TVelDesigner::DockAt(TPoint point, bool lineEnd) {
    const TControlList& controls = root_->Controls();
    for (auto it = controls.rbegin(); it != controls.rend(); ++it) {
        TControl& control = **it;
        if (!control.IsShown() || !control.BoundsRect().Contains(point) || IsDesignHelperControl(control)) continue;
        if (auto* const docks = ToolOf<IVelDockTool>(&control); docks != nullptr && docks->DockAt(point, lineEnd))
            return true;
        auto* const tool = ToolOf<IVelDesignTool>(&control);
        if (tool == nullptr || !tool->IsTransparentAt(point - control.BoundsRect().TopLeft())) return false;
    }
    return false;
}

bool TVelDesigner::DesignMouseDown(TControl& target, const TMouseEvent& event) {
    shift_ = event.shift;
    if (!Owns(target) || dynamic_cast<TCustomVelExecValue*>(&target) != nullptr) return false;
    const TPoint point = ToSurface(target, event.position);
    if (event.IsLeft()) {
        if (event.IsDouble()) {
            DoubleClick(point);
        } else {
            LeftDown(target, point, event.shift);
        }
    } else if (event.IsRight()) {
        RightDown(point);
    }
    return true;
}

bool TVelDesigner::DesignMouseMove(TControl& target, const TMouseEvent& event) {
    shift_ = event.shift;
    if (!Owns(target)) return false;
    MoveTo(ToSurface(target, event.position), event.shift);
    return true;
}

bool TVelDesigner::DesignMouseUp(TControl& target, const TMouseEvent& event) {
    shift_ = event.shift;
    // A value box takes its own press, so its release is its own too: that makes its click.
    if (!Owns(target) || dynamic_cast<TCustomVelExecValue*>(&target) != nullptr) return false;
    const TPoint point = ToSurface(target, event.position);
    if (event.IsLeft() && !event.IsDouble()) {
        LeftUp(point, event.shift);
    } else if (event.IsRight()) {
        RightUp(point, target.ClientToScreen(event.position));
    }
    return true;
}

void TVelDesigner::DesignCaptureLost() {
    if (drag_.mode != None && !IsNodeDrawing(drag_.mode)) EscapeGesture();
}

bool TVelDesigner::DesignContextPopup(TControl& target, std::optional<TPoint> position) {
    if (!Owns(target)) return false;
    if (!position && root_) {
        // From the keyboard: at the first selected element, else at the surface's corner.
        TControl* const control = selection_.empty() ? nullptr : ControlOf(*selection_.front());
        const TPoint at = control != nullptr ? control->ClientToScreen({}) : root_->ClientToScreen({});
        ShowContextMenu(at, 0);
    }
    return true;
}

std::optional<TCursor> TVelDesigner::DesignCursor(TControl& target, TPoint position) {
    if (!Owns(target)) return std::nullopt;
    const TPoint point = ToSurface(target, position);
    if (creationItem_ != nullptr && GetVisibleRect().Contains(point)) return TCursor::crCross;
    if (auto* const dot = dynamic_cast<TVelSelectionDot*>(&target)) {
        return DockUnderDot(*dot, point, shift_) ? TCursor::crCross : dot->KindCursor();
    }
    TControl* const under = ControlUnder(point);
    if (under != root_ && DockAt(point, false)) return TCursor::crCross;
    if (auto* const nodes = ToolOf<IVelNodeTool>(under)) {
        return nodes->GetNodeCursor(ToUnits(root_->MapTo(*under, point), root_->GetScale()));
    }
    return TCursor::crDefault;
}

bool TVelDesigner::DesignKeyDown(const TKeyEvent& event) {
    shift_ = event.shift;
    if (!root_) return false;
    const bool ours =
        event.key == TKey::Tab || event.key == TKey::Escape || event.key == TKey::Delete || IsArrowKey(event.key);
    if (!ours) return false;
    if (event.shift.Has(TShift::ssAlt)) return false;
    KeyDown(event.key, static_cast<int>(ShiftStateToMoveMode(event.shift)));
    return true;
}

// Pressing

void TVelDesigner::LeftDown(TControl& target, TPoint point, TShiftState shift) {
    const bool hadKeyboard = root_->Surface() != nullptr && root_->Surface()->HasKeyboard();
    root_->SetFocus();
    if (!hadKeyboard && OnActivate) OnActivate(*this);
    if (IsNodeDrawing(drag_.mode)) return;  // a drawn line takes its nodes at the releases
    auto* const dot = dynamic_cast<TVelSelectionDot*>(&target);
    TControl* const pressed = dot != nullptr || &target == root_ ? &target : ControlUnder(point);
    if (creationItem_ == nullptr && dot != nullptr) {
        DockUnderDotPress(*dot, point, shift);
        if (creationItem_ == nullptr) return DotPress(*dot, shift.Has(TShift::ssCtrl));
    }
    if (creationItem_ == nullptr) {
        if (pressed == root_) {
            drag_ = {.mode = RubberBand, .phase = TDragPhase::Pressed, .startPoint = point, .lastPoint = point};
            captureControl_ = root_.Get();
            return;
        }
        if (!HasModifier(shift)) {
            auto* const docks = ToolOf<IVelDockTool>(pressed);
            const TPoint inParent = root_->MapTo(*pressed->Parent(), point);
            const bool dock = IsSelected(ComponentOf(*pressed)) ? docks != nullptr && docks->HasDockAt(inParent)
                                                                : DockAt(point, false);
            if (dock && OnDockClick) OnDockClick(*this, point);
        }
        if (creationItem_ == nullptr) {
            if (IsRootSelected()) RemoveFromSelection(*root_);
            if (HasModifier(shift)) {
                StartMove(*pressed, point);
            } else {
                ElementPress(*pressed, point);
            }
            return;
        }
    }
    StartCreation(dot != nullptr ? root_.Get() : pressed, point);
}

void TVelDesigner::StartCreation(TControl* target, TPoint point) {
    if (IsSourceReadOnly()) return CancelDrag();
    if (!IsRootSelected()) SelectComponent(root_);
    if (creationItem_ == nullptr || creationItem_->elementClass == nullptr) {
        CancelDrag();
        throw Exception{"Can't Get Component Class for Creation"};
    }
    TWinControl* parent = root_;
    if (target != root_ && creationItem_->elementClass->InheritsFrom(TControl::StaticClass())) {
        for (TControl* control = target; control != nullptr && control != root_; control = control->Parent()) {
            if (control->AsWinControl() != nullptr && control->ControlStyle().Has(TControlOption::csAcceptsControls)) {
                parent = control->AsWinControl();
                break;
            }
        }
    }
    SnapScreenPoint(point);
    switch (creationItem_->creationKind) {
        case TCreationKind::ClickRect:
        case TCreationKind::DragRect: BeginDrag(CreateRect, *parent, point); break;
        case TCreationKind::Nodes: BeginDrag(DrawPolyline, *parent, point); break;
        case TCreationKind::NodesByClick: BeginDrag(DrawPolygon, *parent, point); break;
    }
}

void TVelDesigner::BeginDrag(TDesignDragMode mode, TWinControl& capture, TPoint point) {
    if (mode == DrawPolyline || mode == DrawPolygon) {
        DrawNodeOutline(false);
        nodeOutline_.Clear();
        nodeOutline_.AddPoint(point.x, point.y);
        nodeOutline_.AddPoint(point.x, point.y);
        DrawNodeOutline(true);
    }
    drag_ = {.mode = mode,
             .phase = TDragPhase::Pressed,
             .startPoint = point,
             .lastPoint = point,
             .dragRect = TRect::At(point, {})};
    captureControl_ = &capture;
    // A drawn line keeps the mouse from one release to the next press.
    if (IsNodeDrawing(mode)) root_->SetMouseCapture(true);
}

void TVelDesigner::ElementPress(TControl& element, TPoint point) {
    TComponent* const component = ComponentOf(element);
    if (!IsSelected(component)) SelectComponent(component);
    auto* const nodes = ToolOf<IVelNodeTool>(&element);
    if (nodes == nullptr) return StartMove(element, point);
    const TPoint q = ToUnits(root_->MapTo(element, point), root_->GetScale());
    int node = -1;
    if (nodes->FindNodeAt(q, node) && nodes->IsNodeSelected(node)) return StartNodeDrag(element, node, point);
    int first = 0;
    int second = 0;
    if (nodes->IsSelectedSegmentAt(q, first, second)) {
        return StartNodeDrag(element, nodes->IsNodeSelected(first) ? first : second, point);
    }
    nodes->SelectAllNodes(false);
    frame_.UpdateDotStatesOf(*component);
    StartMove(element, point);
}

void TVelDesigner::StartMove(TControl& element, TPoint point) {
    RebuildTopLevel();
    captureControl_ = element.Parent();
    SnapScreenPoint(point);
    drag_ = {.mode = Move, .phase = TDragPhase::Pressed, .startPoint = point, .lastPoint = point};
}

void TVelDesigner::StartNodeDrag(TControl& element, int node, TPoint point) {
    if (SnapActive()) {
        const TPoint local = root_->MapTo(element, point);
        TPoint snapped = local;
        const double scale = root_->GetScale();
        snapped = {RoundOutward(root_->SnapX(RoundOutward(local.x / scale)) * scale),
                   RoundOutward(root_->SnapY(RoundOutward(local.y / scale)) * scale)};
        point = element.MapTo(*root_, snapped);
    }
    RebuildTopLevel();
    captureControl_ = element.Parent();
    drag_ = {.mode = Size,
             .phase = TDragPhase::Pressed,
             .startPoint = point,
             .lastPoint = point,
             .dotKind = TSelectionDotKind::Node,
             .nodeIndex = node};
}

// A side dot of a selected element can lie right over one of its docks, as the pins of a diagram's variable do: the
// press is the dock's when the host starts a line from it, so that a new element's pins are as easy to wire as any.
bool TVelDesigner::DockUnderDot(TVelSelectionDot& dot, TPoint point, TShiftState shift) {
    TVelElementSelectionFrame* const frame = dot.Frame();
    TControl* const element = frame != nullptr ? frame->ElementControl() : nullptr;
    if (element == nullptr || element->Parent() == nullptr || HasModifier(shift) || !OnDockClick) return false;
    auto* const docks = ToolOf<IVelDockTool>(element);
    return docks != nullptr && docks->HasDockAt(root_->MapTo(*element->Parent(), point));
}

void TVelDesigner::DockUnderDotPress(TVelSelectionDot& dot, TPoint point, TShiftState shift) {
    if (DockUnderDot(dot, point, shift)) OnDockClick(*this, point);
}

void TVelDesigner::DotPress(TVelSelectionDot& dot, bool ctrl) {
    TVelElementSelectionFrame* const frame = dot.Frame();
    if (frame == nullptr || frame->ElementControl() == nullptr) return;
    TControl& element = *frame->ElementControl();
    IVelNodeTool* const nodes = frame->NodeTool();
    if (dot.Kind() != TSelectionDotKind::Node || nodes == nullptr) {
        const TPoint centre = dot.MapTo(*root_, dot.Center());
        RebuildTopLevel();
        drag_ = {.mode = Size,
                 .phase = TDragPhase::Pressed,
                 .startPoint = centre,
                 .lastPoint = centre,
                 .dotKind = dot.ActiveKind(),
                 .nodeIndex = dot.Index()};
        captureControl_ = element.Parent();
        return;
    }
    TComponent* const component = frame->Element();
    const int node = dot.Index();
    const TPoint press = dot.MapTo(*root_, dot.Center());
    if (!ctrl) {
        if (!nodes->IsNodeSelected(node)) {
            nodes->SelectAllNodes(false);
            frame_.UpdateDotStatesOf(*component);
        }
        return StartNodeDrag(element, node, press);
    }
    if (selection_.size() == 1 && nodes->GetSelectedNodeCount() == 0) nodes->SelectAllNodes(true);
    int count = 0;
    if (nodes->ToggleNodeSelection(node, count)) {
        frame_.UpdateDotStatesOf(*component);
        return StartNodeDrag(element, node, press);
    }
    if (count == 0) {
        SetSelected(*component, false, true);
        if (selection_.empty()) SelectComponent(root_);
    } else {
        frame_.UpdateDotStatesOf(*component);
        frame_.ShowDots();
    }
}

// Moving

void TVelDesigner::ConstrainToAxis(TPoint& point, TPoint reference, TShiftState shift) const {
    if (!shift.Has(TShift::ssShift) || point.x == reference.x) {
        if (shift.Has(TShift::ssShift)) point.x = reference.x;
        return;
    }
    const double slope = std::nearbyint(static_cast<double>(point.y - reference.y) / (point.x - reference.x));
    const bool right = point.x > reference.x;
    const bool above = point.y < reference.y;
    bool vertical = false;
    if ((right && !above) || (!right && above)) {
        vertical = slope > 1;
    } else {
        vertical = slope < 0;
    }
    if (vertical) {
        point.x = reference.x;
    } else {
        point.y = reference.y;
    }
}

TPoint TVelDesigner::SnapOffset(TPoint offset) const {
    if (!SnapActive()) return offset;
    const double scale = root_->GetScale();
    return {SnapStep(offset.x, RoundOutward(root_->GridStepX() * scale)),
            SnapStep(offset.y, RoundOutward(root_->GridStepY() * scale))};
}

void TVelDesigner::KeepInsideCapture(TPoint& point) const {
    const TWinControl* const capture = captureControl_ ? captureControl_.Get() : root_.Get();
    const TPoint origin = capture->MapTo(*root_, {});
    point.x = std::max(point.x, origin.x);
    point.y = std::max(point.y, origin.y);
}

void TVelDesigner::DrawRubberBand(bool draw) {
    if (shownRubberBand_) {
        root_->ToggleOverlay(*shownRubberBand_);
        shownRubberBand_.reset();
    }
    if (draw && !drag_.dragRect.Empty()) {
        shownRubberBand_ = TOverlayShape::Box(TOverlayShape::Kind::Rectangle, drag_.dragRect, kRubberBandPen);
        root_->ToggleOverlay(*shownRubberBand_);
    }
}

void TVelDesigner::DrawNodeOutline(bool draw) {
    if (shownNodeOutline_) {
        root_->ToggleOverlay(*shownNodeOutline_);
        shownNodeOutline_.reset();
    }
    if (draw && nodeOutline_.Count() > 0) {
        shownNodeOutline_ = nodeOutline_.Shape();
        root_->ToggleOverlay(*shownNodeOutline_);
    }
}

void TVelDesigner::MoveTo(TPoint point, TShiftState shift) {
    if (OnMouseMove) OnMouseMove(*this, point);
    const bool ctrl = shift.Has(TShift::ssCtrl);
    const bool readOnly = IsSourceReadOnly();
    switch (drag_.mode) {
        case None: return;
        case RubberBand:
        case CreateRect: {
            if (drag_.mode == CreateRect) {
                SnapScreenPoint(point);
                KeepInsideCapture(point);
                if (readOnly) return;
            }
            if (point == (drag_.phase == TDragPhase::Pressed ? drag_.startPoint : drag_.lastPoint)) return;
            if (drag_.mode == RubberBand && drag_.phase == TDragPhase::Pressed && !HasModifier(shift)) {
                SelectComponent(root_);
            }
            drag_.lastPoint = point;
            drag_.phase = TDragPhase::Dragging;
            drag_.dragRect = TRect{drag_.startPoint.x, drag_.startPoint.y, point.x, point.y}.Normalized();
            DrawRubberBand(true);
            return;
        }
        case Move: {
            if (readOnly) return;
            TPoint offset = SnapOffset(point - drag_.startPoint);
            if (drag_.phase == TDragPhase::Pressed) {
                if (offset == TPoint{}) return;
                if (HasModifier(shift)) {
                    TControl* const under = ControlUnder(drag_.startPoint);
                    if (under != root_ && !IsSelected(ComponentOf(*under))) SetSelected(*under, true, false);
                }
                RebuildTopLevel();
                if (selection_.empty()) {
                    drag_.ctrlDown = ctrl;
                    return;
                }
                frame_.ClampMove(offset.x, offset.y);
                frame_.BeginMove();
            } else {
                if (shift.Has(TShift::ssShift)) {
                    TPoint constrained = point;
                    ConstrainToAxis(constrained, drag_.startPoint, shift);
                    offset = SnapOffset(constrained - drag_.startPoint);
                }
                frame_.ClampMove(offset.x, offset.y);
                if (drag_.startPoint + offset == drag_.lastPoint && ctrl == drag_.ctrlDown) return;
                frame_.ToggleMoveOutline(drag_.ctrlDown);
            }
            frame_.SetMoveOffset(offset.x, offset.y);
            frame_.ToggleMoveOutline(ctrl);
            drag_.lastPoint = drag_.startPoint + offset;
            drag_.phase = TDragPhase::Dragging;
            drag_.ctrlDown = ctrl;
            return;
        }
        case Size: {
            if (readOnly) return;
            TPoint offset = SnapOffset(point - drag_.startPoint);
            if (drag_.phase == TDragPhase::Pressed) {
                if (offset == TPoint{}) return;
                frame_.ClampSize(drag_.dotKind, drag_.nodeIndex, offset.y, offset.x);
                frame_.BeginSize();
                frame_.SetSizeOffset(offset.x, offset.y);
                frame_.ToggleSizeOutline(drag_.dotKind, drag_.nodeIndex, ctrl);
            } else {
                if (shift.Has(TShift::ssShift)) {
                    TPoint constrained = point;
                    ConstrainToAxis(constrained, drag_.startPoint, shift);
                    offset = SnapOffset(constrained - drag_.startPoint);
                }
                frame_.ClampSize(drag_.dotKind, drag_.nodeIndex, offset.y, offset.x);
                if (drag_.startPoint + offset == drag_.lastPoint && ctrl == drag_.ctrlDown) return;
                frame_.ToggleAffectedSizeOutline(drag_.dotKind, drag_.nodeIndex, drag_.ctrlDown);
                frame_.SetSizeOffset(offset.x, offset.y);
                frame_.ToggleAffectedSizeOutline(drag_.dotKind, drag_.nodeIndex, ctrl);
            }
            drag_.lastPoint = drag_.startPoint + offset;
            drag_.phase = TDragPhase::Dragging;
            drag_.ctrlDown = ctrl;
            return;
        }
        case DrawPolyline:
        case DrawPolygon:
        case ExtendLine: {
            if (shift.Has(TShift::ssShift) && nodeOutline_.Count() >= 2) {
                ConstrainToAxis(point, nodeOutline_.GetPoint(nodeOutline_.Count() - 2), shift);
            }
            SnapScreenPoint(point);
            KeepInsideCapture(point);
            if (readOnly) return;
            if (point == (drag_.phase == TDragPhase::Pressed ? drag_.startPoint : drag_.lastPoint)) return;
            DrawNodeOutline(false);
            std::vector<TPoint> points = nodeOutline_.Points();
            points.back() = point;
            nodeOutline_.Clear();
            for (const TPoint p : points) nodeOutline_.AddPoint(p.x, p.y);
            DrawNodeOutline(true);
            drag_.lastPoint = point;
            drag_.phase = TDragPhase::Dragging;
            return;
        }
    }
}

// Releasing

void TVelDesigner::ReleaseCapture() {
    if (root_ && root_->MouseCapture()) root_->SetMouseCapture(false);
}

void TVelDesigner::ResetDrag() {
    frame_.EndDrag();
    drag_ = {};
}

void TVelDesigner::LeftUp(TPoint point, TShiftState shift) {
    const bool readOnly = IsSourceReadOnly();
    const bool ctrl = shift.Has(TShift::ssCtrl);
    switch (drag_.mode) {
        case None: return;
        case RubberBand: {
            captureControl_ = nullptr;
            const TDesignDragState drag = drag_;
            DrawRubberBand(false);
            ResetDrag();
            if (drag.phase == TDragPhase::Pressed) {
                if (!HasModifier(shift)) SelectComponent(root_);
            } else {
                SelectInRect(drag.dragRect, shift);
            }
            return;
        }
        case Move: {
            captureControl_ = nullptr;
            if (drag_.phase == TDragPhase::Pressed) {
                const TPoint start = drag_.startPoint;
                ResetDrag();
                TControl* const under = ControlUnder(start);
                if (under == root_) return;
                if (ctrl) {
                    NodeAwareToggle(*under, start);
                } else if (shift.Has(TShift::ssShift)) {
                    TComponent* const component = ComponentOf(*under);
                    SetSelected(*component, !IsSelected(component), false);
                    if (selection_.empty()) SelectComponent(root_);
                }
                return;
            }
            if (!readOnly && drag_.phase == TDragPhase::Dragging) EndDragGesture(ctrl);
            ResetDrag();
            return;
        }
        case Size: {
            captureControl_ = nullptr;
            if (!readOnly && drag_.phase == TDragPhase::Dragging) EndDragGesture(ctrl);
            ResetDrag();
            return;
        }
        case CreateRect: {
            if (readOnly || drag_.phase == TDragPhase::None || drag_.phase == TDragPhase::Finished) return CancelDrag();
            DrawRubberBand(false);
            try {
                FinishDrawing();
                FireSelectionChange();
                frame_.UpdateDots();
                frame_.ShowDots();
            } catch (...) {
                CancelDrag();
                ResetDrag();
                throw;
            }
            ResetDrag();
            return;
        }
        case DrawPolyline:
        case DrawPolygon:
        case ExtendLine: {
            if (readOnly) return CancelDrag();
            if (drag_.phase != TDragPhase::Dragging) return;
            if (shift.Has(TShift::ssShift) && nodeOutline_.Count() >= 2) {
                ConstrainToAxis(point, nodeOutline_.GetPoint(nodeOutline_.Count() - 2), shift);
            }
            SnapScreenPoint(point);
            KeepInsideCapture(point);
            DrawNodeOutline(false);
            std::vector<TPoint> points = nodeOutline_.Points();
            points.back() = point;
            points.push_back(point);
            nodeOutline_.Clear();
            for (const TPoint p : points) nodeOutline_.AddPoint(p.x, p.y);
            DrawNodeOutline(true);
            drag_.lastPoint = point;
            if (drag_.mode != DrawPolygon && DockAt(point, true)) {
                try {
                    FinishDrawing();
                } catch (...) {
                    CancelDrag();
                    throw;
                }
                ResetDrag();
                FireSelectionChange();
            }
            return;
        }
    }
}

// The outline goes; then the copies are made (Ctrl held) or the move or sizing is applied.
void TVelDesigner::EndDragGesture(bool copy) {
    const bool moving = drag_.mode == Move;
    if (moving) {
        frame_.ToggleMoveOutline(drag_.ctrlDown);
    } else {
        frame_.ToggleSizeOutline(drag_.dotKind, drag_.nodeIndex, drag_.ctrlDown);
    }
    if (!frame_.IsMoved()) return;
    if (copy) return ApplyDragCopy();
    if (moving) return ApplyMoveCommand();
    ApplySizeCommand();
}

void TVelDesigner::NodeAwareToggle(TControl& control, TPoint point) {
    TComponent* const component = ComponentOf(control);
    auto* const nodes = ToolOf<IVelNodeTool>(&control);
    if (nodes == nullptr) {
        SetSelected(*component, !IsSelected(component), true);
        if (selection_.empty()) SelectComponent(root_);
        return;
    }
    const TPoint q = ToUnits(root_->MapTo(control, point), root_->GetScale());
    if (!IsSelected(component)) SetSelected(*component, true, false);
    int node = -1;
    int first = 0;
    int second = 0;
    int count = 0;
    if (nodes->FindNodeAt(q, node)) {
        nodes->ToggleNodeSelection(node, count);
    } else if (nodes->FindSegmentAt(q, first, second)) {
        const bool a = nodes->IsNodeSelected(first);
        const bool b = nodes->IsNodeSelected(second);
        const bool select = !(a && b);
        nodes->SetNodeSelected(first, select, false);
        nodes->SetNodeSelected(second, select, false);
    }
    const int selectedNodes = nodes->GetSelectedNodeCount();
    if (selectedNodes == 0) {
        if (selection_.size() == 1) {
            SelectComponent(root_);
        } else {
            SetSelected(*component, false, true);
        }
    } else if (selectedNodes < nodes->GetNodeCount()) {
        frame_.UpdateDotStatesOf(*component);
        frame_.ShowDots();
    } else if (selection_.size() == 1) {
        SelectComponent(component);
    } else {
        SetSelected(*component, true, true);
    }
}

void TVelDesigner::ApplyMoveCommand() {
    const WaitCursor busy;
    SaveSelectionUndo(DesignerUndoKind::Changed);
    frame_.ApplyMove();
    frame_.UpdateDots();
    frame_.EndMove();
    RestoreDocks(0);
    Modified();
}

void TVelDesigner::ApplySizeCommand() {
    const WaitCursor busy;
    SaveSelectionUndo(DesignerUndoKind::Changed);
    frame_.ApplySize(drag_.dotKind, drag_.nodeIndex);
    frame_.UpdateDots();
    frame_.EndSize();
    RestoreDocks(0);
    Modified();
}

// Drawing new elements

void TVelDesigner::FinishDrawing() {
    const ScopeExit ended{[this] {
        if (OnEndCreate) OnEndCreate(*this);
        ReleaseCapture();
        captureControl_ = nullptr;
        nodeOutline_.Clear();
        extendedLine_ = nullptr;
    }};
    TWinControl* const parent = captureControl_ ? captureControl_.Get() : root_.Get();
    const double scale = root_->GetScale();
    const TPoint parentOrigin = parent->MapTo(*root_, {});
    TComponent* element = nullptr;
    if (drag_.mode == CreateRect) {
        const TRect r = drag_.dragRect.Moved(-parentOrigin);
        const TRect units{RoundOutward(r.left / scale), RoundOutward(r.top / scale), RoundOutward(r.right / scale),
                          RoundOutward(r.bottom / scale)};
        drag_.dragRect = units;
        element = CreateCurrentComponent(parent, units);
        drag_.phase = TDragPhase::Finished;
        if (element != nullptr) SaveComponentUndo(DesignerUndoKind::Inserted, *element);
    } else {
        DrawNodeOutline(false);
        const std::vector<TPoint> outline = nodeOutline_.Points();
        const std::size_t needed = drag_.mode == DrawPolygon ? 3 : 2;
        if (outline.size() <= needed) {
            drag_.phase = TDragPhase::Finished;
            return;
        }
        const auto nodesRelativeTo = [&](TControl& control) {
            std::vector<TPoint> points;
            const TPoint origin = control.BoundsRect().TopLeft();
            for (std::size_t i = 0; i + 1 < outline.size(); ++i) {
                const TPoint p = outline[i] - parentOrigin - origin;
                points.push_back(ToUnits(p, scale));
            }
            return points;
        };
        if (drag_.mode == ExtendLine) {
            if (auto* const nodes = ToolOf<IVelNodeTool>(extendedLine_.Get())) {
                SaveComponentUndo(DesignerUndoKind::Changed, *extendedLine_);
                nodes->AssignNodes(nodesRelativeTo(*extendedLine_), extendAt_ == 2);
            }
        } else {
            drag_.dragRect = {};
            element = CreateCurrentComponent(parent, {});
            if (element != nullptr) {
                if (auto* const nodes = ToolOf<IVelNodeTool>(element)) {
                    nodes->AssignNodes(nodesRelativeTo(*dynamic_cast<TControl*>(element)), false);
                }
                SaveComponentUndo(DesignerUndoKind::Inserted, *element);
            }
        }
        drag_.phase = TDragPhase::Finished;
    }
    if (element == nullptr) return;
    if (creationItem_ != nullptr) creationItem_->InitComponent(*element);
    FireComponentEvent(element, nullptr, TComponentEventCode::Created);
    if (auto* const docks = ToolOf<IVelDockTool>(element)) {
        docks->CreateDocks();
        docks->SetAllDockLinks(true, nullptr);
    }
    const SelectionChangeLock lock{*this};
    ClearSelectionList();
    AddToSelection(*element);
    RebuildFrame(false, false);
}

void TVelDesigner::StartLineExtension(TControl& line, bool atEnd) {
    auto* const nodes = ToolOf<IVelNodeTool>(&line);
    if (nodes == nullptr || line.Parent() == nullptr) return;
    extendedLine_ = &line;
    extendedLineNodes_ = nodes->GetNodeCount();
    extendAt_ = atEnd ? 1 : 2;
    const double scale = root_->GetScale();
    const auto onSurface = [&](TPoint units) {
        return line.MapTo(*root_, {RoundOutward(units.x * scale), RoundOutward(units.y * scale)});
    };
    DrawNodeOutline(false);
    nodeOutline_.Clear();
    for (int i = 0; i < extendedLineNodes_; ++i) {
        const TPoint p = onSurface(nodes->GetNode(atEnd ? i : extendedLineNodes_ - 1 - i));
        nodeOutline_.AddPoint(p.x, p.y);
    }
    TPoint moving = onSurface(contextPoint_);
    SnapScreenPoint(moving);
    nodeOutline_.AddPoint(moving.x, moving.y);
    DrawNodeOutline(true);
    BeginDrag(ExtendLine, *line.Parent(), moving);
}

void TVelDesigner::DoubleClick(TPoint point) {
    if (IsSourceReadOnly()) return;
    if (IsNodeDrawing(drag_.mode)) {
        try {
            FinishDrawing();
        } catch (...) {
            CancelDrag();
            throw;
        }
        FireSelectionChange();
        frame_.UpdateDots();
        frame_.ShowDots();
        ResetDrag();
        return;
    }
    lastMousePos_ = root_->ClientToScreen(point);
    TControl* const under = ControlUnder(point);
    if (under != nullptr) EditComponent(*ComponentOf(*under));
}

void TVelDesigner::RightDown(TPoint point) {
    contextElement_ = nullptr;
    root_->SetFocus();
    if (IsNodeDrawing(drag_.mode)) {
        if (IsSourceReadOnly()) return CancelDrag();
        try {
            FinishDrawing();
        } catch (...) {
            CancelDrag();
            throw;
        }
        FireSelectionChange();
        return;
    }
    if (drag_.mode != None) return;
    TControl* const under = ControlUnder(point);
    TComponent* component = ComponentOf(*under);
    while (component != nullptr && component->IsSubComponent() && component->Owner() != nullptr)
        component = component->Owner();
    if (component == nullptr) return;
    if (!IsSelected(component)) SelectComponent(component);
    if (selection_.size() != 1 || IsSourceReadOnly()) return;
    auto* const control = dynamic_cast<TControl*>(component);
    auto* const nodes = ToolOf<IVelNodeTool>(control);
    if (nodes == nullptr) return;
    const TPoint q = ToUnits(root_->MapTo(*control, point), root_->GetScale());
    int first = 0;
    int second = 0;
    if (nodes->FindSegmentAt(q, first, second)) {
        contextElement_ = control;
        contextPoint_ = q;
    }
}

void TVelDesigner::RightUp(TPoint /*point*/, TPoint screenPoint) {
    switch (drag_.mode) {
        case RubberBand:
        case Move:
        case Size: return;
        case None: return ShowContextMenu(screenPoint, 1);
        default:
            frame_.UpdateDots();
            frame_.ShowDots();
            ResetDrag();
    }
}

// Cancelling

void TVelDesigner::CancelDrag() {
    if (drag_.mode == CreateRect) DrawRubberBand(false);
    if (IsNodeDrawing(drag_.mode)) {
        DrawNodeOutline(false);
        nodeOutline_.Clear();
    }
    if (OnEndCreate) OnEndCreate(*this);
    ReleaseCapture();
    captureControl_ = nullptr;
    extendedLine_ = nullptr;
    ResetDrag();
}

void TVelDesigner::EscapeGesture() {
    const TDesignDragState drag = drag_;
    drag_ = {};  // before the capture goes: losing it comes back here
    switch (drag.mode) {
        case RubberBand: DrawRubberBand(false); break;
        case Move:
            frame_.UpdateDots();
            frame_.ShowDots();
            if (drag.phase == TDragPhase::Dragging) frame_.ToggleMoveOutline(drag.ctrlDown);
            break;
        case Size:
            frame_.UpdateDots();
            frame_.ShowDots();
            if (drag.phase == TDragPhase::Dragging)
                frame_.ToggleSizeOutline(drag.dotKind, drag.nodeIndex, drag.ctrlDown);
            break;
        case None: break;
        default:
            drag_ = drag;
            CancelDrag();
            break;
    }
    captureControl_ = nullptr;
    frame_.EndDrag();
    drag_ = {};
    topLevel_.clear();
}

// The keyboard

void TVelDesigner::KeyDown(TKey key, int moveMode) {
    if (!root_) return;
    const bool byGrid = root_->GetSnapToGrid() ? moveMode == 2 || moveMode == 4 : moveMode == 3 || moveMode == 5;
    const int stepX = byGrid ? root_->GridStepX() : 1;
    const int stepY = byGrid ? root_->GridStepY() : 1;
    switch (key) {
        case TKey::Tab:
            if (moveMode == 2 || moveMode == 4) SelectNextInTreeOrder(moveMode == 2);
            return;
        case TKey::Escape: {
            if (drag_.mode != None && drag_.phase != TDragPhase::None) return EscapeGesture();
            if (IsRootSelected()) return;
            TComponent* const first = selection_.empty() ? nullptr : selection_.front();
            TWinControl* const parent = first != nullptr ? GetParentControl(*first) : nullptr;
            SelectComponent(parent != nullptr ? parent : root_.Get());
            return;
        }
        case TKey::Delete: return DeleteSelection(false);
        case TKey::Left:
        case TKey::Up:
        case TKey::Right:
        case TKey::Down: {
            if (moveMode == 1) return SelectNeighbour(key);
            const int dx = key == TKey::Left ? -stepX : key == TKey::Right ? stepX : 0;
            const int dy = key == TKey::Up ? -stepY : key == TKey::Down ? stepY : 0;
            if (moveMode == 2 || moveMode == 3) return KeyboardMove(dx, dy);
            if (moveMode == 4 || moveMode == 5) return SizeSelectionBy(dx, dy);
            return;
        }
        default: return;
    }
}

void TVelDesigner::KeyboardMove(int dx, int dy) {
    if (IsSourceReadOnly() || !root_ || selection_.empty() || IsRootSelected() || (dx == 0 && dy == 0)) return;
    RebuildTopLevel();
    frame_.ClampMove(dx, dy);
    if (dx == 0 && dy == 0) return;
    frame_.BeginMove();
    frame_.SetMoveOffset(dx, dy);
    ApplyMoveCommand();
}

}  // namespace velmora
