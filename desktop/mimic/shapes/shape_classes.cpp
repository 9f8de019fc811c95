#include "desktop/mimic/shapes/shape_classes.h"

#include "desktop/designer/base/design_classes.h"
#include "desktop/designer/base/element_palette.h"
#include "desktop/mimic/registry/scheme_classes.h"
#include "desktop/mimic/shapes/bevel.h"
#include "desktop/mimic/shapes/group_box.h"
#include "desktop/mimic/shapes/image.h"
#include "desktop/mimic/shapes/panel.h"
#include "desktop/mimic/shapes/rect_text.h"
#include "platform/components/class_info.h"
#include "platform/os/cp1251.h"

namespace velmora {

void RegisterShapeClasses() {
    static const bool registered = [] {
        RegisterSchemeClasses();
        RegisterElementClass(TMsRectangle::StaticClass(), "Rectangle", "Прямоугольник"_cp);
        RegisterElementClass(TMsText::StaticClass(), "Text", "Текст"_cp);
        RegisterElementClass(TMsImage::StaticClass(), "Image", "Изображение"_cp);
        RegisterElementClass(TMsBevel::StaticClass(), "Bevel", "Рамка"_cp);
        RegisterElementClass(TMsPanel::StaticClass(), "Panel", "Панель"_cp);
        RegisterElementClass(TMsGroupBox::StaticClass(), "GroupBox", "Панель с заголовком"_cp);
        return true;
    }();
    static_cast<void>(registered);
}

void AddShapePaletteItems(TElements& palette) {
    TElementPage& page = palette.GetPageByName("Стандартные элементы"_cp, 1);
    page.AddItem(std::make_unique<TMsRectangleElementItem>());
    page.AddItem(std::make_unique<TMsTextElementItem>());
    page.AddItem(std::make_unique<TMsImageElementItem>());
    TElementPage& panels = palette.GetPageByName("Панели и рамки"_cp, 1);
    panels.AddItem(std::make_unique<TMsBevelElementItem>());
    panels.AddItem(std::make_unique<TMsPanelElementItem>());
    panels.AddItem(std::make_unique<TMsGroupBoxElementItem>());
}

}  // namespace velmora
