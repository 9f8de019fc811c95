// The designer's editing commands: alignment, sizes, spacing, the grid, z-order, flipping, deleting, the clipboard,
// copies and the insertion of new or copied components. Each that changes the document records one undo step first.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <functional>
#include <optional>
#include <sstream>
#include <unordered_map>
#include <unordered_set>

#include "desktop/common/messages/message_boxes.h"
#include "desktop/designer/base/design_utils.h"
#include "desktop/designer/editor/designer.h"
#include "desktop/designer/elements/docking.h"
#include "platform/base/format.h"
#include "platform/base/scope_exit.h"
#include "platform/base/string_list.h"
#include "platform/base/wait_cursor.h"
#include "platform/components/component_text.h"
#include "platform/components/writer.h"

namespace velmora {
namespace {

std::int64_t PointKey(TPoint point) {
    return (static_cast<std::int64_t>(point.x) << 32) ^ static_cast<std::uint32_t>(point.y);
}

TRect OrigRectOf(TControl& control, double scale) {
    if (auto* const scaled = ToolOf<IVelScaleTool>(&control)) return scaled->GetOrigRect();
    const TRect& b = control.BoundsRect();
    return {RoundOutward(b.left / scale), RoundOutward(b.top / scale), RoundOutward(b.right / scale),
            RoundOutward(b.bottom / scale)};
}

void SetOrigRectOf(TControl& control, const TRect& rect, double scale) {
    if (auto* const scaled = ToolOf<IVelScaleTool>(&control)) return scaled->SetOrigRect(rect);
    control.SetBounds({RoundOutward(rect.left * scale), RoundOutward(rect.top * scale),
                       RoundOutward(rect.right * scale), RoundOutward(rect.bottom * scale)});
}

int NodeMarginOf(TControl& control) {
    auto* const nodes = ToolOf<IVelNodeTool>(&control);
    return nodes != nullptr ? nodes->GetNodeMargin() : 0;
}

// Everything the component owns at any depth, sub-components aside, in order.
void CollectOwned(TComponent& component, std::vector<TComponent*>& list) {
    for (TComponent* const owned : component.Components()) {
        if (owned->IsSubComponent()) continue;
        list.push_back(owned);
        CollectOwned(*owned, list);
    }
}

// The controls of an insertion's target by the key of their original top-left: chains of places hashed by key, in
// two compact arrays.
class TPlaces {
public:
    void Add(std::int64_t key, TControl* control) { places_.push_back({key, control, 0}); }

    // Links the places once all are added.
    void Index() {
        std::size_t size = 16;
        while (size < 2 * places_.size()) size *= 2;
        heads_.assign(size, 0);
        for (std::uint32_t place = 0; place < places_.size(); ++place) {
            std::uint32_t& head = heads_[Bucket(places_[place].key)];
            places_[place].next = std::exchange(head, place + 1);
        }
    }

    bool empty() const { return places_.empty(); }

    // Whether `test` holds for a control at the key.
    template <class Test>
    bool AnyAt(std::int64_t key, Test&& test) const {
        for (std::uint32_t at = heads_[Bucket(key)]; at != 0; at = places_[at - 1].next) {
            if (places_[at - 1].key == key && test(places_[at - 1].control)) return true;
        }
        return false;
    }

private:
    struct TPlace {
        std::int64_t key;
        TControl* control;
        std::uint32_t next;  // the next place of the bucket + 1; 0 ends it
    };

    std::size_t Bucket(std::int64_t key) const {
        return static_cast<std::size_t>((static_cast<std::uint64_t>(key) * 0x9E3779B97F4A7C15) >> 32) &
               (heads_.size() - 1);
    }

    std::vector<TPlace> places_;
    std::vector<std::uint32_t> heads_;  // of each bucket: its first place + 1; 0 for none
};

// How far the names of a class prefix have been counted in one insertion. A number once passed stays taken until
// the insertion ends: a pasted name leaves the pasted set only when its holder keeps it or is renamed because the
// name is in use. When the count climbs past many taken names, as a paste of copies into the scheme they came from
// climbs past every element of their class, it learns once which numbers the names under the root hold.
struct TNameCount {
    int last = 0;
    bool indexed = false;
    std::vector<int> held;  // ascending: numbers of the prefix that names under the root hold
    std::size_t next = 0;   // the first of them above `last`

    static constexpr int kRunBeforeIndex = 16;

