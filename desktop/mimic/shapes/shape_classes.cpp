#include "desktop/mimic/shapes/shape_classes.h"

#include "desktop/designer/base/design_classes.h"
#include "desktop/designer/base/element_palette.h"
#include "desktop/mimic/registry/scheme_classes.h"
#include "desktop/mimic/shapes/bevel.h"
#include "desktop/mimic/shapes/group_box.h"
#include "desktop/mimic/shapes/image.h"
#include "desktop/mimic/shapes/lines.h"
#include "desktop/mimic/shapes/panel.h"
#include "desktop/mimic/shapes/rect_text.h"
#include "platform/components/class_info.h"
#include "platform/os/cp1251.h"

namespace velmora {
namespace {

// The palette item of a shape whose class needs nothing more of it.
struct ShapeItem {
    std::string_view caption;
    int number;
    const ClassInfo& (*elementClass)();
    TCreationKind creation;
};

template <class T>
constexpr auto Of = &T::StaticClass;

std::unique_ptr<TElementItem> MakeItem(const ShapeItem& row) {
    auto item = std::make_unique<TElementItem>();
    item->SetCaption(row.caption);
    item->kind = TElementItemKind::Element;
    item->elementType = row.number;
    item->elementClass = &row.elementClass();
    item->creationKind = row.creation;
    return item;
}

const ShapeItem kStandardItems[] = {
    {"Линия"_cp, 30, Of<TMsLine>, TCreationKind::Nodes},
    {"Полигон"_cp, 31, Of<TMsPolygon>, TCreationKind::Nodes},
};

}  // namespace

void RegisterShapeClasses() {
    static const bool registered = [] {
        RegisterSchemeClasses();
        RegisterElementClass(TMsRectangle::StaticClass(), "Rectangle", "Прямоугольник"_cp);
        RegisterElementClass(TMsText::StaticClass(), "Text", "Текст"_cp);
        RegisterElementClass(TMsImage::StaticClass(), "Image", "Изображение"_cp);
        RegisterElementClass(TMsBevel::StaticClass(), "Bevel", "Рамка"_cp);
        RegisterElementClass(TMsPanel::StaticClass(), "Panel", "Панель"_cp);
        RegisterElementClass(TMsGroupBox::StaticClass(), "GroupBox", "Панель с заголовком"_cp);
        RegisterElementClass(TMsLine::StaticClass(), "Line", "Линия"_cp);
        RegisterElementClass(TMsPolygon::StaticClass(), "Polygon", "Полигон"_cp);
        for (const ClassInfo* const nodes : {&TMsLine::StaticClass(), &TMsPolygon::StaticClass()}) {
            RegisterDragOutlinePainter(*nodes, DragNodeOutline);
        }
        return true;
    }();
    static_cast<void>(registered);
}

void AddShapePaletteItems(TElements& palette) {
    TElementPage& page = palette.GetPageByName("Стандартные элементы"_cp, 1);
    page.AddItem(std::make_unique<TMsRectangleElementItem>());
    page.AddItem(std::make_unique<TMsTextElementItem>());
    page.AddItem(std::make_unique<TMsImageElementItem>());
    for (const ShapeItem& row : kStandardItems) page.AddItem(MakeItem(row));
    TElementPage& panels = palette.GetPageByName("Панели и рамки"_cp, 1);
    panels.AddItem(std::make_unique<TMsBevelElementItem>());
    panels.AddItem(std::make_unique<TMsPanelElementItem>());
    panels.AddItem(std::make_unique<TMsGroupBoxElementItem>());
}

}  // namespace velmora
