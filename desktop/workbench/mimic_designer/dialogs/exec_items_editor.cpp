#include "desktop/workbench/mimic_designer/dialogs/exec_items_editor.h"

#include "desktop/mimic/actions/exec_items.h"
#include "desktop/mimic/actions/scheme_actions.h"
#include "desktop/workbench/mimic_designer/dialogs/program_dialogs.h"
#include "desktop/workbench/mimic_designer/dialogs/send_dialogs.h"
#include "desktop/workbench/mimic_designer/dialogs/text_dialogs.h"
#include "platform/os/cp1251.h"

namespace velmora {
namespace {

template <class Item, class Record, class Dialog>
bool EditRecord(const std::vector<TObject*>& items, TComponent* context, Dialog dialog) {
    auto* const first = dynamic_cast<Item*>(items.front());
    if (first == nullptr) return false;
    Record params = first->GetParams();
    if (!dialog(params, context)) return false;
    for (TObject* const object : items) {
        if (auto* const item = dynamic_cast<Item*>(object)) item->SetParams(params);
    }
    return true;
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

bool EditExecItems(const std::vector<TObject*>& items, TComponent* context) {
    if (items.empty() || items.front() == nullptr) return false;
    switch (GetActionItemType(items.front())) {
        case TActionType::atSendValue:
            return EditRecord<TVelSendValueExecItem, TSendActionParamsRec>(items, context, ExecuteSendValueDlg);
        case TActionType::atSendStatus:
            return EditRecord<TVelSendStatusExecItem, TSendActionParamsRec>(items, context, ExecuteSendStatusDlg);
        case TActionType::atRunProgram:
            return EditRecord<TVelRunProgramExecItem, TRunProgramParams>(items, context, EditRunProgramParams);
        case TActionType::atOpenFile:
            return EditRecord<TVelOpenFileExecItem, TOpenFileParams>(items, context, EditOpenFileParams);
        case TActionType::atConfirmation: return EditConfirmation(*items.front());
        default: return false;
    }
}

bool EditExecItem(TObject& item, TComponent* context) {
    return EditExecItems({&item}, context);
}

}  // namespace velmora
