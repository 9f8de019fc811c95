// A windowed control: one that holds children, lays them out, erases its background and can have the focus.
// It has no window of the system's; a whole tree is shown through one surface (surface.h).
#pragma once

#include <vector>

#include "platform/controls/control.h"

namespace velmora {

using TControlList = std::vector<TControl*>;
using TKeyHandler = std::function<void(TObject& sender, TKeyEvent& event)>;

struct TControlSearch {
    bool allowDisabled = false;
    bool recursive = true;
    std::function<bool(const TControl&)> skip{};
};

class TWinControl : public TControl {
    VELMORA_CLASS(TWinControl, TControl)

    // Puts layout off until it ends.
    class [[nodiscard]] AlignLock {
    public:
        explicit AlignLock(TWinControl& control) : pin_{control}, control_{control} { control.DisableAlign(); }
        AlignLock(const AlignLock&) = delete;
        AlignLock& operator=(const AlignLock&) = delete;
        ~AlignLock();

    private:
        Pin pin_;
        TWinControl& control_;
    };

    TNotifyEvent OnEnter;
    TNotifyEvent OnExit;
    TKeyHandler OnKeyDown;
    TKeyHandler OnKeyUp;
    std::function<void(TObject& sender, char& character)> OnKeyPress;

    TWinControl* AsWinControl() final { return this; }

    // From the bottom up: the graphic children, then the windowed ones. Walk a copy if the walk may change the tree.
    const TControlList& Controls() const { return controls_; }
    int ControlCount() const { return static_cast<int>(controls_.size()); }
    int IndexOfControl(const TControl& child) const;
    // Clamped to the places of the child's kind.
    void SetControlIndex(TControl& child, int index);
    // The topmost shown child that takes the mouse at a point of the client area; null when there is none.
    TControl* ControlAtPos(TPoint point, const TControlSearch& search = {});

    // The children that the root owns. A helper child with another owner, or none, is not stored.
    void GetChildren(TComponentList& children, const TComponent* root) override;
    void SetChildOrder(TComponent& child, int order) override;

    void DisableAlign() { ++alignLocks_; }
    void EnableAlign();
    void Realign();

    // "Has a handle" means ready to be shown. A control gets there when it is painted, or lies in a parent that has one
    // and is not loading; it stays there while hidden or moved.
    bool HandleAllocated() const { return handleAllocated_; }
    void HandleNeeded();
    void DestroyHandle();

    // While on, the background is not erased and the parent shows through.
    bool ParentBackground() const { return parentBackground_; }
    void SetParentBackground(bool on) { SetAndInvalidate(parentBackground_, on); }

    bool TabStop() const { return tabStop_; }
    void SetTabStop(bool stop) { tabStop_ = stop; }
    // The place among the parent's windowed children; -1 without a parent.
    int TabOrder() const;
    void SetTabOrder(int order);
    // Appends the windowed controls inside, depth first in tab order.
    void GetTabOrderList(std::vector<TWinControl*>& list) const;

    bool CanFocus() const { return Showing() && EnabledWithParents(); }
    // Does nothing when it cannot. A click does not focus a control by itself.
    virtual void SetFocus();
    bool Focused() const;

    // Brings the child into view, then asks the own parent for the same.
    virtual void ShowControl(TControl& child);
    // Called for every shown windowed control after input and RequestActionUpdate: enable and check commands here.
    virtual void UpdateActions() {}

protected:
    void Done() override;
    void Loaded() override;
    void Resize() override;

    virtual void CreateWnd() {}
    virtual void DestroyWnd() {}

    // The part of the client area that aligned children share.
    virtual void AdjustClientRect(TRect& /*rect*/) {}
    // Places the aligned and the anchored children; `rect` becomes what is left.
    virtual void AlignControls(TRect& rect);
    virtual void ControlInserted(TControl& /*child*/) {}
    virtual void ControlRemoved(TControl& /*child*/) {}

    // The frame is what lies between the bounds and the client area. A frame control, such as a scroll bar, is placed
    // in the bounds' coordinates and is not among Controls().
    void SetClientInsets(const TInsets& insets);
    void InsertFrameControl(TControl& control);
    virtual void PaintFrame(TCanvas& /*canvas*/) {}
    // For marks that must lie above the children. The canvas is as for Paint.
    virtual void PaintAboveChildren(TCanvas& /*canvas*/) {}

    // The form's active control came into, or went out of, this control and its children.
    virtual void DoEnter() { Fire(OnEnter, *this); }
    virtual void DoExit() { Fire(OnExit, *this); }
    // This control got or lost the keyboard, also with its window.
    virtual void FocusChanged(bool /*focused*/) {}
    // Told to every windowed control of the form. `active` may be null.
    virtual void ActiveControlChanged(TWinControl* /*active*/) {}

    virtual TKeyWishes WantedKeys() const { return {}; }
    virtual void KeyDown(TKeyEvent& event);
    virtual void KeyUp(TKeyEvent& event);
    // Set the character to 0 to swallow it.
    virtual void KeyPress(char& character);

private:
    friend class TControl;
    friend class TSurface;
    friend class MouseRouter;
    friend class KeyRouter;

    void PaintTree(TCanvas& canvas) override;
    void PaintClient(TCanvas& canvas);
    void Adopt(TControl& child);
    void Abandon(TControl& child);
    void CreateHandles();
    void AlignSide(TAlign side, TRect& rect);
    void SortTabList();
    TControl& ControlWithin(TControl& child, TPoint point, const TControlSearch& search);

    TControlList controls_;
    TControlList frameControls_;
    std::vector<TWinControl*> tabList_;
    std::optional<int> loadedTabOrder_;
    int graphicCount_ = 0;
    int alignLocks_ = 0;
    bool alignPending_ = false;
    bool aligning_ = false;
    bool handleAllocated_ = false;
    bool parentBackground_ = false;
    bool tabStop_ = false;
};

// The base of windowed controls that paint themselves.
class TCustomControl : public TWinControl {
    VELMORA_CLASS(TCustomControl, TWinControl)
};

}  // namespace velmora
