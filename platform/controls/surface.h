// The root of a tree of controls in a window, and what a control means by "its form": it collects what must be
// repainted, keeps the focus and the capture, and routes the input. platform/ui's ControlHost puts one into a widget.
#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/controls/design_input.h"
#include "platform/controls/graphics/dirty_tiles.h"
#include "platform/controls/key_router.h"
#include "platform/controls/mouse_router.h"
#include "platform/controls/overlay.h"
#include "platform/controls/win_control.h"

namespace velmora {

class IEditPeer;
class TCustomEdit;

// The window's side of a surface.
class ISurfaceHost {
public:
    virtual ~ISurfaceHost() = default;

    // Something has become dirty: call TakeDirtyRects soon.
    virtual void RequestRepaint() = 0;
    virtual TPoint ScreenOrigin() const = 0;
    virtual void RequestKeyboard() = 0;
    virtual void ShowCursor(TCursor cursor) = 0;
    virtual void HideHint() = 0;
    virtual bool RunDrag(TObject& dragged) = 0;
    virtual std::unique_ptr<IEditPeer> CreateEditPeer(TCustomEdit& edit) = 0;
    // The caption of the window that shows the surface; empty when it has none.
    virtual std::string WindowCaption() const { return {}; }
};

class TSurface : public TWinControl {
    VELMORA_CLASS(TSurface, TWinControl)

    TSurface* AsSurface() final { return this; }

    TNotifyEvent OnActiveControlChange;

    ISurfaceHost* Host() const { return host_; }
    void SetHost(ISurfaceHost* host);

    // The designer must be taken away before it ends.
    IDesignInput* Designer() const { return designer_; }
    void SetDesigner(IDesignInput* designer) { designer_ = designer; }

    // The control that has the keyboard whenever the surface has it; may be null. A DoExit that throws keeps it.
    TWinControl* ActiveControl() const { return active_; }
    void SetActiveControl(TWinControl* control);
    // Takes the keyboard with no active control, as a designer wants it.
    void SetFocus() override;
    // Moves to the next tab stop after `from`, or to the first. False when there is none.
    bool SelectNext(TWinControl* from, bool forward, bool wrap);
    bool HasKeyboard() const { return hasKeyboard_; }

    void ClearOverlay();
    // Hides a hint that is shown.
    void CancelHint();

    // The rest is for the host.
    void SetHasKeyboard(bool has);
    MouseRouter& Mouse() { return mouse_; }
    KeyRouter& Keys() { return keys_; }
    std::vector<TRect> TakeDirtyRects() { return dirty_.Take(); }
    // A host that keeps an image of the controls under the overlay repaints only what changed below it: an outline
    // dragged over thousands of elements then costs the outlines and the copy, not a repaint of all it passes over.
    std::vector<TRect> TakeChangedRects() { return changed_.Take(); }
    void PaintWithoutOverlay(TCanvas& canvas);
    void PaintOverlayTo(TCanvas& canvas);
    void UpdateShownActions();

protected:
    void Init() override;
    void Resize() override;
    void PaintAboveChildren(TCanvas& canvas) override;

private:
    friend class TControl;
    friend class TWinControl;

    struct OverlayItem {
        Ref<TControl> control;
        TOverlayShape shape;
        std::size_t hash = 0;
    };

    void MarkDirty(const TRect& rect);
    void InvalidateOverlay(TControl& control, const TOverlayShape& shape);
    void PaintOverlay(TCanvas& canvas);
    void ToggleOverlayOf(TControl& control, const TOverlayShape& shape);
    void RemoveOverlayAt(std::size_t position);
    void DropDeadOverlay();
    void Withdraw(TControl& control);
    void ExitUpToActive();
    void EnterDownToActive();
    void AnnounceActive();
    void SyncFocused();

    ISurfaceHost* host_ = nullptr;
    IDesignInput* designer_ = nullptr;
    MouseRouter mouse_{*this};
    KeyRouter keys_{*this};
    DirtyTiles dirty_;
    DirtyTiles changed_;  // what changed under the overlay since the host last took it
    bool markingOverlay_ = false;
    bool overlayApart_ = false;  // painted by the host over its image
    // Found by hash: a drag toggles one outline an element, and thousands may be shown.
    std::vector<OverlayItem> overlay_;
    std::unordered_multimap<std::size_t, std::size_t> overlayIndex_;
    Ref<TWinControl> active_;
    Ref<TWinControl> entered_;  // the innermost control that has had DoEnter
    Ref<TWinControl> focused_;  // the control that has been told it has the keyboard
    bool hasKeyboard_ = false;
};

// Switches the hints of all surfaces.
bool HintsEnabled();
void SetHintsEnabled(bool enabled);

}  // namespace velmora
