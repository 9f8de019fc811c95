// The elements that show and link docks, and the free functions that restore links after an edit: after moving,
// pasting, copying, undoing. They need no designer; loading leaves links pending until RelinkDocksByName.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "desktop/designer/elements/primitives.h"
#include "platform/base/collation.h"

namespace velmora {

class TVelCustomDockingRect : public TVelCustomRect {
    VELMORA_CLASS(TVelCustomDockingRect, TVelCustomRect)

    TVelCustomDockingRect() { SetShowDocks(TShowDocksMode::sdAlways); }

protected:
    void Paint(TCanvas& canvas) override;
};

class TVelCustomDockingText : public TVelCustomText {
    VELMORA_CLASS(TVelCustomDockingText, TVelCustomText)

    TVelCustomDockingText() { SetShowDocks(TShowDocksMode::sdAlways); }

protected:
    void Paint(TCanvas& canvas) override;
};

// Its ends are locked to the pins they are linked to.
class TVelCustomDockingLine : public TVelCustomLine {
    VELMORA_CLASS(TVelCustomDockingLine, TVelCustomLine)

    TVelCustomDockingLine() { SetShowDocks(TShowDocksMode::sdOnlyDocked); }

    bool DockAt(TPoint /*point*/, bool /*mode*/) override { return false; }
    void ReleaseDock(TVelCustomDock& dock) override { dock.ValidateLinks(); }
    bool IsNodeLocked(int index) override;

protected:
    void Paint(TCanvas& canvas) override;
};

// Elements by name, in the order they were added. The name is the one the list was given, which for copies is the
// name of the original that their pending links speak of.
class TDockNameList {
public:
    void Add(std::string_view name, TControl& control);
    TControl* Find(std::string_view name) const;
    const std::vector<TControl*>& Controls() const { return controls_; }
    const std::vector<std::string>& Names() const { return names_; }
    bool Contains(std::string_view name) const { return Find(name) != nullptr; }
    std::size_t Size() const { return controls_.size(); }
    void Reserve(std::size_t count);

private:
    std::vector<TControl*> controls_;
    std::vector<std::string> names_;
    CaselessMap<TControl*> byName_;
};

// What RestoreDocksOfList does after each kind of edit.
enum class TRestoreDocksMode {
    Moved = 0,       // moved, sized, aligned, flipped or rotated
    Pasted = 1,      // links only among the pasted elements
    Copied = 2,      // the copies that a drag or a duplicate made
    UndoInsert = 3,  // undoing or redoing each kind of step
    UndoDelete = 4,
    UndoChange = 5,
    UndoOrder = 6,
    FollowOnly = 7,
};

// One parent of the docking elements of a name list.
struct TParentedDockParams {
    TWinControl* parent = nullptr;
    const TDockNameList* listed = nullptr;  // every docking element of the list, whatever its parent
    TDockNameList parentDocking;            // every docking child of the parent, when asked for

    void Load(TWinControl& parent, const TDockNameList& docking, bool withParentDocking = true);
};

struct TRestoreDocksParams {
    TRestoreDocksParams() = default;
    TRestoreDocksParams(const TRestoreDocksParams&) = delete;  // the groups point into it
    TRestoreDocksParams& operator=(const TRestoreDocksParams&) = delete;

    std::vector<TParentedDockParams> groups;  // one a parent, in the order first seen
    // The docking elements of the list, which every group shares: the list itself when all of it docks, which is
    // what the designer hands over, else those of it that dock, under their names in the list.
    const TDockNameList* docking = nullptr;
    TDockNameList dockingPart;

    void Load(const TDockNameList& list, bool withParentDocking = true);
    int IndexOfParent(const TWinControl* parent) const;
    bool HasParent(const TWinControl* parent) const { return IndexOfParent(parent) >= 0; }
};

void RestoreDocksOfList(const TDockNameList& list, TRestoreDocksMode mode);
// For the designer's undo kinds 1 (insert), 2 (delete), 3 (change) and 4 (order); nothing for others.
void RestoreDocksAfterUndo(const TDockNameList& list, int undoKind);
// Elements linked to a moved element follow it; a moved line loses the links to what stayed behind.
void FollowMovedDocks(const TDockNameList& listed);
void LinkDocksByPosition(TWinControl& parent, const TDockNameList& listed);
// Makes the docks of the elements and resolves their pending links against the candidates.
void RelinkDocksByName(const TDockNameList& elements, const TDockNameList& candidates);
TControl* FindInNameList(const TDockNameList& list, std::string_view name);

// One stripe: the children that lie in it.
struct TPlaceDiapason {
    std::vector<TControl*> controls;

    bool HasControls() const { return !controls.empty(); }
    void AddControl(TControl& control) { controls.push_back(&control); }
    void Clear() { controls.clear(); }
};

// Stripes of a parent's area, 100 pixels wide, on the axis that spreads its children more, so that a dock only looks
// at the children that share its stripe.
class TDimDiapasons {
public:
    static constexpr int kStripeSize = 100;

    void Build(TWinControl& parent);
    void Clear();
    bool FindStripe(int x, int y, const TPlaceDiapason*& stripe) const;
    bool IsXAxis() const { return xAxis_; }

private:
    void ChooseAxis();

    std::vector<TPlaceDiapason> xStripes_;
    std::vector<TPlaceDiapason> yStripes_;
    int firstX_ = 0;
    int firstY_ = 0;
    bool xAxis_ = true;
};

}  // namespace velmora
