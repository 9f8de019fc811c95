#include "desktop/mimic/controls/control_classes.h"

#include "desktop/designer/base/design_classes.h"
#include "desktop/designer/base/element_palette.h"
#include "desktop/mimic/controls/buttons.h"
#include "desktop/mimic/controls/check_box.h"
#include "desktop/mimic/controls/hot_spot.h"
#include "desktop/mimic/controls/scheme_action.h"
#include "desktop/mimic/controls/sound_element.h"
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
    TElementPage& dynamic = palette.GetPageByName("Динамические элементы"_cp, 1);
    dynamic.AddItem(std::make_unique<TMsActionElementItem>());
    dynamic.AddItem(std::make_unique<TMsSoundElementItem>());
    TElementPage& controls = palette.GetPageByName("Элементы управления"_cp, 1);
    controls.AddItem(std::make_unique<TMsButtonElementItem>());
    controls.AddItem(std::make_unique<TMsCheckButtonElementItem>());
    controls.AddItem(std::make_unique<TMsCheckBoxElementItem>());
    controls.AddItem(std::make_unique<TMsRadioButtonElementItem>());
    controls.AddItem(std::make_unique<TMsHotSpotElementItem>());
}

}  // namespace velmora
