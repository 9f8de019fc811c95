// The table counterpart of the data-tree list view: it follows a data-tree view and shows the data set that the
// selected item supplies. Each row maps back to a child item through a number field, so the common commands work on
// rows as on list entries. A header click sorts through an index of the client data set, and the grid keeps its record
// across refreshes by key, by name or by bookmark.
#pragma once

#include <string>
#include <unordered_map>

#include "desktop/common/datagrid/db_grid.h"
#include "desktop/common/datatree/views/data_tree_views.h"

namespace velmora {

class TDataDBGridColumn : public TDBGridColumn {
    VELMORA_CLASS(TDataDBGridColumn, TDBGridColumn)

    // The fields of the index when the grid is sorted by this column; its own field when empty.
    const std::string& IndexFields() const { return indexFields_; }
    void SetIndexFields(const std::string& fields) { indexFields_ = fields; }
    void Assign(const TPersistent& source) override;

private:
    std::string indexFields_;
};

// Changing these columns keeps the grid's automatic layout.
class TDataDBGridColumns : public TGridColumns {
    VELMORA_CLASS(TDataDBGridColumns, TGridColumns)

    explicit TDataDBGridColumns(TCustomGridView* grid) : TGridColumns{grid} {}
    const ClassInfo& ItemClass() const override;
    TDataDBGridColumn& GetColumn(int index) const { return static_cast<TDataDBGridColumn&>((*this)[index]); }
};

class TDataDBGridView : public TCustomDBGridView,
                        public IDataTreeView,
                        public IDataTreeDragSource,
                        public IDataTreeMainMenu,
                        public ICommonActionTarget {
    VELMORA_CLASS(TDataDBGridView, TCustomDBGridView)

    TDataDBGridView();
    ~TDataDBGridView() override;

    std::string ItemNoField, ItemIdField, ItemNameField, ItemIndexField;
    std::int32_t ItemType = 0;  // rows map only to children of this type, unless 0
    bool UpdateFieldNames = true;
    bool AutoClickItem = true;

    std::function<void(TObject& sender, TDataTreeItem* item, bool& accept)> OnAcceptItem;
    std::function<void(TObject&sender, TDataTreeItem&item, bool&handled)> OnExport, OnPrint;
    std::function<void(TObject& sender, TTreeNode* node)> OnOpenTreeNode;
    TNotifyEvent OnUpdateDataSet;

    TDataTreeView* DataTree() const { return tree_; }
    void SetDataTree(TDataTreeView* tree);
    // The tree source's item pictures fill the grid's own image list.
    bool ShowDefaultImages() const { return showDefaultImages_; }
    void SetShowDefaultImages(bool show);
    TDataTreeItem* ShownItem() const { return shownItem_.Get(); }
    TDataDBGridColumn& GetColumn(int index) const { return static_cast<TDataDBGridColumn&>(Columns()[index]); }
    int SortColumn() const { return sortColumn_; }
    bool SortDescending() const { return sortDescending_; }
    // A sort kept from an earlier run; the grid sorts by it when it next loads its rows.
    void SetSort(int column, bool descending) {
        sortColumn_ = column;
        sortDescending_ = descending;
    }

    void LoadItem(TDataTreeItem* item);
    void Reload();
    void UpdateDataSet();
    void ApplyFieldLabels();
    void ApplySort();
    void SavePosition();
    void RestorePosition();
    TDataTreeItem* GetItemOfCell(TGridCell cell);
    TDataTreeItem* GetSelectedItem();
    TDataTreeItem* GetItemAt(int x, int y, TGridCell& cell);
    void OpenItem(TDataTreeItem* item);
    TDataTreeItem* GetTreeItem() const;

    // IDataTreeView
    TDataTreeSource* GetDataSource() override;
    TDataTreeItem* GetSelectedItem(int flags) override;
    bool SelectItem(TDataTreeItem* item) override;
    int GetItemsCount() override;
    int GetSelCount() override;
    // IDataTreeDragSource: the item dragged, or the grid while it drags several rows, which a target reads from it.
    TComponent* GetDragItem() override { return dragItem_.Get(); }
    bool AutoDragItem = true;
    // IDataTreeMainMenu
    std::vector<TMenuItem> GetMainMenu(bool prepare) override;
    // ICommonActionTarget
    bool IsActive() override { return Focused(); }
    bool CanExecuteCommand(TCommonActionType command) override;
    void ExecuteCommand(TCommonActionType command) override;
    bool HandlesCommand(TCommonActionType command) override;

    std::unique_ptr<TGridColumns> CreateColumns() override;
    const ClassInfo& GetColumnClass() const override;
    void HandleLinkActive() override;
    void ReportSearchFailure(const std::string& findText) override;
    TGridSortDirection GetSortDirection(TGridHeaderSection& section) override;
    void HeaderClick(TGridHeaderSection& section) override;
    void HeaderClicking(TGridHeaderSection& section, bool& allowClick) override;
    void ScrollToCell(TGridCell cell, bool partialOK) override;
    void OpenEditorWithChar(char key) override;
    std::string GetGridHint() override;

protected:
    void Init() override;
    void Done() override;
    void KeyDown(TKeyEvent& event) override;
    void MouseDown(const TMouseEvent& event) override;
    void MouseMove(const TMouseEvent& event) override;
    void MouseUp(const TMouseEvent& event) override;
    bool DragOver(TObject& dragged, TPoint position) override;
    void DragDrop(TObject& dragged, TPoint position) override;
    void Notification(TComponent& component, TOperation operation) override;

private:
    void ItemChange(TDataTreeItem* item, bool childItems);
    void LoadDefaultImages();
    bool AcceptItem(TDataTreeItem* item);
    TStringList SelectedBookmarks() const;
    bool Several() { return SelectedRows().Count() > 1; }
    // Whether the grid can run a command now, or (claims) whether it handles the command at all.
    bool AnswerCommand(TCommonActionType command, bool claims);
    TDataTreeItem* ChildByNumber(TDataTreeItem& container, std::int32_t number);

    TDataTreeView* tree_ = nullptr;
    QMetaObject::Connection treeGone_;
    TDataTreeViewChangeLink link_;
    Ref<TDataTreeItem> shownItem_;
    std::string rememberedFilter_;
    TBookmark savedBookmark_{};
    bool savedSelected_ = false;
    std::string savedKeyField_, savedNameField_;
    std::int32_t savedKey_ = 0;
    std::string savedName_;
    int sortColumn_ = -1;
    bool sortDescending_ = false;
    int resortCount_ = 0;
    Ref<TComponent> dragItem_;
    TPoint pressPoint_;
    bool dragPending_ = false;
    Owned<TImageList> images_;
    bool showDefaultImages_ = true;
    TDataSource source_;
    // The children of one container by their numbers, made again whenever its children change.
    struct NumberIndex {
        Ref<TDataTreeItem> container;
        std::uint64_t version = 0;
        std::int32_t itemType = 0;
        std::unordered_map<std::int32_t, TDataTreeItem*> items;
    } numbers_;
};

}  // namespace velmora
