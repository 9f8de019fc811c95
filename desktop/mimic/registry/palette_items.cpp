#include "desktop/mimic/registry/palette_items.h"

namespace velmora {

std::unique_ptr<TElementItem> MakeElementItem(const PaletteRow& row) {
    auto item = std::make_unique<TElementItem>();
    item->SetCaption(row.caption);
    item->kind = TElementItemKind::Element;
    item->elementType = row.number;
    item->elementClass = &row.elementClass();
    item->creationKind = row.creation;
    item->imageIndex = item->selectedIndex = row.image;
    return item;
}

void AddPaletteItems(TElementPage& page, std::span<const PaletteRow> rows) {
    for (const PaletteRow& row : rows) page.AddItem(MakeElementItem(row));
}

}  // namespace velmora
