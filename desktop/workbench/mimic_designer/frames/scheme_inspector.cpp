#include "desktop/workbench/mimic_designer/frames/scheme_inspector.h"

#include <QMenu>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "desktop/common/messages/message_boxes.h"
#include "desktop/designer/base/design_classes.h"
#include "desktop/designer/editor/component_container.h"
#include "desktop/designer/editor/designer.h"
#include "desktop/mimic/actions/event_executor.h"
#include "desktop/mimic/actions/exec_items.h"
#include "desktop/mimic/elements/context_menu.h"
#include "desktop/mimic/scheme/interfaces.h"
#include "desktop/workbench/iec_editor/declarations/program_watcher.h"
#include "desktop/workbench/mimic_designer/dialogs/exec_items_editor.h"
#include "desktop/workbench/mimic_designer/model/design_scheme.h"
#include "desktop/workbench/mimic_designer/windows/scheme_window.h"
#include "platform/base/collation.h"
#include "platform/base/format.h"
#include "platform/base/scope_exit.h"
#include "platform/base/string_list.h"
#include "platform/controls/services/desktop_services.h"
#include "platform/os/cp1251.h"
#include "platform/ui/qt_values.h"

namespace velmora {
namespace {

constexpr int kContainerRole = Qt::UserRole + 20;
constexpr int kPositionRole = Qt::UserRole + 21;
constexpr int kEventKinds = 20;

struct AddActionRow {
    const char* name;
    TActionType kind;
    std::string_view hint;
    bool inMenu = true;
};

// In the order of the drop-down menu; nullptr rows are separators.
const AddActionRow kAddActions[] = {
    {"eNew_SendPosition", TActionType::atSendPosition, "Установка текущего значения (позиции)"_cp},
    {nullptr, TActionType::atNone, {}},
    {"eNew_SendValue", TActionType::atSendValue, "Установка значения"_cp},
    {"eNew_SendStatus", TActionType::atSendStatus, "Установка или сброс статуса"_cp},
    {nullptr, TActionType::atNone, {}},
    {"eNew_GotoScheme", TActionType::atGotoScheme, "Переход на другую мнемосхему в текущем окне"_cp},
    {"eNew_ShowSchemePopup", TActionType::atShowSchemePopup, "Открытие плавающего окна с мнемосхемой"_cp},
    {"eNew_ShowSchemeModal", TActionType::atShowSchemeModal, "Открытие диалогового окна с мнемосхемой"_cp},
    {"eNew_CloseScheme", TActionType::atCloseScheme, "Закрытие окна мнемосхемы"_cp},
    {"eNew_PrintScheme", TActionType::atPrintScheme, "Печать текущей мнемосхемы"_cp},
    {nullptr, TActionType::atNone, {}},
    {"eNew_Password", TActionType::atPassword,
     "Вывод диалога ввода пароля для подтверждения разрешений пользователя"_cp},
    {"eNew_Confirmation", TActionType::atConfirmation, "Вывод диалога с кнопками Да/Нет для подтверждения действия"_cp},
    {nullptr, TActionType::atNone, {}},
    {"eNew_UserLogon", TActionType::atUserLogon, "Вход пользователя в систему или смена текущего пользователя"_cp},
    {"eNew_UserLogoff", TActionType::atUserLogoff, "Выход пользователя из системы"_cp},
    {"eNew_Exit", TActionType::atExit, "Завершение работы среды исполнения"_cp},
    {nullptr, TActionType::atNone, {}},
    {"eNew_RunProgram", TActionType::atRunProgram, "Запуск указанной программы"_cp},
    {"eNew_OpenFile", TActionType::atOpenFile, "Открытие указанного файла"_cp},
    {"eNew_SendCheckValue", TActionType::atSendCheckValue, "Установка значения для установки состояния \"Отмечено\""_cp,
     false},
    {"eNew_SendUncheckValue", TActionType::atSendUncheckValue,
     "Установка значения для снятия состояния \"Отмечено\""_cp, false},
};

TVelDesigner* AsDesigner(IVelDesigner* designer) {
    return dynamic_cast<TVelDesigner*>(designer);
}

// An action row: the actions at one place of every executor of a container, named by that place, valued by the kind
// of the first, with the published properties of the actions below it. Its "..." opens their parameter dialog once
// the click is over, so that the rebuild after the dialog does not take the row from under its own editor.
class TVelExecItemProperty : public TVelPropertyEditor {
public:
    static constexpr std::string_view kClassName = "TVelExecItemProperty";

