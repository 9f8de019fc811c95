#include "desktop/common/datatree/views/tree_view.h"

#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QStyledItemDelegate>
#include <optional>
#include <unordered_set>

#include "desktop/common/dialogs/find_dialogs.h"
#include "platform/base/collation.h"
#include "platform/base/exception_handler.h"
#include "platform/base/number_text.h"
#include "platform/base/scope_exit.h"
#include "platform/base/strings.h"
#include "platform/base/wait_cursor.h"
#include "platform/controls/graphics/image_list.h"
#include "platform/controls/services/desktop_services.h"
#include "platform/ui/actions.h"
#include "platform/ui/application.h"
#include "platform/ui/qt_values.h"

namespace velmora {

namespace {

constexpr char kPlaceholderText[] = "?";
// Path elements of the selection saved over a refresh are joined by two backslashes.
constexpr std::string_view kPathSeparator = "\\\\";
// More children than this show the wait cursor while their nodes are built.
constexpr int kManyChildren = 3000;
// Fewer deletions than this are done one by one; more take all the children out at once.
constexpr int kFewDeletions = 16;
// The empty text of the root stands at this client point.
constexpr QPoint kEmptyTextAt{3, 4};

struct Counter {
    explicit Counter(int& counter, int by = 1) : counter_{counter}, by_{by} { counter_ += by_; }
    Counter(const Counter&) = delete;
    Counter& operator=(const Counter&) = delete;
    ~Counter() { counter_ -= by_; }

private:
    int& counter_;
    int by_;
};

QTreeWidgetItem* LastOfSubtree(QTreeWidgetItem* node) {
    while (node->childCount() > 0) node = node->child(node->childCount() - 1);
    return node;
}

bool IsBelow(const QTreeWidgetItem* ancestor, const QTreeWidgetItem* node) {
    for (const QTreeWidgetItem* up = node != nullptr ? node->parent() : nullptr; up != nullptr; up = up->parent()) {
        if (up == ancestor) return true;
    }
    return false;
}

std::vector<QTreeWidgetItem*> ChildrenOf(QTreeWidgetItem& parent) {
    std::vector<QTreeWidgetItem*> children;
    children.reserve(static_cast<std::size_t>(parent.childCount()));
    for (int i = 0; i < parent.childCount(); ++i) children.push_back(parent.child(i));
    return children;
}

}  // namespace

// Puts the item's own name into the editor and hands the edited text to the view, not to the node.
class TDataTreeView::NameEditor : public QStyledItemDelegate {
public:
    explicit NameEditor(TDataTreeView& view) : QStyledItemDelegate{&view}, view_{view} {}

    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        auto* line = qobject_cast<QLineEdit*>(editor);
        TDataTreeItem* item = ItemOf(view_.itemFromIndex(index));
        if (line == nullptr || item == nullptr) return QStyledItemDelegate::setEditorData(editor, index);
        line->setText(ToQt(item->GetItemName()));
    }

    void setModelData(QWidget* editor, QAbstractItemModel* /*model*/, const QModelIndex& index) const override {
        auto* line = qobject_cast<QLineEdit*>(editor);
        if (line == nullptr) return;
        TTreeNode* node = view_.itemFromIndex(index);
        const std::string text = FromQt(line->text());
        Guarded([&] { view_.EditEnded(node, text); });
    }

private:
    TDataTreeView& view_;
};

TDataTreeView::TDataTreeView(QWidget* parent) : TExtTreeView{parent} {
    // Expanding a whole branch at once would load all of it.
    MultiplyExpand = false;
    setHeaderHidden(true);
    setColumnCount(1);
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
    setItemDelegate(new NameEditor{*this});
    setDragEnabled(true);
    setAcceptDrops(true);
    setDropIndicatorShown(false);
    setDragDropMode(QAbstractItemView::DragDrop);
    sourceLink_.OnChange = [this](TDataTreeItem* item, bool childItems) { ItemChange(item, childItems); };
    sourceLink_.OnBeforeRefresh = [this](TDataTreeSource&) { BeforeRefresh(); };
    sourceLink_.OnAfterRefresh = [this](TDataTreeSource&) { AfterRefresh(); };
    sourceLink_.OnSourceFreed = [this] { SetDataSource(nullptr); };
    Connect(this, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* current, QTreeWidgetItem*) { Change(current); });
    Connect(this, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* node) { Expanded(node); });
}

TDataTreeView::~TDataTreeView() {
    findDialog_.reset();
    for (auto link = viewLinks_.rbegin(); link != viewLinks_.rend(); ++link) (*link)->view_ = nullptr;
    viewLinks_.clear();
    sourceLink_.SetSource(nullptr);
    nodes_.clear();
    ++changeLock_;
    clear();
}

// Nodes.

TDataTreeItem* TDataTreeView::ItemOf(const TTreeNode* node) {
    const auto* own = dynamic_cast<const TDataTreeNode*>(node);
    return own != nullptr ? own->Item() : nullptr;
}

bool TDataTreeView::IsPlaceholder(const TTreeNode* node) {
    const auto* own = dynamic_cast<const TDataTreeNode*>(node);
    return own != nullptr && own->IsPlaceholder();
}

TDataTreeNode* TDataTreeView::SelectedNode() const {
    return dynamic_cast<TDataTreeNode*>(currentItem());
}

TDataTreeItem* TDataTreeView::GetSelectedItem() const {
    return ItemOf(currentItem());
}

void TDataTreeView::SelectNode(TTreeNode* node) {
    if (node == nullptr) return;
    setCurrentItem(node);
    scrollToItem(node);
}

TDataTreeItem* TDataTreeView::GetItemAt(QPoint point, TTreeNode*& node) const {
    node = itemAt(point);
    return ItemOf(node);
}

