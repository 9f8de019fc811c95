// The lazily loaded hierarchy behind every browse tree: items that load their children when asked, the source that
// owns the root item and tells views of changes, and the links through which views follow a source. Views never load
// data themselves; they drive the items through their virtual operations. Everything here belongs to the main thread.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/base/enum_set.h"
#include "platform/base/string_list.h"
#include "platform/components/component.h"
#include "platform/controls/popup_menu.h"
#include "platform/controls/services/message_box.h"

namespace velmora {

class TDataSet;
class IDataTreeView;
class TDataTreeSource;
class TImageList;

// What an item can do or be asked; each bit has one query of the same name.
enum class TDataTreeCapability {
    HasChildren,  // views offer to expand the item before it is loaded
    Spare,
    ShownInTree,  // tree views show it; list views show every child
    AutoLoad,     // list views reload the children each time the item is opened
    ClickItem,    // Enter or a double click runs ClickItem, for an item without children
    Delete,       // this and the editing bits below count only while the item is not read-only
    Rename,
    Duplicate,
    Cut,
    Copy,
    Paste,
    Undo,
    Redo,
    Save,  // the item holds unsaved changes
    Print,
    Import,
    Export,
    ItemsCount,  // the number of children is known once loaded
    Drag,
    Drop,  // views ask DragOver only for such items
    GotoLink,
    ShowLink,
    ShowDescription,  // the description stands beside the name when a view shows descriptions
    KeepOrder,        // the children keep their own order and are never sorted
    DeleteItems,      // the operations on several selected children
    DuplicateItems,
    CutItems,
    CopyItems,
    DragItems,
};
using TDataTreeCapabilities = EnumSet<TDataTreeCapability>;

inline constexpr TDataTreeCapabilities kDefaultDataTreeCapabilities{
    TDataTreeCapability::ShownInTree, TDataTreeCapability::AutoLoad, TDataTreeCapability::ItemsCount};

enum class TDataTreeFindParam { fpItem, fpItemId, fpItemNo, fpItemName, fpItemType, fpDisplayName, fpUserData };
enum class TDataTreeFindOption {
    foLoadItems,
    foMatchCase,
    foWholeWord,
    foHourGlass,
    foDown,
    foSelect,
    foExpand,
    foOnlyChildren
};
using TDataTreeFindOptions = EnumSet<TDataTreeFindOption>;

class TDataTreeItem;
// What a search compares with: an item (fpItem), a number (fpItemId, fpItemNo, fpItemType), a text (fpItemName,
// fpDisplayName) or anything else for a compare function (fpUserData).
using TDataTreeFindValue = std::variant<const TDataTreeItem*, std::int32_t, std::string, const void*>;
using TDataTreeCompareFn = std::function<bool(const TDataTreeItem& child, const TDataTreeFindValue& value)>;

// Sort modes of a source.
enum class TDataTreeSortMode : std::uint8_t { ByDisplayName, ByItemId };

class TDataTreeItem : public TComponent {
    VELMORA_CLASS(TDataTreeItem, TComponent)

    TDataTreeItem() = default;

    // Makes an item of that class under `parent` (none for a root).
    template <std::derived_from<TDataTreeItem> T, class... Args>
    static T* Create(TDataTreeItem* parent, Args&&... args) {
        T* item = New<T>(nullptr, std::forward<Args>(args)...);
        item->SetParentItem(parent);
        return item;
    }

    // Published state.
    std::int32_t ItemId() const { return itemId_; }
    void SetItemId(std::int32_t id) {
        if (id != itemId_) ChildKeyChanged(id, itemType_);
        itemId_ = id;
    }
    std::int32_t ItemNo() const { return itemNo_; }
    void SetItemNo(std::int32_t number) {
        if (number != itemNo_) ChildKeyChanged(itemId_, itemType_);
        itemNo_ = number;
    }
    const std::string& ItemName() const { return itemName_; }
    bool ItemsLoaded() const { return itemsLoaded_; }
    std::int32_t ItemType() const { return itemType_; }
    void SetItemType(std::int32_t type) {
        if (type != itemType_) ChildKeyChanged(itemId_, type);
        itemType_ = type;
    }
    std::int32_t HelpContext() const { return helpContext_; }
    void SetHelpContext(std::int32_t context) { helpContext_ = context; }
    TDataTreeCapabilities Capabilities() const { return capabilities_; }
    void SetCapabilities(TDataTreeCapabilities capabilities) { capabilities_ = capabilities; }
    void SetCapability(TDataTreeCapability capability, bool on) { capabilities_.Set(capability, on); }
    bool Error() const { return error_; }
    const std::string& ErrorText() const { return errorText_; }
    bool Cut() const { return cut_; }

