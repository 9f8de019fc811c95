// The tree of a data-tree source. Each node carries its item; a node whose item has children that are not loaded yet
// has one placeholder child "?", and expanding it makes the item load. The nodes follow the source's change notices,
// the selection survives a refresh by its path of names, and the common commands act on the selected item.
#pragma once

#include <QTreeWidget>
#include <memory>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "desktop/common/datatree/views/data_tree_views.h"
#include "desktop/common/forms/controls/small_controls.h"
#include "platform/components/component.h"

namespace velmora {

class TImageList;
class TModalFindDialog;

// A node of the tree: its item, or none for a placeholder.
class TDataTreeNode : public QTreeWidgetItem {
public:
    explicit TDataTreeNode(TDataTreeItem* item) : item_{item} {}
    TDataTreeItem* Item() const { return item_.Get(); }
    bool IsPlaceholder() const { return placeholder_; }

private:
    friend class TDataTreeView;
    Ref<TDataTreeItem> item_;
    bool placeholder_ = false;
};

class TDataTreeView : public TExtTreeView,
                      public IDataTreeView,
                      public IDataTreeDragSource,
                      public IDataTreeMainMenu,
                      public ICommonActionTarget {
public:
    explicit TDataTreeView(QWidget* parent = nullptr);
    ~TDataTreeView() override;

    // Published settings.
    bool ShowFirstLevel = true;     // the top level is expanded once it is built
    bool AutoLoadSelected = false;  // selecting a node while the view has the focus loads its children
    bool AutoLoadError = false;     // such a load failed: no more until the next refresh
    bool AutoClickItem = true;      // Enter or a double click runs the item's ClickItem
    bool AutoDragItem = true;       // a press on a draggable item starts dragging it
    bool AutoLoadChildren = false;  // a loaded node loads its auto-load children too

    std::function<void(TTreeNode* node, const TDataTreeFindValue& value, TDataTreeFindParam param,
                       TDataTreeFindOptions options, bool& found)>
        OnCompareNode;
    std::function<void(TTreeNode* node, const TDataTreeFindValue& value, TDataTreeFindParam param,
                       TDataTreeFindOptions options)>
        OnFoundNode;
    std::function<void(const std::string& text, TTreeNode* node)> OnTextFound;
    std::function<void(const std::string& text)> OnTextNotFound;
    std::function<void(TTreeNode* node, TDataTreeItem* item)> OnUpdateNode;
    std::function<void(TDataTreeItem&item, bool&handled)> OnExport, OnPrint;
    // After the selection changed; the plain handling of the tree.
    std::function<void(TTreeNode* node)> OnChange;
    // May change the text of a rename before it reaches the item.
    std::function<void(TTreeNode* node, std::string& text)> OnEdited;
    // Run instead of the default pop-up menu when set.
    std::function<void(QPoint globalPosition)> OnContextPopup;

    TDataTreeSource* DataSource() const { return source_.Get(); }
    void SetDataSource(TDataTreeSource* source);
    bool ShowDescriptions() const { return showDescriptions_; }
    void SetShowDescriptions(bool show);
    bool ShowDefaultImages() const { return showDefaultImages_; }
    void SetShowDefaultImages(bool show);
    // The pictures of the nodes; the view's own list unless one is given.
    TImageList* Images() const { return images_.Get(); }
    void SetImages(TImageList* images);
    int HelpContext() const { return helpContext_; }

    TDataTreeItem* GetSelectedItem() const;
    TDataTreeNode* SelectedNode() const;
    void SelectNode(TTreeNode* node);
    static TDataTreeItem* ItemOf(const TTreeNode* node);
    static bool IsPlaceholder(const TTreeNode* node);
    TDataTreeItem* GetItemAt(QPoint point, TTreeNode*& node) const;
    // The node that shows the item, if it exists.
    TDataTreeNode* NodeOf(const TDataTreeItem* item) const;
    TTreeNode* FindNode(TTreeNode* start, const TDataTreeFindValue& value, TDataTreeFindParam param,
                        TDataTreeFindOptions options);
    bool FindText(const std::string& text, TFindOptions options, bool byNumber);
    // Drops the dragged object on the node's item. A dragged tree item that the drop moves or binds under that item,
    // or under one of its groups, is selected at its new place; any other drop leaves the selection alone.
    void DropOn(TTreeNode* node, TComponent& dragged);

    // What the tree does when a node is about to be expanded: loads its children; false keeps it closed.
    bool CanExpand(TTreeNode* node);
    bool LoadChildren(TTreeNode* node, TDataTreeItem* item);
    void UpdateNode(TTreeNode* node, TDataTreeItem* item);
    void UpdateNodes(TTreeNode* node, TDataTreeItem* item);
    void RebuildRoot(bool expandFirstLevel, bool selectFirst);
    void ExpandFirstLevel(bool selectFirst);
    void ExpandSelected();
    void LoadAllNodes();
    void RefreshSource();
    void ClearNodes();
    void StartRename();
    bool IsEditingText() const;

    void AddViewLink(TDataTreeViewChangeLink* link);
    void RemoveViewLink(TDataTreeViewChangeLink* link);

    // IDataTreeView
    TDataTreeSource* GetDataSource() override { return source_.Get(); }
    TDataTreeItem* GetSelectedItem(int flags) override;
    bool SelectItem(TDataTreeItem* item) override;
    int GetItemsCount() override;
    int GetSelCount() override { return 0; }
    // IDataTreeDragSource
    TComponent* GetDragItem() override { return dragItem_.Get(); }
    // IDataTreeMainMenu
    std::vector<TMenuItem> GetMainMenu(bool prepare) override;
    // ICommonActionTarget
    bool IsActive() override;
    bool CanExecuteCommand(TCommonActionType command) override;
    void ExecuteCommand(TCommonActionType command) override;
    bool HandlesCommand(TCommonActionType command) override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void startDrag(Qt::DropActions actions) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;

private:
    class NameEditor;
    friend class NameEditor;

    void ItemChange(TDataTreeItem* item, bool childItems);
    void BeforeRefresh();
    void AfterRefresh();
    // The display names of the node and its ancestors from the top level down.
    std::vector<std::string> PathOf(TTreeNode* node) const;
    // Walks the names from the top level, loading what it passes: the deepest node that matched, or, when the whole
    // path must match, its last node or null.
    TTreeNode* WalkPath(const std::vector<std::string>& path, bool whole);
    // Selects the deepest node of the path that matched.
    void SelectPath(const std::vector<std::string>& path);
    // Builds the folded nodes above the item whose items are loaded already.
    void ShowLoadedBranch(const TDataTreeItem& item);
    void Change(TTreeNode* node);
    void AutoLoadNode(TTreeNode* node);
    void Expanded(TTreeNode* node);
    void DoSelect(TTreeNode* node);
    void DoItemChange(TDataTreeItem* item, bool childItems);
    void DoTextNotFound(const std::string& text);
    bool CompareNode(TTreeNode* node, const TDataTreeFindValue& value, TDataTreeFindParam param,
                     TDataTreeFindOptions options);
    TTreeNode* NextNode(TTreeNode* node, TTreeNode* start, TDataTreeFindOptions options, bool& aborted);
    int RowOf(QTreeWidgetItem* node);
    void LoadDefaultImages();
    void OpenFind(bool byNumber);
    void FindAgain(bool down);
    void EditEnded(TTreeNode* node, std::string text);
    TDataTreeNode* NewNode(TDataTreeItem* item);
    void AddPlaceholder(TTreeNode* node);
    void DeleteNode(TTreeNode* node);
    void Forget(TTreeNode* node);
    template <class Notice>
    void NotifyViewLinks(Notice notice);
    bool TrySetExpanded(TTreeNode* node, bool expanded);
    std::vector<QTreeWidgetItem*> ExpandedBelow(QTreeWidgetItem& parent) const;
    QIcon Icon(int image, int selected, int overlay, bool cut);

    using IconKey = std::tuple<int, int, int, bool>;
    struct IconKeyHash {
        std::size_t operator()(const IconKey& key) const {
            const auto [image, selected, overlay, cut] = key;
            return std::hash<long long>{}((static_cast<long long>(image) << 40) ^
                                          (static_cast<long long>(selected) << 20) ^ (overlay << 1) ^ cut);
        }
    };
    std::unordered_map<IconKey, QIcon, IconKeyHash> icons_;

    Ref<TDataTreeSource> source_;
    Ref<TDataTreeItem> shownRoot_;  // the root whose children the top nodes show
    TDataTreeChangeLink sourceLink_;
    std::vector<TDataTreeViewChangeLink*> viewLinks_;
    std::unordered_map<const TDataTreeItem*, TDataTreeNode*> nodes_;  // every node with an item
    Ref<TImageList> images_;
    Owned<TImageList> ownImages_;
    Ref<TDataTreeItem> dragItem_;
    TTreeNode* lastAutoLoaded_ = nullptr;
    std::string savedPath_;
    std::unique_ptr<TModalFindDialog> findDialog_;  // made on first use
    int updateLock_ = 0;  // the view loads children itself: the source's notices are not applied
    int changeLock_ = 0;  // nodes are cleared or rebuilt: selection changes are not handled
    int loadLevel_ = 0;   // 1 while the user expands a node, 2 more during a search or a path walk
    int helpContext_ = 0;
    bool skipDrag_ = false;     // after a failed load or rename the next press starts no drag
    bool dragAllowed_ = false;  // decided by the last press
    TClickRename clickRename_;
    bool autoLoading_ = false;
    bool showDescriptions_ = false;
    bool showDefaultImages_ = true;
    bool settingExpansion_ = false;
    int userInput_ = 0;                       // raised while the view handles the user's keys and clicks
    std::vector<QTreeWidgetItem**> watched_;  // nodes a running update holds on to; cleared when deleted
    int lastRow_ = -1;                        // of the node whose row a search asked for last
};

}  // namespace velmora
