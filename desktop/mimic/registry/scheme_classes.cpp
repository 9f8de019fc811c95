#include "desktop/mimic/registry/scheme_classes.h"

#include "desktop/designer/base/design_classes.h"
#include "desktop/mimic/actions/event_executor.h"
#include "desktop/mimic/actions/global_actions.h"
#include "desktop/mimic/actions/scheme_actions.h"
#include "desktop/mimic/conditions/conditions.h"
#include "desktop/mimic/elements/animation.h"
#include "desktop/mimic/elements/context_menu.h"
#include "desktop/mimic/elements/input_field.h"
#include "desktop/mimic/elements/range_control.h"
#include "desktop/mimic/scheme/scheme.h"
#include "platform/os/cp1251.h"

namespace velmora {
namespace {

struct Row {
    const ClassInfo& (*elementClass)();
    std::string_view prefix;
    std::string_view caption;  // empty: the caption of the action or event type
    int actionType = -1;
    int eventType = -1;
};

template <class T>
constexpr auto Of = &T::StaticClass;

using enum TActionType;
using enum TElementEventType;

const Row kRows[] = {
    {Of<TScheme>, "Scheme", ""},
    {Of<TShowSchemeParameter>, "ShowSchemeParam", "Параметр показа мнемосхемы"_cp},
    {Of<TShowSchemeParameters>, "ShowSchemeParams", "Параметры показа мнемосхемы"_cp},
    {Of<TSchemeExchangeInfo>, "", ""},
    {Of<TVelConfirmExecItem>, "Confirmation", "", static_cast<int>(atConfirmation)},
    {Of<TVelPasswordExecItem>, "Password", "", static_cast<int>(atPassword)},
    {Of<TVelUserLogonExecItem>, "UserLogon", "", static_cast<int>(atUserLogon)},
    {Of<TVelUserLogoffExecItem>, "UserLogoff", "", static_cast<int>(atUserLogoff)},
    {Of<TVelSendValueExecItem>, "SendValue", "", static_cast<int>(atSendValue)},
    {Of<TVelSendStatusExecItem>, "SendStatus", "", static_cast<int>(atSendStatus)},
    {Of<TVelSendElementPositionExecItem>, "SendPosition", "", static_cast<int>(atSendPosition)},
    {Of<TVelSendElementCheckValueExecItem>, "SendCheckValue", "", static_cast<int>(atSendCheckValue)},
    {Of<TVelSendElementUncheckValueExecItem>, "SendUncheckValue", "", static_cast<int>(atSendUncheckValue)},
    {Of<TVelGotoSchemeExecItem>, "GotoScheme", "", static_cast<int>(atGotoScheme)},
    {Of<TVelShowSchemePopupExecItem>, "ShowSchemePopup", "", static_cast<int>(atShowSchemePopup)},
    {Of<TVelShowSchemeModalExecItem>, "ShowSchemeModal", "", static_cast<int>(atShowSchemeModal)},
    {Of<TVelCloseSchemeExecItem>, "UserCloseScheme", "", static_cast<int>(atCloseScheme)},
    {Of<TVelPrintSchemeExecItem>, "PrintScheme", "", static_cast<int>(atPrintScheme)},
    {Of<TVelExitExecItem>, "Exit", "", static_cast<int>(atExit)},
    {Of<TVelRunProgramExecItem>, "RunProgram", "", static_cast<int>(atRunProgram)},
    {Of<TVelOpenFileExecItem>, "OpenFile", "", static_cast<int>(atOpenFile)},
    {Of<TVelGlobalActionList>, "GlobalActions", "Список действий"_cp},
    {Of<TGlobalGetEnabledActionItem>, "GlobalEnableConditions", "", static_cast<int>(atGetEnabled)},
    {Of<TGlobalGetDownActionItem>, "GlobalDownConditions", "", static_cast<int>(atGetDown)},
    {Of<TGlobalGetCheckedActionItem>, "GlobalCheckConditions", "", static_cast<int>(atGetChecked)},
    {Of<TGlobalGetPositionActionItem>, "GlobalPositionConditions", "", static_cast<int>(atGetPosition)},
    {Of<TGlobalSendValueActionItem>, "GlobalSendValue", "", static_cast<int>(atSendValue)},
    {Of<TVelGlobalSendElementPositionExecItem>, "GlobalSendPosition", "", static_cast<int>(atSendPosition)},
    {Of<TVelGlobalSendElementCheckValueExecItem>, "GlobalSendCheckValue", "", static_cast<int>(atSendCheckValue)},
    {Of<TVelGlobalSendElementUncheckValueExecItem>, "GlobalSendUncheckValue", "", static_cast<int>(atSendUncheckValue)},
    {Of<TGlobalSendStatusActionItem>, "GlobalSendStatus", "", static_cast<int>(atSendStatus)},
    {Of<TGlobalGotoSchemeActionItem>, "GlobalGotoScheme", "", static_cast<int>(atGotoScheme)},
    {Of<TGlobalShowSchemePopupActionItem>, "GlobalShowSchemePopup", "", static_cast<int>(atShowSchemePopup)},
    {Of<TGlobalShowSchemeModalActionItem>, "GlobalShowSchemeModal", "", static_cast<int>(atShowSchemeModal)},
    {Of<TGlobalCloseSchemeActionItem>, "GlobalCloseScheme", "", static_cast<int>(atCloseScheme)},
    {Of<TGlobalCustomLogonActionItem>, "GlobalLogon", "", static_cast<int>(atPassword)},
    {Of<TGlobalPasswordActionItem>, "GlobalLogon", "", static_cast<int>(atPassword)},
    {Of<TGlobalUserLogonActionItem>, "GlobalUserLogon", "", static_cast<int>(atUserLogon)},
    {Of<TGlobalUserLogoffActionItem>, "GlobalUserLogoff", "", static_cast<int>(atUserLogoff)},
    {Of<TGlobalConfirmationActionItem>, "GlobalConfirmation", "", static_cast<int>(atConfirmation)},
    // Registered twice: the second row's prefix and caption replace the first; texts still give items of kind 21.
    {Of<TGlobalGetMaxActionItem>, "GlobalMaxConditions", "", static_cast<int>(atGetMax)},
    {Of<TGlobalGetMaxActionItem>, "GlobalMinConditions", "", static_cast<int>(atGetMin)},
    {Of<TGlobalPrintSchemeActionItem>, "GlobalPrintScheme", "", static_cast<int>(atPrintScheme)},
    {Of<TGlobalExitActionItem>, "GlobalExit", "", static_cast<int>(atExit)},
    {Of<TGlobalRunProgramActionItem>, "GlobalRunProgram", "", static_cast<int>(atRunProgram)},
    {Of<TGlobalOpenFileActionItem>, "GlobalOpenFile", "", static_cast<int>(atOpenFile)},
    {Of<TSchemeVar>, "SchemeVar", "Переменная"_cp},
    {Of<TSchemeInVarList>, "SchemeInVars", "Входные переменные"_cp},
    {Of<TSchemeLocalVarList>, "SchemeLocalVars", "Локальные переменные"_cp},
    {Of<TVelOnClickEventExecutor>, "OnClick", "", -1, static_cast<int>(Click)},
    {Of<TVelOnMouseDownEventExecutor>, "OnMouseDown", "", -1, static_cast<int>(MouseDown)},
    {Of<TVelOnMouseUpEventExecutor>, "OnMouseUp", "", -1, static_cast<int>(MouseUp)},
    {Of<TVelOnDownEventExecutor>, "OnDown", "", -1, static_cast<int>(Down)},
    {Of<TVelOnUpEventExecutor>, "OnUp", "", -1, static_cast<int>(Up)},
    {Of<TVelOnChangedPosEventExecutor>, "OnChangedPos", "", -1, static_cast<int>(ChangedPos)},
    {Of<TVelOnCheckEventExecutor>, "OnCheck", "", -1, static_cast<int>(Check)},
    {Of<TVelOnUncheckEventExecutor>, "OnUnCheck", "", -1, static_cast<int>(Uncheck)},
    {Of<TVelOnMenuItemClickEventExecutor>, "OnMenuItemClick", "", -1, static_cast<int>(MenuItemClick)},
    {Of<TVelOnPressEnterEventExecutor>, "OnPressEnter", "", -1, static_cast<int>(PressEnter)},
    {Of<TMsContextMenu>, "ContextMenu", "Контекстное меню"_cp},
    {Of<TOnChangedPosEvent>, "OnChangedPosition", "", -1, static_cast<int>(ChangedPos)},
    {Of<TMsAnimation>, "Animation", "Анимация"_cp},
    {Of<TMsEdit>, "Edit", "Строка ввода"_cp},
    {Of<TMsEditPressEnterEvent>, "OnPressEnter", "", -1, static_cast<int>(PressEnter)},
};

std::string CaptionOf(const Row& row) {
    if (row.actionType >= 0) return ActionTypeToText(static_cast<TActionType>(row.actionType));
    if (row.eventType >= 0) return EventTypeToText(static_cast<TElementEventType>(row.eventType));
    return std::string{row.caption};
}

}  // namespace

void RegisterSchemeClasses() {
    for (const Row& row : kRows) RegisterElementClass(row.elementClass(), row.prefix, CaptionOf(row));
}

}  // namespace velmora