TDataTreeNode* TDataTreeView::NodeOf(const TDataTreeItem* item) const {
    const auto found = nodes_.find(item);
    return found != nodes_.end() ? found->second : nullptr;
}

TDataTreeNode* TDataTreeView::NewNode(TDataTreeItem* item) {
    auto* node = new TDataTreeNode{item};
    node->setFlags(node->flags() | Qt::ItemIsEditable | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled);
    if (item != nullptr) nodes_[item] = node;
    return node;
}

void TDataTreeView::AddPlaceholder(TTreeNode* node) {
    TDataTreeNode* placeholder = NewNode(nullptr);
    placeholder->placeholder_ = true;
    placeholder->setText(0, kPlaceholderText);
    node->addChild(placeholder);
}

void TDataTreeView::Forget(TTreeNode* node) {
    for (int i = 0; i < node->childCount(); ++i) Forget(node->child(i));
    if (lastAutoLoaded_ == node) lastAutoLoaded_ = nullptr;
    for (QTreeWidgetItem** watched : watched_) {
        if (*watched == node) *watched = nullptr;
    }
    if (auto* own = dynamic_cast<TDataTreeNode*>(node)) {
        // The item may be gone already; then its entry is the stale one of this node.
        for (auto entry = nodes_.begin(); own->Item() == nullptr && entry != nodes_.end(); ++entry) {
            if (entry->second == own) {
                nodes_.erase(entry);
                break;
            }
        }
        if (own->Item() != nullptr) {
            const auto found = nodes_.find(own->Item());
            if (found != nodes_.end() && found->second == own) nodes_.erase(found);
        }
    }
}

void TDataTreeView::DeleteNode(TTreeNode* node) {
    Forget(node);
    delete node;
}

void TDataTreeView::ClearNodes() {
    const Counter lock{changeLock_};
    nodes_.clear();
    lastAutoLoaded_ = nullptr;
    shownRoot_ = nullptr;
    clear();
}

bool TDataTreeView::TrySetExpanded(TTreeNode* node, bool expanded) {
    const bool before = settingExpansion_;
    settingExpansion_ = true;
    node->setExpanded(expanded);
    settingExpansion_ = before;
    return node->isExpanded() == expanded;
}

// The open nodes under a parent, each before its children. Asking a node whether it is expanded makes the tree look
// for its row among its siblings, a walk per child when there are many: the rows are known here, so ask by row.
std::vector<QTreeWidgetItem*> TDataTreeView::ExpandedBelow(QTreeWidgetItem& parent) const {
    std::vector<QTreeWidgetItem*> expanded;
    const auto walk = [&](const auto& self, QTreeWidgetItem& at, const QModelIndex& index) -> void {
        for (int row = 0; row < at.childCount(); ++row) {
            QTreeWidgetItem* child = at.child(row);
            if (child->childCount() == 0) continue;
            const QModelIndex childIndex = model()->index(row, 0, index);
            if (!isExpanded(childIndex)) continue;
            expanded.push_back(child);
            self(self, *child, childIndex);
        }
    };
    walk(walk, parent, &parent == invisibleRootItem() ? QModelIndex{} : indexFromItem(&parent));
    return expanded;
}

void TDataTreeView::UpdateNode(TTreeNode* node, TDataTreeItem* item) {
    if (node == nullptr) return;
    if (auto* own = dynamic_cast<TDataTreeNode*>(node); own != nullptr && own->Item() != item) {
        if (own->Item() != nullptr) {
            const auto found = nodes_.find(own->Item());
            if (found != nodes_.end() && found->second == own) nodes_.erase(found);
        }
        own->item_ = item;
        if (item != nullptr) nodes_[item] = own;
    }
    if (item != nullptr) {
        std::string text = item->GetDisplayName();
        if (showDescriptions_ && item->GetCapabilities().Has(TDataTreeCapability::ShowDescription)) {
            text += ", \"" + item->GetItemDescription() + "\"";
        }
        // A change of an attached node costs the tree a walk over its rows: change only what differs.
        const QString shown = ToQt(text);
        if (node->text(0) != shown) node->setText(0, shown);
        const QIcon icon =
            Icon(item->GetImageIndex(), item->GetSelectedIndex(), item->GetOverlayIndex(), item->GetCut());
        if (node->icon(0).cacheKey() != icon.cacheKey()) node->setIcon(0, icon);
    }
    if (OnUpdateNode) OnUpdateNode(node, item);
}

QIcon TDataTreeView::Icon(int image, int selected, int overlay, bool cut) {
    const IconKey key{image, selected, overlay, cut};
    const auto found = icons_.find(key);
    if (found != icons_.end()) return found->second;
    return icons_[key] = ItemIcon(images_.Get(), image, selected, overlay, cut);
}

