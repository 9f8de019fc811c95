#include "desktop/designer/editor/layout_commands.h"

#include <algorithm>
#include <optional>

#include "platform/controls/stock/scroll_box.h"

namespace velmora {

void ExecuteLayoutCommand(TVelDesigner& designer, int command) {
    switch (command) {
        case 1: designer.AlignSelection(0); break;
        case 2: designer.AlignSelection(2); break;
        case 3: designer.AlignSelection(5); break;
        case 4: designer.AlignSelection(1); break;
        case 5: designer.AlignSelection(3); break;
        case 6: designer.AlignSelection(4); break;
        case 7: designer.MakeSameSize(0); break;
        case 8: designer.MakeSameSize(1); break;
        case 9: designer.MakeSameSize(2); break;
        case 10: designer.SizeToGrid(); break;
        case 11: designer.AlignToGrid(); break;
        case 12:
            if (TVelDesignField* const root = designer.Root()) root->ToggleSnapToGrid();
            break;
        case 13: designer.ChangeZOrder(false); break;
        case 14: designer.ChangeZOrder(true); break;
        case 15: designer.SpaceEqually(1); break;
        case 16: designer.SpaceEqually(2); break;
        default: break;
    }
}

void ScrollIntoView(TVelDesigner& designer, TScrollBox& box, const std::vector<TComponent*>& list) {
    TVelDesignField* const root = designer.Root();
    if (root == nullptr) return;
    std::optional<TRect> united;
    for (TComponent* const component : list) {
        TControl* const control = designer.GetControl(component);
        if (control == nullptr || control == root || control->Parent() == nullptr) continue;
        const TRect rect = control->BoundsRect().Moved(control->Parent()->MapTo(*root, {}));
        united = united ? united->Union(rect) : rect;
    }
    if (!united) return;
    const TPoint scrolled = box.ScrollPosition();
    const TRect visible = box.ClientRect().Moved(scrolled);
    TPoint delta;
    if (united->left < visible.left || united->top < visible.top) {
        delta = {std::min(0, united->left - visible.left), std::min(0, united->top - visible.top)};
    } else if (united->right > visible.right || united->bottom > visible.bottom) {
        delta = {std::max(0, united->right - visible.right), std::max(0, united->bottom - visible.bottom)};
    }
    if (delta != TPoint{}) box.SetScrollPosition(scrolled + delta);
}

void FitSurfaceToRange(TScrollBox& box, TControl& surface, TSize range) {
    if (box.Range() != range) box.SetRange(range);
    const TRect client = box.ClientRect();
    const TRect bounds = TRect::At(-box.ScrollPosition(),
                                   {std::max(range.width, client.Width()), std::max(range.height, client.Height())});
    if (surface.BoundsRect() != bounds) surface.SetBounds(bounds);
}

}  // namespace velmora