    // What the views ask; an editing capability counts only while the item is not read-only.
    virtual bool CanDrop() const { return Has(TDataTreeCapability::Drop); }
    virtual bool IsAutoLoad() const { return Has(TDataTreeCapability::AutoLoad); }
    virtual bool CanClickItem() const { return Has(TDataTreeCapability::ClickItem); }
    virtual bool CanCopy() const { return Has(TDataTreeCapability::Copy); }
    virtual bool CanCut() const { return Writable(TDataTreeCapability::Cut); }
    virtual bool CanDelete() const { return Writable(TDataTreeCapability::Delete); }
    virtual bool CanDrag() const { return Has(TDataTreeCapability::Drag); }
    virtual bool CanDuplicate() const { return Writable(TDataTreeCapability::Duplicate); }
    virtual bool CanExport() const { return Has(TDataTreeCapability::Export); }
    virtual bool CanImport() const { return Has(TDataTreeCapability::Import); }
    virtual bool CanGotoLink() const { return Has(TDataTreeCapability::GotoLink); }
    virtual bool CanCopyItems() const { return Has(TDataTreeCapability::CopyItems); }
    virtual bool CanCutItems() const { return Has(TDataTreeCapability::CutItems); }
    virtual bool CanDeleteItems() const { return Has(TDataTreeCapability::DeleteItems); }
    virtual bool CanDragItems() const { return Has(TDataTreeCapability::DragItems); }
    virtual bool CanDuplicateItems() const { return Has(TDataTreeCapability::DuplicateItems); }
    virtual bool CanPaste() const { return Writable(TDataTreeCapability::Paste); }
    virtual bool CanPrint() const { return Has(TDataTreeCapability::Print); }
    virtual bool CanRedo() const { return Writable(TDataTreeCapability::Redo); }
    virtual bool CanRename() const { return Writable(TDataTreeCapability::Rename); }
    virtual bool CanSave() const { return Writable(TDataTreeCapability::Save); }
    virtual bool CanShowLink() const { return Has(TDataTreeCapability::ShowLink); }
    virtual bool IsShownInTree() const { return Has(TDataTreeCapability::ShownInTree); }
    virtual bool CanUndo() const { return Writable(TDataTreeCapability::Undo); }

    // The data set that lists the children for grid views.
    virtual TDataSet* GetDataSet() { return nullptr; }
    // Node texts, sorting and fpDisplayName.
    virtual std::string GetDisplayName() const { return itemName_; }
    // What the in-place editor starts with on rename.
    virtual std::string GetItemName() const { return itemName_; }
    virtual std::string GetCaption() const { return GetDisplayName(); }
    virtual std::int32_t GetImageIndex() const { return imageIndex_; }
    virtual std::string GetItemDescription() const { return itemDescription_; }
    virtual std::string GetEmptyText() const { return emptyText_; }
    virtual bool HasChildren() const { return Has(TDataTreeCapability::HasChildren); }
    virtual bool GetCut() const { return cut_; }
    // The number of loaded children when it is known, else -1.
    virtual int GetItemsCount() const;
    virtual std::int32_t GetOverlayIndex() const { return overlayIndex_; }
    virtual TDataTreeCapabilities GetCapabilities() const { return capabilities_; }
    virtual bool GetReadOnly() const;
    virtual std::int32_t GetSelectedIndex() const;
    virtual TDataTreeSortMode GetSortMode() const;
    virtual bool GetVisible() const { return visible_; }

    // Appends the child and returns its index.
    virtual int AddItem(TDataTreeItem& child);
    virtual void RemoveItem(TDataTreeItem& child);
    virtual void SetImageIndex(std::int32_t index);
    virtual void SetItemDescription(std::string_view description);
    virtual void SetEmptyText(std::string_view text);
    // Moves the item among its siblings, clamped to their range.
    virtual void SetIndex(int newIndex);
    virtual void SetItemName(std::string_view name);
    virtual void SetCut(bool cut);
    // A failed load clears the children; views show the text.
    virtual void SetError(bool isError, std::string_view text);
    virtual void SetOverlayIndex(std::int32_t index);
    virtual void SetSelectedIndex(std::int32_t index);
    virtual void SetParentItem(TDataTreeItem* newParent);
    virtual void SetVisible(bool visible);