void TDataTreeView::UpdateNodes(TTreeNode* node, TDataTreeItem* item) {
    if (item == nullptr) return;
    std::optional<WaitCursor> wait;
    if (item->GetItemCount() > kManyChildren) wait.emplace();
    QTreeWidgetItem* top = itemAt(0, 0);
    // The selected node may be deleted below, here or in the update of a child, which then clears it.
    QTreeWidgetItem* selected = currentItem();
    watched_.push_back(&selected);
    const ScopeExit unwatch{[this] { watched_.pop_back(); }};
    QTreeWidgetItem& parent = node != nullptr ? *node : *invisibleRootItem();
    const auto dropping = [&](QTreeWidgetItem* doomed) {
        if (top == doomed || IsBelow(doomed, top)) top = nullptr;
    };

    bool placeholderRemoved = false;
    bool rowsRemoved = false;
    if (parent.childCount() > 0 && IsPlaceholder(parent.child(0))) {
        dropping(parent.child(0));
        DeleteNode(parent.child(0));
        placeholderRemoved = true;
    }

    bool changed = false;
    if (item->HasChildren() && item->GetItemCount() > 0) {
        const auto stays = [&](QTreeWidgetItem* child) {
            const TDataTreeItem* shown = ItemOf(child);
            return shown != nullptr && item->IndexOfItem(shown) != -1 && shown->GetVisible() && shown->IsShownInTree();
        };
        std::vector<QTreeWidgetItem*> doomed;
        for (QTreeWidgetItem* child : ChildrenOf(parent)) {
            if (!stays(child)) doomed.push_back(child);
        }
        // Taking the children out loses the expansion of everything under them, which is put back below.
        std::vector<QTreeWidgetItem*> expanded;
        bool takenOut = false;
        rowsRemoved = !doomed.empty();
        if (static_cast<int>(doomed.size()) < kFewDeletions) {
            for (QTreeWidgetItem* child : doomed) {
                dropping(child);
                DeleteNode(child);
            }
        } else {
            expanded = ExpandedBelow(parent);
            const std::unordered_set<QTreeWidgetItem*> gone(doomed.begin(), doomed.end());
            std::erase_if(expanded, [&](QTreeWidgetItem* open) {
                for (QTreeWidgetItem* up = open; up != nullptr && up != &parent; up = up->parent()) {
                    if (gone.contains(up)) return true;
                }
                return false;
            });
            const Counter lock{changeLock_};
            const QList<QTreeWidgetItem*> taken = parent.takeChildren();
            takenOut = true;
            for (QTreeWidgetItem* child : taken) {
                if (!stays(child)) {
                    dropping(child);
                    DeleteNode(child);
                }
            }
        }

        std::vector<QTreeWidgetItem*> ordered;
        ordered.reserve(item->Items().size());
        for (TDataTreeItem* child : item->Items()) {
            if (!child->GetVisible() || !child->IsShownInTree()) continue;
            TDataTreeNode* existing = NodeOf(child);
            if (existing != nullptr && existing->parent() != node && existing->treeWidget() == this) existing = nullptr;
            if (existing == nullptr) {
                TDataTreeNode* fresh = NewNode(child);
                if (child->HasChildren()) AddPlaceholder(fresh);
                UpdateNode(fresh, child);
                ordered.push_back(fresh);
            } else {
                UpdateNode(existing, child);
                UpdateNodes(existing, child);
                ordered.push_back(existing);
            }
        }

        const std::vector<QTreeWidgetItem*> current = ChildrenOf(parent);
        if (current != ordered) {
            const bool appendOnly =
                current.size() <= ordered.size() && std::equal(current.begin(), current.end(), ordered.begin());
            const Counter lock{changeLock_};
            rowsRemoved = rowsRemoved || !appendOnly;
            if (!appendOnly && !takenOut) {
                expanded = ExpandedBelow(parent);
                parent.takeChildren();
            }
            QList<QTreeWidgetItem*> adding;
            for (std::size_t i = appendOnly ? current.size() : 0; i < ordered.size(); ++i) adding.append(ordered[i]);
            parent.addChildren(adding);
            // A node whose children were dropped meanwhile holds the placeholder again and stays folded: opening it
            // would show the placeholder with nothing to load its children.
            for (QTreeWidgetItem* again : expanded) {
                if (again->childCount() == 0 || !IsPlaceholder(again->child(0))) TrySetExpanded(again, true);
            }
            if (selected != nullptr && currentItem() != selected && selected->treeWidget() == this) {
                setCurrentItem(selected);
            }
        }
        changed = true;
    } else if (node != nullptr) {
        changed = node->childCount() > 0;
        rowsRemoved = changed;
        // Asking whether a node is expanded, and collapsing it, make the tree look for its row among its siblings:
        // only when there is something to fold.
        if (changed && node->isExpanded()) TrySetExpanded(node, false);
        for (QTreeWidgetItem* child : ChildrenOf(*node)) {
            dropping(child);
            DeleteNode(child);
        }
    } else {
        changed = topLevelItemCount() > 0;
        rowsRemoved = changed;
        top = nullptr;
        ClearNodes();
    }

    if (node != nullptr && item->HasChildren() && !item->ItemsLoaded() && node->childCount() == 0) {
        AddPlaceholder(node);
        if (placeholderRemoved) changed = false;
    }
    // Only a removal moves the rows under the top one: putting it back is a walk over all rows.
    if (rowsRemoved && top != nullptr && top->treeWidget() == this) scrollToItem(top, QAbstractItemView::PositionAtTop);
    if (node != nullptr && node == currentItem() && changed) Change(node);
}

bool TDataTreeView::LoadChildren(TTreeNode* node, TDataTreeItem* item) {
    if (item == nullptr) return true;
    bool result = true;
    const bool showsChildren = node != nullptr && (node->childCount() == 0 || !IsPlaceholder(node->child(0)));
    if (node == nullptr || showsChildren != item->HasChildren() || showsChildren != item->ItemsLoaded() ||
        showsChildren != (item->GetItemCount() > 0)) {
        ++updateLock_;
        try {
            {
                const Counter change{changeLock_};
                if (item->HasChildren()) {
                    try {
                        item->LoadItems(loadLevel_ == 1, false, false);
                        result = item->ItemsLoaded();
                    } catch (const Exception& error) {
                        result = false;
                        HandleException(error);
                    }
                }
                UpdateNode(node, item);
                UpdateNodes(node, item);
            }
            if (node != nullptr && node == currentItem()) Change(node);
        } catch (...) {
            --updateLock_;
            throw;
        }
        --updateLock_;
        if (!result) Abort();
    }
    if (AutoLoadChildren && !autoLoading_ && node != nullptr && item->IsAutoLoad()) {
        autoLoading_ = true;
        const ScopeExit done{[this] { autoLoading_ = false; }};
        for (QTreeWidgetItem* child : ChildrenOf(*node)) {
            TDataTreeItem* childItem = ItemOf(child);
            if (childItem != nullptr && childItem->HasChildren() && childItem->IsAutoLoad()) {
                LoadChildren(child, childItem);
            }
        }
    }
    return result;
}