    // Whether a name under the root holds the number for certain; false means it must be asked.
    bool Held(int number) {
        while (next < held.size() && held[next] < number) ++next;
        return next < held.size() && held[next] == number;
    }
};

// The number that a name is made of after the prefix, written as "%s%d" writes it; 0 for none.
int NumberAfterPrefix(std::string_view name, std::string_view prefix) {
    if (name.size() <= prefix.size() || !EqualsNoCase(name.substr(0, prefix.size()), prefix)) return 0;
    const std::string_view digits = name.substr(prefix.size());
    if (digits.front() < '1' || digits.front() > '9') return 0;
    int number = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
    return error == std::errc{} && end == digits.data() + digits.size() ? number : 0;
}

// The numbers of the prefix that names of components under the root hold, leaving out those being named.
std::vector<int> HeldNumbers(const TComponent& root, std::string_view prefix,
                             const std::unordered_set<const TComponent*>& naming) {
    std::vector<int> numbers;
    const std::function<void(const TComponent&)> walk = [&](const TComponent& owner) {
        for (const TComponent* const owned : owner.Components()) {
            if (!naming.contains(owned)) {
                if (const int number = NumberAfterPrefix(owned->Name(), prefix); number > 0) numbers.push_back(number);
            }
            walk(*owned);
        }
    };
    walk(root);
    std::ranges::sort(numbers);
    return numbers;
}

// The places of the controls. Their memory is usually cold, and each place is read through two lines of it, the
// control's first and its scale tool's; both are asked for some controls ahead, so that their reads overlap.
void PlacesOf(const TControlList& controls, double scale, TPlaces& places) {
    constexpr std::size_t kAhead = 8;
    const std::size_t count = controls.size();
    std::vector<IVelScaleTool*> tools(count);
    for (std::size_t i = 0; i < count; ++i) {
        if (i + kAhead < count) __builtin_prefetch(controls[i + kAhead]);
        tools[i] = ToolOf<IVelScaleTool>(controls[i]);
        if (tools[i] != nullptr) __builtin_prefetch(tools[i]);
    }
    for (std::size_t i = 0; i < count; ++i) {
        const TRect rect = tools[i] != nullptr ? tools[i]->GetOrigRect() : OrigRectOf(*controls[i], scale);
        places.Add(PointKey(rect.TopLeft()), controls[i]);
    }
    places.Index();
}

bool AcceptsControls(TControl* control) {
    return control != nullptr && control->AsWinControl() != nullptr &&
           control->ControlStyle().Has(TControlOption::csAcceptsControls);
}

}  // namespace

// Capability tests

bool TVelDesigner::CanFlip(TFlipType kind) {
    if (!CanCopy()) return false;
    return std::ranges::any_of(selection_, [&](TComponent* component) {
        auto* const tool = ToolOf<IVelFlipTool>(component);
        return tool != nullptr && tool->CanFlip(kind);
    });
}

bool TVelDesigner::CanRotate(TRotateType kind) {
    if (!CanCopy()) return false;
    return std::ranges::any_of(selection_, [&](TComponent* component) {
        auto* const tool = ToolOf<IVelFlipTool>(component);
        return tool != nullptr && tool->CanRotate(kind);
    });
}

// Geometry

void TVelDesigner::AfterGeometryChange() {
    RestoreDocks(0);
    Modified();
}

std::vector<TControl*> TVelDesigner::WorkingList(bool withContainers) {
    std::vector<TControl*> list;
    for (TComponent* const component : selection_) {
        if (component == root_) continue;
        if (auto* const control = FastCast<TControl>(component)) {
            if (ToolOf<IVelScaleTool>(control) == nullptr) continue;
            if (auto* const nodes = ToolOf<IVelNodeTool>(control); nodes != nullptr && nodes->GetNodeCount() == 0)
                continue;
            list.push_back(control);
        } else if (withContainers) {
            if (TComponentContainer* const container = GetContainer(*component, false)) list.push_back(container);
        }
    }
    return list;
}

namespace {

TComponentSelection ComponentsOf(const std::vector<TControl*>& controls) {
    TComponentSelection list;
    for (TControl* const control : controls) {
        auto* const container = FastCast<TCustomComponentContainer>(control);
        list.push_back(container != nullptr ? container->Component() : control);
    }
    return list;
}

}  // namespace

void TVelDesigner::AlignSelection(int kind) {
    if (IsSourceReadOnly() || !root_) return;
    const WaitCursor busy;
    NormalizeSelection();
    const std::vector<TControl*> list = WorkingList(true);
    if (list.size() < 2) return;
    SaveUndo(DesignerUndoKind::Changed, ComponentsOf(list));
    const double scale = root_->GetScale();
    const TRect r0 = OrigRectOf(*list.front(), scale);
    const int m0 = NodeMarginOf(*list.front());
    for (std::size_t i = 1; i < list.size(); ++i) {
        TControl& element = *list[i];
        const TRect r = OrigRectOf(element, scale);
        const int m = NodeMarginOf(element);
        TPoint shift;
        switch (kind) {
            case 0: shift.x = r0.left + m0 - (r.left + m); break;
            case 1: shift.y = r0.top + m0 - (r.top + m); break;
            case 2: shift.x = r0.right - m0 - (r.right - m); break;
            case 3: shift.y = r0.bottom - m0 - (r.bottom - m); break;
            case 4: shift.y = r0.top + r0.Height() / 2 - (r.top + r.Height() / 2); break;
            case 5: shift.x = r0.left + r0.Width() / 2 - (r.left + r.Width() / 2); break;
            default: return;
        }
        SetOrigRectOf(element, r.Moved(shift), scale);
    }
    AfterGeometryChange();
}

void TVelDesigner::MakeSameSize(int kind) {
    if (IsSourceReadOnly() || !root_) return;
    const WaitCursor busy;
    NormalizeSelection();
    const std::vector<TControl*> list = WorkingList(false);
    if (list.size() < 2) return;
    SaveUndo(DesignerUndoKind::Changed, ComponentsOf(list));
    const TRect r0 = ToolOf<IVelScaleTool>(list.front())->GetOrigRect();
    for (std::size_t i = 1; i < list.size(); ++i) {
        auto* const scaled = ToolOf<IVelScaleTool>(list[i]);
        if (scaled == nullptr || ToolOf<IVelNodeTool>(list[i]) != nullptr) continue;
        TRect r = scaled->GetOrigRect();
        if (kind == 0 || kind == 2) r.bottom = r.top + r0.Height();
        if (kind == 1 || kind == 2) r.right = r.left + r0.Width();
        scaled->SetOrigRect(r);
    }
    AfterGeometryChange();
}

void TVelDesigner::SpaceEqually(int kind) {
    if (IsSourceReadOnly() || !root_) return;
    const WaitCursor busy;
    NormalizeSelection();
    const bool horizontal = kind == 1;
    std::vector<TControl*> collected;
    for (TControl* const control : WorkingList(true)) {
        if (ToolOf<IVelScaleTool>(control) != nullptr) collected.push_back(control);
    }
    if (collected.size() < 3) return;
    const auto centre = [&](const TRect& r) { return horizontal ? RectCenterX(r) : RectCenterY(r); };
    int low = centre(ToolOf<IVelScaleTool>(collected.front())->GetOrigRect());
    int high = low;
    for (std::size_t i = 1; i < collected.size(); ++i) {
        const int c = centre(ToolOf<IVelScaleTool>(collected[i])->GetOrigRect());
        if (c < low) {
            low = c;
        } else if (c > high) {
            high = c;
        }
    }
    SaveUndo(DesignerUndoKind::Changed, ComponentsOf(collected));
    const double step = static_cast<double>(high - low) / static_cast<double>(collected.size() - 1);
    std::ranges::stable_sort(collected, [&](TControl* a, TControl* b) {
        const TRect ra = a->BoundsRect();
        const TRect rb = b->BoundsRect();
        const int ca = horizontal ? RectCenterX(ra) : RectCenterY(ra);
        const int cb = horizontal ? RectCenterX(rb) : RectCenterY(rb);
        if (ca != cb) return ca < cb;
        return (horizontal ? RectCenterY(ra) : RectCenterX(ra)) < (horizontal ? RectCenterY(rb) : RectCenterX(rb));
    });
    for (std::size_t i = 0; i < collected.size(); ++i) {
        auto* const scaled = ToolOf<IVelScaleTool>(collected[i]);
        const TRect r = scaled->GetOrigRect();
        const int target = RoundOutward(static_cast<double>(i) * step + low);
        const int shift = target - centre(r);
        scaled->SetOrigRect(horizontal ? r.Moved(shift, 0) : r.Moved(0, shift));
    }
    AfterGeometryChange();
}

void TVelDesigner::AlignToGrid() {
    if (IsSourceReadOnly() || !root_) return;
    const WaitCursor busy;
    SaveSelectionUndo(DesignerUndoKind::Changed);
    const double scale = root_->GetScale();
    for (TComponent* const component : selection_) {
        if (component == root_) continue;
        TControl* const control = ControlOf(*component);
        if (control == nullptr) continue;
        // The grid is the surface's, also inside other elements: carry the corner up to the surface and back.
        TPoint toSurface;
        for (TWinControl* parent = control->Parent(); parent != nullptr && parent != root_; parent = parent->Parent())
            toSurface = toSurface + OrigRectOf(*parent, scale).TopLeft();
        const TRect r = OrigRectOf(*control, scale);
        if (auto* const nodes = ToolOf<IVelNodeTool>(control)) {
            std::vector<TNodePosition> positions;
            const bool some = nodes->GetSelectedNodeCount() > 0;
            for (int i = 0; i < nodes->GetNodeCount(); ++i) {
                if (some && !nodes->IsNodeSelected(i)) continue;
                const TPoint onSurface = nodes->GetNode(i) + r.TopLeft() + toSurface;
                const TPoint snapped = root_->SnapPoint(onSurface) - toSurface - r.TopLeft();
                positions.push_back({i, snapped.x, snapped.y});
            }
            nodes->SetNodePositions(positions);
        } else {
            SetOrigRectOf(*control, root_->SnapRectPosition(r.Moved(toSurface)).Moved(-toSurface), scale);
        }
    }
    AfterGeometryChange();
}

void TVelDesigner::SizeToGrid() {
    if (IsSourceReadOnly() || !root_) return;
    const WaitCursor busy;
    SaveSelectionUndo(DesignerUndoKind::Changed);
    const double scale = root_->GetScale();
    for (TComponent* const component : selection_) {
        auto* const control = FastCast<TControl>(component);
        if (control == nullptr || component == root_) continue;
        if (auto* const nodes = ToolOf<IVelNodeTool>(control)) {
            nodes->FitNodesToRect(root_->SnapRectSize(nodes->GetNodesBounds(), false));
        } else if (auto* const scaled = ToolOf<IVelScaleTool>(control)) {
            scaled->SetOrigRect(root_->SnapRectSize(scaled->GetOrigRect(), true));
        } else {
            SetOrigRectOf(*control, root_->SnapRectSize(OrigRectOf(*control, scale), true), scale);
        }
    }
    AfterGeometryChange();
}

void TVelDesigner::ChangeZOrder(bool toBack) {
    if (!(toBack ? CanSendToBack() : CanBringToFront())) return;
    const WaitCursor busy;
    NormalizeSelection();
    SaveSelectionUndo(DesignerUndoKind::Reordered);
    TControl* const first = ControlOf(*selection_.front());
    TWinControl* const parent = first != nullptr ? first->Parent() : nullptr;
    if (parent == nullptr) return;
    std::vector<std::pair<int, TControl*>> placed;
    for (TComponent* const component : selection_) {
        TControl* const control = ControlOf(*component);
        if (control != nullptr && control->Parent() == parent)
            placed.emplace_back(parent->IndexOfControl(*control), control);
    }
    std::ranges::sort(placed, {}, &std::pair<int, TControl*>::first);
    if (toBack) {
        for (auto it = placed.rbegin(); it != placed.rend(); ++it) parent->SetControlIndex(*it->second, 0);
    } else {
        const int unnamed = static_cast<int>(
            std::ranges::count_if(parent->Controls(), [](const TControl* control) { return control->Name().empty(); }));
        const int base = parent->ControlCount() - 1 - unnamed;
        for (std::size_t i = 0; i < placed.size(); ++i)
            parent->SetControlIndex(*placed[i].second, base + static_cast<int>(i));
    }
    Modified();
}

void TVelDesigner::TurnSelection(const std::function<void(IVelFlipTool& tool)>& turn) {
    const WaitCursor busy;
    for (TComponent* const component : selection_) {
        if (auto* const tool = ToolOf<IVelFlipTool>(component)) turn(*tool);
    }
    RestoreDocks(0);
    UpdateDots();
    ShowDots();
    Modified();
}

void TVelDesigner::FlipSelection(TFlipType kind) {
    if (CanFlip(kind)) TurnSelection([kind](IVelFlipTool& tool) { tool.Flip(kind); });
}

void TVelDesigner::RotateSelection(TRotateType kind) {
    if (CanRotate(kind)) TurnSelection([kind](IVelFlipTool& tool) { tool.Rotate(kind); });
}

// Keyboard sizing stops at one unit: an element of no size could no longer be hit.
void TVelDesigner::SizeSelectionBy(int dw, int dh) {
    if (IsSourceReadOnly() || !root_ || IsRootSelected() || selection_.empty()) return;
    SaveSelectionUndo(DesignerUndoKind::Changed);
    for (TComponent* const component : selection_) {
        TControl* const control = ControlOf(*component);
        if (control == nullptr || IsComponentContainer(*control)) continue;
        auto* const scaled = ToolOf<IVelScaleTool>(control);
        if (scaled == nullptr) continue;
        TRect r = scaled->GetOrigRect();
        r.right = std::max(r.right + dw, r.left + 1);
        r.bottom = std::max(r.bottom + dh, r.top + 1);
        scaled->SetOrigRect(r);
    }
    RestoreDocks(0);
    UpdateDots();
    Modified();
}

void TVelDesigner::MoveSelectionBy(int dx, int dy) {
    KeyboardMove(dx, dy);
}

// Deleting

void TVelDesigner::DeleteSelection(bool confirm) {
    if (IsSourceReadOnly() || selection_.empty() || IsRootSelected()) return;
    const bool nodes = std::ranges::any_of(selection_, [](TComponent* component) {
        auto* const tool = ToolOf<IVelNodeTool>(component);
        return tool != nullptr && tool->GetSelectedNodeCount() > 0;
    });
    if (nodes) {
        DeleteNodes(confirm);
    } else {
        DeleteElements(confirm);
    }
}

void TVelDesigner::DeleteComponent(TComponent& component) {
    RemoveFromSelection(component);
    frame_.Remove(component);
    if (TComponentContainer* const container = GetContainer(component, false)) {
        std::erase_if(containers_, [&](const Ref<TComponentContainer>& held) { return held == container; });
        container->Free();
    }
    component.Free();
}

void TVelDesigner::DeleteElements(bool confirm) {
    if (IsSourceReadOnly()) return;
    if (confirm && !ConfirmWarningMsg("Вы действительно хотите удалить выделенные элементы?"_cp)) return;
    const WaitCursor busy;
    TStringList names;
    {
        const SelectionChangeLock lock{*this};
        NormalizeSelection();
        TComponentSelection allowed;
        for (TComponent* const component : TComponentSelection{selection_}) {
            if (component == root_) continue;
            std::string reason;
            if (CanDeleteComponent(*component, reason)) {
                allowed.push_back(component);
                names.Add(component->Name());
            } else {
                ShowWarningMsg(reason);
            }
        }
        if (!allowed.empty()) {
            SaveUndo(DesignerUndoKind::Deleted, allowed);
            for (TComponent* const component : allowed) DeleteComponent(*component);
            if (selection_.empty()) {
                SelectRootIfEmpty();
                RebuildFrame(false, true);
            }
        }
    }
    if (!names.Empty()) {
        FireComponentEvent(nullptr, &names, TComponentEventCode::Deleted);
        FireSelectionChange();
    }
}

void TVelDesigner::DeleteNodes(bool confirm) {
    if (IsSourceReadOnly()) return;
    if (confirm && !ConfirmWarningMsg("Вы действительно хотите удалить выделенные узлы?"_cp)) return;
    const WaitCursor busy;
    TComponentSelection whole;
    TStringList names;
    int handled = 0;
    for (auto it = selection_.rbegin(); it != selection_.rend(); ++it) {
        TComponent* const component = *it;
        auto* const nodes = ToolOf<IVelNodeTool>(component);
        TVelElementSelectionFrame* const frame = frame_.FindFrame(*component);
        if (nodes == nullptr || frame == nullptr) continue;
        std::vector<int> indexes;
        for (int i = 0; i < nodes->GetNodeCount(); ++i) {
            if (nodes->IsNodeSelected(i)) indexes.push_back(i);
        }
        if (indexes.empty()) continue;
        if (nodes->GetNodeCount() - static_cast<int>(indexes.size()) < nodes->GetMinNodeCount()) {
            std::string reason;
            if (!CanDeleteComponent(*component, reason)) {
                ShowWarningMsg(reason);
                continue;
            }
            whole.push_back(component);
            names.Add(component->Name());
        } else {
            SaveComponentUndo(DesignerUndoKind::Changed, *component);
            frame->FreeDots();
            const ScopeExit rebuild{[&] {
                frame->RebuildDots();
                frame->UpdateDotStates();
                frame->ShowDots();
            }};
            nodes->DeleteNodeList(indexes);
        }
        ++handled;
    }
    if (!whole.empty()) {
        {
            const SelectionChangeLock lock{*this};
            SaveUndo(DesignerUndoKind::Deleted, whole);
            for (TComponent* const component : whole) DeleteComponent(*component);
            if (selection_.empty()) {
                SelectRootIfEmpty();
                RebuildFrame(false, true);
            }
        }
        FireComponentEvent(nullptr, &names, TComponentEventCode::Deleted);
        FireSelectionChange();
    }
    if (handled > 0) Modified();
}

void TVelDesigner::DeleteComponentByName(std::string_view name) {
    if (IsSourceReadOnly()) return;
    if (TComponent* const component = GetComponent(name); component != nullptr && component != root_)
        DeleteComponent(*component);
}

void TVelDesigner::DeleteComponentsByNames(const TStringList& names) {
    if (IsSourceReadOnly()) return;
    for (const std::string& name : names) DeleteComponentByName(name);
}

void TVelDesigner::EditSelected() {
    if (selection_.size() != 1 || IsSourceReadOnly()) return;
    std::unique_ptr<TVelComponentEditor> editor = TVelComponentEditor::Create(*selection_.front(), this);
    if (editor->DefaultVerb() != -1) editor->ExecuteVerb(editor->DefaultVerb());
}

// The clipboard

void TVelDesigner::CopySelection() {
    if (!CanCopy() || !OnCopy) return;
    const WaitCursor busy;
    NormalizeSelection();
    std::string error;
    bool failed = false;
    OnCopy(*this, selection_, error, failed);
    if (failed) ShowErrorFmt("Не удается скопировать в буфер обмена из-за следующей ошибки:\r\n%s"_cp, error);
}

// A cut takes whole elements, as the copy did, also those of which only some nodes are selected.
void TVelDesigner::CutSelection() {
    if (!CanCut() || !OnCopy) return;
    const WaitCursor busy;
    NormalizeSelection();
    std::string error;
    bool failed = false;
    OnCopy(*this, selection_, error, failed);
    if (failed) {
        ShowErrorFmt("Не удается удалить в буфер обмена из-за следующей ошибки:\r\n%s"_cp, error);
        return;
    }
    DeleteElements(false);
}

bool TVelDesigner::CanPaste() {
    bool result = false;
    if (OnCanPaste) OnCanPaste(*this, result);
    return result && !IsSourceReadOnly();
}

void TVelDesigner::PasteSelection() {
    if (!CanPaste() || !OnPaste) return;
    const WaitCursor busy;
    TPastedComponents pasted;
    std::string error;
    bool failed = false;
    OnPaste(*this, pasted, error, failed);
    if (failed) {
        ShowErrorFmt("Не удается вставить из буфера обмена из-за следующей ошибки:\r\n%s"_cp, error);
        return;
    }
    if (pasted.components.empty()) return;
    PasteComponents(pasted);
}

void TVelDesigner::PasteComponents(TPastedComponents& pasted, TComponentNameMap* nameMap) {
    if (IsSourceReadOnly()) return;
    TComponentNameMap ownMap;
    std::vector<TComponent*> list;
    for (const Owned<TComponent>& component : pasted.components) {
        if (component) list.push_back(component.Get());
    }
    // Until they are in, a failure frees them all.
    InsertComponents(list, TInsertMode::Paste, nameMap != nullptr ? nameMap : &ownMap, 0, 0, &pasted.unresolved);
    for (Owned<TComponent>& component : pasted.components) component.Detach();
    FireComponentEvent(nullptr, nullptr, TComponentEventCode::Pasted);
    Modified();
}

std::vector<Owned<TComponent>> TVelDesigner::CloneSelection(std::vector<TUnresolvedReference>& unresolved) {
    NormalizeSelection();
    TComponentSelection sources;
    for (TComponent* const component : selection_) {
        if (component != root_) sources.push_back(component);
    }
    std::vector<Owned<TComponent>> clones;
    if (sources.empty()) return clones;
    const std::string text = ComponentsToText(sources);
    TextToComponents(text, 0, static_cast<int>(sources.size()), clones, &unresolved);
    return clones;
}

void TVelDesigner::DuplicateSelection() {
    if (IsSourceReadOnly() || selection_.empty()) return;
    const WaitCursor busy;
    std::vector<TUnresolvedReference> unresolved;
    std::vector<Owned<TComponent>> clones = CloneSelection(unresolved);
    if (clones.empty()) return;
    std::vector<TComponent*> list;
    for (const Owned<TComponent>& clone : clones) list.push_back(clone.Get());
    TComponentNameMap nameMap;
    InsertComponents(list, TInsertMode::Duplicate, &nameMap, 0, 0, &unresolved);
    for (Owned<TComponent>& clone : clones) clone.Detach();
    FireComponentEvent(nullptr, nullptr, TComponentEventCode::Duplicated);
    Modified();
}

void TVelDesigner::ApplyDragCopy() {
    const WaitCursor busy;
    std::vector<TUnresolvedReference> unresolved;
    std::vector<Owned<TComponent>> clones = CloneSelection(unresolved);
    if (clones.empty()) return;
    std::vector<TComponent*> list;
    for (const Owned<TComponent>& clone : clones) list.push_back(clone.Get());
    const double scale = root_->GetScale();
    const TPoint offset = drag_.lastPoint - drag_.startPoint;
    TComponentNameMap nameMap;
    if (OnBatch) OnBatch(*this, true);
    {
        const ScopeExit batchEnd{[&] {
            if (OnBatch) OnBatch(*this, false);
        }};
        InsertComponents(list, TInsertMode::DragCopy, &nameMap, RoundOutward(offset.x / scale),
                         RoundOutward(offset.y / scale), &unresolved);
        for (Owned<TComponent>& clone : clones) clone.Detach();
    }
    // The copies' pending links name the originals, so they are listed by the names they were copied with.
    TDockNameList copies;
    for (const auto& [copiedName, component] : nameMap) {
        if (auto* const control = FastCast<TControl>(component)) copies.Add(copiedName, *control);
    }
    RestoreDocksOfList(copies, TRestoreDocksMode::Copied);
    if (list.size() == 1) UpdateDots();
    Modified();
}

// Insertion

TWinControl& TVelDesigner::InsertTarget(TInsertMode mode) {
    TComponent* const first = selection_.empty() ? nullptr : selection_.front();
    if (mode == TInsertMode::Paste) {
        auto* const control = FastCast<TControl>(first);
        if (first != root_ && AcceptsControls(control)) return *control->AsWinControl();
        return *root_;
    }
    auto* const control = FastCast<TControl>(first);
    TWinControl* const parent = control != nullptr && control != root_ ? control->Parent() : nullptr;
    if (parent != nullptr && (parent == root_ || AcceptsControls(parent))) return *parent;
    return *root_;
}

void TVelDesigner::Adopt(TComponent& component, TWinControl& parent) {
    root_->InsertComponent(component);
    // Children read with the component are its own until the root takes them: a scheme stores only what it owns.
    // Its sub-components are parts that it made itself and stores as properties: they stay its own, or the scheme
    // would store them as children too, and a reading of it would make them twice.
    if (auto* const windowed = FastCast<TWinControl>(&component)) {
        const std::function<void(TWinControl&)> handOver = [&](TWinControl& holder) {
            for (TControl* const child : TControlList{holder.Controls()}) {
                const TComponent* const owner = child->Owner();
                if (!child->IsSubComponent() &&
                    (owner == &component || (owner != nullptr && owner != root_ && owner->Owner() == nullptr))) {
                    root_->InsertComponent(*child);
                }
                if (TWinControl* const inner = child->AsWinControl()) handOver(*inner);
            }
        };
        handOver(*windowed);
    }
    if (auto* const scaled = ToolOf<IVelScaleTool>(&component)) scaled->SetScale(root_->GetScale());
    if (auto* const control = FastCast<TControl>(&component)) {
        control->SetParent(&parent);
    } else if (TComponentContainer* const container = GetContainer(component, true)) {
        container->SetParent(&parent);
    }
    if (auto* const tool = ToolOf<IVelDesignTool>(GetControl(&component))) tool->SetDesignState(true, false);
}

void TVelDesigner::ResolveReferences(const std::vector<TComponent*>& inserted, const TComponentNameMap* nameMap,
                                     std::vector<TUnresolvedReference>* unresolved) {
    const auto byName = [&](const std::string& name) -> TComponent* {
        if (nameMap != nullptr) {
            if (const auto found = nameMap->find(name); found != nameMap->end()) return found->second;
        }
        return GetComponent(name);
    };
    for (TComponent* const component : inserted) {
        std::vector<TComponent*> all{component};
        for (TComponent* const owned : component->Components()) all.push_back(owned);
        if (auto* const windowed = FastCast<TWinControl>(component)) {
            const std::function<void(TWinControl&)> walk = [&](TWinControl& holder) {
                for (TControl* const child : holder.Controls()) {
                    all.push_back(child);
                    if (TWinControl* const inner = child->AsWinControl()) walk(*inner);
                }
            };
            walk(*windowed);
        }
        for (TComponent* const each : all) {
            auto* const tool = ToolOf<IVelDesignTool>(each);
            if (tool == nullptr) continue;
            TStringList names;
            if (!tool->GetContextMenuNames(names)) continue;
            for (const std::string& name : names) tool->ResolveContextMenu(name, byName(name));
        }
    }
    if (unresolved == nullptr) return;
    for (const TUnresolvedReference& reference : *unresolved) {
        if (!reference.instance || reference.property == nullptr) continue;
        try {
            if (nameMap != nullptr) {
                if (const auto found = nameMap->find(reference.name); found != nameMap->end()) {
                    reference.property->SetObject(*reference.instance, found->second);
                    continue;
                }
            }
            reference.Resolve(*root_);
        } catch (const Exception&) {
            // A target that the property refuses is left unset, as the reader leaves it.
        }
    }
}

void TVelDesigner::InsertComponents(std::vector<TComponent*> list, TInsertMode mode, TComponentNameMap* nameMap, int dx,
                                    int dy, std::vector<TUnresolvedReference>* unresolved) {
    if (IsSourceReadOnly() || !root_ || list.empty()) return;
    {
        const SelectionChangeLock lock{*this};
        InsertComponentsInto(std::move(list), mode, nameMap, dx, dy, unresolved);
    }
    FireSelectionChange();
}

// Names of inserted components: those that are free stay; the others take their class's prefix and the next free
// number.
void TVelDesigner::NameInsertedComponents(const std::vector<TComponent*>& list, TComponentNameMap* nameMap) {
    std::vector<TComponent*> named;
    for (TComponent* const component : list) {
        named.push_back(component);
        CollectOwned(*component, named);
    }
    CaselessSet pastedNames;
    pastedNames.reserve(named.size());
    for (TComponent* const component : named) {
        if (!component->Name().empty()) pastedNames.insert(component->Name());
    }
    CaselessSet taken;
    taken.reserve(named.size());
    if (nameMap != nullptr) nameMap->reserve(nameMap->size() + named.size());
    const auto takenBesideRoot = [&](std::string_view name) {
        return taken.contains(name) || (IsNameTaken && IsNameTaken(name));
    };
    const auto ownedByRoot = [&](const TComponent* component) {
        for (const TComponent* owner = component->Owner(); owner != nullptr; owner = owner->Owner()) {
            if (owner == root_) return true;
        }
        return false;
    };
    std::optional<bool> indexCoversRoot;
    // Whether a name is taken under the root. A name of a prefix whose count has learnt the numbers that the names
    // under the root hold is answered from them (and the root's own name), as long as no component being named lies
    // under the root, where renaming it would change them.
    const auto underRoot = [&](std::string_view name, const std::string& prefix, const TNameCount& count) {
        if (count.indexed && *indexCoversRoot) {
            if (const int number = NumberAfterPrefix(name, prefix); number > 0)
                return EqualsNoCase(name, root_->Name()) || std::ranges::binary_search(count.held, number);
        }
        return root_->HasNestedComponent(name);
    };
    struct TClassNaming {
        std::string prefix;
        TNameCount* count = nullptr;
    };
    std::unordered_map<const ClassInfo*, TClassNaming> classes;
    CaselessMap<TNameCount> counts;
    std::unordered_set<const TComponent*> naming;
    std::string name;
    for (TComponent* const component : named) {
        const std::string& oldName = component->Name();  // until the component is renamed below
        if (nameMap != nullptr && !oldName.empty()) (*nameMap)[oldName] = component;
        pastedNames.erase(oldName);
        const auto [known, fresh] = classes.try_emplace(&component->Class());
        if (fresh) {
            known->second.prefix = GetClassNamePrefix(component->Class());
            known->second.count = &counts[known->second.prefix];
        }
        const std::string& prefix = known->second.prefix;
        TNameCount& count = *known->second.count;
        if (!oldName.empty() && !underRoot(oldName, prefix, count) && !takenBesideRoot(oldName)) {
            taken.insert(oldName);
            continue;
        }
        for (int run = 0;; ++run) {
            const int number = ++count.last;
            if (count.indexed && count.Held(number)) continue;
            name.assign(prefix).append(std::to_string(number));
            // The component's own name was found taken above: a copy usually tries it again first.
            const bool askedAbove = !oldName.empty() && EqualsNoCase(name, oldName);
            if (!askedAbove && !pastedNames.contains(name) && !underRoot(name, prefix, count) && !takenBesideRoot(name))
                break;
            if (!count.indexed && run >= TNameCount::kRunBeforeIndex) {
                if (naming.empty()) naming.insert(named.begin(), named.end());
                if (!indexCoversRoot) indexCoversRoot = std::ranges::none_of(named, ownedByRoot);
                count.held = HeldNumbers(*root_, prefix, naming);
                count.indexed = true;
            }
        }
        taken.insert(name);
        component->SetName(name);
    }
}

void TVelDesigner::InsertComponentsInto(std::vector<TComponent*> list, TInsertMode mode, TComponentNameMap* nameMap,
                                        int dx, int dy, std::vector<TUnresolvedReference>* unresolved) {
    TWinControl& target = InsertTarget(mode);
    ClearSelectionList();
    const double scale = root_->GetScale();

    // Where the target's controls stand. Whether a control there is a sub-component or one of the
    // surface's own helpers is asked only of those a copy would land on: the walk reads each control's place and
    // nothing more of its memory, which a large paste meets cold.
    TPlaces existing;
    PlacesOf(target.Controls(), scale, existing);
    std::unordered_map<const TControl*, bool> others;
    const auto standsAt = [&](std::int64_t key) {
        return existing.AnyAt(key, [&](TControl* control) {
            const auto [known, fresh] = others.try_emplace(control, false);
            if (fresh) known->second = control->IsSubComponent() || IsDesignHelperControl(*control);
            return !known->second;
        });
    };

    NameInsertedComponents(list, nameMap);

    for (TComponent* const component : list) {
        Adopt(*component, target);
        AddToSelection(*component);
    }
    ResolveReferences(list, nameMap, unresolved);

    TPoint offset;
    switch (mode) {
        case TInsertMode::Paste: break;
        case TInsertMode::DragCopy: offset = {dx, dy}; break;
        case TInsertMode::Duplicate: offset = {root_->GridStepX(), root_->GridStepY()}; break;
    }
    offset = root_->SnapPoint(offset);
    const auto collides = [&] {
        return std::ranges::any_of(list, [&](TComponent* component) {
            TControl* const control = ControlOf(*component);
            return control != nullptr && standsAt(PointKey(OrigRectOf(*control, scale).TopLeft() + offset));
        });
    };
    while (!existing.empty() && collides()) offset = offset + TPoint{root_->GridStepX(), root_->GridStepY()};

    const TRect client = target.ClientRect();
    const TRect bounds{0, 0, RoundOutward(client.right / scale), RoundOutward(client.bottom / scale)};
    for (TComponent* const component : list) {
        TControl* const control = ControlOf(*component);
        auto* const scaled = ToolOf<IVelScaleTool>(control);
        if (scaled == nullptr) continue;
        scaled->UpdateScale();
        scaled->SetScale(scale);
        TRect r = scaled->GetOrigRect().Moved(offset);
        if (&target != root_) {
            if (r.right >= bounds.right) r = r.Moved(-(r.right - bounds.right), 0);
            if (r.bottom >= bounds.bottom) r = r.Moved(0, -(r.bottom - bounds.bottom));
        }
        if (r.left < 0) r = r.Moved(-r.left, 0);
        if (r.top < 0) r = r.Moved(0, -r.top);
        scaled->SetOrigRect(r);
    }

    SaveUndo(DesignerUndoKind::Inserted, selection_);
    SetSelectedFlags();
    RebuildFrame(false, true);
}

TComponent* TVelDesigner::CreateComponent(const ClassInfo& componentClass, TComponent* parent, const TRect& rect) {
    return CreateComponentAt(componentClass, parent, rect.left, rect.top, rect.Width(), rect.Height());
}

TComponent* TVelDesigner::CreateComponentAt(const ClassInfo& componentClass, TComponent* parent, int left, int top,
                                            int width, int height) {
    if (IsSourceReadOnly() || !root_) return nullptr;
    TComponent* const component = componentClass.CreateComponent(root_);
    if (component == nullptr) return nullptr;
    auto* const control = FastCast<TControl>(component);
    if (control == nullptr) {
        component->SetDesignPosition({std::clamp(left, 0, TComponentContainer::kPositionLimit),
                                      std::clamp(top, 0, TComponentContainer::kPositionLimit)});
        GetContainer(*component, true);
    } else if (auto* const scaled = ToolOf<IVelScaleTool>(control)) {
        TRect r;
        if (drag_.dragRect.Empty()) {
            r = scaled->GetOrigRect();
            r = r.Moved(left - r.left, top - r.top);
            TPlace place = TPlace::pTopLeft;
            if (auto* const tool = ToolOf<IVelDesignTool>(control)) place = tool->GetInsertPlace();
            r = r.Moved(-(PlaceColumn(place) == 2   ? r.Width()
                          : PlaceColumn(place) == 1 ? r.Width() / 2
                                                    : 0),
                        -(PlaceRow(place) == 2   ? r.Height()
                          : PlaceRow(place) == 1 ? r.Height() / 2
                                                 : 0));
        } else {
            const TRect current = scaled->GetOrigRect();
            r = TRect::At({left, top}, {width < 1 ? current.Width() : width, height < 1 ? current.Height() : height});
        }
        scaled->SetScale(root_->GetScale());
        scaled->SetOrigRect(r);
    } else {
        control->SetBounds(TRect::At({left, top}, {width, height}));
    }
    if (control != nullptr) {
        auto* const windowed = FastCast<TWinControl>(parent);
        control->SetParent(windowed != nullptr ? windowed : root_.Get());
    }
    component->SetName(UniqueName(GetClassNamePrefix(componentClass)));
    if (auto* const tool = ToolOf<IVelDesignTool>(component)) tool->InitNewElement();
    return component;
}

TComponent* TVelDesigner::CreateCurrentComponent(TComponent* parent, const TRect& rect) {
    if (creationItem_ == nullptr || creationItem_->elementClass == nullptr) return nullptr;
    return CreateComponentAt(*creationItem_->elementClass, parent, rect.left, rect.top, rect.Width(), rect.Height());
}

void TVelDesigner::InsertComponentAt(TPoint point, bool asPaste) {
    if (IsSourceReadOnly() || creationItem_ == nullptr || creationItem_->elementClass == nullptr) {
        CancelDrag();
        return;
    }
    drag_.dragRect = {};
    TComponent* const element = CreateComponentAt(*creationItem_->elementClass, root_, point.x, point.y, 0, 0);
    if (element == nullptr) return;
    creationItem_->InitComponent(*element);
    FireComponentEvent(element, nullptr, TComponentEventCode::Created);
    if (OnEndCreate) OnEndCreate(*this);
    if (asPaste) {
        InsertComponents({element}, TInsertMode::Paste, nullptr, 0, 0);
    } else {
        SaveComponentUndo(DesignerUndoKind::Inserted, *element);
        SelectComponent(element);
    }
    if (auto* const docks = ToolOf<IVelDockTool>(element)) {
        docks->CreateDocks();
        docks->SetAllDockLinks(true, nullptr);
    }
    Modified();
}

// Lines

bool TVelDesigner::IsContextElementSelected() {
    return !IsSourceReadOnly() && contextElement_ && selection_.size() == 1 && selection_.front() == contextElement_;
}

bool TVelDesigner::CanContinueLine() {
    if (!IsContextElementSelected()) return false;
    auto* const nodes = ToolOf<IVelNodeTool>(contextElement_.Get());
    int first = 0;
    int second = 0;
    if (nodes == nullptr || !nodes->FindSegmentAt(contextPoint_, first, second)) return false;
    return first == 0 || second == nodes->GetNodeCount() - 1;
}

void TVelDesigner::ContinueLine() {
    if (!CanContinueLine() || creationItem_ == nullptr || creationItem_->creationKind != TCreationKind::Nodes) return;
    auto* const nodes = ToolOf<IVelNodeTool>(contextElement_.Get());
    int first = 0;
    int second = 0;
    nodes->FindSegmentAt(contextPoint_, first, second);
    const int count = nodes->GetNodeCount();
    bool atEnd = first != 0;
    if (first == 0 && count == 2) {
        const TPoint a = nodes->GetNode(0);
        const TPoint b = nodes->GetNode(count - 1);
        const auto distance = [&](TPoint p) { return std::hypot(p.x - contextPoint_.x, p.y - contextPoint_.y); };
        atEnd = distance(b) <= distance(a);
    }
    StartLineExtension(*contextElement_, atEnd);
}

void TVelDesigner::InsertNodeAtContextPoint() {
    if (!IsContextElementSelected()) return;
    auto* const nodes = ToolOf<IVelNodeTool>(contextElement_.Get());
    int first = 0;
    int second = 0;
    if (nodes == nullptr || !nodes->FindSegmentAt(contextPoint_, first, second)) return;
    SaveComponentUndo(DesignerUndoKind::Changed, *contextElement_);
    TPoint point = contextPoint_;
    if (SnapActive()) {
        const double scale = root_->GetScale();
        const TPoint origin = contextElement_->MapTo(*root_, {});
        TPoint pixel{RoundOutward(point.x * scale) + origin.x, RoundOutward(point.y * scale) + origin.y};
        SnapScreenPoint(pixel);
        point = {RoundOutward((pixel.x - origin.x) / scale), RoundOutward((pixel.y - origin.y) / scale)};
    }
    if (first == nodes->GetNodeCount() - 1) {
        nodes->AddNode(point.x, point.y);
    } else {
        nodes->InsertNode(second, point.x, point.y);
    }
    RebuildFrame(false, true);
    contextElement_ = nullptr;
    Modified();
}

}  // namespace velmora