    virtual void DoChange(bool childItems);
    virtual void BeginUpdate() { ++updateCount_; }
    // Reports now, or at the EndUpdate of the nearest updating item up the tree.
    virtual void Changed(bool childItems);
    virtual void ClearItems();
    virtual void ClickItem() { ShowProperties(); }
    // The user opens the item's node himself, by mouse or key, just before a view loads its children for that.
    virtual void UserExpands() {}
    // False vetoes a refresh of the source.
    virtual bool PrepareRefresh(bool recursive);
    virtual bool MatchesFindValue(const TDataTreeFindValue& value, TDataTreeFindParam param,
                                  TDataTreeFindOptions options) const;
    virtual int CompareItems(const TDataTreeItem& a, const TDataTreeItem& b) const;
    virtual void CopyToClipboard() {}
    // `rows` names the selected children: the grid view passes the bookmarks of its selected records.
    virtual void CopyItems(const TStringList& /*rows*/) {}
    virtual void CutToClipboard() {}
    virtual void CutItems(const TStringList& /*rows*/) {}
    virtual void DeleteItem() {}
    virtual void DeleteItems(const TStringList& /*rows*/) {}
    // `source` is the item dragged, or the view whose selected rows are dragged together (the grid view of a data
    // tree), from which the rows are read.
    virtual void DragDrop(TComponent& /*source*/) {}
    virtual void DragOver(TComponent& /*source*/, bool& accept) { accept = false; }
    virtual void Duplicate() {}
    virtual int DuplicateItems(const TStringList& /*rows*/) { return 0; }
    virtual std::vector<TMenuItem> GetMainMenu(IDataTreeView* /*view*/) { return {}; }
    virtual std::vector<TMenuItem> GetPopupMenu() { return {}; }
    virtual bool GotoLink(IDataTreeView* /*view*/) { return false; }
    virtual void EndUpdate();
    virtual void ExportItem() {}
    virtual void ExportList(const std::filesystem::path& fileName);
    virtual void ImportItem() {}
    // Builds or rebuilds the children when `loaded` equals ItemsLoaded; see the class comment of data_tree.cpp.
    virtual void LoadItems(bool mode, bool loaded, bool recursive);
    virtual void PasteFromClipboard() {}
    virtual void PrintItem() {}
    virtual void Redo() {}
    virtual void RenameItem(std::string_view /*newName*/) {}
    virtual void SaveChanges(bool recursive);
    virtual void ShowHelp();
    virtual bool ShowLink(IDataTreeView* /*view*/) { return false; }
    // True when something changed.
    virtual bool ShowProperties() { return false; }
    virtual void Undo() {}
    virtual void ResortItem(TDataTreeItem& child);

    TDataTreeItem* ParentItem() const { return parent_; }
    TDataTreeSource* GetItemSource() const;
    // Throws EListError for an index outside the children.
    TDataTreeItem* GetItem(int index) const;
    int GetItemCount() const { return static_cast<int>(children_.size()); }
    const std::vector<TDataTreeItem*>& Items() const { return children_; }
    int GetIndex() const { return parent_ != nullptr ? index_ : -1; }
    int IndexOfItem(const TDataTreeItem* child) const {
        return child != nullptr && child->parent_ == this ? child->index_ : -1;
    }
    bool IsParentOf(const TDataTreeItem* item) const;
    // Changes whenever a child comes, goes or takes another key (ID, number or type), which reports nothing: an index
    // of the children kept outside the item is made again when this differs. Sorting and moving a child among its
    // siblings leave it as it is, so that an index survives the re-sort after every rename.
    std::uint64_t ChildrenVersion() const { return childrenVersion_; }
    bool IsUpdating() const;

