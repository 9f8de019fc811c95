#include "platform/controls/popup_menu.h"

#include "platform/base/sequence.h"
#include "platform/components/class_builder.h"
#include "platform/controls/graphics/canvas.h"
#include "platform/controls/mouse_router.h"
#include "platform/controls/services/desktop_services.h"

namespace velmora {

TMenuGrid ColorPalette(std::vector<TColor> colors, int columns, TColor selected, std::function<void(TColor)> onPick) {
    constexpr int kCellSide = 22;
    constexpr int kSwatchInset = 3;
    const auto draw = [colors](TCanvas& canvas, const TRect& cell, int index) {
        canvas.pen = {.color = clBtnShadow};
        canvas.brush = {.color = colors[index]};
        canvas.Rectangle(cell.Inflated(-kSwatchInset));
    };
    return {.count = static_cast<int>(colors.size()),
            .columns = columns,
            .cellSize = {kCellSide, kCellSide},
            .selected = IndexOfElement(colors, selected),
            .draw = draw,
            .onPick = [colors, onPick = std::move(onPick)](int index) { onPick(colors[index]); }};
}

bool ShowPopupMenu(const TMenuItems& items, TPoint screenPoint) {
    if (items.empty()) return false;
    CancelMouseCapture();
    const std::function<void()> choice = Dialogs().ChooseFromMenu(items, screenPoint);
    if (!choice) return false;
    RequestActionUpdate();
    choice();
    return true;
}

VELMORA_DESCRIBE(TPopupMenu) {}

void TPopupMenu::Popup(TComponent* sender, TPoint screenPoint) {
    const Pin pin{*this};
    popupComponent_ = sender;
    Fire(OnPopup, *this);
    if (!IsDestroying()) ShowPopupMenu(items, screenPoint);
}

}  // namespace velmora
