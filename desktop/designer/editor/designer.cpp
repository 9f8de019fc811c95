#include "desktop/designer/editor/designer.h"

#include <algorithm>

#include "desktop/designer/base/design_utils.h"
#include "desktop/designer/elements/docking.h"
#include "desktop/designer/model/undo_journal.h"
#include "platform/base/string_list.h"
#include "platform/base/wait_cursor.h"
#include "platform/controls/surface.h"

namespace velmora {

TVelDesigner::TVelDesigner() = default;

TVelDesigner::~TVelDesigner() {
    if (root_ && root_->Surface() != nullptr && root_->Surface()->Designer() == this) {
        root_->Surface()->SetDesigner(nullptr);
    }
    frame_.Clear();
    for (const Ref<TComponentContainer>& container : std::exchange(containers_, {})) {
        if (container) container->Free();
    }
    if (undo_) {
        const std::filesystem::path file = undo_->FileName();
        undo_.reset();
        std::error_code ignored;
        if (!file.empty()) std::filesystem::remove(file, ignored);
    }
}

void TVelDesigner::SetRoot(TVelDesignField* root) {
    if (root != root_) {
        // What was selected or contained belongs to the old surface, which may be gone soon.
        drag_ = {};
        frame_.Clear();
        if (root_) ClearSelectionList();
        selection_.clear();
        selected_.clear();
        topLevel_.clear();
        for (const Ref<TComponentContainer>& container : std::exchange(containers_, {})) {
            if (container) container->Free();
        }
        contextElement_ = nullptr;
        extendedLine_ = nullptr;
    }
    root_ = root;
    if (root != nullptr && root->Surface() != nullptr) root->Surface()->SetDesigner(this);
}

// Components and controls

TComponent* TVelDesigner::ComponentOf(TControl& control) {
    if (auto* const container = FastCast<TCustomComponentContainer>(&control)) return container->Component();
    return &control;
}

TControl* TVelDesigner::ControlOf(TComponent& component) {
    if (auto* const control = FastCast<TControl>(&component)) return control;
    return GetContainer(component, false);
}

TControl* TVelDesigner::GetControl(TComponent* component) {
    if (component == nullptr) return root_;
    return ControlOf(*component);
}

TWinControl* TVelDesigner::GetParentControl(TComponent& component) {
    if (auto* const control = FastCast<TControl>(&component)) return control->Parent();
    return root_;
}

TComponentContainer* TVelDesigner::GetContainer(TComponent& component, bool create) {
    std::erase_if(containers_, [](const Ref<TComponentContainer>& container) { return !container; });
    for (const Ref<TComponentContainer>& container : containers_) {
        if (container->Component() == &component) return container;
    }
    if (!create || !root_) return nullptr;
    auto* const container = TComponentContainer::Create(*root_, component);
    container->SetParent(root_);
    container->SetDesignState(true, false);
    containers_.push_back(container);
    return container;
}

void TVelDesigner::CreateComponentContainers(const std::function<bool(TComponent&)>& admit) {
    if (!root_) return;
    for (TComponent* const component : TComponentList{root_->Components()}) {
        if (FastCast<TControl>(component) != nullptr || component->IsSubComponent()) continue;
        if (!admit || admit(*component)) GetContainer(*component, true);
    }
}

// The form designer's operations

void TVelDesigner::Modified() {
    // Containers have no owner, so the surface's zoom does not reach them by itself.
    if (root_) {
        for (const Ref<TComponentContainer>& container : containers_) {
            if (container) container->SetScale(root_->GetScale());
        }
    }
    if (selection_.size() == 1 && selection_.front() != root_) frame_.UpdateDots();
    if (OnModified) OnModified(*this);
}

TComponent* TVelDesigner::GetComponent(std::string_view name) {
    if (!root_ || name.empty()) return nullptr;
    return root_->FindNestedComponent(name);
}

std::string TVelDesigner::GetComponentName(TComponent& component) {
    for (const TComponent* owner = component.Owner(); owner != nullptr; owner = owner->Owner()) {
        if (owner == root_) return component.Name();
    }
    return {};
}

std::string TVelDesigner::GetObjectName(const TComponent& component) const {
    return component.Owner() == root_ ? component.Name() : std::string{};
}

TSize TVelDesigner::GetScrollRanges() {
    if (!root_) return {};
    constexpr int kMargin = 200;
    TRect extent;  // from the origin, whatever the controls
    for (TControl* const control : root_->Controls()) {
        if (IsDesignHelperControl(*control) || control->IsSubComponent()) continue;
        const TRect& bounds = control->BoundsRect();
        extent = {std::min(extent.left, bounds.left), std::min(extent.top, bounds.top),
                  std::max(extent.right, bounds.right), std::max(extent.bottom, bounds.bottom)};
    }
    const int margin = RoundOutward(kMargin * root_->GetScale());
    return {extent.Width() + margin, extent.Height() + margin};
}

TRect TVelDesigner::GetVisibleRect() {
    TRect rect = root_ ? root_->ClientRect() : TRect{};
    if (OnGetVisibleRect) OnGetVisibleRect(*this, rect);
    return rect;
}

TComponent* TVelDesigner::GetObject(std::string_view name) {
    return root_ ? root_->FindComponent(name) : nullptr;
}

void TVelDesigner::GetComponentNames(const ClassInfo& componentClass,
                                     const std::function<void(const std::string&)>& proc) {
    if (!root_) return;
    const std::function<void(TComponent&)> walk = [&](TComponent& owner) {
        for (TComponent* const component : owner.Components()) {
            if (component->InheritsFrom(componentClass) && !component->Name().empty()) proc(component->Name());
            walk(*component);
        }
    };
    walk(*root_);
}

std::string TVelDesigner::UniqueName(std::string_view baseName) {
    if (root_) return root_->UniqueName(baseName);
    for (int i = 1;; ++i) {
        std::string name = Format("%s%d", baseName, i);
        if (GetComponent(name) == nullptr) return name;
    }
}

void TVelDesigner::EditComponent(TComponent& component) {
    if (IsSourceReadOnly()) return;
    TVelComponentEditor::Create(component, this)->Edit();
}

bool TVelDesigner::CanDeleteComponent(TComponent& component, std::string& reason) {
    bool allowed = !IsSourceReadOnly();
    if (OnCanDelete) OnCanDelete(*this, component, reason, allowed);
    return allowed;
}

bool TVelDesigner::IsRootSelected() {
    return selection_.size() == 1 && selection_.front() == root_;
}

void TVelDesigner::DoComponentEvent(TComponent& component, int code) {
    FireComponentEvent(&component, nullptr, static_cast<TComponentEventCode>(code));
}

void TVelDesigner::FireComponentEvent(TComponent* subject, const TStringList* names, TComponentEventCode code) {
    if (OnComponentEvent) OnComponentEvent(*this, subject, names, code);
}

TComponent* TVelDesigner::FindComponentByClass(const ClassInfo& componentClass) {
    if (!root_) return nullptr;
    if (root_->ClassName() == componentClass.Name()) return root_;
    for (TComponent* const component : root_->Components()) {
        if (component->ClassName() == componentClass.Name()) return component;
    }
    return nullptr;
}

void TVelDesigner::GetSelectionTo(TComponentSelection& list) {
    list.insert(list.end(), selection_.begin(), selection_.end());
}

void TVelDesigner::RestoreDocks(int mode) {
    if (selection_.empty() || IsRootSelected()) return;
    // After a move an element without docks has no link to follow or to make, so that moving thousands of plain
    // shapes neither names them nor lays out their parent's stripes; the other modes make docks and keep them all.
    const auto restored = static_cast<TRestoreDocksMode>(mode);
    const bool docksOnly = restored == TRestoreDocksMode::Moved || restored == TRestoreDocksMode::FollowOnly;
    TDockNameList list;
    if (!docksOnly) list.Reserve(selection_.size());
    for (TComponent* const component : selection_) {
        auto* const control = FastCast<TControl>(component);
        IVelDockTool* const docks = control != nullptr ? ToolOf<IVelDockTool>(control) : nullptr;
        if (docks != nullptr && (!docksOnly || docks->GetDockCount() > 0)) list.Add(control->Name(), *control);
    }
    if (list.Size() > 0) RestoreDocksOfList(list, restored);
}

bool TVelDesigner::CanModifySelection() {
    return !selection_.empty() && !IsRootSelected();
}

bool TVelDesigner::CanDelete() {
    return !IsSourceReadOnly() && CanModifySelection();
}

bool TVelDesigner::CanUndo() {
    bool result = false;
    if (OnCanUndo) OnCanUndo(*this, result);
    return result && !IsSourceReadOnly();
}

bool TVelDesigner::GetSelectionDesignFlag() {
    if (selection_.size() != 1 || IsSourceReadOnly()) return false;
    auto* const tool = ToolOf<IVelDesignTool>(selection_.front());
    return tool != nullptr && tool->GetDesignValue() != 0;
}

// Selection

void TVelDesigner::LockSelectionChange(bool lock) {
    if (lock) {
        ++selectionLock_;
    } else if (selectionLock_ > 0) {
        --selectionLock_;
    }
}

void TVelDesigner::FireSelectionChange() {
    if (selectionLock_ == 0 && OnSelectionChange) OnSelectionChange(*this);
}

namespace {

void SetFlag(TComponent& component, bool value, TVelDesigner& designer) {
    if (TControl* const control = designer.GetControl(&component)) {
        if (auto* const container = FastCast<TComponentContainer>(control)) return container->SetSelectedState(value);
        if (auto* const tool = ToolOf<IVelDesignTool>(control)) tool->SetSelected(value);
    }
}

}  // namespace

void TVelDesigner::ClearSelectionList() {
    frame_.Clear();
    for (TComponent* const component : selection_) SetFlag(*component, false, *this);
    selection_.clear();
    selected_.clear();
}

// Components that stay selected keep their flags, which SetSelectedFlags then sets only where they change: clearing
// and setting a flag again would only repaint what did not change. True when the selection stays as it was, with its
// frames, for RenewSelection; else the frames are gone.
bool TVelDesigner::ReplaceSelectionList(const TComponentSelection& next) {
    // The same members in the same order, as select all of what is all selected or an undo that selects again what it
    // restored: the lists and flags stay as they are, but for the root's, which is cleared as below.
    if (next == selection_) {
        if (root_ != nullptr && selected_.contains(root_)) SetFlag(*root_, false, *this);
        return true;
    }
    frame_.Clear();
    std::vector<const TComponent*> staying;
    if (!selection_.empty()) {
        staying.assign(next.begin(), next.end());
        std::ranges::sort(staying);
    }
    for (TComponent* const component : selection_) {
        if (component == root_ || !std::ranges::binary_search(staying, component)) SetFlag(*component, false, *this);
    }
    selection_.clear();
    selected_.clear();
    for (TComponent* const component : next) AddToSelection(*component);
    return false;
}

void TVelDesigner::ReplaceSelection(const TComponentSelection& next) {
    if (ReplaceSelectionList(next)) return RenewSelection();
    SetSelectedFlags();
    RebuildFrame(false, true);
}

// The flags and frames of a selection made again as it was. Each member's frame is made again, and its flag set, in
// one pass over the members, where freeing every frame, setting every flag and making every frame would take three:
// with thousands selected, as after an undo, each pass finds the members out of the caches.
void TVelDesigner::RenewSelection() {
    const bool multi = selection_.size() > 1;
    const auto flag = [&](TComponent& component) {
        if (&component != root_) SetFlag(component, multi, *this);
    };
    if (!frame_.Renew(multi, flag)) {
        frame_.Clear();
        SetSelectedFlags();
        RebuildFrame(false, true);
        return;
    }
    frame_.UpdateDots();
    frame_.ShowDots();
}

void TVelDesigner::AddToSelection(TComponent& component) {
    if (selected_.insert(&component).second) selection_.push_back(&component);
}

void TVelDesigner::RemoveFromSelection(TComponent& component) {
    if (selected_.erase(&component) == 0) return;
    // Held once, and an undo removes its copies in the order they were selected: the search ends near the front.
    selection_.erase(std::ranges::find(selection_, &component));
    SetFlag(component, false, *this);
}

void TVelDesigner::SetSelectedFlags() {
    const bool multi = selection_.size() > 1;
    for (TComponent* const component : selection_) {
        if (component != root_) SetFlag(*component, multi, *this);
    }
}

void TVelDesigner::RebuildFrame(bool keepNodeSelection, bool showDots) {
    frame_.HideDots();
    frame_.SetKeepNodeSelection(keepNodeSelection);
    try {
        frame_.Rebuild();
    } catch (...) {
        frame_.SetKeepNodeSelection(false);
        throw;
    }
    frame_.SetKeepNodeSelection(false);
    frame_.UpdateDots();
    if (showDots) frame_.ShowDots();
}

void TVelDesigner::SelectRootIfEmpty() {
    if (selection_.empty() && root_) AddToSelection(*root_);
}

void TVelDesigner::SelectComponent(TComponent* component) {
    {
        const SelectionChangeLock lock{*this};
        const WaitCursor busy;
        ClearSelectionList();
        if (component == nullptr) component = root_;
        if (auto* const control = FastCast<TControl>(component)) component = ComponentOf(*control);
        if (component != nullptr) {
            AddToSelection(*component);
            SetFlag(*component, false, *this);
        }
        RebuildFrame(false, true);
    }
    FireSelectionChange();
}

void TVelDesigner::SetSelected(TComponent& component, bool on, bool showDots) {
    frame_.HideDots();
    TComponent* target = &component;
    if (auto* const control = FastCast<TControl>(target)) target = ComponentOf(*control);
    if (on) {
        AddToSelection(*target);
    } else {
        RemoveFromSelection(*target);
    }
    SetSelectedFlags();
    RebuildFrame(true, showDots);
    FireSelectionChange();
}

void TVelDesigner::SetSelection(const TComponentSelection& list) {
    {
        const SelectionChangeLock lock{*this};
        TComponentSelection next;
        next.reserve(list.size());
        for (TComponent* component : list) {
            if (auto* const control = FastCast<TControl>(component)) component = ComponentOf(*control);
            if (component != nullptr) next.push_back(component);
        }
        ReplaceSelection(next);
    }
    FireSelectionChange();
}

void TVelDesigner::SelectAll(bool all) {
    {
        const SelectionChangeLock lock{*this};
        const WaitCursor busy;
        TComponentSelection next;
        if (all && root_) {
            for (TControl* const control : root_->Controls()) {
                if (!IsDesignHelperControl(*control)) next.push_back(ComponentOf(*control));
            }
        }
        ReplaceSelection(next);
    }
    FireSelectionChange();
}

void TVelDesigner::SelectInRect(const TRect& rect, TShiftState modifiers) {
    if (!root_) return;
    const WaitCursor busy;
    frame_.HideDots();
    const bool adding = modifiers.Has(TShift::ssShift) || modifiers.Has(TShift::ssCtrl);
    bool nodesBefore = false;
    bool nodesInRect = false;
    {
        const SelectionChangeLock lock{*this};
        if (IsRootSelected()) RemoveFromSelection(*root_);
        std::vector<TControl*> candidates;
        for (TControl* const control : root_->Controls()) {
            if (IsDesignHelperControl(*control)) continue;
            auto* const tool = ToolOf<IVelDesignTool>(control);
            if (tool != nullptr ? tool->HitTestRect(rect) : control->BoundsRect().Intersects(rect)) {
                candidates.push_back(control);
            }
        }
        for (TComponent* const component : selection_) {
            if (auto* const nodes = ToolOf<IVelNodeTool>(component);
                nodes != nullptr && nodes->GetSelectedNodeCount() > 0)
                nodesBefore = true;
        }
        if (!adding) {
            ClearSelectionList();
        }
        const double scale = root_->GetScale();
        for (TControl* const control : candidates) {
            AddToSelection(*ComponentOf(*control));
            auto* const nodes = ToolOf<IVelNodeTool>(control);
            if (!modifiers.Has(TShift::ssCtrl) || nodes == nullptr) continue;
            const TRect local = rect.Moved(-control->Left(), -control->Top());
            const TRect units{RoundOutward(local.left / scale), RoundOutward(local.top / scale),
                              RoundOutward(local.right / scale), RoundOutward(local.bottom / scale)};
            if (nodes->SelectNodesInRect(units, 1)) nodesInRect = true;
        }
        SelectRootIfEmpty();
        SetSelectedFlags();
        RebuildFrame(adding && (nodesBefore || nodesInRect), true);
    }
    FireSelectionChange();
}

bool TVelDesigner::HasSelectedParent(const TComponent& component) const {
    const auto* const control = FastCast<const TControl>(&component);
    if (control == nullptr) return false;
    for (const TWinControl* parent = control->Parent(); parent != nullptr && parent != root_;
         parent = parent->Parent()) {
        if (IsSelected(parent)) return true;
    }
    return false;
}

void TVelDesigner::NormalizeSelection() {
    std::vector<TComponent*> nested;
    for (TComponent* const component : selection_) {
        if (HasSelectedParent(*component)) nested.push_back(component);
    }
    for (TComponent* const component : nested) RemoveFromSelection(*component);
    if (!nested.empty()) frame_.Rebuild();
}

void TVelDesigner::RebuildTopLevel() {
    topLevel_.clear();
    topLevel_.reserve(selection_.size());
    for (TComponent* const component : selection_) {
        topLevel_.push_back(HasSelectedParent(*component) ? nullptr : component);
    }
}

std::vector<TControl*> TVelDesigner::TreeOrder() {
    std::vector<TControl*> order;
    if (!root_) return order;
    order.push_back(root_);
    const std::function<void(TWinControl&)> walk = [&](TWinControl& parent) {
        for (TControl* const control : parent.Controls()) {
            if (IsDesignHelperControl(*control) || control->IsSubComponent()) continue;
            order.push_back(control);
            if (TWinControl* const windowed = control->AsWinControl()) walk(*windowed);
        }
    };
    walk(*root_);
    return order;
}

void TVelDesigner::SelectNextInTreeOrder(bool forward) {
    if (selection_.size() != 1) return;
    const std::vector<TControl*> order = TreeOrder();
    if (order.size() < 2) return;
    TControl* const current = ControlOf(*selection_.front());
    const auto found = std::ranges::find(order, current);
    const int count = static_cast<int>(order.size());
    const int position = found == order.end() ? 0 : static_cast<int>(found - order.begin());
    int next = forward ? position + 1 : position - 1;
    if (forward && next >= count) next = 0;
    if (!forward && position == 0) next = count - 1;
    if (next < 0) next = count - 1;
    {
        const SelectionChangeLock lock{*this};
        SelectComponent(ComponentOf(*order[static_cast<std::size_t>(next)]));
    }
    frame_.ShowDots();
    if (OnKeySelect) OnKeySelect(*this);
}

void TVelDesigner::SelectNeighbour(TKey arrow) {
    if (selection_.size() != 1 || IsRootSelected()) return;
    TControl* const current = ControlOf(*selection_.front());
    if (current == nullptr || current->Parent() == nullptr) return;
    const TRect me = current->BoundsRect();
    struct Candidate {
        TControl* control;
        int distance;
        bool aligned;
    };
    std::vector<Candidate> candidates;
    for (TControl* const sibling : current->Parent()->Controls()) {
        if (sibling == current || IsDesignHelperControl(*sibling) || sibling->IsSubComponent() ||
            FastCast<TCustomVelDesignField>(sibling) != nullptr)
            continue;
        const TRect r = sibling->BoundsRect();
        const bool vertical = r.top <= me.bottom && r.bottom >= me.top;
        const bool horizontal = r.left <= me.right && r.right >= me.left;
        switch (arrow) {
            case TKey::Left:
                if (r.left < me.left) candidates.push_back({sibling, -r.left, vertical});
                break;
            case TKey::Up:
                if (r.top < me.top) candidates.push_back({sibling, -r.top, horizontal});
                break;
            case TKey::Right:
                if (r.right > me.right) candidates.push_back({sibling, r.right, vertical});
                break;
            case TKey::Down:
                if (r.bottom > me.bottom) candidates.push_back({sibling, r.bottom, horizontal});
                break;
            default: return;
        }
    }
    if (candidates.empty()) return;
    std::ranges::stable_sort(candidates, {}, &Candidate::distance);
    const auto preferred = std::ranges::find_if(candidates, &Candidate::aligned);
    TControl* const chosen = preferred != candidates.end() ? preferred->control : candidates.front().control;
    {
        const SelectionChangeLock lock{*this};
        SelectComponent(ComponentOf(*chosen));
    }
    frame_.ShowDots();
    if (OnKeySelect) OnKeySelect(*this);
}

// Snapping

bool TVelDesigner::SnapActive() const {
    const bool alt = shift_.Has(TShift::ssAlt);
    return root_ && root_->GetSnapToGrid() != alt;
}

void TVelDesigner::SnapScreenPoint(TPoint& point) {
    if (!SnapActive()) return;
    const double scale = root_->GetScale();
    point.x = RoundOutward(root_->SnapX(RoundOutward(point.x / scale)) * scale);
    point.y = RoundOutward(root_->SnapY(RoundOutward(point.y / scale)) * scale);
}

// Context menus

void TVelDesigner::ShowContextMenu(TPoint screenPoint, int kind) {
    popupKind_ = kind;
    popupPoint_ = screenPoint;
    const auto selectionEditor = [this]() -> std::unique_ptr<TVelComponentEditor> {
        if (selection_.empty()) return nullptr;
        TComponent* const first = selection_.front();
        for (TComponent* const component : selection_) {
            if (&component->Class() != &first->Class()) return nullptr;
        }
        std::unique_ptr<TVelComponentEditor> editor = TVelComponentEditor::Create(*first, this);
        for (TComponent* const component : selection_) editor->AddComponent(*component);
        return editor;
    };
    const std::function<void(int)> onVerb = [this, selectionEditor](int index) {
        if (std::unique_ptr<TVelComponentEditor> editor = selectionEditor()) editor->ExecuteVerb(index);
    };
    TMenuItems menu;
    const std::unique_ptr<TVelComponentEditor> editor = selectionEditor();
    if (OnContextMenu) OnContextMenu(*this, editor.get(), menu, onVerb);
    if (menu.empty() && root_ && root_->PopupMenu() != nullptr) {
        root_->PopupMenu()->Popup(root_, screenPoint);
        return;
    }
    if (!menu.empty()) ShowPopupMenu(menu, screenPoint);
}

}  // namespace velmora
