#include "desktop/common/datatree/views/list_view.h"

#include <QFocusEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTimer>
#include <optional>

#include "desktop/common/datatree/views/tree_view.h"
#include "platform/base/exception_handler.h"
#include "platform/base/number_text.h"
#include "platform/base/scope_exit.h"
#include "platform/base/strings.h"
#include "platform/base/wait_cursor.h"
#include "platform/controls/graphics/image_list.h"
#include "platform/ui/actions.h"
#include "platform/ui/application.h"
#include "platform/ui/qt_values.h"

namespace velmora {

namespace {

// The hint of an empty container stands at this point of the rows' area, moved with the horizontal scroll.
constexpr int kHintLeft = 4;
constexpr int kHintTop = 5;
constexpr int kSmallImageSide = 16;

}  // namespace

// The model.

int TDataListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() || !view_.shownItem_ ? 0 : static_cast<int>(view_.shown_.size());
}

int TDataListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : std::max<int>(1, static_cast<int>(view_.columns_.size()));
}

QVariant TDataListModel::data(const QModelIndex& index, int role) const {
    TDataTreeItem* item = view_.ItemOfRow(index.row());
    if (item == nullptr) return {};
    try {
        switch (role) {
            case Qt::DisplayRole:
            case Qt::EditRole: return ToQt(view_.GetColumnText(*item, index.column()));
            case Qt::DecorationRole:
                if (index.column() != 0) return {};
                return ItemIcon(view_.images_.Get(), item->GetImageIndex(), item->GetImageIndex(),
                                item->GetOverlayIndex(), item->GetCut());
            default: return {};
        }
    } catch (...) {
        view_.RowFailed();
        return {};
    }
}

QVariant TDataListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    const auto at = static_cast<std::size_t>(section);
    return at < view_.columns_.size() ? ToQt(view_.columns_[at]) : QVariant{};
}

Qt::ItemFlags TDataListModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags flags = QAbstractTableModel::flags(index) | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled;
    if (index.column() == 0) flags |= Qt::ItemIsEditable;
    return flags;
}

// Puts the item's own name into the editor and hands the edited text to the list.
class TDataListView::NameEditor : public QStyledItemDelegate {
public:
    explicit NameEditor(TDataListView& view) : QStyledItemDelegate{&view}, view_{view} {}

    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        auto* line = qobject_cast<QLineEdit*>(editor);
        TDataTreeItem* item = view_.ItemOfRow(index.row());
        if (line == nullptr || item == nullptr) return QStyledItemDelegate::setEditorData(editor, index);
        line->setText(ToQt(item->GetItemName()));
    }

    void setModelData(QWidget* editor, QAbstractItemModel* /*model*/, const QModelIndex& index) const override {
        if (auto* line = qobject_cast<QLineEdit*>(editor)) {
            const std::string text = FromQt(line->text());
            Guarded([&] { view_.EditEnded(index.row(), text); });
        }
    }

private:
    TDataListView& view_;
};

TDataListView::TDataListView(QWidget* parent) : QTreeView{parent} {
    setModel(&model_);
    setRootIsDecorated(false);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
    setItemDelegate(new NameEditor{*this});
    setDragEnabled(true);
    setAcceptDrops(true);
    setDropIndicatorShown(false);
    setDragDropMode(QAbstractItemView::DragDrop);
    header()->setSectionsClickable(false);
    header()->hide();
    link_.OnSelect = [this](TDataTreeView&, TTreeNode* node) { TreeSelect(node); };
    link_.OnItemChange = [this](TDataTreeItem* item, bool childItems) { ItemChange(item, childItems); };
    link_.OnSourceChange = [this](TDataTreeView&) { LoadDefaultImages(); };
    link_.OnBeforeRefresh = [this](TDataTreeView&) { BeforeRefresh(); };
    link_.OnAfterRefresh = [this](TDataTreeView&) { AfterRefresh(); };
}

TDataListView::~TDataListView() {
    link_.SetView(nullptr);
    QObject::disconnect(treeGone_);
}

// What is shown.

TDataTreeItem* TDataListView::ItemOfRow(int row) const {
    if (!shownItem_ || row < 0 || row >= static_cast<int>(shown_.size())) return nullptr;
    return shown_[static_cast<std::size_t>(row)].Get();
}