bool TDataTreeView::CanExpand(TTreeNode* node) {
    if (node == nullptr) return true;
    bool allow = true;
    {
        const Counter level{loadLevel_};
        if (TDataTreeItem* item = ItemOf(node)) {
            const WaitCursor wait;
            try {
                allow = LoadChildren(node, item);
            } catch (...) {
                allow = node->childCount() > 0 && !IsPlaceholder(node->child(0));
                skipDrag_ = true;
            }
        }
    }
    if (node->treeWidget() == this) UpdateNode(node, ItemOf(node));
    return allow;
}

// Qt tells of an expansion once it is made: a node that has still to load its children is folded again until they
// have come, so that neither a slow load nor the message of a failed one shows the placeholder open.
void TDataTreeView::Expanded(TTreeNode* node) {
    if (settingExpansion_ || changeLock_ != 0) return;
    const bool waiting = node->childCount() > 0 && IsPlaceholder(node->child(0));
    if (waiting) TrySetExpanded(node, false);
    if (userInput_ != 0) {
        if (TDataTreeItem* item = ItemOf(node)) item->UserExpands();
    }
    const bool allow = CanExpand(node);
    if (node->treeWidget() != this) return;
    if (!allow || waiting) TrySetExpanded(node, allow);
}

void TDataTreeView::RebuildRoot(bool expandFirstLevel, bool selectFirst) {
    if (!source_) return;
    if (source_->RootItem() == nullptr) {
        // Making the root tells every view of the source, this one too, and each rebuilds there; going on here would
        // rebuild on top of that, and another view would meet the nodes of the old root before its own notice.
        source_->GetRootItem();
        return;
    }
    try {
        shownRoot_ = source_->RootItem();
        if (!LoadChildren(nullptr, shownRoot_.Get())) return;
    } catch (const EAbort&) {
        return;
    }
    if (selectFirst && topLevelItemCount() > 0) setCurrentItem(topLevelItem(0));
    if (expandFirstLevel) ExpandFirstLevel(false);
    if (selectFirst && currentItem() != nullptr) scrollToItem(currentItem());
}

void TDataTreeView::ExpandFirstLevel(bool selectFirst) {
    if (selectFirst && topLevelItemCount() > 0) setCurrentItem(topLevelItem(0));
    for (int i = 0; i < topLevelItemCount(); ++i) topLevelItem(i)->setExpanded(true);
}

void TDataTreeView::ExpandSelected() {
    if (QTreeWidgetItem* node = currentItem()) node->setExpanded(true);
}

void TDataTreeView::LoadAllNodes() {
    if (!source_) return;
    LoadChildren(nullptr, source_->GetRootItem());
    std::vector<QTreeWidgetItem*> pending = ChildrenOf(*invisibleRootItem());
    while (!pending.empty()) {
        QTreeWidgetItem* node = pending.back();
        pending.pop_back();
        LoadChildren(node, ItemOf(node));
        for (QTreeWidgetItem* child : ChildrenOf(*node)) {
            if (!IsPlaceholder(child)) pending.push_back(child);
        }
    }
}

void TDataTreeView::RefreshSource() {
    if (source_) source_->Refresh(false);
}

// Selection.

void TDataTreeView::Change(TTreeNode* node) {
    if (OnChange) OnChange(node);
    if (changeLock_ != 0) return;
    const TDataTreeItem* item = ItemOf(node);
    helpContext_ = item != nullptr ? item->HelpContext() : 0;
    DoSelect(node);
    if (hasFocus()) AutoLoadNode(node);
}

void TDataTreeView::AutoLoadNode(TTreeNode* node) {
    if (!AutoLoadSelected || node == lastAutoLoaded_) return;
    // An item that has told its failure is loaded again only when the user asks: a refresh clears its error, and
    // a load of our own right after the failed one would try a server that is gone once more and tell it twice.
    if (const TDataTreeItem* const item = ItemOf(node); item != nullptr && item->Error()) return;
    lastAutoLoaded_ = node;
    if (!AutoLoadError) AutoLoadError = !CanExpand(node);
}

template <class Notice>
void TDataTreeView::NotifyViewLinks(Notice notice) {
    const std::vector<TDataTreeViewChangeLink*> links = viewLinks_;
    for (auto link = links.rbegin(); link != links.rend(); ++link) {
        if (std::find(viewLinks_.begin(), viewLinks_.end(), *link) == viewLinks_.end()) continue;
        RunIgnoringExceptions([&] { notice(**link); });
    }
}

void TDataTreeView::DoSelect(TTreeNode* node) {
    NotifyViewLinks([node](TDataTreeViewChangeLink& link) { link.Select(node); });
}

void TDataTreeView::DoItemChange(TDataTreeItem* item, bool childItems) {
    NotifyViewLinks([&](TDataTreeViewChangeLink& link) { link.ItemChange(item, childItems); });
}

void TDataTreeView::AddViewLink(TDataTreeViewChangeLink* link) {
    if (link == nullptr || std::find(viewLinks_.begin(), viewLinks_.end(), link) != viewLinks_.end()) return;
    viewLinks_.push_back(link);
    link->view_ = this;
}

void TDataTreeView::RemoveViewLink(TDataTreeViewChangeLink* link) {
    if (link == nullptr) return;
    std::erase(viewLinks_, link);
    if (link->view_ == this) link->view_ = nullptr;
}

// The source's notices.

