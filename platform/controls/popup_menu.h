// Pop-up menus as plain data, for controls that link no Qt: context menus and the drop-downs of a tool bar.
// Build the items when the menu is about to open, so that they are always up to date.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/components/component.h"
#include "platform/controls/graphics/bitmap.h"
#include "platform/controls/input.h"

namespace velmora {

class TCanvas;

// Cells that their owner draws, picked with one click: a palette, or with one column a drawn list.
struct TMenuGrid {
    int count = 0;
    int columns = 1;
    TSize cellSize;
    int selected = -1;
    std::function<void(TCanvas& canvas, const TRect& cell, int index)> draw;
    std::function<void(int index)> onPick;
};

TMenuGrid ColorPalette(std::vector<TColor> colors, int columns, TColor selected, std::function<void(TColor)> onPick);

struct TMenuItem {
    enum class Kind { Command, Check, Radio, Separator, Heading };

    std::string caption{};  // "&" marks the accelerator
    std::function<void()> onClick{};
    Kind kind = Kind::Command;
    bool checked = false;
    bool enabled = true;
    bool visible = true;     // a hidden item is left out of the menu
    bool isDefault = false;  // shown in bold
    bool active = false;     // highlighted when the menu opens, so that Enter takes it
    std::string hint{};
    TShortCut shortCut{};  // only shown
    TBitmap image{};
    std::vector<TMenuItem> items{};  // of a sub-menu
    std::optional<TMenuGrid> grid{};

    static TMenuItem Separator() { return {.kind = Kind::Separator}; }
};

using TMenuItems = std::vector<TMenuItem>;

// Shows the menu at a point of the screen, and runs the choice once the menu has closed. False for no choice.
bool ShowPopupMenu(const TMenuItems& items, TPoint screenPoint);

// A menu that can be given to a control's PopupMenu.
class TPopupMenu : public TComponent {
    VELMORA_CLASS(TPopupMenu, TComponent)

    TMenuItems items;
    TNotifyEvent OnPopup;  // before it opens

    // The control that it was last opened for.
    TComponent* PopupComponent() const { return popupComponent_; }
    virtual void Popup(TComponent* sender, TPoint screenPoint);

private:
    Ref<TComponent> popupComponent_;
};

}  // namespace velmora