    // Level first within one parent, depth first across parents.
    TDataTreeItem* FindItem(const TDataTreeFindValue& value, TDataTreeFindParam param, TDataTreeFindOptions options,
                            const TDataTreeCompareFn& compare = nullptr);
    TDataTreeItem* FindItemValue(std::int32_t value, TDataTreeFindParam param, TDataTreeFindOptions options) {
        return FindItem(value, param, options);
    }
    TDataTreeItem* FindItemText(std::string_view text, TDataTreeFindParam param, TDataTreeFindOptions options) {
        return FindItem(std::string{text}, param, options);
    }
    TDataTreeItem* FindItemData(const void* data, TDataTreeFindOptions options, const TDataTreeCompareFn& compare) {
        return FindItem(data, TDataTreeFindParam::fpUserData, options, compare);
    }
    // Where the child belongs among its siblings; -1 when it has none.
    int FindSortPos(const TDataTreeItem& child) const;
    // The number of exchanges at this level.
    int SortItems(bool recursive);

protected:
    void Done() override;
    bool Has(TDataTreeCapability capability) const { return capabilities_.Has(capability); }
    bool Writable(TDataTreeCapability capability) const { return Has(capability) && !GetReadOnly(); }
    void SetItemsLoaded(bool loaded) { itemsLoaded_ = loaded; }
    // A child is about to take this ID and type; it still has its own. Called for a new number too.
    virtual void ChildKeyChanging(TDataTreeItem& /*child*/, std::int32_t /*id*/, std::int32_t /*type*/) {}

private:
    friend class TDataTreeSource;
    // Gives the children from `from` up to `to` their places anew.
    void Renumber(std::size_t from, std::size_t to);
    void ChildKeyChanged(std::int32_t id, std::int32_t type) {
        if (parent_ == nullptr) return;
        ++parent_->childrenVersion_;
        parent_->ChildKeyChanging(*this, id, type);
    }
    int QuickSort(int low, int high);
    std::optional<int> MergeInOrder();

    TDataTreeItem* parent_ = nullptr;
    std::vector<TDataTreeItem*> children_;  // owned
    int index_ = 0;                         // among the parent's children
    std::uint64_t childrenVersion_ = 0;
    // While the children are being sorted: the sort mode, asked of the parents once rather than at every comparison,
    // and each child's display name by its index, which the sort leaves as it was until it is done.
    struct Sorting {
        TDataTreeSortMode mode;
        std::vector<std::string> names;
    };
    std::unique_ptr<Sorting> sorting_;
    TDataTreeSource* source_ = nullptr;  // of the root alone
    std::int32_t itemId_ = 0;
    std::int32_t itemNo_ = 0;
    std::string itemName_;
    std::string itemDescription_;
    std::string emptyText_;
    std::int32_t helpContext_ = 0;
    std::int32_t itemType_ = 0;
    TDataTreeCapabilities capabilities_ = kDefaultDataTreeCapabilities;
    std::int32_t imageIndex_ = -1;
    std::int32_t selectedIndex_ = -1;
    std::int32_t overlayIndex_ = -1;
    bool itemsLoaded_ = false;
    int updateCount_ = 0;
    int pendingChanges_ = 0;
    int pendingChildChanges_ = 0;
    bool visible_ = true;
    bool cut_ = false;
    bool error_ = false;
    std::string errorText_;
};

// A point of the project tree, or null: known by its registered class, so that the views that take points dropped on
// them need not build on the tree's branches.
TDataTreeItem* AsTreePoint(TObject* object);

// How a view follows a source. The source calls the notices from its last link to its first.
class TDataTreeChangeLink {
public:
    TDataTreeChangeLink() = default;
    TDataTreeChangeLink(const TDataTreeChangeLink&) = delete;
    TDataTreeChangeLink& operator=(const TDataTreeChangeLink&) = delete;
    virtual ~TDataTreeChangeLink();

    // Item is null when the root was replaced.
    std::function<void(TDataTreeItem* item, bool childItems)> OnChange;
    std::function<void(TDataTreeSource&source)> OnBeforeRefresh, OnAfterRefresh;
    // The source is being freed; the link is already out of it.
    std::function<void()> OnSourceFreed;

    TDataTreeSource* Source() const { return source_; }
    void SetSource(TDataTreeSource* source);

    virtual void AfterRefresh(TDataTreeSource& source) {
        if (OnAfterRefresh) OnAfterRefresh(source);
    }
    virtual void BeforeRefresh(TDataTreeSource& source) {
        if (OnBeforeRefresh) OnBeforeRefresh(source);
    }
    virtual void Change(TDataTreeItem* item, bool childItems) {
        if (OnChange) OnChange(item, childItems);
    }

private:
    friend class TDataTreeSource;
    TDataTreeSource* source_ = nullptr;
};

using TDataTreeChangeEvent = std::function<void(TDataTreeItem* item, bool childItems)>;
using TDataTreeErrorEvent = std::function<void(TObject& sender, const std::string& message, bool& handled)>;
using TDataTreeMessageEvent = std::function<void(TObject& sender, const TMessageBox& box, TModalResult& result)>;

class TDataTreeSource : public TComponent {
    VELMORA_CLASS(TDataTreeSource, TComponent)

    TDataTreeSource() = default;

    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool readOnly) { readOnly_ = readOnly; }
    TDataTreeSortMode SortMode() const { return sortMode_; }
    void SetSortMode(TDataTreeSortMode mode);
    int RefreshCount() const { return refreshCount_; }