void TDataTreeView::ItemChange(TDataTreeItem* item, bool childItems) {
    if (updateLock_ == 0) {
        setUpdatesEnabled(false);
        const ScopeExit repaint{[this] { setUpdatesEnabled(true); }};
        if (item == nullptr) {
            ClearNodes();
            RebuildRoot(ShowFirstLevel, true);
        } else if (source_ && item == source_->RootItem() && item != shownRoot_.Get()) {
            // A new root that this view has not been told of yet: its nodes are those of the old one.
            ClearNodes();
            RebuildRoot(ShowFirstLevel, true);
        } else if (source_ && item == source_->RootItem()) {
            UpdateNodes(nullptr, item);
            if (ShowFirstLevel) ExpandFirstLevel(true);
        } else {
            TDataTreeNode* node = SelectedNode();
            if (node == nullptr || node->Item() != item) node = NodeOf(item);
            if (node != nullptr) {
                UpdateNode(node, item);
                if (childItems && (node->childCount() == 0 || !IsPlaceholder(node->child(0)))) UpdateNodes(node, item);
            }
        }
    }
    DoItemChange(item, childItems);
}

std::vector<std::string> TDataTreeView::PathOf(TTreeNode* node) const {
    std::vector<std::string> names;
    for (; node != nullptr; node = node->parent()) {
        const TDataTreeItem* item = ItemOf(node);
        names.insert(names.begin(), item != nullptr ? item->GetDisplayName() : FromQt(node->text(0)));
    }
    return names;
}

void TDataTreeView::BeforeRefresh() {
    savedPath_ = JoinTexts(PathOf(currentItem()), kPathSeparator);
    NotifyViewLinks([](TDataTreeViewChangeLink& link) { link.BeforeRefresh(); });
}

TTreeNode* TDataTreeView::WalkPath(const std::vector<std::string>& path, bool whole) {
    const Counter level{loadLevel_, 2};
    QTreeWidgetItem* level0 = invisibleRootItem();
    QTreeWidgetItem* matched = nullptr;
    std::size_t matchedSteps = 0;
    for (std::size_t step = 0; step < path.size(); ++step) {
        QTreeWidgetItem* found = nullptr;
        for (int i = 0; i < level0->childCount() && found == nullptr; ++i) {
            QTreeWidgetItem* sibling = level0->child(i);
            const TDataTreeItem* item = ItemOf(sibling);
            const std::string name = item != nullptr ? item->GetDisplayName() : FromQt(sibling->text(0));
            if (!IsPlaceholder(sibling) && CompareText(name, path[step]) == 0) found = sibling;
        }
        if (found == nullptr) break;
        matched = found;
        matchedSteps = step + 1;
        if (step + 1 == path.size()) break;
        TDataTreeItem* item = ItemOf(found);
        if (item == nullptr || item->Error()) break;
        try {
            LoadChildren(found, item);
        } catch (const EAbort&) {
            break;
        }
        level0 = found;
    }
    return whole && matchedSteps != path.size() ? nullptr : matched;
}

void TDataTreeView::SelectPath(const std::vector<std::string>& path) {
    if (TTreeNode* const node = WalkPath(path, false)) SelectNode(node);
}

void TDataTreeView::AfterRefresh() {
    if (!savedPath_.empty()) {
        RebuildRoot(false, false);
        std::vector<std::string> path;
        for (std::size_t from = 0;;) {
            const std::size_t at = savedPath_.find(kPathSeparator, from);
            path.push_back(savedPath_.substr(from, at - from));
            if (at == std::string::npos) break;
            from = at + kPathSeparator.size();
        }
        SelectPath(path);
    }
    AutoLoadError = false;
    lastAutoLoaded_ = nullptr;
    if (QTreeWidgetItem* node = currentItem()) {
        const Counter level{loadLevel_, 2};
        AutoLoadNode(node);
    }
    NotifyViewLinks([](TDataTreeViewChangeLink& link) { link.AfterRefresh(); });
}

// Search.

bool TDataTreeView::CompareNode(TTreeNode* node, const TDataTreeFindValue& value, TDataTreeFindParam param,
                                TDataTreeFindOptions options) {
    if (node == nullptr) return false;
    const TDataTreeItem* item = ItemOf(node);
    bool found = item != nullptr && item->MatchesFindValue(value, param, options);
    if (OnCompareNode) OnCompareNode(node, value, param, options, found);
    return found;
}

// A search goes from sibling to sibling, so the row of a node is first looked for beside the one found last: asking
// the tree would walk the siblings each time.
int TDataTreeView::RowOf(QTreeWidgetItem* node) {
    QTreeWidgetItem* parent = node->parent() != nullptr ? node->parent() : invisibleRootItem();
    for (const int guess : {lastRow_ + 1, lastRow_, lastRow_ - 1}) {
        if (guess >= 0 && guess < parent->childCount() && parent->child(guess) == node) return lastRow_ = guess;
    }
    return lastRow_ = parent->indexOfChild(node);
}