int TDataListView::SelectedRow() const {
    const QModelIndex current = currentIndex();
    return current.isValid() && selectionModel()->isRowSelected(current.row(), {}) ? current.row() : -1;
}

TDataTreeItem* TDataListView::GetTreeItem() const {
    return tree_ != nullptr ? tree_->GetSelectedItem() : nullptr;
}

TDataTreeItem* TDataListView::ItemAt(QPoint point, int& row) const {
    const QModelIndex index = indexAt(point);
    row = index.isValid() ? index.row() : -1;
    return index.isValid() ? ItemOfRow(row) : shownItem_.Get();
}

std::string TDataListView::GetColumnText(TDataTreeItem& item, int column) {
    std::string value = column == 0 ? item.GetDisplayName() : column == 1 ? item.GetItemDescription() : "";
    if (OnGetColumnText) OnGetColumnText(item, column, value);
    return value;
}

std::string TDataListView::GetItemHint(TDataTreeItem* item) {
    std::string hint = item != nullptr ? item->GetEmptyText() : "";
    if (OnDataItemHint) OnDataItemHint(item, hint);
    return hint;
}

bool TDataListView::AcceptItem(TDataTreeItem* item) {
    bool accept = item != nullptr;
    if (OnAcceptItem) OnAcceptItem(item, accept);
    return accept;
}

void TDataListView::ClearShown() {
    shownItem_ = nullptr;
    shown_.clear();
    model_.Reset();
    viewport()->update();
}

void TDataListView::RowFailed() const {
    QTimer::singleShot(0, const_cast<TDataListView*>(this),
                       [view = const_cast<TDataListView*>(this)] { view->ClearShown(); });
}

bool TDataListView::FillList(TDataTreeItem* item, bool keepSelection) {
    ++fillLock_;
    setUpdatesEnabled(false);
    const ScopeExit release{[this] {
        setUpdatesEnabled(true);
        --fillLock_;
    }};
    TDataTreeItem* remembered = GetSelectedItem();
    const std::string caption = remembered != nullptr ? remembered->GetDisplayName() : "";
    ClearShown();
    if (!AcceptItem(item)) item = nullptr;
    bool loaded = true;
    if (item != nullptr) {
        if (!item->HasChildren() || (AutoLoadData && item->IsAutoLoad())) {
            try {
                item->LoadItems(false, false, false);
                loaded = item->ItemsLoaded();
            } catch (const Exception& error) {
                loaded = false;
                HandleException(error);
            }
        }
        for (TDataTreeItem* child : item->Items()) {
            if (child->GetVisible()) shown_.emplace_back(child);
        }
        shownItem_ = item;
        model_.Reset();
        if (!loaded) Abort();
        if (keepSelection) {
            using enum TDataTreeFindOption;
            FindListItem(-1, caption, TDataTreeFindParam::fpDisplayName, {foHourGlass, foDown, foSelect});
        }
        if (SelectedRow() < 0 && !shown_.empty()) {
            selectionModel()->setCurrentIndex(model_.index(0, 0), QItemSelectionModel::NoUpdate);
        }
    }
    return loaded;
}

void TDataListView::FocusItem(int row, bool select) {
    if (row < 0 || row >= model_.rowCount({})) return;
    const QModelIndex index = model_.index(row, 0);
    if (select) {
        selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        scrollTo(index);
    } else {
        selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
    }
}

bool TDataListView::CompareItem(int row, const TDataTreeFindValue& value, TDataTreeFindParam param,
                                TDataTreeFindOptions options) {
    const TDataTreeItem* item = ItemOfRow(row);
    bool found = item != nullptr && item->MatchesFindValue(value, param, options);
    if (OnCompareItem) OnCompareItem(row, value, param, options, found);
    return found;
}

int TDataListView::FindListItem(int start, const TDataTreeFindValue& value, TDataTreeFindParam param,
                                TDataTreeFindOptions options) {
    std::optional<WaitCursor> wait;
    if (options.Has(TDataTreeFindOption::foHourGlass)) wait.emplace();
    const int count = model_.rowCount({});
    if (count == 0) return -1;
    const int step = options.Has(TDataTreeFindOption::foDown) ? 1 : -1;
    int row = start >= 0 ? start + step : (step > 0 ? 0 : count - 1);
    for (; row >= 0 && row < count; row += step) {
        if (CompareItem(row, value, param, options)) {
            if (options.Has(TDataTreeFindOption::foSelect)) FocusItem(row, true);
            return row;
        }
    }
    return -1;
}

