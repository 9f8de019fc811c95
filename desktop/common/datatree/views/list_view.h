// The contents of the item selected in a data-tree view, as a list: the tree picks a container, the list shows all its
// visible children, also those the tree hides. Rows are filled on demand; opening a row selects its node in the tree
// and Backspace goes up one level.
#pragma once

#include <QAbstractTableModel>
#include <QTreeView>
#include <string>
#include <vector>

#include "desktop/common/datatree/views/data_tree_views.h"
#include "platform/components/component.h"

namespace velmora {

class TDataListView;

// The rows: entry i of the shown children is row i.
class TDataListModel : public QAbstractTableModel {
public:
    explicit TDataListModel(TDataListView& view) : view_{view} {}

    int rowCount(const QModelIndex& parent) const override;
    int columnCount(const QModelIndex& parent) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    void Reset() {
        beginResetModel();
        endResetModel();
    }
    void RowChanged(int row) { emit dataChanged(index(row, 0), index(row, columnCount({}) - 1)); }

private:
    TDataListView& view_;
};

class TDataListView : public QTreeView,
                      public IDataTreeView,
                      public IDataTreeDragSource,
                      public IDataTreeMainMenu,
                      public ICommonActionTarget {
public:
    explicit TDataListView(QWidget* parent = nullptr);
    ~TDataListView() override;

    bool AutoClickItem = true;
    bool AutoDragItem = true;
    bool AutoLoadData = false;  // items with the auto-load capability reload each time they are shown
    bool ShowDragImage = false;

    std::function<void(TDataTreeItem* item, bool& accept)> OnAcceptItem;
    std::function<void(int row, const TDataTreeFindValue& value, TDataTreeFindParam param, TDataTreeFindOptions options,
                       bool& found)>
        OnCompareItem;
    std::function<void(TDataTreeItem* item, std::string& hint)> OnDataItemHint;
    std::function<void(TDataTreeItem& item, int column, std::string& value)> OnGetColumnText;
    std::function<void(TTreeNode* node)> OnOpenTreeNode;
    std::function<void(const std::string& text, int row)> OnTextFound;
    std::function<void(const std::string& text)> OnTextNotFound;
    std::function<void(int row, std::string& text)> OnEdited;

    TDataTreeView* DataTree() const { return tree_; }
    void SetDataTree(TDataTreeView* tree);
    // Column 0 is the name and column 1 the description; without columns the list has one and no header.
    void SetColumns(std::vector<std::string> captions);
    const std::vector<std::string>& Columns() const { return columns_; }
    bool ShowDefaultImages() const { return showDefaultImages_; }
    void SetShowDefaultImages(bool show);

    TDataTreeItem* ShownItem() const { return shownItem_.Get(); }
    const std::vector<Ref<TDataTreeItem>>& ShownChildren() const { return shown_; }
    TDataTreeItem* ItemOfRow(int row) const;
    int SelectedRow() const;
    TDataTreeItem* GetSelectedItem() const { return ItemOfRow(SelectedRow()); }
    TDataTreeItem* GetTreeItem() const;
    TDataTreeItem* ItemAt(QPoint point, int& row) const;

    bool FillList(TDataTreeItem* item, bool keepSelection);
    // The row found, or -1.
    int FindListItem(int start, const TDataTreeFindValue& value, TDataTreeFindParam param,
                     TDataTreeFindOptions options);
    void FocusItem(int row, bool select);
    bool FindText(const std::string& text, TFindOptions options, bool byNumber);
    void OpenItem(TDataTreeItem* item);
    void OpenSelected() { OpenItem(GetSelectedItem()); }
    std::string GetColumnText(TDataTreeItem& item, int column);
    std::string GetItemHint(TDataTreeItem* item);
    void StartRename();
    bool IsEditingText() const { return state() == QAbstractItemView::EditingState; }
    int HelpContext() const { return helpContext_; }

    // IDataTreeView
    TDataTreeSource* GetDataSource() override;
    TDataTreeItem* GetSelectedItem(int flags) override;
    bool SelectItem(TDataTreeItem* item) override;
    int GetItemsCount() override;
    int GetSelCount() override;
    TComponent* GetDragItem() override { return dragItem_.Get(); }
    std::vector<TMenuItem> GetMainMenu(bool prepare) override;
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
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;

private:
    friend class TDataListModel;
    class NameEditor;

    bool AcceptItem(TDataTreeItem* item);
    void TreeSelect(TTreeNode* node);
    void ItemChange(TDataTreeItem* item, bool childItems);
    void BeforeRefresh();
    void AfterRefresh();
    void LoadDefaultImages();
    void ClearShown();
    bool CompareItem(int row, const TDataTreeFindValue& value, TDataTreeFindParam param, TDataTreeFindOptions options);
    void EditEnded(int row, std::string text);
    // A failure while a row is filled empties the list at the next turn of the loop instead of breaking the paint.
    void RowFailed() const;

    TDataListModel model_{*this};
    TDataTreeView* tree_ = nullptr;
    QMetaObject::Connection treeGone_;
    TDataTreeViewChangeLink link_;
    Ref<TDataTreeItem> shownItem_;
    std::vector<Ref<TDataTreeItem>> shown_;
    std::vector<std::string> columns_;
    Owned<TImageList> images_;
    Ref<TDataTreeItem> dragItem_;
    std::string savedCaption_;
    int fillLock_ = 0;
    int helpContext_ = 0;
    bool showDefaultImages_ = true;
    bool skipDrag_ = false;
    bool dragAllowed_ = false;
    TClickRename clickRename_;
};

}  // namespace velmora