TTreeNode* TDataTreeView::NextNode(TTreeNode* node, TTreeNode* start, TDataTreeFindOptions options, bool& aborted) {
    const bool down = options.Has(TDataTreeFindOption::foDown);
    const bool load = options.Has(TDataTreeFindOption::foLoadItems);
    const auto sibling = [this](QTreeWidgetItem* of, int step) -> QTreeWidgetItem* {
        QTreeWidgetItem* parent = of->parent() != nullptr ? of->parent() : invisibleRootItem();
        const int index = RowOf(of) + step;
        return index >= 0 && index < parent->childCount() ? parent->child(index) : nullptr;
    };
    const auto afterSubtree = [&](QTreeWidgetItem* of) -> QTreeWidgetItem* {
        for (; of != nullptr; of = of->parent()) {
            if (QTreeWidgetItem* next = sibling(of, 1)) return next;
        }
        return nullptr;
    };
    const auto below = [&](QTreeWidgetItem* of) { return of->childCount() > 0 ? of->child(0) : afterSubtree(of); };
    const auto above = [&](QTreeWidgetItem* of) -> QTreeWidgetItem* {
        if (QTreeWidgetItem* previous = sibling(of, -1)) return LastOfSubtree(previous);
        return of->parent();
    };
    // The node and those on either side of it are loaded before the search moves on.
    if (load) {
        try {
            LoadChildren(node, ItemOf(node));
            for (QTreeWidgetItem* side : {below(node), above(node)}) {
                if (side != nullptr && !IsPlaceholder(side)) LoadChildren(side, ItemOf(side));
            }
        } catch (const EAbort&) {
            aborted = true;
            return nullptr;
        }
    }

    QTreeWidgetItem* candidate = down ? below(node) : above(node);
    while (candidate != nullptr && IsPlaceholder(candidate)) {
        QTreeWidgetItem* parent = candidate->parent();
        if (!load) {
            candidate = down ? below(candidate) : above(candidate);
            continue;
        }
        bool loaded = true;
        try {
            LoadChildren(parent, ItemOf(parent));
        } catch (const EAbort&) {
            loaded = false;
        }
        const bool hasChildren = parent->childCount() > 0 && !IsPlaceholder(parent->child(0));
        if (down) {
            candidate = loaded && hasChildren ? parent->child(0) : afterSubtree(parent);
        } else {
            candidate = loaded && hasChildren ? LastOfSubtree(parent) : parent;
        }
    }
    if (candidate != nullptr && options.Has(TDataTreeFindOption::foOnlyChildren) && !IsBelow(start, candidate)) {
        return nullptr;
    }
    return candidate;
}

TTreeNode* TDataTreeView::FindNode(TTreeNode* start, const TDataTreeFindValue& value, TDataTreeFindParam param,
                                   TDataTreeFindOptions options) {
    std::optional<WaitCursor> wait;
    if (options.Has(TDataTreeFindOption::foHourGlass)) wait.emplace();
    const Counter level{loadLevel_, 2};
    bool aborted = false;
    QTreeWidgetItem* candidate = nullptr;
    if (start != nullptr) {
        candidate = NextNode(start, start, options, aborted);
    } else if (topLevelItemCount() > 0) {
        candidate = options.Has(TDataTreeFindOption::foDown) ? topLevelItem(0) : topLevelItem(topLevelItemCount() - 1);
    }
    while (candidate != nullptr && !CompareNode(candidate, value, param, options)) {
        candidate = NextNode(candidate, start, options, aborted);
    }
    if (candidate == nullptr || aborted) return nullptr;
    if (options.Has(TDataTreeFindOption::foSelect)) SelectNode(candidate);
    if (options.Has(TDataTreeFindOption::foExpand)) candidate->setExpanded(true);
    if (OnFoundNode) OnFoundNode(candidate, value, param, options);
    return candidate;
}

bool TDataTreeView::FindText(const std::string& text, TFindOptions findOptions, bool byNumber) {
    using enum TDataTreeFindOption;
    TDataTreeFindOptions options{foLoadItems, foHourGlass, foSelect};
    options.Set(foDown, findOptions.Has(TFindOption::frDown));
    options.Set(foMatchCase, findOptions.Has(TFindOption::frMatchCase));
    options.Set(foWholeWord, findOptions.Has(TFindOption::frWholeWord));
    QTreeWidgetItem* found = nullptr;
    if (byNumber) {
        if (const auto number = TryStrToInt(text)) {
            found = FindNode(currentItem(), *number, TDataTreeFindParam::fpItemNo, options);
        }
    } else {
        found = FindNode(currentItem(), text, TDataTreeFindParam::fpDisplayName, options);
    }
    if (found != nullptr) {
        if (OnTextFound) OnTextFound(text, found);
    } else {
        DoTextNotFound(text);
    }
    return found != nullptr;
}

void TDataTreeView::DoTextNotFound(const std::string& text) {
    if (OnTextNotFound) return OnTextNotFound(text);
    if (source_) ReportTextNotFound(*source_, text);
}

void TDataTreeView::OpenFind(bool byNumber) {
    if (!findDialog_) {
        findDialog_ = std::make_unique<TModalFindDialog>();
        findDialog_->OnFind = [this](TModalFindDialog& dialog) {
            FindText(dialog.FindText, dialog.Options, dialog.FindByNumber());
        };
    }
    findDialog_->Execute(byNumber);
}

void TDataTreeView::FindAgain(bool down) {
    if (!findDialog_ || findDialog_->FindText.empty()) return OpenFind(findDialog_ && findDialog_->FindByNumber());
    TFindOptions options = findDialog_->Options;
    options.Set(TFindOption::frDown, down);
    FindText(findDialog_->FindText, options, findDialog_->FindByNumber());
}

// Renaming.

bool TDataTreeView::IsEditingText() const {
    return state() == QAbstractItemView::EditingState;
}

bool TDataTreeView::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) {
    if (trigger != QAbstractItemView::AllEditTriggers && (editTriggers() & trigger) == 0) {
        return QTreeWidget::edit(index, trigger, event);
    }
    if (trigger == QAbstractItemView::SelectedClicked && !clickRename_.Allowed()) return false;
    TDataTreeItem* item = GetSelectedItem();
    if (!source_ || item == nullptr || itemFromIndex(index) != currentItem() || !source_->CanEdit(item)) {
        return false;
    }
    return QTreeWidget::edit(index, trigger, event);
}

void TDataTreeView::StartRename() {
    if (QTreeWidgetItem* node = currentItem()) edit(indexFromItem(node), QAbstractItemView::AllEditTriggers, nullptr);
}

