// The designer's palette items of the scheme elements. Each element family lists its items as rows in the order the
// palette shows them, and adds them to its pages with these helpers.
#pragma once

#include <memory>
#include <span>
#include <string_view>

#include "desktop/designer/base/element_palette.h"

namespace velmora {

class ClassInfo;

// One palette item: the element class it creates, its caption and number, how a new element is drawn, its image.
struct PaletteRow {
    const ClassInfo& (*elementClass)();
    std::string_view caption;
    int number;
    TCreationKind creation = TCreationKind::DragRect;
    int image = -1;  // both the normal and the selected image; -1 none
};

std::unique_ptr<TElementItem> MakeElementItem(const PaletteRow& row);
void AddPaletteItems(TElementPage& page, std::span<const PaletteRow> rows);

}  // namespace velmora