    TVelExecItemProperty(TMsComponentEventInspector& inspector, std::vector<TVelCustomExecItem*> actions, int position)
        : TVelPropertyEditor{inspector.Designer(), 0},
          inspector_{inspector},
          actions_{std::move(actions)},
          position_{position} {}

    std::string GetName() const override { return Format("Действие %d"_cp, position_ + 1); }
    std::string GetValue() override { return ActionTypeToText(static_cast<int>(actions_.front()->ActionType())); }
    TPropertyAttributes GetAttributes() override {
        const TPropertyAttributes shown = attrSubProperties | attrMultiSelect | attrReadOnly;
        return IsExecItemKindEditable(actions_.front()) ? shown | attrDialog : shown;
    }
    bool AllEqual() override { return true; }
    bool IsDefaultValue() override { return true; }
    void GetProperties(const TPropertyEditorProc& proc) override {
        const std::vector<TPersistent*> objects{actions_.begin(), actions_.end()};
        GetComponentProperties(objects, Designer(), proc, &inspector_);
    }
    void Edit() override {
        QTimer::singleShot(0, &inspector_, [inspector = &inspector_] { inspector->EditCurrentAction(); });
    }

private:
    TMsComponentEventInspector& inspector_;
    std::vector<TVelCustomExecItem*> actions_;
    int position_;
};

// An event row: the caption of the event of the container's first executor, shown read-only above its action rows.
class TVelExecutorContainerProperty : public TVelPropertyEditor {
public:
    static constexpr std::string_view kClassName = "TVelExecutorContainerProperty";

    TVelExecutorContainerProperty(IVelDesigner* designer, std::string caption)
        : TVelPropertyEditor{designer, 0}, caption_{std::move(caption)} {}

    std::string GetName() const override { return caption_; }
    std::string GetValue() override { return {}; }
    TPropertyAttributes GetAttributes() override {
        return attrSubProperties | attrMultiSelect | attrReadOnly | attrDisplayReadOnly;
    }
    bool AllEqual() override { return true; }
    bool IsDefaultValue() override { return true; }

private:
    std::string caption_;
};

// The container and the place of an action row hold for every row below it.
void MarkRows(QTreeWidgetItem& row, int container, int position) {
    row.setData(0, kContainerRole, container);
    row.setData(0, kPositionRole, position);
    for (int i = 0; i < row.childCount(); ++i) MarkRows(*row.child(i), container, position);
}

}  // namespace

// The event inspector

TMsComponentEventInspector::TMsComponentEventInspector(QWidget* parent) : TVelObjectInspector{parent} {
    emptyText = "Нет действий у выделенного элемента"_cp;
    connect(this, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) {
        // Only the action rows themselves: their properties edit in place.
        if (item != nullptr && item->parent() != nullptr && item->parent()->parent() == nullptr &&
            item == currentItem()) {
            EditCurrentAction();
        }
    });
}

bool TMsComponentEventInspector::EditCurrentAction() {
    TExecutorContainer* const container = CurrentContainer();
    TVelDesigner* const designer = AsDesigner(Designer());
    const TComponentSelection edited = CurrentActions();
    if (edited.empty() || designer == nullptr || designer->IsSourceReadOnly()) return false;
    const std::vector<TObject*> actions{edited.begin(), edited.end()};
    if (!IsExecItemKindEditable(actions.front())) return false;
    TVelCustomExecItem* const first = static_cast<TVelCustomExecItem*>(actions.front());
    const int eventKind = container->eventKind;
    // The actions themselves: an element's own text leaves out what it holds.
    const std::unique_ptr<TVelDesignerUndoData> undo = designer->MakeChangeUndoData(edited);
    bool confirmed = false;
    busy_ = true;
    try {
        confirmed = EditExecItems(actions, DesignSchemeOf(first));
    } catch (...) {
        busy_ = false;
        throw;
    }
    busy_ = false;
    if (!confirmed) return false;
    if (undo) designer->StoreUndoData(*undo);
    Rebuild();
    designer->Modified();
    for (std::size_t i = 0; i < containers_.size(); ++i) {
        if (containers_[i].eventKind == eventKind) MakeCurrent(first, static_cast<int>(i));
    }
    return true;
}

