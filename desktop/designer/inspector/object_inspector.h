// The object inspector: a two-column tree of the properties that the shown components share, name on the left and
// value on the right, with child rows for sub-properties. Each row owns its property editor, which paints the value;
// the value cell is edited in place, with a drop-down list or a dialog button where the editor offers one.
#pragma once

#include <QTreeWidget>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "desktop/designer/inspector/tree_edit.h"
#include "desktop/designer/properties/property_editor.h"

namespace velmora {

class TVelObjectInspector : public QTreeWidget, public IPropertyInspector {
public:
    static constexpr int kNameColumnWidth = 120;
    static constexpr int kValueColumnWidth = 100;
    enum class RowKind { Property = 0, SubProperty = 1, Category = 2 };

    explicit TVelObjectInspector(QWidget* parent = nullptr);
    ~TVelObjectInspector() override;

    // Shown when there is nothing to show.
    std::string emptyText;
    std::function<void(QTreeWidgetItem& row)> OnExpand;
    std::function<void(QTreeWidgetItem& row)> OnCollapse;

    IVelDesigner* Designer() const { return designer_; }
    void SetDesigner(IVelDesigner* designer);
    const TComponentSelection& Components() const { return components_; }
    // Rebuilds when the list is another one.
    void UpdateComponents(const TComponentSelection& list);
    // Kept for the caller, not shown.
    void AssignComponents(const TComponentSelection& list) { assigned_ = list; }
    const TComponentSelection& AssignedComponents() const { return assigned_; }
    void Clear();

    virtual void Rebuild();
    void RefreshKeepPath();
    // The values again, the rows unchanged, and the open cell's when nothing is typed in it. Put off while an editor
    // is at work, and left to the rebuild when one is posted: a dialog may have replaced the entries of a collection
    // whose rows still point at the old ones.
    void RefreshValues();
    bool RebuildLocked() const { return rebuildLocked_; }
    // A rebuild is due and the rows may point at what is gone: they are neither read nor painted until it has run.
    bool RowsStale() const { return rebuildPosted_ || rebuildRefused_; }
    bool IsReadOnly() const;

    bool Flat() const { return flat_; }
    void SetFlat(bool flat) {
        if (categoriesAllowed_) flat_ = flat;
    }
    void SetCategoriesAllowed(bool allowed) { categoriesAllowed_ = allowed; }

    // The display names from the outermost row to the current one, joined by "\".
    std::string GetNodePath() const;
    void SelectPath(std::string_view path);
    TVelPropertyEditor* EditorOf(const QTreeWidgetItem* row) const;
    RowKind KindOf(const QTreeWidgetItem* row) const;
    // A top-level row by its display name; null when there is none.
    QTreeWidgetItem* FindRow(std::string_view name) const;
    // Opens the value cell of the row for editing.
    void EditRow(QTreeWidgetItem& row);
    TVTCustomEditor* CurrentEdit() const;

    // IPropertyInspector
    void PostRebuildKeepPath() override;
    void SetRebuildLock(bool locked) override;

protected:
    virtual void FillProperties();
    QTreeWidgetItem* AddPropertyNode(std::unique_ptr<TVelPropertyEditor> editor, QTreeWidgetItem* parent = nullptr);
    QTreeWidgetItem* AddCategoryRow(std::string_view caption);
    void AddSubProperties(QTreeWidgetItem& row);
    void paintEvent(QPaintEvent* event) override;
    // A gutter in the button-face colour at the left of every row, and the grid lines.
    void drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void drawBranches(QPainter* painter, const QRect& rect, const QModelIndex& index) const override;
    void showEvent(QShowEvent* event) override;
    // The border between the columns is dragged in the rows themselves: the header is hidden.
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    friend class TInspectorEditLink;
    void ClearRows();
    void CommitFocusedEdit();
    void UpdateRow(QTreeWidgetItem& row);
    void RowChanged(QTreeWidgetItem* current);

    IVelDesigner* designer_ = nullptr;
    TComponentSelection components_;
    TComponentSelection assigned_;
    std::map<const QTreeWidgetItem*, std::unique_ptr<TVelPropertyEditor>> editors_;
    TTreeEditDelegate* valueDelegate_ = nullptr;
    bool rebuildLocked_ = false;
    bool flat_ = true;
    bool categoriesAllowed_ = false;
    bool rebuildPosted_ = false;
    bool rebuildRefused_ = false;
    bool clearing_ = false;
    // Within an editor's Edit, which may change the selection: the rows it runs in must outlive it.
    int editorCalls_ = 0;
    bool refreshWanted_ = false;
    bool columnResizing_ = false;
};

}  // namespace velmora