void TDataTreeView::EditEnded(TTreeNode* node, std::string text) {
    const auto edited = [&](std::string& value) {
        if (OnEdited) OnEdited(node, value);
    };
    FinishRename(ItemOf(node), std::move(text), edited, skipDrag_);
}

// Input.

void TDataTreeView::keyPressEvent(QKeyEvent* event) {
    const Counter input{userInput_};
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && event->modifiers() == Qt::NoModifier && !IsEditingText() && AutoClickItem) {
        TDataTreeItem* item = GetSelectedItem();
        if (item != nullptr && item->CanClickItem()) {
            item->ClickItem();
            event->accept();
            return;
        }
    }
    TExtTreeView::keyPressEvent(event);
}

void TDataTreeView::mousePressEvent(QMouseEvent* event) {
    const Counter input{userInput_};
    clickRename_.Press(hasFocus());
    TExtTreeView::mousePressEvent(event);
    if (event->button() == Qt::LeftButton) {
        const TDataTreeItem* item = ItemOf(itemAt(event->position().toPoint()));
        dragAllowed_ = AutoDragItem && !skipDrag_ && item != nullptr && item->CanDrag();
        skipDrag_ = false;
    }
}

void TDataTreeView::focusInEvent(QFocusEvent* event) {
    clickRename_.FocusIn(event->reason());
    TExtTreeView::focusInEvent(event);
}

void TDataTreeView::mouseDoubleClickEvent(QMouseEvent* event) {
    const Counter input{userInput_};
    if (event->button() == Qt::LeftButton && AutoClickItem) {
        TDataTreeItem* item = ItemOf(itemAt(event->position().toPoint()));
        if (item != nullptr && item->CanClickItem()) item->ClickItem();
    }
    QTreeWidget::mouseDoubleClickEvent(event);
}

void TDataTreeView::startDrag(Qt::DropActions /*actions*/) {
    TDataTreeItem* item = GetSelectedItem();
    if (!dragAllowed_ || item == nullptr) return;
    dragItem_ = item;
    DragTreeItem(*this, *this);
    dragItem_ = nullptr;
}

void TDataTreeView::dragEnterEvent(QDragEnterEvent* event) {
    if (DraggedTreeObject(*event) != nullptr) return event->acceptProposedAction();
    event->ignore();
}

void TDataTreeView::dragMoveEvent(QDragMoveEvent* event) {
    TTreeNode* node = nullptr;
    if (TakesDrop(GetItemAt(event->position().toPoint(), node), DraggedTreeObject(*event))) {
        return event->acceptProposedAction();
    }
    event->ignore();
}

void TDataTreeView::dropEvent(QDropEvent* event) {
    TComponent* dragged = DraggedTreeObject(*event);
    TTreeNode* node = nullptr;
    TDataTreeItem* target = GetItemAt(event->position().toPoint(), node);
    if (dragged == nullptr || target == nullptr) return event->ignore();
    event->acceptProposedAction();
    DropOn(node, *dragged);
}

void TDataTreeView::DropOn(TTreeNode* node, TComponent& dragged) {
    TDataTreeItem* const target = ItemOf(node);
    if (target == nullptr) return;
    const auto* const item = dynamic_cast<const TDataTreeItem*>(&dragged);
    if (item == nullptr) {  // rows of a grid: the grid beside the tree keeps showing them
        target->DragDrop(dragged);
        return;
    }
    // The move may free the dragged item and the nodes on the way, so the way back is taken by names beforehand.
    const std::vector<std::string> path = PathOf(node);
    const std::string name = item->GetDisplayName();
    target->DragDrop(dragged);
    TTreeNode* const landing = WalkPath(path, true);
    if (landing == nullptr) return;
    // The item lands under the target or, where the tree groups resources by kind, under one of its groups.
    const Counter level{loadLevel_, 2};
    std::vector<QTreeWidgetItem*> parents{landing};
    for (int depth = 0; depth < 2; ++depth) {
        std::vector<QTreeWidgetItem*> below;
        for (QTreeWidgetItem* parent : parents) {
            TDataTreeItem* const shown = ItemOf(parent);
            if (shown == nullptr || shown->Error()) continue;
            try {
                LoadChildren(parent, shown);
            } catch (const EAbort&) {
                continue;
            }
            for (QTreeWidgetItem* child : ChildrenOf(*parent)) {
                const TDataTreeItem* childItem = ItemOf(child);
                if (childItem == nullptr) continue;
                if (CompareText(childItem->GetDisplayName(), name) == 0) return SelectNode(child);
                below.push_back(child);
            }
        }
        parents = std::move(below);
    }
}

void TDataTreeView::paintEvent(QPaintEvent* event) {
    QTreeWidget::paintEvent(event);
    if (topLevelItemCount() != 0 || !source_ || source_->RootItem() == nullptr) return;
    const std::string text = source_->RootItem()->GetEmptyText();
    if (text.empty()) return;
    QPainter painter{viewport()};
    painter.setPen(palette().color(QPalette::Disabled, QPalette::Text));
    painter.drawText(QRect{kEmptyTextAt, viewport()->rect().bottomRight()}, Qt::AlignLeft | Qt::AlignTop, ToQt(text));
}

void TDataTreeView::contextMenuEvent(QContextMenuEvent* event) {
    if (OnContextPopup) return OnContextPopup(event->globalPos());
    QMenu menu;
    Connect(menu.addAction(ToQt("&Найти..."_cp)), &QAction::triggered, this, [this] { OpenFind(false); });
    Connect(menu.addAction(ToQt("Найти по но&меру..."_cp)), &QAction::triggered, this, [this] { OpenFind(true); });
    menu.addSeparator();
    Connect(menu.addAction(ToQt("О&бновить"_cp)), &QAction::triggered, this, [this] { RefreshSource(); });
    menu.exec(event->globalPos());
}

