#include "desktop/mimic/shapes/shape_classes.h"

#include "desktop/designer/base/design_classes.h"
#include "desktop/designer/base/element_palette.h"
#include "desktop/mimic/controls/hot_spot.h"
#include "desktop/mimic/registry/palette_items.h"
#include "desktop/mimic/registry/scheme_classes.h"
#include "desktop/mimic/shapes/bevel.h"
#include "desktop/mimic/shapes/group_box.h"
#include "desktop/mimic/shapes/image.h"
#include "desktop/mimic/shapes/lines.h"
#include "desktop/mimic/shapes/panel.h"
#include "desktop/mimic/shapes/rect_text.h"
#include "desktop/mimic/shapes/round_shapes.h"
#include "desktop/mimic/shapes/tab_control.h"
#include "desktop/mimic/shapes/tubes.h"
#include "platform/components/class_info.h"
#include "platform/os/cp1251.h"

namespace velmora {
namespace {

enum class Page { Standard, Panels, Solids };

// A shape class: its registry entry, its palette item and how the designer draws it while it is dragged.
struct Row {
    const ClassInfo& (*elementClass)();
    std::string_view prefix;
    std::string_view caption;
    Page page;
    int number;  // 0: no palette item
    TCreationKind creation = TCreationKind::DragRect;
    TDragOutlinePainter (*painter)() = nullptr;
};

template <class T>
constexpr auto Of = &T::StaticClass;

TDragOutlinePainter NodeOutline() {
    return DragNodeOutline;
}

TDragOutlinePainter RoundOutline() {
    return DragRoundShapeOutline;
}

TDragOutlinePainter CrossOutline() {
    return DragTubeCrossOutline;
}

using enum Page;
using enum TCreationKind;

const Row kRows[] = {
    {Of<TMsRectangle>, "Rectangle", "Прямоугольник"_cp, Standard, 32},
    {Of<TMsText>, "Text", "Текст"_cp, Standard, 6},
    {Of<TMsImage>, "Image", "Изображение"_cp, Standard, 10},
    {Of<TMsLine>, "Line", "Линия"_cp, Standard, 30, Nodes, NodeOutline},
    {Of<TMsPolygon>, "Polygon", "Полигон"_cp, Standard, 31, Nodes, NodeOutline},
    {Of<TMsCircle>, "Circle", "Эллипс"_cp, Standard, 33, DragRect, RoundOutline},
    {Of<TMsArc>, "Arc", "Дуга"_cp, Standard, 34, DragRect, RoundOutline},
    {Of<TMsSector>, "Sector", "Сектор"_cp, Standard, 35, DragRect, RoundOutline},
    {Of<TMsRegularPolygon>, "RegularPolygon", "Многоугольник"_cp, Standard, 36, DragRect, RoundOutline},
    {Of<TMsBevel>, "Bevel", "Рамка"_cp, Panels, 1},
    {Of<TMsPanel>, "Panel", "Панель"_cp, Panels, 12},
    {Of<TMsGroupBox>, "GroupBox", "Панель с заголовком"_cp, Panels, 11},
    {Of<TMsTabControl>, "TabControl", "Панель с закладками"_cp, Panels, 13},
    {Of<TMsTabPage>, "TabPage", "Страница закладки"_cp, Panels, 0},
    {Of<TMsTubeCross_T>, "TubeCross_T", "Отвод трубы"_cp, Solids, 41, DragRect, CrossOutline},
    {Of<TMsTubeCross_X>, "TubeCross_X", "Пересечение труб"_cp, Solids, 42, DragRect, CrossOutline},
    {Of<TMsTube>, "Tube", "Труба"_cp, Solids, 40, Nodes, NodeOutline},
};

}  // namespace

void RegisterShapeClasses() {
    static const bool registered = [] {
        RegisterSchemeClasses();
        for (const Row& row : kRows) {
            RegisterElementClass(row.elementClass(), row.prefix, row.caption);
            if (row.painter != nullptr) RegisterDragOutlinePainter(row.elementClass(), row.painter());
        }
        // The hot spot moves like every other node element.
        RegisterDragOutlinePainter(TMsHotSpot::StaticClass(), DragNodeOutline);
        return true;
    }();
    static_cast<void>(registered);
}

void AddShapePaletteItems(TElements& palette) {
    TElementPage& standard = palette.GetPageByName("Стандартные элементы"_cp, 1);
    TElementPage& panels = palette.GetPageByName("Панели и рамки"_cp, 1);
    TElementPage& solids = palette.GetPageByName("Трехмерные объекты"_cp, 1);
    for (const Row& row : kRows) {
        if (row.number == 0) continue;
        TElementPage& page = row.page == Standard ? standard : row.page == Panels ? panels : solids;
        page.AddItem(MakeElementItem({row.elementClass, row.caption, row.number, row.creation}));
    }
}

}  // namespace velmora