bool TDataListView::FindText(const std::string& text, TFindOptions findOptions, bool byNumber) {
    using enum TDataTreeFindOption;
    TDataTreeFindOptions options{foHourGlass, foSelect};
    options.Set(foDown, findOptions.Has(TFindOption::frDown));
    options.Set(foMatchCase, findOptions.Has(TFindOption::frMatchCase));
    options.Set(foWholeWord, findOptions.Has(TFindOption::frWholeWord));
    int found = -1;
    if (byNumber) {
        if (const auto number = TryStrToInt(text)) {
            found = FindListItem(SelectedRow(), *number, TDataTreeFindParam::fpItemNo, options);
        }
    } else {
        found = FindListItem(SelectedRow(), text, TDataTreeFindParam::fpDisplayName, options);
    }
    if (found >= 0) {
        if (OnTextFound) OnTextFound(text, found);
    } else if (OnTextNotFound) {
        OnTextNotFound(text);
    }
    return found >= 0;
}

void TDataListView::OpenItem(TDataTreeItem* item) {
    if (tree_ == nullptr || item == nullptr) return;
    tree_->ExpandSelected();
    using enum TDataTreeFindOption;
    TTreeNode* node = tree_->FindNode(tree_->currentItem(), static_cast<const TDataTreeItem*>(item),
                                      TDataTreeFindParam::fpItem, {foHourGlass, foDown});
    if (node != nullptr) {
        tree_->SelectNode(node);
        tree_->CanExpand(node);
        if (OnOpenTreeNode) OnOpenTreeNode(node);
    } else if (AutoClickItem && item->CanClickItem()) {
        item->ClickItem();
    }
}

// The tree's notices.

void TDataListView::TreeSelect(TTreeNode* node) {
    if (fillLock_ != 0 || node == nullptr) return;
    FillList(GetTreeItem(), TDataTreeView::ItemOf(node) == shownItem_.Get());
}

void TDataListView::ItemChange(TDataTreeItem* item, bool childItems) {
    if (fillLock_ != 0) return;
    TDataTreeItem* selected = GetTreeItem();
    const bool keep = childItems && item == selected;
    if (item != nullptr && item->ParentItem() != nullptr && !keep) {
        if (selected == item->ParentItem()) {
            using enum TDataTreeFindOption;
            const int row =
                FindListItem(-1, static_cast<const TDataTreeItem*>(item), TDataTreeFindParam::fpItem, {foDown});
            if (row >= 0) model_.RowChanged(row);
        }
        return;
    }
    FillList(selected, keep);
}

void TDataListView::BeforeRefresh() {
    const TDataTreeItem* item = GetSelectedItem();
    savedCaption_ = item != nullptr ? item->GetDisplayName() : "";
}

void TDataListView::AfterRefresh() {
    FillList(GetTreeItem(), true);
    using enum TDataTreeFindOption;
    FindListItem(-1, savedCaption_, TDataTreeFindParam::fpDisplayName, {foHourGlass, foDown, foSelect});
}

// Properties.

void TDataListView::SetDataTree(TDataTreeView* tree) {
    if (tree_ == tree) return;
    ClearShown();
    QObject::disconnect(treeGone_);
    link_.SetView(tree);
    tree_ = tree;
    if (tree != nullptr) {
        treeGone_ = QObject::connect(tree, &QObject::destroyed, this, [this] {
            tree_ = nullptr;
            ClearShown();
        });
        Guarded([&] { FillList(GetTreeItem(), false); });
    }
    LoadDefaultImages();
}

void TDataListView::SetColumns(std::vector<std::string> captions) {
    columns_ = std::move(captions);
    header()->setVisible(!columns_.empty());
    model_.Reset();
}

void TDataListView::SetShowDefaultImages(bool show) {
    if (showDefaultImages_ == show) return;
    showDefaultImages_ = show;
    LoadDefaultImages();
}