// Properties.

void TDataTreeView::SetDataSource(TDataTreeSource* source) {
    if (source_.Get() == source) return;
    ClearNodes();
    sourceLink_.SetSource(nullptr);
    source_ = source;
    if (!images_ || images_.Get() == ownImages_.Get()) LoadDefaultImages();
    if (source != nullptr) {
        sourceLink_.SetSource(source);
        RebuildRoot(ShowFirstLevel, true);
    }
    NotifyViewLinks([](TDataTreeViewChangeLink& link) { link.SourceChange(); });
}

void TDataTreeView::SetShowDescriptions(bool show) {
    if (showDescriptions_ == show) return;
    showDescriptions_ = show;
    const WaitCursor wait;
    setUpdatesEnabled(false);
    for (const auto& [item, node] : nodes_) UpdateNode(node, node->Item());
    setUpdatesEnabled(true);
}

void TDataTreeView::SetShowDefaultImages(bool show) {
    if (showDefaultImages_ == show) return;
    showDefaultImages_ = show;
    LoadDefaultImages();
}

void TDataTreeView::SetImages(TImageList* images) {
    images_ = images;
    icons_.clear();
    for (const auto& [item, node] : nodes_) UpdateNode(node, node->Item());
}

void TDataTreeView::LoadDefaultImages() {
    icons_.clear();
    if (source_ && showDefaultImages_) {
        if (!ownImages_) ownImages_ = NewOwned<TImageList>();
        ownImages_->Clear();
        source_->LoadImages(*ownImages_);
        if (!images_) images_ = ownImages_.Get();
    } else if (ownImages_) {
        if (images_.Get() == ownImages_.Get()) images_ = nullptr;
        ownImages_.Reset();
    }
    for (const auto& [item, node] : nodes_) UpdateNode(node, node->Item());
}

// What the other views and the commands ask.

TDataTreeItem* TDataTreeView::GetSelectedItem(int flags) {
    if (IsEditingText()) return nullptr;
    if ((flags & kFocusedOnly) != 0 && !IsActive()) return nullptr;
    return GetSelectedItem();
}

bool TDataTreeView::SelectItem(TDataTreeItem* item) {
    using enum TDataTreeFindOption;
    if (item != nullptr) ShowLoadedBranch(*item);
    return FindNode(nullptr, static_cast<const TDataTreeItem*>(item), TDataTreeFindParam::fpItem,
                    {foHourGlass, foDown, foSelect}) != nullptr;
}

// A folded node keeps a placeholder until it is opened, though its item may have loaded its children since, as a list
// does when a command looks in it. The nodes down to the item are built from what is loaded, so that a search over the
// existing nodes finds it; nothing is loaded here.
void TDataTreeView::ShowLoadedBranch(const TDataTreeItem& item) {
    std::vector<TDataTreeItem*> above;
    for (TDataTreeItem* parent = item.ParentItem(); parent != nullptr; parent = parent->ParentItem()) {
        above.push_back(parent);
    }
    const Counter level{loadLevel_, 2};
    for (auto parent = above.rbegin(); parent != above.rend(); ++parent) {
        TDataTreeNode* const node = NodeOf(*parent);
        if (node == nullptr || !(*parent)->ItemsLoaded() || (*parent)->Error()) continue;
        if (node->childCount() == 0 || !IsPlaceholder(node->child(0))) continue;
        try {
            LoadChildren(node, *parent);
        } catch (const EAbort&) {
            return;
        }
    }
}

int TDataTreeView::GetItemsCount() {
    const TDataTreeItem* item = GetSelectedItem(kShownFallback);
    return item != nullptr ? item->GetItemsCount() : 0;
}

std::vector<TMenuItem> TDataTreeView::GetMainMenu(bool /*prepare*/) {
    TDataTreeItem* item = GetSelectedItem(0);
    return item != nullptr ? item->GetMainMenu(this) : std::vector<TMenuItem>{};
}

// An open menu, or the menu bar worked by the keyboard, takes the keyboard, but the view stays its window's active
// control under it, and the menu's commands are meant for it.
bool TDataTreeView::IsActive() {
    return HoldsKeys(*this) || QApplication::focusWidget() == this;
}

bool TDataTreeView::CanExecuteCommand(TCommonActionType command) {
    TDataTreeItem* item = GetSelectedItem(0);
    if (item == nullptr) return false;
    if (const auto answer = CanItemCommand(*item, command)) return *answer;
    return IsFindCommand(command);
}

void TDataTreeView::ExecuteCommand(TCommonActionType command) {
    using enum TCommonActionType;
    TDataTreeItem* item = GetSelectedItem(0);
    if (item == nullptr || RunItemCommand(*item, command)) return;
    bool handled = false;
    switch (command) {
        case Rename: return StartRename();
        case Export:
            if (OnExport) OnExport(*item, handled);
            if (!handled) item->ExportItem();
            return;
        case Print:
            if (OnPrint) OnPrint(*item, handled);
            if (!handled) item->PrintItem();
            return;
        case GotoLink: item->GotoLink(this); return;
        case ShowLink: item->ShowLink(this); return;
        case Find: return OpenFind(false);
        case FindNo: return OpenFind(true);
        case FindNext: return FindAgain(true);
        case FindPrev: return FindAgain(false);
        default: return;
    }
}

bool TDataTreeView::HandlesCommand(TCommonActionType command) {
    TDataTreeItem* item = GetSelectedItem(0);
    if (item == nullptr) return false;
    if (const auto answer = ItemClaimsCommand(*item, command)) return *answer;
    return IsFindCommand(command);
}

}  // namespace velmora
