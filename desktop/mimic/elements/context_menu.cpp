#include "desktop/mimic/elements/context_menu.h"

#include "desktop/mimic/scheme/run_mode.h"
#include "desktop/mimic/scheme/scheme.h"
#include "platform/base/guid.h"
#include "platform/base/string_list.h"
#include "platform/components/class_builder.h"
#include "platform/controls/services/message_box.h"
#include "platform/os/cp1251.h"

namespace velmora {
namespace {

TPoint lastClickPoint;

}  // namespace

TPoint LastClickPoint() {
    return lastClickPoint;
}

void SetLastClickPoint(TPoint point) {
    lastClickPoint = point;
}

VELMORA_DESCRIBE(TMsMenuItem) {
    c.Property("Default", &TMsMenuItem::Default, &TMsMenuItem::SetDefault).Default(false);
    c.Object("EnableConditions", &TMsMenuItem::EnableConditions, &TMsMenuItem::SetEnableConditions);
    // The executor is a streamed child of the menu: the item stores only its name.
    c.Object("ExecItems", &TMsMenuItem::ExecItems).Stored(false);
    c.Property("ExecItemsName", &TMsMenuItem::ExecItemsName, &TMsMenuItem::SetExecItemsName);
    c.Property("Text", &TMsMenuItem::Text, &TMsMenuItem::SetText);
}

TMsCustomPopupMenu* TMsMenuItem::Menu() const {
    return Collection() != nullptr ? dynamic_cast<TMsCustomPopupMenu*>(Collection()->Owner()) : nullptr;
}

void TMsMenuItem::Init() {
    if (TMsCustomPopupMenu* const menu = Menu()) enableConditions_.SetOwner(menu);
}

void TMsMenuItem::SetDefault(bool value) {
    if (value && Collection() != nullptr) {
        auto& items = static_cast<TMsMenuItems&>(*Collection());
        for (TMsMenuItem& item : items.Items()) item.default_ = false;
    }
    default_ = value;
}

void TMsMenuItem::SetExecItemsName(std::string_view name) {
    TMsCustomPopupMenu* const menu = Menu();
    if (menu != nullptr && menu->IsLoading()) {
        pendingExecutorName = name;
        return;
    }
    if (EqualsNoCase(name, ExecItemsName())) return;
    if (execItems_) execItems_->Free();
    execItems_ = nullptr;
    if (menu == nullptr) return;
    for (TComponent* const component : menu->Components()) {
        auto* const executor = dynamic_cast<TVelOnMenuItemClickEventExecutor*>(component);
        if (executor != nullptr && EqualsNoCase(executor->Name(), name)) execItems_ = executor;
    }
}

void TMsMenuItem::CreateExecutor() {
    TMsCustomPopupMenu* const menu = Menu();
    if (menu == nullptr) return;
    auto* const executor = New<TVelOnMenuItemClickEventExecutor>(menu);
    executor->SetName(CreateGUIDIdent());
    execItems_ = executor;
}

void TMsMenuItem::Clear() {
    text_.clear();
    default_ = false;
    if (execItems_) execItems_->Free();
    execItems_ = nullptr;
    enableConditions_.Reset();
}

void TMsMenuItem::Assign(const TPersistent& source) {
    const auto* const other = dynamic_cast<const TMsMenuItem*>(&source);
    if (other == nullptr) return Inherited::Assign(source);
    if (other == this) return;
    Clear();
    text_ = other->text_;
    default_ = other->default_;
    CreateExecutor();
    if (execItems_ && other->execItems_) execItems_->Assign(*other->execItems_);
    enableConditions_.Assign(other->enableConditions_);
}

bool TMsMenuItem::IsEnabled() {
    const bool conditionBroken = enableConditions_.ConfigError();
    if (conditionBroken && enableConditions_.DisableOwnerOnConfigError()) return false;
    TVelOnMenuItemClickEventExecutor* const executor = execItems_;
    if (executor != nullptr && executor->DisabledByConfig()) return false;
    if (executor == nullptr || executor->Disabled() || !executor->DisablesOwner()) {
        return conditionBroken || enableConditions_.IsEnabled();
    }
    return false;
}

VELMORA_DESCRIBE(TMsMenuItems) {
    c.Property("MenuItemCount", &TMsMenuItems::MenuItemCount, &TMsMenuItems::SetMenuItemCount).Stored(false);
}

TMsMenuItem& TMsMenuItems::AddItem() {
    TMsMenuItem& item = Add();
    for (int number = 1;; ++number) {
        const std::string caption = Format("Команда%d"_cp, number);
        bool taken = false;
        for (const TMsMenuItem& other : Items())
            taken = taken || (&other != &item && EqualsNoCase(other.Text(), caption));
        if (taken) continue;
        item.SetText(caption);
        return item;
    }
}

void TMsMenuItems::SetMenuItemCount(int count) {
    BeginUpdate();
    while (Count() > count && Count() > 0) {
        TMsMenuItem& last = (*this)[Count() - 1];
        last.Clear();
        Delete(Count() - 1);
    }
    while (Count() < count) AddItem();
    EndUpdate();
}

void TMsMenuItems::Added(TCollectionItem& item) {
    auto* const menu = dynamic_cast<TMsCustomPopupMenu*>(Owner());
    if (menu != nullptr && !menu->IsLoading()) static_cast<TMsMenuItem&>(item).CreateExecutor();
}

VELMORA_DESCRIBE(TMsCustomPopupMenu) {}

VELMORA_DESCRIBE(TMsContextMenu) {
    c.Object("Items", &TMsContextMenu::Items, &TMsContextMenu::SetItems);
}

void TMsCustomPopupMenu::SetItems(const TMsMenuItems& items) {
    if (!IsLoading()) items_.Assign(items);
}

bool TMsCustomPopupMenu::HasDefaultItem() const {
    for (const TMsMenuItem& item : items_.Items()) {
        if (item.Default()) return true;
    }
    return false;
}

void TMsCustomPopupMenu::PrepareItems() {
    for (TMsMenuItem& item : items_.Items()) {
        if (item.ExecItems() != nullptr) item.ExecItems()->Prepare();
    }
}

void TMsCustomPopupMenu::ExecuteDefault(int x, int y) {
    if (!IsRunTime()) return;
    for (TMsMenuItem& item : items_.Items()) {
        if (!item.Default()) continue;
        TVelOnMenuItemClickEventExecutor* const executor = item.ExecItems();
        if (executor == nullptr) return;
        executor->Prepare();
        // The same rule as the menu's entry: a command that the menu would show disabled does not run.
        if (!item.IsEnabled() || executor->Disabled()) return;
        SetLastClickPoint({x, y});
        executor->Execute();
        return;
    }
}

TMenuItems TMsCustomPopupMenu::Entries() {
    PrepareItems();
    TMenuItems entries;
    for (TMsMenuItem& item : items_.Items()) {
        if (item.IsSeparator()) {
            entries.push_back(TMenuItem::Separator());
            continue;
        }
        // The click comes once the menu has closed, when the command may have gone.
        Ref<TVelOnMenuItemClickEventExecutor> executor{item.ExecItems()};
        entries.push_back({.caption = item.Text(),
                           .onClick =
                               [executor] {
                                   if (executor && !executor->Disabled()) executor->Execute();
                               },
                           .enabled = item.IsEnabled(),
                           .isDefault = item.Default()});
    }
    return entries;
}

bool ShowSchemeMenu(TMsCustomPopupMenu& menu) {
    try {
        ShowPopupMenu(menu.Entries(), LastClickPoint());
        return true;
    } catch (const std::exception& error) {
        ShowMessageBox(
            {.text = Format("Ошибка показа контекстного меню. %s"_cp, error.what()), .icon = TMessageIcon::Error});
        return false;
    }
}

bool TMsCustomPopupMenu::Popup(TComponent& sender, int x, int y) {
    if (!IsRunTime()) return false;
    TCustomScheme* const scheme = FindOwnerScheme(&sender);
    if (scheme == nullptr) return false;
    SetLastClickPoint({x, y});
    return scheme->ShowPopupMenu(*this);
}

template <class Notice>
void TMsCustomPopupMenu::ToExecutors(Notice notice) {
    for (TComponent* const component : TComponentList{Components()}) {
        if (auto* const executor = dynamic_cast<TVelOnMenuItemClickEventExecutor*>(component)) notice(*executor);
    }
}

void TMsCustomPopupMenu::VarDeleted(std::string_view name) {
    ToExecutors([&](TVelCustomEventExecutor& executor) { executor.VarDeleted(name); });
    for (TMsMenuItem& item : items_.Items()) item.EnableConditions().VarDeleted(name);
}

void TMsCustomPopupMenu::VarsDeleted(const TStringList& names) {
    ToExecutors([&](TVelCustomEventExecutor& executor) { executor.VarsDeleted(names); });
    for (TMsMenuItem& item : items_.Items()) item.EnableConditions().VarsDeleted(names);
}

void TMsCustomPopupMenu::VarRenamed(std::string_view oldName, std::string_view newName) {
    ToExecutors([&](TVelCustomEventExecutor& executor) { executor.VarRenamed(oldName, newName); });
    for (TMsMenuItem& item : items_.Items()) item.EnableConditions().VarRenamed(oldName, newName);
}

void TMsCustomPopupMenu::RemapPointIds(const TStringList& map) {
    for (TMsMenuItem& item : items_.Items()) item.EnableConditions().RemapPointIds(map);
}

void TMsCustomPopupMenu::Prepare() {
    for (TMsMenuItem& item : items_.Items()) item.EnableConditions().Prepare();
}

void TMsCustomPopupMenu::AddHint(TStringList& lines) {
    if (!IsDesignTime()) return;
    lines.Add(Format("%s: %s", "Контекстное меню"_cp, Name()));
    for (TMsMenuItem& item : items_.Items()) {
        if (item.ExecItems() == nullptr) continue;
        int number = 0;
        for (const TVelCustomExecItem* const action : item.ExecItems()->Actions()) {
            lines.Add(
                Format("Команда \"%s\", действие %d: %s"_cp, item.Text(), ++number, GetActionItemText(action, true)));
        }
    }
}

bool TMsCustomPopupMenu::GetParam(std::any& value, TElementParamKinds kind) {
    if (kind != param_kind::kMenuEditor) return false;
    value = static_cast<TMsCustomPopupMenu*>(this);
    return true;
}

void TMsCustomPopupMenu::GetChildren(TComponentList& children, const TComponent*) {
    children.insert(children.end(), Components().begin(), Components().end());
}

void TMsCustomPopupMenu::Loaded() {
    Inherited::Loaded();
    ResolveExecutors();
}

void TMsCustomPopupMenu::ResolveExecutors() {
    for (TComponent* const component : TComponentList{Components()}) {
        auto* const executor = dynamic_cast<TVelOnMenuItemClickEventExecutor*>(component);
        if (executor == nullptr) continue;
        for (TMsMenuItem& item : items_.Items()) {
            if (item.pendingExecutorName.empty() || !EqualsNoCase(item.pendingExecutorName, executor->Name())) continue;
            item.pendingExecutorName.clear();
            if (item.ExecItems() != nullptr && item.ExecItems() != executor) item.ExecItems()->Free();
            item.SetExecItems(executor);
        }
    }
    for (TMsMenuItem& item : items_.Items()) {
        if (item.ExecItems() == nullptr) item.CreateExecutor();
    }
}

TMsContextMenuElementItem::TMsContextMenuElementItem() {
    SetCaption("Контекстное меню"_cp);
    kind = TElementItemKind::Element;
    elementType = 100;
    elementClass = &TMsContextMenu::StaticClass();
    creationKind = TCreationKind::DragRect;
}

bool HasUsableMenu(const TContextMenu* menu) {
    auto* const scheme = dynamic_cast<TMsCustomPopupMenu*>(const_cast<TContextMenu*>(menu));
    if (scheme == nullptr) return false;
    for (TMsMenuItem& item : scheme->Items().Items()) {
        if (!item.IsSeparator() && item.ExecItems() != nullptr && item.ExecItems()->GetActionCount() > 0) return true;
    }
    return false;
}

}  // namespace velmora
