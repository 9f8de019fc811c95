#include "desktop/mimic/controls/control_classes.h"

#include "desktop/designer/base/design_classes.h"
#include "desktop/designer/base/element_palette.h"
#include "desktop/mimic/controls/buttons.h"
#include "desktop/mimic/controls/check_box.h"
#include "desktop/mimic/controls/hot_spot.h"
#include "desktop/mimic/controls/scheme_action.h"
#include "desktop/mimic/controls/sound_element.h"
#include "desktop/mimic/registry/palette_items.h"
#include "desktop/mimic/registry/scheme_classes.h"
#include "platform/components/class_info.h"
#include "platform/os/cp1251.h"

namespace velmora {
namespace {

struct Row {
    const ClassInfo& (*elementClass)();
    std::string_view prefix;
    std::string_view caption;  // empty: the caption of the event type
    TElementEventType event = TElementEventType::Click0;
};

template <class T>
constexpr auto Of = &T::StaticClass;

using enum TElementEventType;

const Row kRows[] = {
    {Of<TMsAction>, "Action", "Действие"_cp},
    {Of<TMsActionStartEvent>, "OnStart", "", ActionStart},
    {Of<TMsActionStopEvent>, "OnStop", "", ActionStop},
    {Of<TMsButtonClickEvent>, "OnButtonClick", "", Click},
    {Of<TMsButton>, "Button", "Кнопка"_cp},
    {Of<TMsSpeedButtonDownEvent>, "OnButtonDown", ButtonDownCaption()},
    {Of<TMsSpeedButtonUpEvent>, "OnButtonUp", ButtonUpCaption()},
    {Of<TMsSpeedButton>, "SpeedButton", "Кнопка с фиксацией"_cp},
    {Of<TMsCheckButton>, "CheckButton", "Кнопка с фиксацией"_cp},
    {Of<TMsCheckBox>, "CheckBox", "Флажок"_cp},
    {Of<TMsGetCheckBoxCheckedExecItem>, "OnCheckBoxCheckChanged", "Условие отмеченного состояния"_cp},
    {Of<TCheckBoxCheckEvent>, "OnCheckBoxCheck", "", Check},
    {Of<TCheckBoxUncheckEvent>, "OnCheckBoxUncheck", "", Uncheck},
    {Of<TMsSound>, "Sound", "Звуковое сообщение"_cp},
    {Of<TMsHotSpot>, "HotStop", "Зона реагирования"_cp},
    {Of<TMsHotSpotClickEvent>, "HotSpotClick", "", Click},
    {Of<TMsRadioButton>, "RadioButton", "Переключатель"_cp},
    {Of<TRadioButtonCheckEvent>, "OnRadioButtonCheck", "", Check},
    {Of<TRadioButtonUncheckEvent>, "OnRadioButtonUncheck", "", Uncheck},
};

// In the palette's order.
const PaletteRow kDynamicItems[] = {
    {Of<TMsAction>, "Действие"_cp, 102},
    {Of<TMsSound>, "Звуковое сообщение"_cp, 101},
};

const PaletteRow kControlItems[] = {
    {Of<TMsButton>, "Кнопка"_cp, 2},
    {Of<TMsCheckButton>, "Кнопка с фиксацией"_cp, 3},
    {Of<TMsCheckBox>, "Флажок"_cp, 4},
    {Of<TMsRadioButton>, "Переключатель"_cp, 5},
    {Of<TMsHotSpot>, "Зона реагирования"_cp, 110, TCreationKind::Nodes},
};

}  // namespace

void RegisterControlClasses() {
    static const bool registered = [] {
        RegisterSchemeClasses();
        for (const Row& row : kRows) {
            RegisterElementClass(row.elementClass(), row.prefix,
                                 row.caption.empty() ? EventTypeToText(row.event) : std::string{row.caption});
        }
        RegisterClasses<TMsActionCondition, TMsSpeedButtonDownExecItem, TMsRadioButtonCheckedExecItem,
                        TMsPlayConditions, TMsSoundParams>();
        return true;
    }();
    static_cast<void>(registered);
}

void AddControlPaletteItems(TElements& palette) {
    AddPaletteItems(palette.GetPageByName("Динамические элементы"_cp, 1), kDynamicItems);
    AddPaletteItems(palette.GetPageByName("Элементы управления"_cp, 1), kControlItems);
}

}  // namespace velmora
