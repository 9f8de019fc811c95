#include "desktop/designer/elements/docking.h"

#include <cmath>

#include "desktop/designer/base/design_utils.h"
#include "platform/components/class_builder.h"
#include "platform/controls/graphics/canvas.h"

namespace velmora {
namespace {

// The stripe numbers from the first pixel to the last, with the first stripe of the area as 0.
void AddToStripes(std::vector<TPlaceDiapason>& stripes, int first, int from, int to, TControl& control) {
    const int low = from / TDimDiapasons::kStripeSize - first;
    const int high = (to - 1) / TDimDiapasons::kStripeSize - first;
    for (int stripe = std::max(low, 0); stripe <= high && stripe < static_cast<int>(stripes.size()); ++stripe) {
        stripes[stripe].AddControl(control);
    }
}

int StripeCount(int from, int to) {
    return static_cast<int>(std::ceil(static_cast<double>(to - from) / TDimDiapasons::kStripeSize));
}

}  // namespace

VELMORA_DESCRIBE(TVelCustomDockingRect) {
    c.Redeclare("ShowDocks").Default(TShowDocksMode::sdAlways);
}

void TVelCustomDockingRect::Paint(TCanvas& canvas) {
    PaintBackground(canvas, FillStyle(), FillColor(), FillPatternColor());
    PaintBorder(canvas);
    if (ShowDocks() != TShowDocksMode::sdNone) PaintDocks(canvas, DockColor(), DockedColor());
    if (Selected()) DrawAllElementCorners(canvas, *this);
}

VELMORA_DESCRIBE(TVelCustomDockingText) {
    c.Redeclare("ShowDocks").Default(TShowDocksMode::sdAlways);
}

void TVelCustomDockingText::Paint(TCanvas& canvas) {
    canvas.font = ScaledFont();
    PaintBackground(canvas, FillStyle(), FillColor(), FillPatternColor());
    const TRect content = PaintBorder(canvas);
    PaintContent(canvas, content, Text(), OrigFont().Color());
    if (ShowDocks() != TShowDocksMode::sdNone) PaintDocks(canvas, DockColor(), DockedColor());
    if (Selected()) DrawAllElementCorners(canvas, *this);
}

VELMORA_DESCRIBE(TVelCustomDockingLine) {
    c.Redeclare("ShowDocks").Default(TShowDocksMode::sdOnlyDocked);
}

bool TVelCustomDockingLine::IsNodeLocked(int index) {
    const auto linked = [this](int position) {
        const TVelCustomDock* const dock = GetDock(position);
        return dock != nullptr && dock->GetLinkCount() > 0;
    };
    if (index == 0) return linked(0);
    if (index == GetNodeCount() - 1) return linked(1);
    return false;
}

void TVelCustomDockingLine::Paint(TCanvas& canvas) {
    PaintLine(canvas);
    PaintDocks(canvas, DockColor(), DockedColor());
    if (Selected()) DrawNodeMarks(canvas);
}

void TDockNameList::Reserve(std::size_t count) {
    controls_.reserve(count);
    names_.reserve(count);
    byName_.reserve(count);
}

void TDockNameList::Add(std::string_view name, TControl& control) {
    if (byName_.contains(name)) return;
    controls_.push_back(&control);
    names_.emplace_back(name);
    byName_.emplace(std::string{name}, &control);
}

TControl* TDockNameList::Find(std::string_view name) const {
    const auto found = byName_.find(name);
    return found != byName_.end() ? found->second : nullptr;
}

TControl* FindInNameList(const TDockNameList& list, std::string_view name) {
    return list.Find(name);
}

void TParentedDockParams::Load(TWinControl& owner, const TDockNameList& docking, bool withParentDocking) {
    parent = &owner;
    listed = &docking;
    if (!withParentDocking) return;
    for (TControl* const child : owner.Controls()) {
        if (DockToolOf(child) != nullptr) parentDocking.Add(child->Name(), *child);
    }
}

void TRestoreDocksParams::Load(const TDockNameList& list, bool withParentDocking) {
    groups.clear();
    dockingPart = {};
    const std::vector<TControl*>& controls = list.Controls();
    std::vector<bool> docks(controls.size());
    bool all = true;
    for (std::size_t i = 0; i < controls.size(); ++i) {
        docks[i] = DockToolOf(controls[i]) != nullptr;
        all = all && docks[i];
    }
    docking = &list;
    if (!all) {
        for (std::size_t i = 0; i < controls.size(); ++i) {
            if (docks[i]) dockingPart.Add(list.Names()[i], *controls[i]);
        }
        docking = &dockingPart;
    }
    for (std::size_t i = 0; i < controls.size(); ++i) {
        TWinControl* const parent = controls[i]->Parent();
        if (!docks[i] || parent == nullptr || HasParent(parent)) continue;
        groups.emplace_back().Load(*parent, *docking, withParentDocking);
    }
}

int TRestoreDocksParams::IndexOfParent(const TWinControl* parent) const {
    for (int i = 0; i < static_cast<int>(groups.size()); ++i) {
        if (groups[i].parent == parent) return i;
    }
    return -1;
}

void RestoreDocksOfList(const TDockNameList& list, TRestoreDocksMode mode) {
    // Only the undo modes relink against every docking child of the parent; a move of one element among thousands
    // must not name them all.
    const bool undo = mode == TRestoreDocksMode::UndoDelete || mode == TRestoreDocksMode::UndoChange;
    TRestoreDocksParams params;
    params.Load(list, undo);
    for (TParentedDockParams& group : params.groups) {
        switch (mode) {
            case TRestoreDocksMode::Moved:
                FollowMovedDocks(*group.listed);
                LinkDocksByPosition(*group.parent, *group.listed);
                break;
            case TRestoreDocksMode::Pasted:
            case TRestoreDocksMode::Copied: RelinkDocksByName(*group.listed, *group.listed); break;
            case TRestoreDocksMode::UndoDelete:
            case TRestoreDocksMode::UndoChange: RelinkDocksByName(*group.listed, group.parentDocking); break;
            case TRestoreDocksMode::FollowOnly: FollowMovedDocks(*group.listed); break;
            default: break;
        }
    }
}

void RestoreDocksAfterUndo(const TDockNameList& list, int undoKind) {
    constexpr int kFirstUndoKind = 1;
    constexpr int kLastUndoKind = 4;
    constexpr int kModeOffset = 2;
    if (undoKind < kFirstUndoKind || undoKind > kLastUndoKind) return;
    RestoreDocksOfList(list, static_cast<TRestoreDocksMode>(undoKind + kModeOffset));
}

void FollowMovedDocks(const TDockNameList& listed) {
    std::vector<Ref<TControl>> lines;
    for (TControl* const control : listed.Controls()) {
        IVelDockTool* const tool = DockToolOf(control);
        if (tool == nullptr) continue;
        if (FastCast<IVelNodeTool>(control) != nullptr) {
            lines.emplace_back(control);
        } else {
            tool->SetAllDockLinks(false, nullptr);
        }
    }
    for (const Ref<TControl>& line : lines) {
        IVelDockTool* const tool = DockToolOf(line.Get());
        if (tool == nullptr) continue;
        for (int d = 0; d < tool->GetDockCount(); ++d) {
            TVelCustomDock* const dock = tool->GetDock(d);
            for (int i = dock->GetLinkCount() - 1; i >= 0; --i) {
                const TControl* const peer = dock->GetLink(i).element.Get();
                if (peer == nullptr || !listed.Contains(peer->Name())) dock->RemoveLink(i);
            }
        }
    }
}

void LinkDocksByPosition(TWinControl& parent, const TDockNameList& listed) {
    TDimDiapasons stripes;
    stripes.Build(parent);
    for (TControl* const control : listed.Controls()) {
        IVelDockTool* const tool = DockToolOf(control);
        auto* const scaleTool = FastCast<IVelScaleTool>(control);
        if (tool == nullptr) continue;
        const double scale = scaleTool != nullptr ? scaleTool->GetScale() : 1.0;
        for (int d = 0; d < tool->GetDockCount(); ++d) {
            TVelCustomDock* const dock = tool->GetDock(d);
            const TPoint position = dock->GetPosition();
            const TPlaceDiapason* stripe = nullptr;
            if (stripes.FindStripe(RoundOutward(position.x * scale), RoundOutward(position.y * scale), stripe)) {
                const TControlCandidates candidates = stripe->controls;
                tool->SetDockLink(*dock, true, &candidates);
            }
        }
    }
}

void RelinkDocksByName(const TDockNameList& elements, const TDockNameList& candidates) {
    const std::vector<TControl*>& controls = elements.Controls();
    for (auto control = controls.rbegin(); control != controls.rend(); ++control) {
        if (IVelDockTool* const tool = DockToolOf(*control)) tool->CreateDocks();
    }
    for (TControl* const control : controls) {
        IVelDockTool* const tool = DockToolOf(control);
        if (tool == nullptr) continue;
        const std::vector<TPendingDockLink> pending = tool->GetPendingLinks();
        for (const TPendingDockLink& link : pending) {
            TControl* const peer = FindInNameList(candidates, link.peerName);
            IVelDockTool* const peerTool = DockToolOf(peer);
            if (peerTool == nullptr || link.peerIndex <= 0 || link.peerIndex > peerTool->GetDockCount()) continue;
            TVelCustomDock* const peerDock = peerTool->GetDock(link.peerIndex - 1);
            if (!tool->TryLinkDock(link.ownIndex, *peerDock)) continue;
            if (FastCast<IVelNodeTool>(peer) != nullptr) {
                if (TVelCustomDock* const own = tool->GetDock(link.ownIndex - 1)) peerTool->FollowDock(*own);
            } else {
                tool->SetDockLink(*peerDock, false, nullptr);
            }
        }
    }
}

void TDimDiapasons::Build(TWinControl& parent) {
    Clear();
    TRect area = parent.ClientRect();
    for (TControl* const child : parent.Controls()) area = area.Union(child->BoundsRect());
    firstX_ = area.left / kStripeSize;
    firstY_ = area.top / kStripeSize;
    xStripes_.resize(static_cast<std::size_t>(std::max(StripeCount(area.left, area.right), 0)));
    yStripes_.resize(static_cast<std::size_t>(std::max(StripeCount(area.top, area.bottom), 0)));
    for (TControl* const child : parent.Controls()) {
        const TRect& bounds = child->BoundsRect();
        AddToStripes(xStripes_, firstX_, bounds.left, bounds.right, *child);
        AddToStripes(yStripes_, firstY_, bounds.top, bounds.bottom, *child);
    }
    ChooseAxis();
}

void TDimDiapasons::ChooseAxis() {
    const auto filled = [](const std::vector<TPlaceDiapason>& stripes) {
        return std::ranges::count_if(stripes, &TPlaceDiapason::HasControls);
    };
    xAxis_ = filled(xStripes_) >= filled(yStripes_);
    (xAxis_ ? yStripes_ : xStripes_).clear();
}

void TDimDiapasons::Clear() {
    xStripes_.clear();
    yStripes_.clear();
    xAxis_ = true;
}

bool TDimDiapasons::FindStripe(int x, int y, const TPlaceDiapason*& stripe) const {
    const auto& stripes = xAxis_ ? xStripes_ : yStripes_;
    const int index = (xAxis_ ? x : y) / kStripeSize - (xAxis_ ? firstX_ : firstY_);
    if (index < 0 || index >= static_cast<int>(stripes.size()) || !stripes[index].HasControls()) return false;
    stripe = &stripes[index];
    return true;
}

}  // namespace velmora
