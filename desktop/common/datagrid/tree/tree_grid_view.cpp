#include "desktop/common/datagrid/tree/tree_grid_view.h"

#include <cstdlib>

#include "desktop/common/datagrid/db_grid_published.h"
#include "desktop/common/datatree/views/tree_view.h"
#include "platform/base/exception_handler.h"
#include "platform/base/scope_exit.h"
#include "platform/base/strings.h"
#include "platform/base/wait_cursor.h"
#include "platform/components/class_builder.h"
#include "platform/controls/graphics/image_list.h"
#include "platform/controls/services/main_thread.h"
#include "platform/data/client_data_set.h"
#include "platform/data/field.h"

namespace velmora {

VELMORA_DESCRIBE(TDataDBGridColumn) {
    c.Property("IndexFields", &TDataDBGridColumn::IndexFields, &TDataDBGridColumn::SetIndexFields);
}
VELMORA_DESCRIBE(TDataDBGridColumns) {}
VELMORA_DESCRIBE(TDataDBGridView) {
    using T = TDataDBGridView;
    PublishDBGridView(c);
    c.Field("AutoClickItem", &T::AutoClickItem).Default(true);
    c.Field("AutoDragItem", &T::AutoDragItem).Default(true);
    c.Field("ItemIdField", &T::ItemIdField);
    c.Field("ItemIndexField", &T::ItemIndexField);
    c.Field("ItemNameField", &T::ItemNameField);
    c.Field("ItemNoField", &T::ItemNoField);
    c.Field("ItemType", &T::ItemType).Default(0);
    c.Property("ShowDefaultImages", &T::ShowDefaultImages, &T::SetShowDefaultImages).Default(true);
    c.Field("UpdateFieldNames", &T::UpdateFieldNames).Default(true);
}

namespace {

bool IsIntegerField(const TField* field) {
    return field != nullptr && (field->DataType() == FieldType::SmallInt || field->DataType() == FieldType::Integer);
}

bool IsTextField(const TField* field) {
    return field != nullptr && (field->DataType() == FieldType::String || field->DataType() == FieldType::Memo);
}

std::vector<std::string> SplitNames(std::string_view list) {
    std::vector<std::string> names;
    for (std::size_t from = 0; from <= list.size();) {
        const std::size_t at = std::min(list.find(';', from), list.size());
        names.emplace_back(TrimLeft(list.substr(from, at - from)));
        from = at + 1;
    }
    return names;
}

}  // namespace

void TDataDBGridColumn::Assign(const TPersistent& source) {
    if (const auto* column = dynamic_cast<const TDataDBGridColumn*>(&source)) indexFields_ = column->indexFields_;
    TDBGridColumn::Assign(source);
}

const ClassInfo& TDataDBGridColumns::ItemClass() const {
    return TDataDBGridColumn::StaticClass();
}

TDataDBGridView::TDataDBGridView() {
    link_.OnSelect = [this](TDataTreeView&, TTreeNode*) {
        // After the tree has finished with its own selection change.
        PostCall(*this, [this] { LoadItem(GetTreeItem()); });
    };
    link_.OnItemChange = [this](TDataTreeItem* item, bool childItems) { ItemChange(item, childItems); };
    link_.OnSourceChange = [this](TDataTreeView&) { LoadDefaultImages(); };
    link_.OnBeforeRefresh = [this](TDataTreeView&) { SavePosition(); };
    link_.OnAfterRefresh = [this](TDataTreeView&) { RestorePosition(); };
}

void TDataDBGridView::Init() {
    TCustomDBGridView::Init();
    SetDataSource(&source_);
}

TDataDBGridView::~TDataDBGridView() {
    link_.SetView(nullptr);
    QObject::disconnect(treeGone_);
}

void TDataDBGridView::Done() {
    LoadItem(nullptr);
    link_.SetView(nullptr);
    TCustomDBGridView::Done();
}

std::unique_ptr<TGridColumns> TDataDBGridView::CreateColumns() {
    return std::make_unique<TDataDBGridColumns>(this);
}

const ClassInfo& TDataDBGridView::GetColumnClass() const {
    return TDataDBGridColumn::StaticClass();
}

TDataTreeItem* TDataDBGridView::GetTreeItem() const {
    return tree_ != nullptr ? tree_->GetSelectedItem() : nullptr;
}

void TDataDBGridView::SetDataTree(TDataTreeView* tree) {
    if (tree_ == tree) return;
    LoadItem(nullptr);
    QObject::disconnect(treeGone_);
    link_.SetView(tree);
    tree_ = tree;
    if (tree != nullptr) {
        treeGone_ = QObject::connect(tree, &QObject::destroyed, [this] {
            tree_ = nullptr;
            LoadItem(nullptr);
        });
        LoadItem(GetTreeItem());
    }
    LoadDefaultImages();
}

void TDataDBGridView::SetShowDefaultImages(bool show) {
    if (showDefaultImages_ == show) return;
    showDefaultImages_ = show;
    LoadDefaultImages();
}

void TDataDBGridView::LoadDefaultImages() {
    TDataTreeSource* source = GetDataSource();
    if (source != nullptr && showDefaultImages_) {
        if (Images() == nullptr) {
            if (!images_) images_ = NewOwned<TImageList>();
            SetImages(images_.Get());
        }
        if (images_ && Images() == images_.Get()) {
            images_->Clear();
            source->LoadImages(*images_);
        }
    } else if (images_) {
        if (Images() == images_.Get()) SetImages(nullptr);
        images_.Reset();
    }
    Invalidate();
}

bool TDataDBGridView::AcceptItem(TDataTreeItem* item) {
    bool accept = item != nullptr;
    if (OnAcceptItem) OnAcceptItem(*this, item, accept);
    return accept;
}

void TDataDBGridView::LoadItem(TDataTreeItem* item) {
    if (!AcceptItem(item)) item = nullptr;
    if (item != nullptr && (!item->HasChildren() || item->IsAutoLoad())) {
        try {
            item->LoadItems(false, false, false);
        } catch (const Exception& error) {
            HandleException(error);
        }
    }
    if (item != shownItem_.Get()) {
        if (TDataTreeItem* const old = shownItem_.Get()) old->RemoveFreeNotification(*this);
        if (item != nullptr) item->FreeNotification(*this);
        shownItem_ = item;
    }
    Reload();
    Invalidate();
}

// A container that goes takes its rows with it, even when its data set stays.
void TDataDBGridView::Notification(TComponent& component, TOperation operation) {
    TCustomDBGridView::Notification(component, operation);
    if (operation == TOperation::opRemove && &component == shownItem_.Get()) {
        shownItem_ = nullptr;
        LoadItem(nullptr);
    }
}

void TDataDBGridView::Reload() {
    SavePosition();
    RestorePosition();
}

void TDataDBGridView::ItemChange(TDataTreeItem* item, bool childItems) {
    if (!shownItem_) return;
    if (item == shownItem_.Get() || (childItems && item != nullptr && item->IsParentOf(shownItem_.Get()))) Reload();
}

void TDataDBGridView::UpdateDataSet() {
    if (DataSource() == nullptr) return;
    if (shownItem_) {
        SelectedRows().Clear();
        TDataSet* dataSet = nullptr;
        try {
            dataSet = shownItem_->GetDataSet();
        } catch (const Exception& error) {
            HandleException(error);
        }
        const std::string filter = dataSet != nullptr && dataSet->Filtered() ? dataSet->Filter() : "";
        if (filter != rememberedFilter_) {
            rememberedFilter_ = filter;
            savedName_.clear();
        }
        if (dataSet != DataSource()->DataSet()) {
            DataSource()->SetDataSet(dataSet);
            ApplyFieldLabels();
            if (dataSet != nullptr) {
                if (dataSet->Active()) dataSet->First();
                savedKeyField_.clear();
                savedNameField_.clear();
                savedBookmark_ = {};
            }
        }
    } else {
        rememberedFilter_.clear();
        DataSource()->SetDataSet(nullptr);
    }
}

void TDataDBGridView::ApplyFieldLabels() {
    if (UpdateFieldNames && DataLink().Active()) {
        TDataSet& dataSet = *DataSet();
        for (int i = 0; i < ColumnCount(); ++i) {
            const std::string& name = GetColumn(i).FieldName();
            if (name.empty()) continue;
            const std::string caption = GetColumn(i).CaptionPath();
            for (TField* field : dataSet.Fields()) {
                if (EqualsNoCase(field->FieldName(), name) ||
                    (name.size() > field->FieldName().size() && StartsText(field->FieldName(), name))) {
                    field->DisplayLabel = caption;
                }
            }
        }
    }
    Fire(OnUpdateDataSet, *this);
}

void TDataDBGridView::ApplySort() {
    const ScopeExit repaint{[this] { RepaintHeader(); }};
    if (!DataLink().Active()) return;
    auto* dataSet = dynamic_cast<TClientDataSet*>(DataSet());
    if (dataSet == nullptr) return;
    try {
        if (sortColumn_ < 0 || sortColumn_ >= ColumnCount()) {
            sortColumn_ = -1;
            const std::string indexNames = dataSet->IndexFieldNames();
            std::string reference = !indexNames.empty()       ? indexNames
                                    : !ItemIndexField.empty() ? ItemIndexField
                                                              : ItemNameField;
            reference = reference.substr(0, reference.find(';'));
            for (int i = 0; i < ColumnCount(); ++i) {
                const std::string& fields = GetColumn(i).IndexFields();
                if (!fields.empty() && !indexNames.empty() &&
                    (indexNames.starts_with(fields) || fields.starts_with(indexNames))) {
                    sortColumn_ = i;
                }
            }
            if (sortColumn_ < 0) {
                for (int i = 0; i < ColumnCount(); ++i) {
                    if (!reference.empty() && GetColumn(i).FieldName() == reference) sortColumn_ = i;
                }
            }
        }
        if (sortColumn_ < 0) return;
        TDataDBGridColumn& column = GetColumn(sortColumn_);
        std::string list = !column.IndexFields().empty() ? column.IndexFields() : column.FieldName();
        if (!list.empty() && !ItemNameField.empty()) list += ";" + ItemNameField;
        std::vector<std::string> names = SplitNames(list);
        std::vector<std::string> kept;
        for (auto name = names.rbegin(); name != names.rend(); ++name) {
            if (dataSet->FindField(*name) == nullptr) continue;
            const bool earlier = std::any_of(std::next(name), names.rend(),
                                             [&](const std::string& other) { return EqualsNoCase(other, *name); });
            if (!earlier) kept.insert(kept.begin(), *name);
        }
        const std::string fields = JoinTexts(kept, ";");
        const std::string indexName = "IDX_" + column.FieldName() + (sortDescending_ ? "_DESC" : "_ASC");
        dataSet->ClearIndexDefs();
        try {
            dataSet->AddIndex(indexName, fields, {.descending = sortDescending_});
        } catch (const Exception&) {
            dataSet->AddIndex(indexName, column.FieldName(), {.descending = sortDescending_});
        }
        dataSet->SetIndexName(indexName);
    } catch (const Exception&) {
        RunIgnoringExceptions([&] { dataSet->SetIndexName(""); });
    }
}

void TDataDBGridView::SavePosition() {
    savedKeyField_.clear();
    savedNameField_.clear();
    savedBookmark_ = {};
    TDataSet* dataSet = DataSet();
    if (dataSet == nullptr || !dataSet->Active()) return;
    savedBookmark_ = dataSet->GetBookmark();
    if (TField* number = dataSet->FindField(ItemNoField); IsIntegerField(number)) {
        savedKeyField_ = ItemNoField;
        savedKey_ = number->AsInteger();
    }
    if (TField* id = dataSet->FindField(ItemIdField); IsIntegerField(id)) {
        savedKeyField_ = ItemIdField;
        savedKey_ = id->AsInteger();
    }
    if (TField* name = dataSet->FindField(ItemNameField); IsTextField(name)) {
        savedNameField_ = ItemNameField;
        savedName_ = name->AsString();
    }
    savedSelected_ = CursorSelected();
}

void TDataDBGridView::RestorePosition() {
    UpdateDataSet();
    ApplySort();
    TDataSet* dataSet = DataSet();
    if (dataSet == nullptr || !dataSet->Active()) return;
    dataSet->DisableControls();
    const ScopeExit enable{[&] { dataSet->EnableControls(); }};
    RunIgnoringExceptions([&] {
        if (!savedKeyField_.empty()) {
            if (!dataSet->Locate(savedKeyField_, savedKey_) && !savedNameField_.empty()) {
                while (!savedName_.empty() && !dataSet->Locate(savedNameField_, savedName_, {.partialKey = true})) {
                    savedName_.pop_back();
                }
            }
        } else if (savedBookmark_ && dataSet->BookmarkValid(savedBookmark_)) {
            dataSet->GotoBookmark(savedBookmark_);
        }
        SetCursorSelected(savedSelected_);
    });
}

// Rows and items.

TDataTreeItem* TDataDBGridView::ChildByNumber(TDataTreeItem& container, std::int32_t number) {
    if (numbers_.container.Get() != &container || numbers_.version != container.ChildrenVersion() ||
        numbers_.itemType != ItemType) {
        numbers_.container = &container;
        numbers_.itemType = ItemType;
        numbers_.version = container.ChildrenVersion();
        numbers_.items.clear();
        for (TDataTreeItem* child : container.Items()) {
            if (ItemType == 0 || child->ItemType() == ItemType) numbers_.items.try_emplace(child->ItemNo(), child);
        }
    }
    const auto found = numbers_.items.find(number);
    return found != numbers_.items.end() ? found->second : nullptr;
}

TDataTreeItem* TDataDBGridView::GetItemOfCell(TGridCell cell) {
    TDataTreeItem* tree = GetTreeItem();
    if (tree == nullptr || !DataLink().Active() || cell.Col < 0 || cell.Col >= ColumnCount() || cell.Row < 0 ||
        cell.Row >= Rows().Count()) {
        return tree;
    }
    const TDataLink::Peek peek{DataLink(), cell.Row};
    TField* number = DataSet()->FindField(ItemNoField);
    if (!IsIntegerField(number)) return tree;
    if (!tree->ItemsLoaded()) RunIgnoringExceptions([&] { tree->LoadItems(false, false, false); });
    TDataTreeItem* child = ChildByNumber(*tree, number->AsInteger());
    return child != nullptr ? child : tree;
}

TDataTreeItem* TDataDBGridView::GetSelectedItem() {
    return CursorSelected() ? GetItemOfCell(CursorCell()) : nullptr;
}

TDataTreeItem* TDataDBGridView::GetItemAt(int x, int y, TGridCell& cell) {
    cell = CellAtPoint(x, y);
    return GetItemOfCell(cell);
}

void TDataDBGridView::OpenItem(TDataTreeItem* item) {
    if (tree_ == nullptr || item == nullptr) return;
    if (item->HasChildren()) {
        tree_->ExpandSelected();
        using enum TDataTreeFindOption;
        TTreeNode* node = tree_->FindNode(tree_->currentItem(), static_cast<const TDataTreeItem*>(item),
                                          TDataTreeFindParam::fpItem, {foHourGlass, foDown});
        if (node != nullptr) {
            tree_->SelectNode(node);
            tree_->CanExpand(node);
            if (OnOpenTreeNode) OnOpenTreeNode(*this, node);
            return;
        }
    }
    if (AutoClickItem && item->CanClickItem()) item->ClickItem();
}

// What the other views and the commands ask.

TDataTreeSource* TDataDBGridView::GetDataSource() {
    return tree_ != nullptr ? tree_->DataSource() : nullptr;
}

TDataTreeItem* TDataDBGridView::GetSelectedItem(int flags) {
    if ((flags & kFocusedOnly) != 0 && !Focused()) return nullptr;
    TDataTreeItem* item = GetSelectedItem();
    if (item != nullptr && SelectedRows().Count() < 2) return item;
    if ((flags & kShownFallback) == 0) return item;
    return tree_ != nullptr ? tree_->GetSelectedItem(flags & ~kFocusedOnly) : shownItem_.Get();
}

bool TDataDBGridView::SelectItem(TDataTreeItem* item) {
    TDataSet* dataSet = DataSet();
    if (item == nullptr || dataSet == nullptr || !dataSet->Active() || dataSet->FindField(ItemNoField) == nullptr) {
        return false;
    }
    const bool found = dataSet->Locate(ItemNoField, item->ItemNo());
    if (found) SetCursorSelected(true);
    return found;
}

// The rows shown, which the grid has before the tree has read the shown item's children, and which are not the
// children of the row under the cursor.
int TDataDBGridView::GetItemsCount() {
    if (const TDataSet* dataSet = DataSet(); dataSet != nullptr && dataSet->Active()) return dataSet->RecordCount();
    const TDataTreeItem* item = shownItem_.Get();
    return item != nullptr ? item->GetItemsCount() : 0;
}

std::vector<TMenuItem> TDataDBGridView::GetMainMenu(bool /*prepare*/) {
    TDataTreeItem* item = GetSelectedItem(kShownFallback);
    return item != nullptr ? item->GetMainMenu(this) : std::vector<TMenuItem>{};
}

int TDataDBGridView::GetSelCount() {
    if (MultiSelect()) return SelectedRows().Count();
    return CursorSelected() ? 1 : 0;
}

TStringList TDataDBGridView::SelectedBookmarks() const {
    TStringList list;
    for (const TBookmark bookmark : const_cast<TDataDBGridView*>(this)->SelectedRows().Bookmarks()) {
        list.Add(BookmarkToStr(bookmark));
    }
    return list;
}

namespace {

// The commands that the selected row answers for itself, whatever the shown item said; a row is never renamed here.
bool IsRowCommand(TCommonActionType command) {
    using enum TCommonActionType;
    switch (command) {
        case Cut:
        case Copy:
        case Delete:
        case Duplicate:
        case Save:
        case PropsDlg:
        case Help:
        case GotoLink:
        case ShowLink:
        case Rename: return true;
        default: return false;
    }
}

// What the shown item answers for a command on itself, or on the rows selected when there are several: asked through
// its own test, or only whether it claims the command.
struct ShownCommand {
    TCommonActionType command;
    bool several;
    bool (TDataTreeItem::*can)() const;
    TDataTreeCapability capability;
};

constexpr ShownCommand kShownCommands[] = {
    {TCommonActionType::Cut, true, &TDataTreeItem::CanCutItems, TDataTreeCapability::CutItems},
    {TCommonActionType::Copy, true, &TDataTreeItem::CanCopyItems, TDataTreeCapability::CopyItems},
    {TCommonActionType::Delete, true, &TDataTreeItem::CanDeleteItems, TDataTreeCapability::DeleteItems},
    {TCommonActionType::Duplicate, true, &TDataTreeItem::CanDuplicateItems, TDataTreeCapability::DuplicateItems},
    {TCommonActionType::Undo, false, &TDataTreeItem::CanUndo, TDataTreeCapability::Undo},
    {TCommonActionType::Redo, false, &TDataTreeItem::CanRedo, TDataTreeCapability::Redo},
    {TCommonActionType::Paste, false, &TDataTreeItem::CanPaste, TDataTreeCapability::Paste},
    {TCommonActionType::Import, false, &TDataTreeItem::CanImport, TDataTreeCapability::Import},
    {TCommonActionType::Export, false, &TDataTreeItem::CanExport, TDataTreeCapability::Export},
    {TCommonActionType::Print, false, &TDataTreeItem::CanPrint, TDataTreeCapability::Print},
};

const ShownCommand* FindShownCommand(TCommonActionType command, bool several) {
    for (const ShownCommand& row : kShownCommands) {
        if (row.command == command && row.several == several) return &row;
    }
    return nullptr;
}

}  // namespace

bool TDataDBGridView::CanExecuteCommand(TCommonActionType command) {
    return AnswerCommand(command, false);
}

bool TDataDBGridView::HandlesCommand(TCommonActionType command) {
    return AnswerCommand(command, true);
}

bool TDataDBGridView::AnswerCommand(TCommonActionType command, bool claims) {
    using enum TCommonActionType;
    const auto ask = [claims](TDataTreeItem& item, const ShownCommand& row) {
        return claims ? item.GetCapabilities().Has(row.capability) : (item.*row.can)();
    };
    TDataTreeItem* shown = shownItem_.Get();
    const bool several = shown != nullptr && Several();
    const ShownCommand* row = FindShownCommand(command, several);
    if (several) return row != nullptr && ask(*shown, *row);
    bool answer = false;
    if (shown != nullptr) {
        if (row != nullptr) {
            answer = ask(*shown, *row);
        } else if (command == SelectAll) {
            answer = !claims || MultiSelect();
        } else {
            answer = command == Find || command == FindNext || command == FindPrev;
        }
    }
    if (TDataTreeItem* item = GetSelectedItem(0); item != nullptr && IsRowCommand(command)) {
        const auto itemAnswer = claims ? ItemClaimsCommand(*item, command) : CanItemCommand(*item, command);
        answer = command != Rename && itemAnswer.value_or(false);
    }
    return answer;
}

void TDataDBGridView::ExecuteCommand(TCommonActionType command) {
    using enum TCommonActionType;
    TDataTreeItem* shown = shownItem_.Get();
    if (shown != nullptr && Several()) {
        const TStringList rows = SelectedBookmarks();
        switch (command) {
            case Cut: return shown->CutItems(rows);
            case Copy: return shown->CopyItems(rows);
            case Delete: return shown->DeleteItems(rows);
            case Duplicate: shown->DuplicateItems(rows); return;
            default: return;
        }
    }
    if (TDataTreeItem* item = GetSelectedItem(0); item != nullptr && IsRowCommand(command)) {
        if (command == GotoLink) {
            item->GotoLink(tree_);
        } else if (command == ShowLink) {
            item->ShowLink(tree_);
        } else if (command != Rename) {
            RunItemCommand(*item, command);
        }
        return;
    }
    if (shown == nullptr) return;
    bool handled = false;
    switch (command) {
        case Undo: return shown->Undo();
        case Redo: return shown->Redo();
        case Paste: return shown->PasteFromClipboard();
        case SelectAll: return SelectAllRecords();
        case Import: return shown->ImportItem();
        case Export:
            if (OnExport) OnExport(*this, *shown, handled);
            if (!handled) shown->ExportItem();
            return;
        case Print:
            if (OnPrint) OnPrint(*this, *shown, handled);
            if (!handled) shown->PrintItem();
            return;
        case Find: return TCustomGridView::ShowFindDialog();
        case FindNext: return TCustomGridView::FindNext();
        case FindPrev: return TCustomGridView::FindPrevious();
        default: return;
    }
}

// The grid's own operations.

void TDataDBGridView::HandleLinkActive() {
    TCustomDBGridView::HandleLinkActive();
    ApplyFieldLabels();
    ApplySort();
    // Rows closed under the shown item, as when its server went away, are asked of the item again once the closing
    // is over: it opens them anew or tells why it cannot, and a closed data set is never shown as an empty list.
    if (!DataLink().Active() && shownItem_) {
        PostCall(*this, [this] {
            if (shownItem_ && !DataLink().Active()) Reload();
        });
    }
}

void TDataDBGridView::ReportSearchFailure(const std::string& findText) {
    TDataTreeSource* source = shownItem_ ? shownItem_->GetItemSource() : nullptr;
    if (source == nullptr) return TCustomDBGridView::ReportSearchFailure(findText);
    ReportTextNotFound(*source, findText);
}

TGridSortDirection TDataDBGridView::GetSortDirection(TGridHeaderSection& section) {
    if (OnGetSortDirection) return TCustomDBGridView::GetSortDirection(section);
    if (section.LeafColumn() != sortColumn_ || sortColumn_ < 0) return TGridSortDirection::gsNone;
    return sortDescending_ ? TGridSortDirection::gsDescending : TGridSortDirection::gsAscending;
}

void TDataDBGridView::HeaderClick(TGridHeaderSection& section) {
    if (OnHeaderClick) return TCustomDBGridView::HeaderClick(section);
    SetEditing(false);
    if (section.LeafColumn() == sortColumn_) {
        sortDescending_ = !sortDescending_;
    } else {
        sortColumn_ = section.LeafColumn();
    }
    ++resortCount_;
    const ScopeExit done{[this] { --resortCount_; }};
    Reload();
}

void TDataDBGridView::HeaderClicking(TGridHeaderSection& section, bool& allowClick) {
    TCustomDBGridView::HeaderClicking(section, allowClick);
    const int column = section.LeafColumn();
    if (DataLink().Active() && column >= 0 && column < ColumnCount() &&
        DataSet()->FindField(GetColumn(column).FieldName()) == nullptr) {
        allowClick = false;
    }
}

void TDataDBGridView::ScrollToCell(TGridCell cell, bool partialOK) {
    if (resortCount_ == 0) TCustomDBGridView::ScrollToCell(cell, partialOK);
}

void TDataDBGridView::OpenEditorWithChar(char key) {
    constexpr char kCtrlBackspace = 127;
    if (key == kCtrlBackspace && tree_ != nullptr && tree_->currentItem() != nullptr && !EditorShown()) {
        if (TTreeNode* parent = tree_->currentItem()->parent()) {
            tree_->SelectNode(parent);
            if (OnOpenTreeNode) OnOpenTreeNode(*this, parent);
        }
        return;
    }
    TCustomDBGridView::OpenEditorWithChar(key);
}

std::string TDataDBGridView::GetGridHint() {
    return shownItem_ ? shownItem_->GetEmptyText() : TCustomDBGridView::GetGridHint();
}

void TDataDBGridView::KeyDown(TKeyEvent& event) {
    if (event.key == TKey::Return && event.shift.Has(TShift::ssCtrl) && tree_ != nullptr && CursorSelected() &&
        !EditorShown()) {
        OpenItem(GetSelectedItem());
        event.handled = true;
        return;
    }
    TCustomDBGridView::KeyDown(event);
}

void TDataDBGridView::MouseDown(const TMouseEvent& event) {
    TCustomDBGridView::MouseDown(event);
    if (!event.IsLeft()) return;
    TGridCell cell = kNoCell;
    TDataTreeItem* item = GetItemAt(event.position.x, event.position.y, cell);
    if (!IsCellValid(cell)) return;
    const auto prepare = [&](TComponent* dragged) {
        dragItem_ = dragged;
        pressPoint_ = event.position;
        dragPending_ = true;
    };
    if (!Several()) {
        if (event.IsDouble()) return OpenItem(item);
        if (AutoDragItem && IsCellMarked(cell) && item != nullptr && item->CanDrag()) prepare(item);
    } else if (AutoDragItem && shownItem_ && shownItem_->CanDragItems()) {
        prepare(this);
    }
}

void TDataDBGridView::MouseMove(const TMouseEvent& event) {
    // As far as the mouse must move before a press becomes a drag.
    constexpr int kDragThreshold = 5;
    if (dragPending_ && (std::abs(event.position.x - pressPoint_.x) >= kDragThreshold ||
                         std::abs(event.position.y - pressPoint_.y) >= kDragThreshold)) {
        dragPending_ = false;
        ForgetClickCell();
        if (dragItem_) {
            BeginDrag(*this);
            dragItem_ = nullptr;  // the drag has ended
        }
        return;
    }
    TCustomDBGridView::MouseMove(event);
}

void TDataDBGridView::MouseUp(const TMouseEvent& event) {
    dragPending_ = false;
    TCustomDBGridView::MouseUp(event);
}

namespace {

// The item, or the grid of several rows, whose drag the dragged object carries.
TComponent* DraggedItemOf(TObject& dragged) {
    auto* source = dynamic_cast<IDataTreeDragSource*>(&dragged);
    return source != nullptr ? source->GetDragItem() : nullptr;
}

}  // namespace

bool TDataDBGridView::DragOver(TObject& dragged, TPoint position) {
    TGridCell cell = kNoCell;
    if (TakesDrop(GetItemAt(position.x, position.y, cell), DraggedItemOf(dragged))) return true;
    return TCustomDBGridView::DragOver(dragged, position);
}

void TDataDBGridView::DragDrop(TObject& dragged, TPoint position) {
    TGridCell cell = kNoCell;
    TDataTreeItem* target = GetItemAt(position.x, position.y, cell);
    TComponent* item = DraggedItemOf(dragged);
    if (item != nullptr && target != nullptr) return target->DragDrop(*item);
    TCustomDBGridView::DragDrop(dragged, position);
}

}  // namespace velmora