TComponentSelection TMsComponentEventInspector::CurrentActions() {
    TComponentSelection actions;
    TExecutorContainer* const container = CurrentContainer();
    const int position = CurrentPosition();
    if (container == nullptr || position < 0) return actions;
    for (TVelCustomEventExecutor* const executor : container->executors)
        actions.push_back(&executor->GetAction(position));
    return actions;
}

std::unique_ptr<TVelDesignerUndoData> TMsComponentEventInspector::MakeWriteUndoData(IVelDesigner& designer,
                                                                                    const TVelPropertyEditor& editor) {
    // The editor's own objects when they are the actions; else those of the row it sits in, as for a parameter
    // nested in one of an action's own objects.
    TComponentSelection actions;
    for (const TPropEntry& entry : editor.Entries()) {
        auto* const action = dynamic_cast<TVelCustomExecItem*>(entry.instance);
        if (action == nullptr) {
            actions.clear();
            break;
        }
        actions.push_back(action);
    }
    if (actions.empty()) actions = CurrentActions();
    return actions.empty() ? designer.MakeSelectionUndoData() : designer.MakeChangeUndoData(actions);
}

void TMsComponentEventInspector::Rebuild() {
    if (busy_ || RebuildLocked()) return;
    BuildContainers();
    TVelObjectInspector::Rebuild();
}

void TMsComponentEventInspector::BuildContainers() {
    containers_.clear();
    TComponentSelection selection;
    if (Designer() != nullptr) Designer()->GetSelectionTo(selection);
    std::vector<IEventExecutorOwner*> owners;
    for (TComponent* const component : selection) {
        auto* const owner = dynamic_cast<IEventExecutorOwner*>(component);
        if (owner == nullptr || owner->GetEventExecutorCount() == 0) return;
        owners.push_back(owner);
    }
    if (owners.empty()) return;
    for (int kind = 0; kind < kEventKinds; ++kind) {
        TExecutorContainer container{.eventKind = static_cast<std::uint8_t>(kind)};
        for (IEventExecutorOwner* const owner : owners) {
            if (TVelCustomEventExecutor* const executor = owner->GetEventExecutor(static_cast<std::uint8_t>(kind)))
                container.executors.push_back(executor);
        }
        if (container.executors.size() != owners.size()) continue;
        // Shown only when the lists of actions are alike: the same length and, place by place, the same kinds.
        const TVelCustomEventExecutor& first = *container.executors.front();
        const bool alike = std::ranges::all_of(container.executors, [&](const TVelCustomEventExecutor* other) {
            if (other->GetActionCount() != first.GetActionCount()) return false;
            for (int i = 0; i < first.GetActionCount(); ++i) {
                if (other->GetAction(i).ActionType() != first.GetAction(i).ActionType()) return false;
            }
            return true;
        });
        if (alike) containers_.push_back(std::move(container));
    }
}

void TMsComponentEventInspector::FillProperties() {
    for (std::size_t index = 0; index < containers_.size(); ++index) {
        const TExecutorContainer& container = containers_[index];
        QTreeWidgetItem* const heading = AddPropertyNode(
            std::make_unique<TVelExecutorContainerProperty>(Designer(), container.executors.front()->GetCaption()));
        heading->setData(0, kContainerRole, static_cast<int>(index));
        heading->setData(0, kPositionRole, -1);
        const TVelCustomEventExecutor& first = *container.executors.front();
        for (int position = 0; position < first.GetActionCount(); ++position) {
            std::vector<TVelCustomExecItem*> actions;
            for (TVelCustomEventExecutor* const executor : container.executors)
                actions.push_back(&executor->GetAction(position));
            QTreeWidgetItem* const row =
                AddPropertyNode(std::make_unique<TVelExecItemProperty>(*this, std::move(actions), position), heading);
            AddSubProperties(*row);
            MarkRows(*row, static_cast<int>(index), position);
        }
        heading->setExpanded(true);
    }
    // No event is current: a new action goes to the event that the engineer picks.
    setCurrentItem(nullptr);
}

TExecutorContainer* TMsComponentEventInspector::CurrentContainer() {
    const QTreeWidgetItem* const row = currentItem();
    if (row == nullptr || !row->data(0, kContainerRole).isValid()) return nullptr;
    const auto index = static_cast<std::size_t>(row->data(0, kContainerRole).toInt());
    return index < containers_.size() ? &containers_[index] : nullptr;
}