    TDataTreeChangeEvent OnChange;
    TNotifyEvent OnBeforeRefresh, OnAfterRefresh, OnUpdate;
    TDataTreeErrorEvent OnError;
    TDataTreeMessageEvent OnMessageBox;

    virtual void EndRefresh();
    virtual void BeginRefresh();
    virtual void DoChange(TDataTreeItem* item, bool childItems);
    virtual TDataTreeItem* CreateRootItem();
    virtual void ExportList(TDataTreeItem* item, const std::filesystem::path& fileName);
    virtual bool CanEdit(const TDataTreeItem* item) const;
    virtual void ClearRootItem();
    virtual bool CanRefresh();
    virtual void GetImages(TImageList& images);
    // True when the message was dealt with.
    virtual bool ErrorMsg(const std::string& message);
    virtual bool IsModified(const TDataTreeItem* item);
    virtual void LoadImages(TImageList& /*images*/) {}
    virtual void LoadFromFile(const std::filesystem::path& fileName);
    virtual void LoadFromStream(std::istream& /*stream*/) {}
    virtual TModalResult MessageBox(TMessageBox box);
    virtual void Refresh(bool recreate);
    virtual void SaveChanges();
    virtual void SaveToFile(const std::filesystem::path& fileName);
    virtual void SaveToStream(std::ostream& /*stream*/) {}
    virtual void DoUpdate() { Fire(OnUpdate, *this); }

    // Null while designing; otherwise made by CreateRootItem on first use.
    TDataTreeItem* GetRootItem();
    TDataTreeItem* RootItem() const { return root_.Get(); }
    void SetRootItem(TDataTreeItem* item);
    void AddLink(TDataTreeChangeLink* link);
    void RemoveLink(TDataTreeChangeLink* link);

    template <class... Args>
    bool ErrorFmt(std::string_view pattern, const Args&... args);
    // Shows nothing for an EAbort.
    template <class... Args>
    bool ErrorMsgFmt(std::string_view pattern, const std::exception& error, const Args&... args);
    bool ErrorText(const std::string& message) { return ErrorMsg(message); }
    template <class... Args>
    TModalResult MessageBoxFmt(std::string_view pattern, TMessageIcon icon, const Args&... args);

protected:
    void Done() override;
    void Notification(TComponent& component, TOperation operation) override;

private:
    template <class Notice>
    void NotifyLinks(Notice notice, bool report);

    Ref<TDataTreeItem> root_;
    bool readOnly_ = true;
    std::vector<TDataTreeChangeLink*> links_;
    int refreshCount_ = 0;
    TDataTreeSortMode sortMode_ = TDataTreeSortMode::ByDisplayName;
};

// What ShowHelp of an item calls with its help context; a program with a help system installs it.
void SetDataTreeHelpHook(std::function<void(int context)> hook);

// What the tree, list and grid views offer to commands and to each other.
class IDataTreeView {
public:
    virtual ~IDataTreeView() = default;

    // Flags of GetSelectedItem.
    static constexpr int kFocusedOnly = 1;    // only while the view has the focus
    static constexpr int kShownFallback = 2;  // else the item whose children are shown
    static constexpr int kAskParents = 4;     // FindDataTreeItem: else ask the parent controls

    virtual TDataTreeSource* GetDataSource() = 0;
    virtual TDataTreeItem* GetSelectedItem(int flags) = 0;
    virtual bool SelectItem(TDataTreeItem* item) = 0;
    virtual int GetItemsCount() = 0;
    virtual int GetSelCount() = 0;
};

// What a drag that started in a view carries: the item, or the view itself for several of its rows.
class IDataTreeDragSource {
public:
    virtual ~IDataTreeDragSource() = default;
    virtual TComponent* GetDragItem() = 0;
};

}  // namespace velmora

#include "platform/base/format.h"

namespace velmora {

template <class... Args>
bool TDataTreeSource::ErrorFmt(std::string_view pattern, const Args&... args) {
    return ErrorMsg(Format(pattern, args...));
}

template <class... Args>
TModalResult TDataTreeSource::MessageBoxFmt(std::string_view pattern, TMessageIcon icon, const Args&... args) {
    return MessageBox({.text = Format(pattern, args...), .icon = icon});
}

template <class... Args>
bool TDataTreeSource::ErrorMsgFmt(std::string_view pattern, const std::exception& error, const Args&... args) {
    if (dynamic_cast<const EAbort*>(&error) != nullptr) return true;
    return ErrorFmt(pattern, args...);
}

}  // namespace velmora
