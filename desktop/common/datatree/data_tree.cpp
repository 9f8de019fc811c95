// Loading convention: LoadItems(mode, loaded, recursive) of an overriding item does nothing unless `loaded` equals
// ItemsLoaded; it then builds or rebuilds its children and calls the inherited LoadItems, which marks the item loaded.
// So LoadItems(false, false, false) loads an item that never was, and LoadItems(false, true, true) reloads the loaded
// part of a subtree.
#include "desktop/common/datatree/data_tree.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <utility>

#include "platform/base/collation.h"
#include "platform/base/exception_handler.h"
#include "platform/base/scope_exit.h"
#include "platform/base/strings.h"
#include "platform/base/system_info.h"
#include "platform/components/class_builder.h"
#include "platform/controls/graphics/image_list.h"
#include "platform/os/files.h"

namespace velmora {

VELMORA_DESCRIBE(TDataTreeItem) {
    c.Property("ItemId", &TDataTreeItem::ItemId, &TDataTreeItem::SetItemId);
    c.Property("ItemNo", &TDataTreeItem::ItemNo, &TDataTreeItem::SetItemNo);
    c.Field("ItemName", &TDataTreeItem::itemName_);
    c.Field("ItemDescription", &TDataTreeItem::itemDescription_);
    c.Field("ItemsLoaded", &TDataTreeItem::itemsLoaded_);
}

VELMORA_DESCRIBE(TDataTreeSource) {
    c.Field("ReadOnly", &TDataTreeSource::readOnly_).Default(true);
}

namespace {

// Stops the item from reporting while it is taken apart.
constexpr int kDestroyingUpdateCount = 1;

}  // namespace

int TDataTreeItem::GetItemsCount() const {
    return Has(TDataTreeCapability::ItemsCount) ? GetItemCount() : -1;
}

bool TDataTreeItem::GetReadOnly() const {
    if (parent_ != nullptr) return parent_->GetReadOnly();
    return source_ != nullptr && source_->ReadOnly();
}

std::int32_t TDataTreeItem::GetSelectedIndex() const {
    return selectedIndex_ != -1 ? selectedIndex_ : GetImageIndex();
}

TDataTreeSortMode TDataTreeItem::GetSortMode() const {
    if (parent_ != nullptr) return parent_->GetSortMode();
    return source_ != nullptr ? source_->SortMode() : TDataTreeSortMode::ByDisplayName;
}

int TDataTreeItem::AddItem(TDataTreeItem& child) {
    child.parent_ = this;
    child.index_ = GetItemCount();
    children_.push_back(&child);
    ++childrenVersion_;
    return child.index_;
}

void TDataTreeItem::RemoveItem(TDataTreeItem& child) {
    if (child.parent_ != this) return;
    const auto at = static_cast<std::size_t>(child.index_);
    child.parent_ = nullptr;
    children_.erase(children_.begin() + static_cast<std::ptrdiff_t>(at));
    ++childrenVersion_;
    Renumber(at, children_.size());
    if (children_.empty()) children_.shrink_to_fit();
}

void TDataTreeItem::Renumber(std::size_t from, std::size_t to) {
    for (std::size_t i = from; i < to; ++i) children_[i]->index_ = static_cast<int>(i);
}

namespace {

template <class Value>
bool Store(Value& field, const Value& value) {
    if (field == value) return false;
    field = value;
    return true;
}

// A text is taken where it stands: a tree of thousands of items sets their names as it loads.
bool Store(std::string& field, std::string_view value) {
    if (field == value) return false;
    field.assign(value);
    return true;
}

}  // namespace

void TDataTreeItem::SetImageIndex(std::int32_t index) {
    if (Store(imageIndex_, index)) Changed(false);
}

void TDataTreeItem::SetItemDescription(std::string_view description) {
    if (Store(itemDescription_, description)) Changed(false);
}

void TDataTreeItem::SetEmptyText(std::string_view text) {
    if (Store(emptyText_, text)) Changed(false);
}

void TDataTreeItem::SetItemName(std::string_view name) {
    if (Store(itemName_, name)) Changed(false);
}

void TDataTreeItem::SetCut(bool cut) {
    if (Store(cut_, cut)) Changed(false);
}

void TDataTreeItem::SetOverlayIndex(std::int32_t index) {
    if (Store(overlayIndex_, index)) Changed(false);
}

void TDataTreeItem::SetSelectedIndex(std::int32_t index) {
    if (Store(selectedIndex_, index)) Changed(false);
}

void TDataTreeItem::SetError(bool isError, std::string_view text) {
    if (error_ == isError && errorText_ == text) return;
    error_ = isError;
    errorText_ = text;
    if (isError) ClearItems();
    Changed(false);
}

void TDataTreeItem::SetVisible(bool visible) {
    if (Store(visible_, visible) && parent_ != nullptr) parent_->Changed(true);
}

void TDataTreeItem::SetIndex(int newIndex) {
    if (parent_ == nullptr) return;
    TDataTreeItem& parent = *parent_;
    const int count = parent.GetItemCount();
    newIndex = std::clamp(newIndex, 0, count - 1);
    if (newIndex != index_) {
        // Only the children between the two places move, each by one.
        const auto list = parent.children_.begin();
        const int from = index_;
        if (from < newIndex) {
            std::rotate(list + from, list + from + 1, list + newIndex + 1);
        } else {
            std::rotate(list + newIndex, list + from, list + from + 1);
        }
        parent.Renumber(static_cast<std::size_t>(std::min(from, newIndex)),
                        static_cast<std::size_t>(std::max(from, newIndex)) + 1);
    }
    parent.Changed(true);
}

void TDataTreeItem::SetParentItem(TDataTreeItem* newParent) {
    if (newParent == parent_) return;
    if (TDataTreeItem* const old = parent_) {
        old->RemoveItem(*this);
        old->Changed(true);
    }
    if (newParent != nullptr) {
        newParent->AddItem(*this);
        newParent->Changed(true);
    }
}

void TDataTreeItem::DoChange(bool childItems) {
    if (TDataTreeSource* const source = GetItemSource()) source->DoChange(this, childItems);
}

void TDataTreeItem::Changed(bool childItems) {
    ++pendingChanges_;
    if (childItems) ++pendingChildChanges_;
    if (updateCount_ != 0) return;
    const bool child = childItems || pendingChildChanges_ != 0;
    pendingChanges_ = 0;
    pendingChildChanges_ = 0;
    if (parent_ == nullptr || !parent_->IsUpdating()) {
        DoChange(child);
    } else {
        parent_->Changed(true);
    }
}

void TDataTreeItem::EndUpdate() {
    --updateCount_;
    if (updateCount_ == 0 && pendingChanges_ != 0) Changed(pendingChildChanges_ != 0);
}

void TDataTreeItem::ClearItems() {
    BeginUpdate();
    try {
        itemsLoaded_ = false;
        while (!children_.empty()) children_.back()->Free();
        Changed(true);
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

bool TDataTreeItem::PrepareRefresh(bool recursive) {
    if (!recursive) return true;
    for (TDataTreeItem* child : std::vector{children_}) {
        if (!child->PrepareRefresh(true)) return false;
    }
    return true;
}

bool TDataTreeItem::MatchesFindValue(const TDataTreeFindValue& value, TDataTreeFindParam param,
                                     TDataTreeFindOptions options) const {
    const auto number = [&](std::int32_t field) {
        const auto* wanted = std::get_if<std::int32_t>(&value);
        return wanted != nullptr && *wanted == field;
    };
    const auto text = [&](const std::string& field) {
        // An empty text is contained nowhere; only a whole empty name equals it.
        const auto* wanted = std::get_if<std::string>(&value);
        const bool whole = options.Has(TDataTreeFindOption::foWholeWord);
        if (wanted != nullptr && wanted->empty() && !whole) return false;
        return wanted != nullptr && TextMatches(*wanted, field, options.Has(TDataTreeFindOption::foWholeWord),
                                                options.Has(TDataTreeFindOption::foMatchCase));
    };
    switch (param) {
        case TDataTreeFindParam::fpItem: {
            const auto* wanted = std::get_if<const TDataTreeItem*>(&value);
            return wanted != nullptr && *wanted == this;
        }
        case TDataTreeFindParam::fpItemId: return number(itemId_);
        case TDataTreeFindParam::fpItemNo: return number(itemNo_);
        case TDataTreeFindParam::fpItemType: return number(itemType_);
        case TDataTreeFindParam::fpItemName: return text(itemName_);
        case TDataTreeFindParam::fpDisplayName: return text(GetDisplayName());
        case TDataTreeFindParam::fpUserData: return false;
    }
    return false;
}

int TDataTreeItem::CompareItems(const TDataTreeItem& a, const TDataTreeItem& b) const {
    const Sorting* const sorting = sorting_.get();
    const TDataTreeSortMode mode = sorting != nullptr ? sorting->mode : GetSortMode();
    if (mode == TDataTreeSortMode::ByItemId && a.itemId_ != b.itemId_) return a.itemId_ < b.itemId_ ? -1 : 1;
    if (sorting != nullptr && a.parent_ == this && b.parent_ == this) {
        return CompareStr(sorting->names[static_cast<std::size_t>(a.index_)],
                          sorting->names[static_cast<std::size_t>(b.index_)]);
    }
    return CompareStr(a.GetDisplayName(), b.GetDisplayName());
}

void TDataTreeItem::ExportList(const std::filesystem::path& fileName) {
    if (TDataTreeSource* const source = GetItemSource()) source->ExportList(this, fileName);
}

void TDataTreeItem::LoadItems(bool mode, bool loaded, bool recursive) {
    BeginUpdate();
    try {
        itemsLoaded_ = true;
        if (recursive) {
            for (TDataTreeItem* child : std::vector{children_}) child->LoadItems(mode, loaded, recursive);
        }
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

void TDataTreeItem::SaveChanges(bool recursive) {
    if (!recursive) return;
    for (TDataTreeItem* child : std::vector{children_}) child->SaveChanges(true);
}

namespace {

std::function<void(int context)>& HelpHook() {
    static std::function<void(int context)> hook;
    return hook;
}

}  // namespace

void SetDataTreeHelpHook(std::function<void(int context)> hook) {
    HelpHook() = std::move(hook);
}

void TDataTreeItem::ShowHelp() {
    if (HelpHook()) HelpHook()(helpContext_);
}

void TDataTreeItem::ResortItem(TDataTreeItem& child) {
    if (child.parent_ != this) return;
    BeginUpdate();
    try {
        child.SetIndex(FindSortPos(child));
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

TDataTreeSource* TDataTreeItem::GetItemSource() const {
    const TDataTreeItem* item = this;
    while (item->parent_ != nullptr) item = item->parent_;
    return item->source_;
}

TDataTreeItem* TDataTreeItem::GetItem(int index) const {
    CheckIndex(index, GetItemCount());
    return children_[static_cast<std::size_t>(index)];
}

bool TDataTreeItem::IsParentOf(const TDataTreeItem* item) const {
    for (const TDataTreeItem* up = item != nullptr ? item->parent_ : nullptr; up != nullptr; up = up->parent_) {
        if (up == this) return true;
    }
    return false;
}

bool TDataTreeItem::IsUpdating() const {
    for (const TDataTreeItem* item = this; item != nullptr; item = item->parent_) {
        if (item->updateCount_ != 0) return true;
    }
    return false;
}

TDataTreeItem* TDataTreeItem::FindItem(const TDataTreeFindValue& value, TDataTreeFindParam param,
                                       TDataTreeFindOptions options, const TDataTreeCompareFn& compare) {
    if (options.Has(TDataTreeFindOption::foLoadItems)) LoadItems(false, false, false);
    for (TDataTreeItem* child : std::vector{children_}) {
        if (compare && compare(*child, value)) return child;
        if (child->MatchesFindValue(value, param, options)) return child;
    }
    if (options.Has(TDataTreeFindOption::foOnlyChildren)) return nullptr;
    for (TDataTreeItem* child : std::vector{children_}) {
        if (TDataTreeItem* found = child->FindItem(value, param, options, compare)) return found;
    }
    return nullptr;
}

// The place among the other children, which are in order: the child itself, when it is one of them, is passed over
// where it stands, so that a list of many thousands is searched without a copy.
int TDataTreeItem::FindSortPos(const TDataTreeItem& child) const {
    const bool own = child.parent_ == this;
    const std::size_t skipped = own ? static_cast<std::size_t>(child.index_) : children_.size();
    const std::size_t count = children_.size() - (own ? 1 : 0);
    const auto other = [&](std::size_t i) -> const TDataTreeItem& { return *children_[i < skipped ? i : i + 1]; };
    if (count == 0) return -1;
    if (Has(TDataTreeCapability::KeepOrder)) {
        for (std::size_t i = 0; i < count; ++i) {
            if (CompareItems(other(i), child) == 0) return static_cast<int>(i);
        }
        return 0;
    }
    int low = 0;
    int high = static_cast<int>(count) - 1;
    while (low <= high) {
        const int middle = (low + high) / 2;
        if (CompareItems(other(static_cast<std::size_t>(middle)), child) < 0) {
            low = middle + 1;
        } else {
            high = middle - 1;
        }
    }
    return low;
}

// The classic partition around the middle element; only exchanges of two different places are counted.
int TDataTreeItem::QuickSort(int low, int high) {
    int exchanges = 0;
    auto& list = children_;
    const auto at = [&](int index) -> TDataTreeItem*& { return list[static_cast<std::size_t>(index)]; };
    int i = low;
    do {
        i = low;
        int j = high;
        int pivot = (low + high) / 2;
        do {
            while (CompareItems(*at(i), *at(pivot)) < 0) ++i;
            while (CompareItems(*at(j), *at(pivot)) > 0) --j;
            if (i <= j) {
                if (i != j) {
                    std::swap(at(i), at(j));
                    ++exchanges;
                }
                if (pivot == i) {
                    pivot = j;
                } else if (pivot == j) {
                    pivot = i;
                }
                ++i;
                --j;
            }
        } while (i <= j);
        if (low < j) exchanges += QuickSort(low, j);
        low = i;
    } while (i < high);
    return exchanges;
}

// A list that stands in order up to some point, as after a load that added its new children last, is put in order
// by sorting the rest and merging it in: some 2n comparisons where the quick sort makes n log n. While no two
// children compare equal there is one order to reach, the quick sort's; two that do leave it to the quick sort, and
// nothing has moved then. The count is of the children that moved.
std::optional<int> TDataTreeItem::MergeInOrder() {
    const auto less = [this](const TDataTreeItem* a, const TDataTreeItem* b) { return CompareItems(*a, *b) < 0; };
    std::size_t ordered = 1;
    for (; ordered < children_.size(); ++ordered) {
        const int order = CompareItems(*children_[ordered - 1], *children_[ordered]);
        if (order == 0) return std::nullopt;
        if (order > 0) break;
    }
    if (ordered >= children_.size()) return 0;
    std::vector<TDataTreeItem*> rest(children_.begin() + static_cast<std::ptrdiff_t>(ordered), children_.end());
    std::stable_sort(rest.begin(), rest.end(), less);
    for (std::size_t i = 1; i < rest.size(); ++i) {
        if (!less(rest[i - 1], rest[i])) return std::nullopt;
    }
    std::vector<TDataTreeItem*> merged;
    merged.reserve(children_.size());
    std::size_t first = 0, second = 0;
    while (first < ordered && second < rest.size()) {
        const int order = CompareItems(*children_[first], *rest[second]);
        if (order == 0) return std::nullopt;
        merged.push_back(order < 0 ? children_[first++] : rest[second++]);
    }
    merged.insert(merged.end(), children_.begin() + static_cast<std::ptrdiff_t>(first),
                  children_.begin() + static_cast<std::ptrdiff_t>(ordered));
    merged.insert(merged.end(), rest.begin() + static_cast<std::ptrdiff_t>(second), rest.end());
    int moved = 0;
    for (std::size_t i = 0; i < merged.size(); ++i) moved += merged[i] != children_[i] ? 1 : 0;
    children_ = std::move(merged);
    return moved;
}

int TDataTreeItem::SortItems(bool recursive) {
    int exchanges = 0;
    BeginUpdate();
    try {
        if (!children_.empty() && !Has(TDataTreeCapability::KeepOrder)) {
            sorting_ = std::make_unique<Sorting>(Sorting{.mode = GetSortMode(), .names = {}});
            const ScopeExit sorted{[this] { sorting_.reset(); }};
            sorting_->names.reserve(children_.size());
            for (const TDataTreeItem* const child : children_) sorting_->names.push_back(child->GetDisplayName());
            const std::optional<int> merged = MergeInOrder();
            exchanges = merged ? *merged : QuickSort(0, GetItemCount() - 1);
            Renumber(0, children_.size());
        }
        if (recursive) {
            for (TDataTreeItem* child : std::vector{children_}) child->SortItems(true);
        }
        if (exchanges > 0) Changed(true);
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
    return exchanges;
}

void TDataTreeItem::Done() {
    updateCount_ = kDestroyingUpdateCount;
    ClearItems();
    SetParentItem(nullptr);
    TComponent::Done();
}

// Change links.

TDataTreeChangeLink::~TDataTreeChangeLink() {
    SetSource(nullptr);
}

void TDataTreeChangeLink::SetSource(TDataTreeSource* source) {
    if (source_ == source) return;
    if (source_ != nullptr) source_->RemoveLink(this);
    if (source != nullptr) source->AddLink(this);
}

// Sources.

void TDataTreeSource::SetSortMode(TDataTreeSortMode mode) {
    if (sortMode_ == mode) return;
    sortMode_ = mode;
    if (TDataTreeItem* const root = GetRootItem()) root->SortItems(true);
}

template <class Notice>
void TDataTreeSource::NotifyLinks(Notice notice, bool report) {
    const std::vector<TDataTreeChangeLink*> links = links_;
    for (auto link = links.rbegin(); link != links.rend(); ++link) {
        if (std::find(links_.begin(), links_.end(), *link) == links_.end()) continue;
        try {
            notice(**link);
        } catch (const std::exception& error) {
            if (report) HandleException(error);
        }
    }
}

void TDataTreeSource::EndRefresh() {
    --refreshCount_;
    NotifyLinks([this](TDataTreeChangeLink& link) { link.AfterRefresh(*this); }, true);
    Fire(OnAfterRefresh, *this);
}

void TDataTreeSource::BeginRefresh() {
    ++refreshCount_;
    NotifyLinks([this](TDataTreeChangeLink& link) { link.BeforeRefresh(*this); }, true);
    Fire(OnBeforeRefresh, *this);
}

void TDataTreeSource::DoChange(TDataTreeItem* item, bool childItems) {
    NotifyLinks([&](TDataTreeChangeLink& link) { link.Change(item, childItems); }, false);
    if (auto handler = OnChange) handler(item, childItems);
}

TDataTreeItem* TDataTreeSource::CreateRootItem() {
    return TDataTreeItem::Create<TDataTreeItem>(nullptr);
}

void TDataTreeSource::ExportList(TDataTreeItem* item, const std::filesystem::path& fileName) {
    if (item == nullptr) return;
    const std::string extension = ToUpperAscii(fileName.extension().string());
    char separator = 0;
    if (extension == ".TXT") {
        separator = '\t';
    } else if (extension == ".CSV") {
        separator = ',';
    } else {
        return;
    }
    try {
        std::string text;
        for (const TDataTreeItem* child : item->Items()) {
            text.append(std::to_string(child->ItemNo())).append(1, separator).append(child->ItemName());
            text.append(1, separator).append(child->GetItemDescription()).append("\r\n");
        }
        if (!ReplaceFile(fileName, text)) {
            throw EInOutError{"Cannot create file \"" + fileName.string() + "\". " + GetLastErrorText()};
        }
    } catch (const Exception& error) {
        ErrorFmt("Unable to export list. %s", error.Message());
    }
}

bool TDataTreeSource::CanEdit(const TDataTreeItem* item) const {
    return item != nullptr && item->CanRename() && !readOnly_;
}

void TDataTreeSource::ClearRootItem() {
    if (!root_) return;
    FreeAndNilObject(root_);
    // The views still hold nodes of the old items: they must drop them now, not at the end of a refresh.
    DoChange(nullptr, false);
}

bool TDataTreeSource::CanRefresh() {
    return !root_ || root_->PrepareRefresh(true);
}

void TDataTreeSource::GetImages(TImageList& images) {
    const Owned<TImageList> defaults = NewOwned<TImageList>();
    defaults->SetSize(images.Size());
    LoadImages(*defaults);
    for (int i = 0; i < defaults->Count(); ++i) images.Add(defaults->Image(i));
}

bool TDataTreeSource::ErrorMsg(const std::string& message) {
    if (auto handler = OnError) {
        bool handled = false;
        handler(*this, message, handled);
        return handled;
    }
    MessageBox(TMessageBox{.text = message, .icon = TMessageIcon::Error});
    return true;
}

bool TDataTreeSource::IsModified(const TDataTreeItem* item) {
    if (item == nullptr) item = GetRootItem();
    if (item == nullptr) return false;
    if (item->CanSave()) return true;
    for (const TDataTreeItem* child : item->Items()) {
        if (IsModified(child)) return true;
    }
    return false;
}

void TDataTreeSource::LoadFromFile(const std::filesystem::path& fileName) {
    std::ifstream stream{fileName, std::ios::binary};
    if (!stream) throw EInOutError{"Cannot open file \"" + fileName.string() + "\". " + GetLastErrorText()};
    LoadFromStream(stream);
}

void TDataTreeSource::SaveToFile(const std::filesystem::path& fileName) {
    std::ofstream stream{fileName, std::ios::binary | std::ios::trunc};
    if (!stream) throw EInOutError{"Cannot create file \"" + fileName.string() + "\". " + GetLastErrorText()};
    SaveToStream(stream);
}

TModalResult TDataTreeSource::MessageBox(TMessageBox box) {
    if (auto handler = OnMessageBox) {
        TModalResult result = TModalResult::mrNone;
        handler(*this, box, result);
        return result;
    }
    return ShowMessageBox(std::move(box));
}

void TDataTreeSource::Refresh(bool recreate) {
    if (!CanRefresh()) return;
    BeginRefresh();
    try {
        if (recreate) {
            ClearRootItem();
        } else if (TDataTreeItem* const root = GetRootItem()) {
            root->LoadItems(false, true, true);
        }
    } catch (...) {
        EndRefresh();
        throw;
    }
    EndRefresh();
}

void TDataTreeSource::SaveChanges() {
    if (TDataTreeItem* const root = GetRootItem()) root->SaveChanges(true);
}

TDataTreeItem* TDataTreeSource::GetRootItem() {
    if (IsDesigning()) return nullptr;
    if (!root_) SetRootItem(CreateRootItem());
    return root_.Get();
}

void TDataTreeSource::SetRootItem(TDataTreeItem* item) {
    if (item == root_.Get()) return;
    if (TDataTreeItem* const old = root_.Get()) {
        old->RemoveFreeNotification(*this);
        old->source_ = nullptr;
    }
    root_ = item;
    if (item != nullptr) {
        item->FreeNotification(*this);
        item->source_ = this;
    }
    DoChange(nullptr, false);
}

void TDataTreeSource::AddLink(TDataTreeChangeLink* link) {
    if (link == nullptr || std::find(links_.begin(), links_.end(), link) != links_.end()) return;
    links_.push_back(link);
    link->source_ = this;
}

void TDataTreeSource::RemoveLink(TDataTreeChangeLink* link) {
    if (link == nullptr) return;
    std::erase(links_, link);
    if (link->source_ == this) link->source_ = nullptr;
}

void TDataTreeSource::Notification(TComponent& component, TOperation operation) {
    TComponent::Notification(component, operation);
    if (operation == TOperation::opRemove && &component == root_.Get()) {
        root_ = nullptr;
        DoChange(nullptr, false);
    }
}

void TDataTreeSource::Done() {
    const std::vector<TDataTreeChangeLink*> links = links_;
    for (TDataTreeChangeLink* link : links) {
        RemoveLink(link);
        if (auto gone = link->OnSourceFreed) gone();
    }
    OnChange = nullptr;
    if (root_) FreeAndNilObject(root_);
    TComponent::Done();
}

TDataTreeItem* AsTreePoint(TObject* object) {
    auto* const item = dynamic_cast<TDataTreeItem*>(object);
    if (item == nullptr) return nullptr;
    for (const ClassInfo* info = &item->Class(); info != nullptr; info = info->Parent()) {
        if (info->Name() == "TPointItem") return item;
    }
    return nullptr;
}

}  // namespace velmora