int TMsComponentEventInspector::CurrentPosition() {
    const QTreeWidgetItem* const row = currentItem();
    TExecutorContainer* const container = CurrentContainer();
    if (row == nullptr || container == nullptr) return -1;
    const int position = row->data(0, kPositionRole).toInt();
    return position < container->executors.front()->GetActionCount() ? position : -1;
}

TVelCustomExecItem* TMsComponentEventInspector::CurrentAction() {
    const int position = CurrentPosition();
    return position < 0 ? nullptr : &CurrentContainer()->executors.front()->GetAction(position);
}

bool TMsComponentEventInspector::AllowsKind(TActionType kind) {
    TExecutorContainer* const container = CurrentContainer();
    return container != nullptr && std::ranges::all_of(container->executors, [&](TVelCustomEventExecutor* executor) {
               return executor->AllowsActionType(kind);
           });
}

void TMsComponentEventInspector::MakeCurrent(const TVelCustomExecItem* action, int container) {
    for (int top = 0; top < topLevelItemCount(); ++top) {
        QTreeWidgetItem* const heading = topLevelItem(top);
        if (heading->data(0, kContainerRole).toInt() != container) continue;
        setCurrentItem(heading);
        if (action == nullptr) return;
        for (int i = 0; i < heading->childCount(); ++i) {
            const int position = heading->child(i)->data(0, kPositionRole).toInt();
            if (&containers_[static_cast<std::size_t>(container)].executors.front()->GetAction(position) == action) {
                setCurrentItem(heading->child(i));
                return;
            }
        }
    }
}

void TMsComponentEventInspector::AddAction(TActionType kind) {
    TExecutorContainer* const container = CurrentContainer();
    TVelDesigner* const designer = AsDesigner(Designer());
    if (container == nullptr || designer == nullptr || designer->IsSourceReadOnly()) return;
    std::vector<std::pair<TVelCustomEventExecutor*, TVelCustomExecItem*>> added;
    for (TVelCustomEventExecutor* const executor : container->executors) {
        TVelCustomExecItem& action = executor->GetAction(executor->AddAction(kind));
        action.SetName(designer->UniqueName(GetClassNamePrefix(action.Class())));
        added.emplace_back(executor, &action);
    }
    TVelCustomExecItem* const first = added.front().second;
    const int eventKind = container->eventKind;
    const auto showCurrent = [&](const TVelCustomExecItem* action) {
        Rebuild();
        for (std::size_t i = 0; i < containers_.size(); ++i) {
            if (containers_[i].eventKind == eventKind) MakeCurrent(action, static_cast<int>(i));
        }
    };
    showCurrent(first);
    TComponentSelection inserted;
    for (const auto& [executor, action] : added) inserted.push_back(action);
    designer->DoComponentEvent(*first, static_cast<int>(TComponentEventCode::Created));
    designer->Modified();
    // The first element's new action gets its parameters at once; the others keep their defaults, and so does the
    // first when the dialog is cancelled: the insertion stands either way. One step takes back every action just
    // added, as the dialog left them.
    const auto saveUndo = [&] { designer->SaveUndo(DesignerUndoKind::Inserted, inserted); };
    bool confirmed = false;
    if (IsExecItemKindEditable(first)) {
        busy_ = true;
        const ScopeExit idle{[this] { busy_ = false; }};
        try {
            confirmed = EditExecItem(*first, DesignSchemeOf(first));
        } catch (...) {
            saveUndo();
            throw;
        }
    }
    saveUndo();
    if (confirmed) designer->Modified();
    showCurrent(first);
}