void TDataListView::LoadDefaultImages() {
    TDataTreeSource* source = GetDataSource();
    if (source != nullptr && showDefaultImages_) {
        if (!images_) images_ = NewOwned<TImageList>();
        images_->SetSize({kSmallImageSide, kSmallImageSide});
        images_->Clear();
        source->LoadImages(*images_);
    } else {
        images_.Reset();
    }
    viewport()->update();
}

// Input.

void TDataListView::keyPressEvent(QKeyEvent* event) {
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    const bool plainOrCtrl = modifiers == Qt::NoModifier || modifiers == Qt::ControlModifier;
    if (event->key() == Qt::Key_Backspace && plainOrCtrl && tree_ != nullptr && tree_->currentItem() != nullptr &&
        !IsEditingText()) {
        if (TTreeNode* parent = tree_->currentItem()->parent()) {
            tree_->SelectNode(parent);
            if (OnOpenTreeNode) OnOpenTreeNode(parent);
        }
        return event->accept();
    }
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && plainOrCtrl && SelectedRow() >= 0 && tree_ != nullptr && !IsEditingText()) {
        OpenItem(GetSelectedItem());
        return event->accept();
    }
    QTreeView::keyPressEvent(event);
}

void TDataListView::mousePressEvent(QMouseEvent* event) {
    clickRename_.Press(hasFocus());
    QTreeView::mousePressEvent(event);
    if (tree_ == nullptr || event->button() != Qt::LeftButton) return;
    int row = -1;
    const TDataTreeItem* item = ItemAt(event->position().toPoint(), row);
    dragAllowed_ = row >= 0 && AutoDragItem && !skipDrag_ && item != nullptr && item->CanDrag();
    skipDrag_ = false;
}

void TDataListView::focusInEvent(QFocusEvent* event) {
    clickRename_.FocusIn(event->reason());
    QTreeView::focusInEvent(event);
}

void TDataListView::mouseDoubleClickEvent(QMouseEvent* event) {
    if (tree_ != nullptr && event->button() == Qt::LeftButton) {
        const QModelIndex index = indexAt(event->position().toPoint());
        if (index.isValid() && index.row() == SelectedRow()) return OpenItem(ItemOfRow(index.row()));
    }
    QTreeView::mouseDoubleClickEvent(event);
}

void TDataListView::startDrag(Qt::DropActions /*actions*/) {
    TDataTreeItem* item = GetSelectedItem();
    if (!dragAllowed_ || item == nullptr) return;
    dragItem_ = item;
    const QPixmap picture = ShowDragImage ? viewport()->grab(visualRect(currentIndex())) : QPixmap{};
    DragTreeItem(*this, *this, ShowDragImage ? &picture : nullptr);
    dragItem_ = nullptr;
    viewport()->update();
}

void TDataListView::dragEnterEvent(QDragEnterEvent* event) {
    if (DraggedTreeObject(*event) != nullptr) return event->acceptProposedAction();
    event->ignore();
}

void TDataListView::dragMoveEvent(QDragMoveEvent* event) {
    int row = -1;
    if (TakesDrop(ItemAt(event->position().toPoint(), row), DraggedTreeObject(*event))) {
        return event->acceptProposedAction();
    }
    event->ignore();
}

void TDataListView::dropEvent(QDropEvent* event) {
    TComponent* dragged = DraggedTreeObject(*event);
    int row = -1;
    TDataTreeItem* target = ItemAt(event->position().toPoint(), row);
    viewport()->update();
    if (dragged == nullptr || target == nullptr) return event->ignore();
    event->acceptProposedAction();
    target->DragDrop(*dragged);
}

void TDataListView::paintEvent(QPaintEvent* event) {
    QTreeView::paintEvent(event);
    if (!shown_.empty()) return;
    const std::string hint = GetItemHint(shownItem_.Get());
    if (hint.empty()) return;
    QPainter painter{viewport()};
    painter.setPen(palette().color(QPalette::Disabled, QPalette::Text));
    const QPoint at{kHintLeft - horizontalScrollBar()->value(), kHintTop};
    painter.drawText(QRect{at, viewport()->rect().bottomRight()}, Qt::AlignLeft | Qt::AlignTop, ToQt(hint));
}

// Renaming.

