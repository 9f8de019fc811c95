// What the tree, list and grid views of a data tree share: the standard commands they answer, the find options of a
// search, the link through which a list or a grid follows a tree, and the item pictures of a source as icons.
#pragma once

#include <QIcon>
#include <QWidget>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "desktop/common/commands/common_action_target.h"
#include "desktop/common/commands/find_options.h"
#include "desktop/common/datatree/data_tree.h"
#include "platform/base/enum_set.h"

class QDropEvent;
class QPixmap;
class QTreeWidgetItem;

namespace velmora {

class TDataTreeView;
class TImageList;

// The part of a main menu that the item of the active view adds.
class IDataTreeMainMenu {
public:
    virtual ~IDataTreeMainMenu() = default;
    virtual std::vector<TMenuItem> GetMainMenu(bool prepare) = 0;
};

// The answers that depend on the item alone, the same in every view; nullopt for a command whose answer is the view's.
// Rename, Export, Print, GotoLink and ShowLink are only answered, never run, here.
std::optional<bool> CanItemCommand(TDataTreeItem& item, TCommonActionType command);
std::optional<bool> ItemClaimsCommand(TDataTreeItem& item, TCommonActionType command);
// True when the command was the item's to run.
bool RunItemCommand(TDataTreeItem& item, TCommonActionType command);
bool IsFindCommand(TCommonActionType command);

// What a view says through its source when a search finds nothing.
void ReportTextNotFound(TDataTreeSource& source, const std::string& text);
// Ends an in-place rename: the text, trimmed on the right, goes through the view's own handler and reaches the item
// only when it differs from the item's name. A rename that fails sets `skipDrag` and goes on.
void FinishRename(TDataTreeItem* item, std::string text, const std::function<void(std::string& text)>& edited,
                  bool& skipDrag);

// Whether a click on the selected entry renames it: only when the keys were in the view before the press. A press on
// a view without them, or on the window that comes back with them, gives them to the view before the view sees the
// press, and that click only brings the focus.
class TClickRename {
public:
    void FocusIn(Qt::FocusReason reason) {
        cameWithPress_ = reason == Qt::MouseFocusReason || reason == Qt::ActiveWindowFocusReason;
    }
    void Press(bool focused) { allowed_ = focused && !std::exchange(cameWithPress_, false); }
    bool Allowed() const { return allowed_; }

private:
    bool cameWithPress_ = false;  // the keys came with a press, which is handled after it
    bool allowed_ = false;        // decided by the last press
};

// What a drag over a view carries: an item from a view of a data tree or from a control such as the grid view of a
// data tree, or that grid for several of its rows. Null for anything else.
TComponent* DraggedTreeObject(const QDropEvent& event);
// Whether the item under the mouse takes what is dragged; only an item that takes drops is asked.
bool TakesDrop(TDataTreeItem* target, TComponent* dragged);
// Drags the item of a view until it is dropped or given up, so that the controls of a window, such as the grid view of
// a data tree, can take it as well as the views.
void DragTreeItem(QWidget& view, IDataTreeDragSource& source, const QPixmap* picture = nullptr);

using TTreeNode = QTreeWidgetItem;

// How another control follows a data-tree view. The view calls the notices from its last link to its first.
class TDataTreeViewChangeLink {
public:
    TDataTreeViewChangeLink() = default;
    TDataTreeViewChangeLink(const TDataTreeViewChangeLink&) = delete;
    TDataTreeViewChangeLink& operator=(const TDataTreeViewChangeLink&) = delete;
    virtual ~TDataTreeViewChangeLink() { SetView(nullptr); }

    std::function<void(TDataTreeView& sender, TTreeNode* node)> OnSelect;
    std::function<void(TDataTreeItem* item, bool childItems)> OnItemChange;
    std::function<void(TDataTreeView&sender)> OnSourceChange, OnBeforeRefresh, OnAfterRefresh;

    TDataTreeView* View() const { return view_; }
    void SetView(TDataTreeView* view);

    virtual void AfterRefresh() {
        if (OnAfterRefresh && view_) OnAfterRefresh(*view_);
    }
    virtual void BeforeRefresh() {
        if (OnBeforeRefresh && view_) OnBeforeRefresh(*view_);
    }
    virtual void Select(TTreeNode* node) {
        if (OnSelect && view_) OnSelect(*view_, node);
    }
    virtual void ItemChange(TDataTreeItem* item, bool childItems) {
        if (OnItemChange) OnItemChange(item, childItems);
    }
    virtual void SourceChange() {
        if (OnSourceChange && view_) OnSourceChange(*view_);
    }

private:
    friend class TDataTreeView;
    TDataTreeView* view_ = nullptr;
};

// The picture of an item: its image with the overlay on top, greyed when the item is cut. Null without an image.
QIcon ItemIcon(const TImageList* images, int imageIndex, int selectedIndex, int overlay, bool cut);

// The view that implements IDataTreeView: the widget itself or one of its parents when `askParents`.
IDataTreeView* DataTreeViewOf(QObject* object, bool askParents);
// The selected item of the object's data-tree view (see IDataTreeView for the flags).
bool FindDataTreeItem(QObject* object, int flags, TDataTreeItem*& item);
TDataTreeSource* GetDataTreeSourceOf(QObject* object);
int GetDataTreeSelCount(QObject* object);

}  // namespace velmora
