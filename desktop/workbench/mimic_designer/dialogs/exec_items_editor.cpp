#include "desktop/workbench/mimic_designer/dialogs/exec_items_editor.h"

#include "desktop/mimic/actions/exec_items.h"
#include "desktop/mimic/actions/scheme_actions.h"
#include "desktop/workbench/mimic_designer/dialogs/call_params_dialog.h"
#include "desktop/workbench/mimic_designer/dialogs/condition_dialogs.h"
#include "desktop/workbench/mimic_designer/dialogs/program_dialogs.h"
#include "desktop/workbench/mimic_designer/dialogs/send_dialogs.h"
#include "desktop/workbench/mimic_designer/dialogs/text_dialogs.h"
#include "platform/os/cp1251.h"

namespace velmora {
namespace {

// The record is filled from the first item, and after OK written into every item of the class.
template <class Item, class Get, class Set, class Dialog>
bool EditRecordWith(const std::vector<TObject*>& items, TComponent* context, Get get, Set set, Dialog dialog) {
    auto* const first = dynamic_cast<Item*>(items.front());
    if (first == nullptr) return false;
    auto params = get(*first);
    if (!dialog(params, context)) return false;
    for (TObject* const object : items) {
        if (auto* const item = dynamic_cast<Item*>(object)) set(*item, params);
    }
    return true;
}

template <class Item, class Record, class Dialog>
bool EditRecord(const std::vector<TObject*>& items, TComponent* context, Dialog dialog) {
    return EditRecordWith<Item>(
        items, context, [](const Item& item) { return item.GetParams(); },
        [](Item& item, const Record& params) { item.SetParams(params); }, dialog);
}

template <class Item, class Dialog>
bool EditStateCondition(const std::vector<TObject*>& items, TComponent* context, Dialog dialog) {
    return EditRecordWith<Item>(items, context, GetStateParams, SetStateParams, dialog);
}

bool EditValueSource(const std::vector<TObject*>& items, TComponent* context,
                     bool (*dialog)(TGetPositionParams&, TComponent*)) {
    return EditRecordWith<TGetPositionExecItem>(items, context, GetPositionParams, SetPositionParams, dialog);
}

template <class Item>
bool EditMinMax(const std::vector<TObject*>& items, TComponent* context, std::uint64_t selector) {
    return EditRecordWith<Item>(items, context, GetMinMaxParams, SetMinMaxParams,
                                [selector](TGetMinMaxParams& params, TComponent* component) {
                                    return ExecuteMinMaxDlg(params, component, selector);
                                });
}

// The dialog writes the first item itself; the others keep theirs.
template <class Item, class Dialog>
bool EditFirst(const std::vector<TObject*>& items, TComponent* context, Dialog dialog) {
    auto* const first = dynamic_cast<Item*>(items.front());
    return first != nullptr && dialog(context, *first);
}

bool EditConfirmation(TObject& object) {
    auto* const item = dynamic_cast<TVelConfirmExecItem*>(&object);
    if (item == nullptr) return false;
    std::string text = item->ConfirmText();
    if (!InputTextDlg({}, "Введите текст сообщения, который должен отображаться в диалоге."_cp, text)) return false;
    item->SetConfirmText(text);
    return true;
}

}  // namespace

bool IsExecItemKindEditable(const TObject* item) {
    const int kind = static_cast<int>(GetActionItemType(item));
    return (kind >= 1 && kind <= 8) || (kind >= 13 && kind <= 21) || (kind >= 25 && kind <= 28);
}

std::string ExecItemKindText(const TObject& item) {
    const TActionType kind = GetActionItemType(&item);
    return kind == TActionType::atNone ? "(неизвестно)"_cp : ActionTypeToText(kind);
}

bool EditExecItems(const std::vector<TObject*>& items, TComponent* context) {
    if (items.empty() || items.front() == nullptr) return false;
    switch (GetActionItemType(items.front())) {
        case TActionType::atSendValue:
            return EditRecord<TVelSendValueExecItem, TSendActionParamsRec>(items, context, ExecuteSendValueDlg);
        case TActionType::atSendPosition:
            return EditRecord<TVelSendElementPositionExecItem, TElementValueParamsRec>(items, context,
                                                                                       ExecuteSendPositionDlg);
        case TActionType::atSendCheckValue:
            return EditRecord<TVelSendElementCheckValueExecItem, TElementValueParamsRec>(items, context,
                                                                                         ExecuteSendCheckValueDlg);
        case TActionType::atSendUncheckValue:
            return EditRecord<TVelSendElementUncheckValueExecItem, TElementValueParamsRec>(items, context,
                                                                                           ExecuteSendUncheckValueDlg);
        case TActionType::atSendStatus:
            return EditRecord<TVelSendStatusExecItem, TSendActionParamsRec>(items, context, ExecuteSendStatusDlg);
        case TActionType::atGetEnabled:
            return EditStateCondition<TGetEnabledExecItem>(items, context, ExecuteEnabledConditionDlg);
        case TActionType::atGetDown:
            return EditStateCondition<TGetDownExecItem>(items, context, ExecuteDownConditionDlg);
        case TActionType::atGetChecked:
            return EditStateCondition<TGetCheckedExecItem>(items, context, ExecuteCheckedConditionDlg);
        case TActionType::atPlayConditions:
            return EditStateCondition<TGetEnabledExecItem>(items, context, ExecutePlayConditionDlg);
        case TActionType::atExecConditions:
            return EditStateCondition<TGetEnabledExecItem>(items, context, ExecuteExecConditionDlg);
        case TActionType::atGetAnimationValue: return EditValueSource(items, context, ExecuteAnimationValueDlg);
        case TActionType::atGetViewValue: return EditValueSource(items, context, ExecuteViewValueDlg);
        case TActionType::atGetPosition: return EditValueSource(items, context, ExecutePositionDlg);
        case TActionType::atGetMin: return EditMinMax<TGetMinExecItem>(items, context, 0x40000);
        case TActionType::atGetMax: return EditMinMax<TGetMaxExecItem>(items, context, 0x80000);
        case TActionType::atRunProgram:
            return EditRecord<TVelRunProgramExecItem, TRunProgramParams>(items, context, EditRunProgramParams);
        case TActionType::atOpenFile:
            return EditRecord<TVelOpenFileExecItem, TOpenFileParams>(items, context, EditOpenFileParams);
        case TActionType::atGotoScheme: return EditFirst<TVelGotoSchemeExecItem>(items, context, ExecuteGotoSchemeDlg);
        case TActionType::atShowSchemePopup:
            return EditFirst<TVelShowSchemePopupExecItem>(items, context, ExecuteShowSchemePopupDlg);
        case TActionType::atShowSchemeModal:
            return EditFirst<TVelShowSchemeModalExecItem>(items, context, ExecuteShowSchemeModalDlg);
        case TActionType::atConfirmation: return EditConfirmation(*items.front());
        default: return false;
    }
}

bool EditExecItem(TObject& item, TComponent* context) {
    return EditExecItems({&item}, context);
}

}  // namespace velmora