void TMsComponentEventInspector::DeleteAction() {
    TExecutorContainer* const container = CurrentContainer();
    TVelCustomExecItem* const action = CurrentAction();
    TVelDesigner* const designer = AsDesigner(Designer());
    if (container == nullptr || action == nullptr || designer == nullptr) return;
    std::string reason;
    if (!designer->CanDeleteComponent(*action, reason)) {
        ShowWarningMsg(reason);
        return;
    }
    TStringList names;
    names.Add(action->Name());
    const TVelCustomEventExecutor& first = *container->executors.front();
    const int position = first.IndexOfAction(action);
    const TVelCustomExecItem* neighbour = position + 1 < first.GetActionCount() ? &first.GetAction(position + 1)
                                          : position > 0                        ? &first.GetAction(position - 1)
                                                                                : nullptr;
    const int eventKind = container->eventKind;
    designer->SaveComponentUndo(DesignerUndoKind::Deleted, *action);
    for (TVelCustomEventExecutor* const executor : container->executors) {
        if (executor->IndexOfAction(action) >= 0) {
            executor->RemoveAction(*action);
            break;
        }
    }
    // A template's window passes the deleted name on, so that its dependent schemes lose the action too.
    if (designer->OnComponentEvent)
        designer->OnComponentEvent(*designer, nullptr, &names, TComponentEventCode::Deleted);
    designer->Modified();
    Rebuild();
    for (std::size_t i = 0; i < containers_.size(); ++i) {
        if (containers_[i].eventKind == eventKind) MakeCurrent(neighbour, static_cast<int>(i));
    }
}

bool TMsComponentEventInspector::CanMove(bool down) {
    const int position = CurrentPosition();
    if (position < 0) return false;
    return down ? position + 1 < CurrentContainer()->executors.front()->GetActionCount() : position > 0;
}

void TMsComponentEventInspector::MoveAction(bool down) {
    if (!CanMove(down)) return;
    TExecutorContainer* const container = CurrentContainer();
    TVelDesigner* const designer = AsDesigner(Designer());
    const int position = CurrentPosition();
    const int other = down ? position + 1 : position - 1;
    TVelCustomExecItem* const moved = CurrentAction();
    const int eventKind = container->eventKind;
    for (TVelCustomEventExecutor* const executor : container->executors) executor->MoveAction(position, other);
    Rebuild();
    for (std::size_t i = 0; i < containers_.size(); ++i) {
        if (containers_[i].eventKind == eventKind) MakeCurrent(moved, static_cast<int>(i));
    }
    if (designer != nullptr) designer->Modified();
}

// The object inspector frame

TfrObjectInspectorScheme::TfrObjectInspectorScheme(QWidget* parent)
    : TfrObjectInspector{parent},
      properties_{new TMsComponentObjectInspector},
      events_{new TMsComponentEventInspector},
      new_{new Action{this, "&Добавить действие"_cp,
                      "Добавить действие|Добавление нового действия для выделенного события"_cp}},
      delete_{new Action{this, "&Удалить действие"_cp, "Удалить действие|Удаление выделенное действие"_cp}},
      up_{new Action{this, "В&верх"_cp, "Вверх|Выполнять выбранное действие раньше"_cp}},
      down_{new Action{this, "В&низ"_cp, "Вниз|Выполнять выбранное действие позже"_cp}} {
    setObjectName("SchemeInspector");
    properties_->setObjectName("PropertyInspector");
    properties_->emptyText = "Нет выделенного элемента"_cp;
    events_->setObjectName("EventInspector");
    PropertiesPage().layout()->addWidget(properties_);
    ActionsPage().layout()->addWidget(events_);
    auto* const bar = ActionsPage().findChild<QToolBar*>("TBXToolbar1");
    auto* const menu = new QMenu{this};
    for (const AddActionRow& row : kAddActions) {
        if (row.name == nullptr) {
            menu->addSeparator();
            continue;
        }
        auto* const action = new Action{this, ActionTypeToText(static_cast<int>(row.kind)), row.hint};
        action->setObjectName(row.name);
        const TActionType kind = row.kind;
        action->OnExecute = [this, kind] { events_->AddAction(kind); };
        action->OnUpdate = [this, kind](Action& self) { self.setVisible(events_->AllowsKind(kind)); };
        if (row.inMenu) menu->addAction(action);
        addActions_.push_back(action);
    }
    auto* const properties = new Action{this, "Сво&йства"_cp, "Свойства|Отображение таблицы свойств элементов"_cp};
    auto* const eventsPage = new Action{this, "&События и действия"_cp,
                                        "События и действия|Отображение таблицы событий и действий элементов"_cp};
    properties->setObjectName("aProperties");
    eventsPage->setObjectName("aEvents");
    properties->OnExecute = [this] { PageControl().setCurrentIndex(0); };
    eventsPage->OnExecute = [this] { PageControl().setCurrentIndex(1); };
    properties->OnUpdate = [this](Action& self) { self.setChecked(PageControl().currentIndex() == 0); };
    eventsPage->OnUpdate = [this](Action& self) { self.setChecked(PageControl().currentIndex() == 1); };
    for (Action* const page : {properties, eventsPage}) page->setCheckable(true);
    new_->OnExecute = [] {};
    new_->setMenu(menu);
    delete_->OnExecute = [this] { events_->DeleteAction(); };
    up_->OnExecute = [this] { events_->MoveAction(false); };
    down_->OnExecute = [this] { events_->MoveAction(true); };
    // The action commands belong to the actions page, the sort order to the properties page.
    const auto onActionsPage = [this] { return PageControl().currentIndex() == 1; };
    new_->OnUpdate = [this, onActionsPage](Action& self) {
        self.setVisible(onActionsPage());
        self.setEnabled(events_->CurrentContainer() != nullptr);
    };
    delete_->OnUpdate = [this, onActionsPage](Action& self) {
        self.setVisible(onActionsPage());
        self.setEnabled(events_->CurrentAction() != nullptr);
    };
    up_->OnUpdate = [this, onActionsPage](Action& self) {
        self.setVisible(onActionsPage());
        self.setEnabled(events_->CanMove(false));
    };
    down_->OnUpdate = [this, onActionsPage](Action& self) {
        self.setVisible(onActionsPage());
        self.setEnabled(events_->CanMove(true));
    };
    aProps_Sort().OnUpdate = [onActionsPage](Action& self) { self.setVisible(!onActionsPage()); };
    if (bar != nullptr) {
        bar->addAction(new_);
        if (auto* const button = dynamic_cast<QToolButton*>(bar->widgetForAction(new_)))
            button->setPopupMode(QToolButton::InstantPopup);
        bar->addAction(delete_);
        bar->addAction(up_);
        bar->addAction(down_);
    }
    connect(events_, &QTreeWidget::currentItemChanged, this, [] { RequestActionUpdate(); });
    link_.Channel = kShellChannel;
    link_.OnNotify = [this](DesignEvent code, const TDesignNotifyRec& data) { Notify(code, data); };
    GetNotifyCenter().AddLink(link_);
}