bool TDataListView::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) {
    if (trigger != QAbstractItemView::AllEditTriggers && (editTriggers() & trigger) == 0) {
        return QTreeView::edit(index, trigger, event);
    }
    if (trigger == QAbstractItemView::SelectedClicked && !clickRename_.Allowed()) return false;
    TDataTreeSource* source = GetDataSource();
    TDataTreeItem* item = GetSelectedItem();
    if (source == nullptr || item == nullptr || index.row() != SelectedRow() || !source->CanEdit(item)) return false;
    return QTreeView::edit(model_.index(index.row(), 0), trigger, event);
}

void TDataListView::StartRename() {
    const int row = SelectedRow();
    if (row >= 0) edit(model_.index(row, 0), QAbstractItemView::AllEditTriggers, nullptr);
}

void TDataListView::EditEnded(int row, std::string text) {
    const auto edited = [&](std::string& value) {
        if (OnEdited) OnEdited(row, value);
    };
    FinishRename(ItemOfRow(row), std::move(text), edited, skipDrag_);
}

void TDataListView::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    QTreeView::currentChanged(current, previous);
    const TDataTreeItem* item = ItemOfRow(current.row());
    if (item == nullptr) item = GetTreeItem();
    helpContext_ = item != nullptr ? item->HelpContext() : 0;
}

// What the other views and the commands ask.

TDataTreeSource* TDataListView::GetDataSource() {
    return tree_ != nullptr ? tree_->DataSource() : nullptr;
}

// As in the tree, an open menu or the menu bar worked by the keyboard leaves the list its window's active control.
bool TDataListView::IsActive() {
    return HoldsKeys(*this);
}

TDataTreeItem* TDataListView::GetSelectedItem(int flags) {
    if (IsEditingText()) return nullptr;
    if ((flags & kFocusedOnly) != 0 && !HoldsKeys(*this)) return nullptr;
    TDataTreeItem* item = GetSelectedItem();
    if (item == nullptr && (flags & kShownFallback) != 0 && tree_ != nullptr) {
        return tree_->GetSelectedItem(flags & ~kFocusedOnly);
    }
    return item;
}

bool TDataListView::SelectItem(TDataTreeItem* item) {
    using enum TDataTreeFindOption;
    return FindListItem(-1, static_cast<const TDataTreeItem*>(item), TDataTreeFindParam::fpItem,
                        {foHourGlass, foDown, foSelect}) >= 0;
}

int TDataListView::GetItemsCount() {
    const TDataTreeItem* item = GetSelectedItem(kShownFallback);
    return item != nullptr ? item->GetItemsCount() : 0;
}

int TDataListView::GetSelCount() {
    return static_cast<int>(selectionModel()->selectedRows().size());
}

std::vector<TMenuItem> TDataListView::GetMainMenu(bool /*prepare*/) {
    TDataTreeItem* item = GetSelectedItem(kShownFallback);
    return item != nullptr ? item->GetMainMenu(this) : std::vector<TMenuItem>{};
}

bool TDataListView::CanExecuteCommand(TCommonActionType command) {
    if (command == TCommonActionType::SelectAll) {
        return SelectedRow() >= 0 && GetSelCount() < model_.rowCount({});
    }
    TDataTreeItem* item = GetSelectedItem(0);
    if (item == nullptr || IsFindCommand(command)) return false;
    return CanItemCommand(*item, command).value_or(false);
}

void TDataListView::ExecuteCommand(TCommonActionType command) {
    using enum TCommonActionType;
    if (command == SelectAll) {
        if (CanExecuteCommand(SelectAll)) selectAll();
        return;
    }
    TDataTreeItem* item = GetSelectedItem(0);
    if (item == nullptr || IsFindCommand(command) || RunItemCommand(*item, command)) return;
    switch (command) {
        case Rename: return StartRename();
        case Export: return item->ExportItem();
        case Print: return item->PrintItem();
        case GotoLink: item->GotoLink(tree_); return;
        case ShowLink: item->ShowLink(tree_); return;
        default: return;
    }
}

bool TDataListView::HandlesCommand(TCommonActionType command) {
    TDataTreeItem* item = GetSelectedItem(0);
    if (item == nullptr || command == TCommonActionType::SelectAll || IsFindCommand(command)) return false;
    return ItemClaimsCommand(*item, command).value_or(false);
}

}  // namespace velmora
