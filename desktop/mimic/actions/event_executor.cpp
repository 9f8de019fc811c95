#include "desktop/mimic/actions/event_executor.h"

#include "desktop/designer/base/design_classes.h"
#include "desktop/mimic/actions/scheme_actions.h"
#include "desktop/mimic/scheme/run_mode.h"
#include "desktop/mimic/scheme/scheme.h"
#include "platform/base/guid.h"
#include "platform/base/sequence.h"
#include "platform/base/string_list.h"
#include "platform/components/class_builder.h"
#include "platform/os/cp1251.h"

namespace velmora {
namespace {

using Factory = TVelCustomExecItem* (*)(TComponent* owner);

template <class T>
TVelCustomExecItem* Make(TComponent* owner) {
    return New<T>(owner);
}

Factory ExecItemFactory(TActionType type) {
    using enum TActionType;
    switch (type) {
        case atSendValue: return Make<TVelSendValueExecItem>;
        case atSendPosition: return Make<TVelSendElementPositionExecItem>;
        case atSendCheckValue: return Make<TVelSendElementCheckValueExecItem>;
        case atSendUncheckValue: return Make<TVelSendElementUncheckValueExecItem>;
        case atSendStatus: return Make<TVelSendStatusExecItem>;
        case atGotoScheme: return Make<TVelGotoSchemeExecItem>;
        case atShowSchemePopup: return Make<TVelShowSchemePopupExecItem>;
        case atShowSchemeModal: return Make<TVelShowSchemeModalExecItem>;
        case atCloseScheme: return Make<TVelCloseSchemeExecItem>;
        case atPassword: return Make<TVelPasswordExecItem>;
        case atUserLogon: return Make<TVelUserLogonExecItem>;
        case atUserLogoff: return Make<TVelUserLogoffExecItem>;
        case atConfirmation: return Make<TVelConfirmExecItem>;
        case atPrintScheme: return Make<TVelPrintSchemeExecItem>;
        case atExit: return Make<TVelExitExecItem>;
        case atRunProgram: return Make<TVelRunProgramExecItem>;
        case atOpenFile: return Make<TVelOpenFileExecItem>;
        default: return nullptr;
    }
}

}  // namespace

std::string EventTypeToText(TElementEventType type) {
    return EventTypeToText(static_cast<int>(type));
}

VELMORA_DESCRIBE(TVelCustomEventExecutor) {}

TVelCustomExecItem* TVelCustomEventExecutor::CreateExecItem(TActionType type) {
    const Factory factory = ExecItemFactory(type);
    if (factory == nullptr) return nullptr;
    TVelCustomExecItem* const item = factory(this);
    item->SetName(CreateGUIDIdent());
    return item;
}

int TVelCustomEventExecutor::AddAction(TActionType type) {
    return IndexOfAction(CreateExecItem(type));
}

TVelCustomExecItem& TVelCustomEventExecutor::GetAction(int index) const {
    if (index < 0 || index >= GetActionCount()) throw EListError{Format("Недопустимый индекс (%d)"_cp, index)};
    return *actions_[index];
}

int TVelCustomEventExecutor::IndexOfAction(const TVelCustomExecItem* item) const {
    return IndexOfElement(actions_, const_cast<TVelCustomExecItem*>(item));
}

void TVelCustomEventExecutor::DeleteAction(int index) {
    GetAction(index).Free();
}

void TVelCustomEventExecutor::RemoveAction(TVelCustomExecItem& item) {
    if (IndexOfAction(&item) >= 0) item.Free();
}

void TVelCustomEventExecutor::MoveAction(int from, int to) {
    GetAction(from);
    GetAction(to);
    MoveElement(actions_, from, to);
    SetChanged(true);
}

void TVelCustomEventExecutor::Clear() {
    while (!actions_.empty()) actions_.back()->Free();
}

void TVelCustomEventExecutor::Notification(TComponent& component, TOperation operation) {
    Inherited::Notification(component, operation);
    auto* const item = dynamic_cast<TVelCustomExecItem*>(&component);
    if (item == nullptr || item->Owner() != this) return;
    if (operation == TOperation::opInsert) {
        actions_.push_back(item);
    } else {
        std::erase(actions_, item);
    }
}

void TVelCustomEventExecutor::Assign(const TPersistent& source) {
    const auto* const other = dynamic_cast<const TVelCustomEventExecutor*>(&source);
    if (other == nullptr) return Inherited::Assign(source);
    if (other == this) return;
    Clear();
    for (const TVelCustomExecItem* const action : other->actions_) {
        if (TVelCustomExecItem* const copy = CreateExecItem(action->ActionType())) copy->Assign(*action);
    }
    SetChanged(true);
}

void TVelCustomEventExecutor::Loaded() {
    Inherited::Loaded();
    for (TVelCustomExecItem* const action : actions_) {
        if (action->Name().empty()) action->SetName(CreateGUIDIdent());
    }
}

void TVelCustomEventExecutor::Changed() {
    Inherited::Changed();
    NotifySchemeModified(this);
}

void TVelCustomEventExecutor::GetChildren(TComponentList& children, const TComponent*) {
    children.insert(children.end(), actions_.begin(), actions_.end());
}

void TVelCustomEventExecutor::SetChildOrder(TComponent& child, int order) {
    const int index = IndexOfElement(actions_, dynamic_cast<TVelCustomExecItem*>(&child));
    if (index >= 0 && order >= 0 && order < GetActionCount()) MoveElement(actions_, index, order);
}

std::string TVelCustomEventExecutor::GetFullName() const {
    std::string name = Name();
    for (const TComponent* owner = Owner(); owner != nullptr; owner = owner->Owner()) {
        if (const auto* const scheme = dynamic_cast<const TCustomScheme*>(owner))
            return scheme->UnitName() + "." + name;
        name = owner->Name() + "." + name;
    }
    return name;
}

void TVelCustomEventExecutor::VarDeleted(std::string_view name) {
    for (TVelCustomExecItem* const action : std::vector{actions_}) action->VarDeleted(name);
}

void TVelCustomEventExecutor::VarsDeleted(const TStringList& names) {
    for (TVelCustomExecItem* const action : std::vector{actions_}) action->VarsDeleted(names);
}

void TVelCustomEventExecutor::VarRenamed(std::string_view oldName, std::string_view newName) {
    for (TVelCustomExecItem* const action : std::vector{actions_}) action->VarRenamed(oldName, newName);
}

bool TVelCustomEventExecutor::Prepare() {
    disabled_ = true;
    disabledByConfig_ = false;
    hasStatControl_ = false;
    TCustomScheme* const scheme = FindOwnerScheme(this);
    if (!IsRunTime() || scheme == nullptr) return false;
    for (auto action = actions_.rbegin(); action != actions_.rend(); ++action) {
        (*action)->Prepare();
        hasStatControl_ = hasStatControl_ || (*action)->DisableOwnerOnStatControl();
    }
    disabled_ = false;
    for (const TVelCustomExecItem* const action : actions_) {
        if (action->Disabled() && action->DisableOwnerOnConfigError()) {
            disabled_ = disabledByConfig_ = true;
            scheme->LogWarningFmt("Событие \"%s\" ОТКЛЮЧЕНО. Ошибка в конфигурации действий"_cp, GetFullName());
            break;
        }
    }
    return false;
}

bool TVelCustomEventExecutor::DisablesOwner() {
    if (!hasStatControl_) return false;
    for (TVelCustomExecItem* const action : actions_) {
        if (!action->Disabled() && action->DisableOwnerOnStatControl() && action->StatControlViolated()) return true;
    }
    return false;
}

void TVelCustomEventExecutor::Execute() {
    TCustomScheme* const scheme = FindOwnerScheme(this);
    if (!IsRunTime() || scheme == nullptr) return;
    const Pin pin{*this};
    const std::string name = (Owner() != nullptr ? Owner()->Name() : std::string{}) + "." + Name();
    const std::vector<Ref<TVelCustomExecItem>> actions{actions_.begin(), actions_.end()};
    const int total = static_cast<int>(actions.size());
    int run = 0;
    scheme->LogFmt("%s: исполнение действий (ожидается %d действий)"_cp, name, total);
    scheme->BeginActions();
    try {
        for (int position = 1; position <= total; ++position) {
            TVelCustomExecItem* const action = actions[position - 1];
            if (action == nullptr) continue;
            const std::string caption = ActionTypeToText(action->ActionType());
            if (action->Disabled()) {
                scheme->LogFmt("(%d) %s: отключено"_cp, position, caption);
                continue;
            }
            scheme->LogFmt("(%d) %s: исполняется"_cp, position, caption);
            ++run;
            if (action->Execute()) {
                scheme->LogFmt("(%d) %s: исполнено"_cp, position, caption);
                continue;
            }
            scheme->LogFmt("(%d) %s: ошибка/отмена"_cp, position, caption);
            if (action->StopOnError()) {
                scheme->LogFmt("(%d) %s: исполнение остановлено"_cp, position, caption);
                break;
            }
        }
    } catch (...) {
        scheme->EndActions();
        scheme->LogFmt("%s: исполнено %d из %d действий"_cp, name, run, total);
        throw;
    }
    scheme->EndActions();
    scheme->LogFmt("%s: исполнено %d из %d действий"_cp, name, run, total);
    // Every action of the list has read the same typed text; now the fields show their live values again.
    for (const Ref<TVelCustomExecItem>& action : actions) {
        if (!action || action->SrcKind() != TSchemeDataSourceKind::skEdit) continue;
        if (auto* const view = dynamic_cast<IValueView*>(action->SrcEdit())) view->ResumeLiveValue();
    }
}

VELMORA_DESCRIBE(TVelOnClickEventExecutor) {}
VELMORA_DESCRIBE(TVelOnMouseDownEventExecutor) {}
VELMORA_DESCRIBE(TVelOnMouseUpEventExecutor) {}
VELMORA_DESCRIBE(TVelOnDownEventExecutor) {}
VELMORA_DESCRIBE(TVelOnUpEventExecutor) {}
VELMORA_DESCRIBE(TVelOnChangedPosEventExecutor) {}
VELMORA_DESCRIBE(TVelOnCheckEventExecutor) {}
VELMORA_DESCRIBE(TVelOnUncheckEventExecutor) {}
VELMORA_DESCRIBE(TVelOnPressEnterEventExecutor) {}
VELMORA_DESCRIBE(TVelOnMenuItemClickEventExecutor) {}

bool TVelOnMenuItemClickEventExecutor::AllowsActionType(TActionType type) const {
    using enum TActionType;
    constexpr TActionTypes kAllowed{atSendValue,       atSendStatus,  atGotoScheme, atShowSchemePopup,
                                    atShowSchemeModal, atCloseScheme, atPassword,   atConfirmation,
                                    atPrintScheme,     atExit,        atRunProgram, atOpenFile};
    return kAllowed.Has(type);
}

void AddEventExecutorHint(TStringList& lines, const TVelCustomEventExecutor* executor, bool withCaption) {
    if (executor == nullptr) return;
    if (executor->GetActionCount() == 0) {
        lines.Add(Format("%s: %s", executor->GetCaption(), "(Нет действий)"_cp));
        return;
    }
    int position = 0;
    for (const TVelCustomExecItem* const action : executor->Actions()) {
        lines.Add(Format("%s, %s %d: %s", executor->GetCaption(), "действие"_cp, ++position,
                         GetActionItemText(action, withCaption)));
    }
}

void NameNewExecutor(TVelCustomEventExecutor& executor) {
    TCustomScheme* const scheme = FindOwnerScheme(&executor);
    if (IsDesignTime() && scheme != nullptr) {
        executor.SetName(scheme->UniqueName(GetClassNamePrefix(executor.Class())));
    }
}

}  // namespace velmora