TfrObjectInspectorScheme::~TfrObjectInspectorScheme() {
    GetNotifyCenter().RemoveLink(link_);
    properties_->SetDesigner(nullptr);
    events_->SetDesigner(nullptr);
}

void TfrObjectInspectorScheme::FillPopup(QMenu& menu) {
    menu.addAction(new_);
    menu.addAction(delete_);
    menu.addSeparator();
    menu.addAction(up_);
    menu.addAction(down_);
    menu.addSeparator();
}

IPropertyInspector* TfrObjectInspectorScheme::GetInspector() {
    if (PageControl().currentIndex() == 0) return properties_;
    if (PageControl().currentIndex() == 1) return events_;
    return nullptr;
}

void TfrObjectInspectorScheme::SetEditor(QWidget* editor) {
    auto* const window = dynamic_cast<TfmCustomSchemeDesigner*>(editor);
    editor_ = window;
    SetDesigner(window != nullptr ? &window->Designer() : nullptr);
}

void TfrObjectInspectorScheme::SetDesigner(TVelDesigner* designer) {
    designer_ = designer;
    if (designer == nullptr) editor_ = nullptr;
    properties_->SetDesigner(designer);
    events_->SetDesigner(designer);
    FillObjectList();
    FillSelection();
}

void TfrObjectInspectorScheme::FillObjectList() {
    const auto contextMenu = [](TComponent& component) { return dynamic_cast<TMsContextMenu*>(&component) != nullptr; };
    TComponentSelection objects = OfferedObjects(designer_, contextMenu);
    if (FillObjectBox(objects)) properties_->AssignComponents(objects);
}

void TfrObjectInspectorScheme::FillSelection() {
    const TComponentSelection selection = SelectedObjects(designer_);
    properties_->UpdateComponents(selection);
    properties_->Rebuild();
    events_->Rebuild();
    SyncObjectCombo(TObjectList{selection.begin(), selection.end()});
    RequestActionUpdate();
}

void TfrObjectInspectorScheme::SetSelection(const TObjectList& list) {
    if (designer_ != nullptr) SelectInDesigner(*designer_, ComponentsOf(list));
}

