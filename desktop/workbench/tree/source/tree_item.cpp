#include "desktop/workbench/tree/source/tree_item.h"

#include <algorithm>

#include "desktop/workbench/server/server_module.h"
#include "desktop/workbench/tree/source/top_items.h"
#include "desktop/workbench/tree/source/tree_source.h"
#include "platform/base/exception.h"
#include "platform/base/scope_exit.h"
#include "platform/base/wait_cursor.h"
#include "platform/components/class_builder.h"
#include "platform/remote/errors.h"
#include "platform/remote/net/hosts.h"

namespace velmora {

VELMORA_DESCRIBE(TWorkbenchTreeItem) {}
VELMORA_DESCRIBE(TWorkbenchListItem) {}

// Context questions go up the tree until an item of the kind answers.

TWorkbenchTreeItem* TWorkbenchTreeItem::ParentWorkbenchItem() const {
    TDataTreeItem* const parent = ParentItem();
    return parent != nullptr && parent->Class().InheritsFrom(StaticClass()) ? static_cast<TWorkbenchTreeItem*>(parent)
                                                                            : nullptr;
}

TWorkbenchTreeItem* TWorkbenchTreeItem::GetAggrItem() {
    TWorkbenchTreeItem* const parent = ParentWorkbenchItem();
    return parent != nullptr ? parent->GetAggrItem() : nullptr;
}

TWorkbenchTreeItem* TWorkbenchTreeItem::GetNodeItem() {
    TWorkbenchTreeItem* const parent = ParentWorkbenchItem();
    return parent != nullptr ? parent->GetNodeItem() : nullptr;
}

TProjectItem* TWorkbenchTreeItem::GetProjectItem() {
    TWorkbenchTreeItem* const parent = ParentWorkbenchItem();
    return parent != nullptr ? parent->GetProjectItem() : nullptr;
}

std::string TWorkbenchTreeItem::GetProjectGUID() const {
    const TWorkbenchTreeItem* const parent = ParentWorkbenchItem();
    return parent != nullptr ? parent->GetProjectGUID() : std::string{};
}

std::string TWorkbenchTreeItem::GetProjectName() const {
    const TWorkbenchTreeItem* const parent = ParentWorkbenchItem();
    return parent != nullptr ? parent->GetProjectName() : std::string{};
}

std::string TWorkbenchTreeItem::GetServerDisplayName() const {
    if (const TServerItem* const server = const_cast<TWorkbenchTreeItem*>(this)->GetServerItem()) {
        return server->GetDisplayName();
    }
    return DisplayHostName(GetServerName());
}

TServerItem* TWorkbenchTreeItem::GetServerItem() {
    TWorkbenchTreeItem* const parent = ParentWorkbenchItem();
    return parent != nullptr ? parent->GetServerItem() : nullptr;
}

TVelServerModule* TWorkbenchTreeItem::GetServerModule() {
    TWorkbenchTreeItem* const parent = ParentWorkbenchItem();
    return parent != nullptr ? parent->GetServerModule() : nullptr;
}

std::string TWorkbenchTreeItem::GetServerName() const {
    const TWorkbenchTreeItem* const parent = ParentWorkbenchItem();
    return parent != nullptr ? parent->GetServerName() : std::string{};
}

int TWorkbenchTreeItem::ShownItemsCount() const {
    if (TDataTreeItem::GetItemsCount() < 0) return -1;
    return static_cast<int>(
        std::ranges::count_if(Items(), [](const TDataTreeItem* const child) { return child->GetVisible(); }));
}

bool TWorkbenchTreeItem::IsAutoLoad() const {
    return !Error() && TDataTreeItem::IsAutoLoad();
}

TWorkbenchTreeSource* TWorkbenchTreeItem::GetTreeSource() const {
    return dynamic_cast<TWorkbenchTreeSource*>(GetItemSource());
}

namespace {

constexpr std::string_view kNoServerText = "Нет соединения с сервером проектов"_cp;

}  // namespace

TVelServerModule& TWorkbenchTreeItem::ServerModule() {
    TVelServerModule* const module = GetServerModule();
    if (module == nullptr) throw Exception{std::string{kNoServerText}};
    return *module;
}

TVelServerModule* TWorkbenchTreeItem::ConnectedServerModule() {
    TVelServerModule* const module = GetServerModule();
    return module != nullptr && module->IsConnected() ? module : nullptr;
}

std::string TWorkbenchTreeItem::RowsEmptyText(std::string text) const {
    const TVelServerModule* const module = const_cast<TWorkbenchTreeItem*>(this)->GetServerModule();
    if (module != nullptr && !module->IsConnected()) return std::string{kNoServerText};
    return text;
}

std::vector<TMenuItem> TWorkbenchTreeItem::ModulePopupMenu(std::string_view menuName,
                                                           const TWorkbenchTreeModule::SubmenuFillers& fillers) {
    try {
        return TreeModule().PopupMenu(menuName, ItemTarget(*this), fillers);
    } catch (const std::exception&) {
        return {};
    }
}

std::vector<TMenuItem> TWorkbenchTreeItem::ModuleMainMenu(std::string_view menuName, IDataTreeView* view,
                                                          const TWorkbenchTreeModule::SubmenuFillers& fillers) {
    try {
        return TreeModule().MainMenu(menuName, view != nullptr ? ViewTarget(*view) : ItemTarget(*this), fillers);
    } catch (const std::exception&) {
        return {};
    }
}

namespace {

// The item whose menu is open answers whatever the flags.
class TItemTarget : public ITreeCommandTarget {
public:
    explicit TItemTarget(TWorkbenchTreeItem& item) : item_{&item} {}
    TWorkbenchTreeItem* CurrentItem(int /*flags*/) override { return item_.Get(); }
    IDataTreeView* View() override {
        TWorkbenchTreeItem* const item = item_.Get();
        TWorkbenchTreeSource* const source = item != nullptr ? item->GetTreeSource() : nullptr;
        return source != nullptr && source->DataTree() != nullptr ? source->DataTree()->View() : nullptr;
    }
    bool SelectItem(TWorkbenchTreeItem& item) override {
        TWorkbenchTreeSource* const source = item.GetTreeSource();
        return source != nullptr && source->DataTree() != nullptr && source->DataTree()->SelectItem(item);
    }

private:
    Ref<TWorkbenchTreeItem> item_;
};

class TViewTarget : public ITreeCommandTarget {
public:
    explicit TViewTarget(IDataTreeView& view) : view_{view} {}
    TWorkbenchTreeItem* CurrentItem(int flags) override {
        return dynamic_cast<TWorkbenchTreeItem*>(view_.GetSelectedItem(flags));
    }
    IDataTreeView* View() override { return &view_; }
    bool SelectItem(TWorkbenchTreeItem& item) override { return view_.SelectItem(&item); }

private:
    IDataTreeView& view_;
};

}  // namespace

std::shared_ptr<ITreeCommandTarget> ItemTarget(TWorkbenchTreeItem& item) {
    return std::make_shared<TItemTarget>(item);
}

std::shared_ptr<ITreeCommandTarget> ViewTarget(IDataTreeView& view) {
    return std::make_shared<TViewTarget>(view);
}

// Lists.

namespace {

constexpr int kPointChanged = TreeChangeCode(TreeTable::Points, TreeChange::Changed);

}  // namespace

TWorkbenchListItem::TWorkbenchListItem() : link_{NewLink(kPointChanged)} {}

void TWorkbenchListItem::FollowEveryPointChange() {
    link_ = NewLink(0);
}

// The handler holds the list alone: every notice copies it for each link it reaches, thousands in a large project.
std::unique_ptr<TVelCallbackLink2> TWorkbenchListItem::NewLink(int keyedCode) {
    auto link = std::make_unique<TVelCallbackLink2>(keyedCode);
    link->OnChange = [this](TVelServerCallback&, const ChangeNotice& notice) {
        if (notice.changeCode == kModuleDisconnectedCode || IsDestroying()) return;
        const TComponent::Pin pin{*this};
        HandleChange(notice);
    };
    return link;
}

// A point's change reaches the lists and devices that show it.
int TWorkbenchListItem::AddItem(TDataTreeItem& child) {
    const int index = TWorkbenchTreeItem::AddItem(child);
    if (link_ && link_->KeyedCode() != 0 && child.ItemType() == item_type::kPoint) link_->HoldKey(child.ItemId());
    return index;
}

void TWorkbenchListItem::RemoveItem(TDataTreeItem& child) {
    if (link_ && link_->KeyedCode() != 0 && child.ParentItem() == this && child.ItemType() == item_type::kPoint) {
        link_->DropKey(child.ItemId());
    }
    TWorkbenchTreeItem::RemoveItem(child);
}

void TWorkbenchListItem::ChildKeyChanging(TDataTreeItem& child, std::int32_t id, std::int32_t type) {
    TWorkbenchTreeItem::ChildKeyChanging(child, id, type);
    if (!link_ || link_->KeyedCode() == 0 || (id == child.ItemId() && type == child.ItemType())) return;
    if (type == item_type::kPoint) link_->HoldKey(id);
    if (child.ItemType() == item_type::kPoint) link_->DropKey(child.ItemId());
}

void TWorkbenchListItem::Done() {
    link_.reset();
    TWorkbenchTreeItem::Done();
}

TVelServerModule* TWorkbenchListItem::GetServerModule() {
    TVelServerModule* const module = TWorkbenchTreeItem::GetServerModule();
    if (module != nullptr && link_) module->Callback().AddLink(*link_);
    return module;
}

void TWorkbenchListItem::RebuildIndex() const {
    if (indexVersion_ == ChildrenVersion()) return;
    byId_.clear();
    for (TDataTreeItem* const child : Items()) {
        if (auto* const item = dynamic_cast<TWorkbenchTreeItem*>(child)) byId_.emplace(item->ItemId(), item);
    }
    indexVersion_ = ChildrenVersion();
}

TWorkbenchTreeItem* TWorkbenchListItem::FindChildById(std::int32_t id) const {
    RebuildIndex();
    const auto found = byId_.find(id);
    return found != byId_.end() ? found->second : nullptr;
}

TWorkbenchTreeItem* TWorkbenchListItem::TakeClaim(std::int32_t id) {
    const auto found = claims_.find(id);
    if (found == claims_.end()) return nullptr;
    TWorkbenchTreeItem* const item = found->second;
    claims_.erase(found);
    item->SetTag(0);
    return item;
}

void TWorkbenchListItem::PlaceChild(TWorkbenchTreeItem& child) {
    if (child.ParentItem() == this) ResortItem(child);
}

TDataSet* TWorkbenchListItem::GetDataSet() {
    // The error empties the list, and a view that follows it asks again meanwhile.
    if (failing_) return nullptr;
    try {
        // Opening the rows would dial the server again: a module that was disconnected, by the user or by the
        // server's request to leave, is connected again only by a load the user asks for, never by a view. A list
        // that is not loaded yet, as an event that shows its conditions before, or that has told its error already
        // shows nothing more.
        const TVelServerModule* const module = GetServerModule();
        if (module != nullptr && !module->IsConnected()) {
            if (!ItemsLoaded()) return nullptr;
            throw ESocketConnectionError{kConnectionClosedText};
        }
        return ListDataSet();
    } catch (const std::exception& error) {
        if (ItemsLoaded()) {
            failing_ = true;
            const ScopeExit done{[this] { failing_ = false; }};
            SetError(true, Format(LoadErrorFormat(), std::string{error.what()}));
        }
        throw;
    }
}

void TWorkbenchListItem::LoadItems(bool mode, bool reload, bool recursive) {
    // The message of a failed load runs the loop, where a view may ask for the same load again, which would dial
    // the server once more and tell the same failure twice, or a refresh, which would take back the error just set.
    if (loading_) return;
    if (reload && Error()) {
        SetError(false, {});
        return;
    }
    if (reload != ItemsLoaded()) return;
    loading_ = true;
    const ScopeExit loaded{[this] { loading_ = false; }};
    BeginUpdate();
    try {
        SetError(false, {});
        claims_.clear();
        for (TDataTreeItem* const child : Items()) {
            child->SetTag(1);
            if (auto* const item = dynamic_cast<TWorkbenchTreeItem*>(child)) claims_.emplace(item->ItemId(), item);
        }
        const WaitCursor wait;
        LoadRecords(ServerModule());
    } catch (const std::exception& error) {
        claims_.clear();
        SetError(true, Format(LoadErrorFormat(), std::string{error.what()}));
        const ListLoadMessages messages = LoadMessages();
        const std::string_view message = reload ? messages.reload : messages.load;
        if (TDataTreeSource* const source = GetItemSource(); source != nullptr && !message.empty()) {
            source->ErrorMsgFmt(message, error, std::string{error.what()});
        }
        EndUpdate();
        return;
    }
    claims_.clear();
    for (TDataTreeItem* const child : std::vector{Items()}) {
        if (child->Tag() == 1) child->Free();
    }
    try {
        SortItems(false);
        TDataTreeItem::LoadItems(mode, reload, recursive);
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

void TWorkbenchListItem::ReloadKeys(std::span<const std::int32_t> keys, std::int32_t childType,
                                    const std::function<void(std::size_t index)>& read) {
    BeginUpdate();
    const ScopeExit end{[this] {
        claims_.clear();
        EndUpdate();
    }};
    bool touched = false;
    try {
        claims_.clear();
        for (const std::int32_t key : keys) {
            TWorkbenchTreeItem* const child = FindChildById(key);
            if (child == nullptr || child->ItemType() != childType) continue;
            child->SetTag(1);
            claims_.emplace(key, child);
        }
        const std::size_t waiting = claims_.size();  // each one is read again or goes
        const int count = GetItemCount();
        for (std::size_t index = 0; index < keys.size(); ++index) read(index);
        touched = waiting != 0 || GetItemCount() != count;
    } catch (const std::exception&) {
        for (const auto& [key, child] : claims_) child->SetTag(0);
        claims_.clear();
        LoadItems(false, true, false);
        return;
    }
    for (const auto& [key, child] : std::exchange(claims_, {})) child->Free();
    if (touched) SortItems(false);
}

// Registered classes.

namespace {

std::unordered_map<std::int32_t, TreeItemFactory>& Factories() {
    static std::unordered_map<std::int32_t, TreeItemFactory> factories;
    return factories;
}

}  // namespace

void RegisterTreeItemClass(std::int32_t itemType, TreeItemFactory factory) {
    Factories()[itemType] = std::move(factory);
}

bool IsTreeItemClassRegistered(std::int32_t itemType) {
    return Factories().contains(itemType);
}

TWorkbenchTreeItem* CreateTreeItem(std::int32_t itemType, TWorkbenchTreeItem& parent, int variant) {
    const auto found = Factories().find(itemType);
    return found != Factories().end() && found->second ? found->second(parent, variant) : nullptr;
}

TWorkbenchTreeItem* GetWorkbenchTreeItem(IDataTreeView* view, int flags) {
    if (view == nullptr) return nullptr;
    return dynamic_cast<TWorkbenchTreeItem*>(view->GetSelectedItem(flags));
}

bool TryGetWorkbenchTreeItem(IDataTreeView* view, int flags, TWorkbenchTreeItem*& item) {
    item = GetWorkbenchTreeItem(view, flags);
    return item != nullptr;
}

TWorkbenchTreeSource* GetWorkbenchTreeSource(IDataTreeView* view) {
    return view != nullptr ? dynamic_cast<TWorkbenchTreeSource*>(view->GetDataSource()) : nullptr;
}

}  // namespace velmora