void TfrObjectInspectorScheme::SelectionChanged() {
    NotifyDesignEvent(kEveryChannel, DesignEvent::ShowSelection, nullptr, designer_);
}

void TfrObjectInspectorScheme::ShowObjects(const TObjectList& list, bool select) {
    const TComponentSelection components = ComponentsOf(list);
    if (select) {
        properties_->UpdateComponents(components);
        events_->Rebuild();
    } else {
        properties_->AssignComponents(components);
    }
}

void TfrObjectInspectorScheme::RefreshValues() {
    properties_->RefreshValues();
    events_->RefreshValues();
}

void TfrObjectInspectorScheme::Notify(DesignEvent code, const TDesignNotifyRec& data) {
    const bool ours = designer_ != nullptr && data.designer == designer_;
    switch (code) {
        case DesignEvent::Modified:
            if (ours) RefreshValues();
            break;
        case DesignEvent::SelectionChanged:
            if (!ours) break;
            FillObjectList();
            FillSelection();
            break;
        case DesignEvent::ElementEdited:
            if (designer_ != nullptr && data.component.Get() == designer_->Root()) properties_->RefreshKeepPath();
            break;
        case DesignEvent::DesignerActivated: {
            TfmCustomSchemeDesigner* const window = TfmCustomSchemeDesigner::OfDesigner(data.designer);
            editor_ = window;
            SetDesigner(window != nullptr ? &window->Designer() : nullptr);
            break;
        }
        default: break;
    }
}

// The variable inspector

TfrObjectInspectorSchemeActionVar::TfrObjectInspectorSchemeActionVar(QWidget* parent)
    : TfrObjectInspector{parent}, grid_{new TGlobalActionObjectInspector}, watcher_{NewOwned<TProgramWatcher>()} {
    // The shown variable goes with its scheme: the grid lets go of it first.
    watcher_->onRemove = [this](TComponent& component) {
        if (&component != scheme_.Get()) return;
        scheme_ = nullptr;
        Show(nullptr);
    };
    setObjectName("SchemeVarInspector");
    grid_->emptyText = "Нет выделенного действия"_cp;
    PropertiesPage().layout()->addWidget(grid_);
    PageControl().setTabVisible(1, false);
    link_.Channel = kShellChannel;
    link_.OnNotify = [this](DesignEvent code, const TDesignNotifyRec& data) {
        const bool own = scheme_ && data.component.Get() == scheme_.Get();
        if (code == DesignEvent::Modified && own) RefreshValues();
        if (code == DesignEvent::VariableSelected && own) Show(dynamic_cast<TComponent*>(data.sender));
        if (code == DesignEvent::DesignerActivated) AttachDesignScheme(data.component.Get(), data.designer);
    };
    GetNotifyCenter().AddLink(link_);
}

TfrObjectInspectorSchemeActionVar::~TfrObjectInspectorSchemeActionVar() {
    GetNotifyCenter().RemoveLink(link_);
    if (TDesignScheme* const scheme = scheme_.Get()) scheme->RemoveFreeNotification(*watcher_);
    grid_->SetDesigner(nullptr);
}

void TfrObjectInspectorSchemeActionVar::SetDesigner(TVelDesigner* designer) {
    grid_->SetDesigner(designer);
}

void TfrObjectInspectorSchemeActionVar::AttachDesignScheme(TComponent* scheme, IVelDesigner* designer) {
    auto* const design = dynamic_cast<TDesignScheme*>(scheme);
    if (design != scheme_.Get()) {
        if (TDesignScheme* const old = scheme_.Get()) old->RemoveFreeNotification(*watcher_);
        if (design != nullptr) design->FreeNotification(*watcher_);
        scheme_ = design;
    }
    if (!scheme_) Show(nullptr);
    SetDesigner(AsDesigner(designer));
}

void TfrObjectInspectorSchemeActionVar::Show(TComponent* variable) {
    TComponentSelection list;
    if (variable != nullptr) list.push_back(variable);
    grid_->UpdateComponents(list);
    grid_->Rebuild();
    QComboBox& combo = cbObjects();
    const QSignalBlocker quiet{combo};
    combo.clear();
    if (variable != nullptr)
        combo.addItem(ToQt(variable->Name()), QVariant::fromValue(static_cast<void*>(static_cast<TObject*>(variable))));
    SyncObjectCombo(TObjectList{list.begin(), list.end()});
}

}  // namespace velmora
