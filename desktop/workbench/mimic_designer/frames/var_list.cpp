#include "desktop/workbench/mimic_designer/frames/var_list.h"

#include <array>

#include <QApplication>
#include <QComboBox>
#include <QDrag>
#include <QDragEnterEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QStyledItemDelegate>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "desktop/common/datatree/views/data_tree_views.h"
#include "desktop/common/messages/message_boxes.h"
#include "desktop/designer/transfer/transfer_format.h"
#include "desktop/workbench/dialogs/choosers.h"
#include "desktop/workbench/mimic_designer/model/design_scheme.h"
#include "desktop/workbench/mimic_designer/model/scheme_editors.h"
#include "desktop/workbench/mimic_designer/model/scheme_item_link.h"
#include "desktop/workbench/mimic_designer/windows/scheme_menus.h"
#include "platform/base/file_names.h"
#include "platform/base/format.h"
#include "platform/components/class_info.h"
#include "platform/controls/services/desktop_services.h"
#include "platform/os/cp1251.h"
#include "platform/os/folders.h"
#include "platform/ui/qt_values.h"

namespace velmora {
namespace {

constexpr int kKindRole = Qt::UserRole + 30;
constexpr int kVarRole = Qt::UserRole + 31;
constexpr int kDragDistance = 10;  // pixels the mouse moves before a variable row is dragged
constexpr int kColumnWidths[kVarColumnCount] = {200, 150, 120, 120, 120, 120};
const std::string_view kColumnTitles[kVarColumnCount] = {"Имя"_cp,   "Описание"_cp,   "Тип переменной"_cp,
                                                         "Точка"_cp, "Тип данных"_cp, "Значение по умолчанию"_cp};

bool IsVarRow(const QTreeWidgetItem* row) {
    if (row == nullptr) return false;
    const auto kind = static_cast<TVarRowKind>(row->data(0, kKindRole).toInt());
    return kind == TVarRowKind::InVar || kind == TVarRowKind::LocalVar;
}

TSchemeVar* VarOf(const QTreeWidgetItem* row) {
    if (!IsVarRow(row)) return nullptr;
    return static_cast<TSchemeVar*>(static_cast<TObject*>(row->data(0, kVarRole).value<void*>()));
}

// The project's point chooser, started at the variable's point; the chosen point's name, or its number when the
// project cannot name it.
std::optional<std::string> ChooseProjectPoint(TCustomScheme& scheme, std::int32_t pointId) {
    TDesignScheme* const design = DesignSchemeOf(&scheme);
    ISchemeTreeItem* const item = design != nullptr ? design->TreeItem() : nullptr;
    if (item == nullptr) return std::nullopt;
    std::int32_t chosen = pointId;
    if (!BrowsePoint(item->ServerName(), item->ProjectGuid(), item->ProjectName(), chosen)) return std::nullopt;
    std::string name;
    ISchemeServerModule* const server = item->ServerModule();
    if (server == nullptr || !server->GetPointName(chosen, name)) name = std::to_string(chosen);
    return name;
}

// The point of a tree item dropped on the list, 0 for anything else.
std::int32_t TreePointId(TComponent& dragged) {
    const TDataTreeItem* const item = AsTreePoint(&dragged);
    return item != nullptr ? item->ItemId() : 0;
}

}  // namespace

// The in-place editors of the cells: a list for the kind, the data type and a BOOL default, a text with a button
// for the point, a text elsewhere.
class TVarCellDelegate : public QStyledItemDelegate {
public:
    explicit TVarCellDelegate(TfrSchemeVarList& list) : QStyledItemDelegate{&list.vtVars()}, list_{list} {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const override {
        TSchemeVar* const var = VarAt(index);
        if (var == nullptr) return nullptr;
        const auto column = static_cast<TVarColumn>(index.column());
        const std::vector<std::string> choices = VarCellChoices(*var, column);
        if (!choices.empty()) {
            auto* const combo = new QComboBox{parent};
            combo->setEditable(column != TVarColumn::Kind);
            for (const std::string& choice : choices) combo->addItem(ToQt(choice));
            return combo;
        }
        auto* const box = new QWidget{parent};
        box->setAutoFillBackground(true);
        auto* const layout = new QHBoxLayout{box};
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        auto* const edit = new QLineEdit{box};
        edit->setObjectName("CellEdit");
        if (column == TVarColumn::Name) edit->setMaxLength(static_cast<int>(kVarNameLimit));
        layout->addWidget(edit, 1);
        box->setFocusProxy(edit);
        if (column == TVarColumn::Point) {
            auto* const button = new QToolButton{box};
            button->setText("...");
            layout->addWidget(button);
            connect(button, &QToolButton::clicked, box, [this, var, edit] {
                if (list_.ChoosePoint && list_.Scheme() != nullptr) {
                    if (const auto name = list_.ChoosePoint(*list_.Scheme(), var->PointId()))
                        edit->setText(ToQt(*name));
                }
                edit->selectAll();
                edit->setFocus();
            });
        }
        return box;
    }

    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        TSchemeVar* const var = VarAt(index);
        if (var == nullptr) return;
        const QString text = ToQt(VarCellText(list_.Context(), *var, static_cast<TVarColumn>(index.column())));
        if (auto* const combo = dynamic_cast<QComboBox*>(editor)) {
            const int found = combo->findText(text);
            if (found >= 0) combo->setCurrentIndex(found);
            if (combo->isEditable()) combo->setEditText(text);
        } else if (auto* const edit = editor->findChild<QLineEdit*>("CellEdit")) {
            edit->setText(text);
            edit->selectAll();
        }
    }

    void setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex& index) const override {
        TSchemeVar* const var = VarAt(index);
        if (var == nullptr || applying_) return;
        QString text;
        if (auto* const combo = dynamic_cast<QComboBox*>(editor)) {
            text = combo->currentText();
        } else if (auto* const edit = editor->findChild<QLineEdit*>("CellEdit")) {
            text = edit->text();
        }
        applying_ = true;
        try {
            list_.ApplyCell(*var, static_cast<TVarColumn>(index.column()), FromQt(text));
        } catch (const std::exception& error) {
            ShowErrorMsg(error.what());
        }
        applying_ = false;
        if (QTreeWidgetItem* const row = list_.RowOf(var)) list_.UpdateRow(*row);
    }

private:
    TSchemeVar* VarAt(const QModelIndex& index) const {
        return VarOf(list_.vtVars().itemFromIndex(index.siblingAtColumn(0)));
    }

    TfrSchemeVarList& list_;
    mutable bool applying_ = false;
};

TVarTree::TVarTree(QWidget* parent) : TEmptyTextTree{"Нет активного редактора мнемосхемы"_cp, parent} {}

TfrSchemeVarList::TfrSchemeVarList(QWidget* parent) : QWidget{parent}, tree_{new TVarTree{this}} {
    ChoosePoint = ChooseProjectPoint;
    PointIdOf = TreePointId;
    setObjectName("SchemeVarList");
    auto* const layout = new QVBoxLayout{this};
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* const bar = new QToolBar{this};
    bar->setObjectName("TBXToolbar1");
    TdmSchemeMenuActions& menus = SchemeMenus();
    auto* const addMenu = new QMenu{ToQt("Добавить переменную"_cp), bar};
    addMenu->addAction(menus.FindAction("SchemeAddVar_In"));
    addMenu->addAction(menus.FindAction("SchemeAddVar_Local"));
    bar->addAction(addMenu->menuAction());
    // The button has no command of its own: a click anywhere on it opens its menu.
    if (auto* const button = qobject_cast<QToolButton*>(bar->widgetForAction(addMenu->menuAction()))) {
        button->setPopupMode(QToolButton::InstantPopup);
    }
    bar->addSeparator();
    bar->addAction(menus.FindAction("SchemeMoveObject_Up"));
    bar->addAction(menus.FindAction("SchemeMoveObject_Down"));
    layout->addWidget(bar);
    layout->addWidget(tree_, 1);

    tree_->setObjectName("vtVars");
    tree_->setColumnCount(kVarColumnCount);
    QStringList titles;
    for (const std::string_view title : kColumnTitles) titles << ToQt(title);
    tree_->setHeaderLabels(titles);
    for (int column = 0; column < kVarColumnCount; ++column) tree_->setColumnWidth(column, kColumnWidths[column]);
    tree_->header()->setSectionsMovable(true);
    // Only "Описание" and "Тип данных" are taken by their headers to another place; any other goes back.
    connect(tree_->header(), &QHeaderView::sectionMoved, this, [this](int column, int from, int to) {
        if (column == static_cast<int>(TVarColumn::Descript) || column == static_cast<int>(TVarColumn::DataType))
            return;
        const QSignalBlocker quiet{tree_->header()};
        tree_->header()->moveSection(to, from);
    });
    tree_->header()->setFixedHeight(23);
    tree_->setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed);
    tree_->setSelectionBehavior(QAbstractItemView::SelectItems);
    tree_->setItemDelegate(new TVarCellDelegate{*this});
    tree_->setAcceptDrops(true);
    tree_->viewport()->setAcceptDrops(true);
    tree_->setDropIndicatorShown(true);
    tree_->installEventFilter(this);
    tree_->viewport()->installEventFilter(this);
    tree_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(tree_, &QWidget::customContextMenuRequested, this, [this](const QPoint& point) {
        if (tree_->currentItem() != nullptr) SchemeMenus().VarsPopup().popup(tree_->viewport()->mapToGlobal(point));
    });
    connect(tree_, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* row) { ShowGroupImage(*row); });
    connect(tree_, &QTreeWidget::itemCollapsed, this, [this](QTreeWidgetItem* row) { ShowGroupImage(*row); });
    connect(tree_, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* now, QTreeWidgetItem* before) { FocusChanged(now, before); });
    connect(tree_, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* row, int column) {
        TSchemeVar* const var = VarOf(row);
        if (var == nullptr || !Editable()) return;
        const std::vector<std::string> choices = VarCellChoices(*var, static_cast<TVarColumn>(column));
        if (choices.empty()) return;
        const std::string now = VarCellText(Context(), *var, static_cast<TVarColumn>(column));
        const auto found = std::ranges::find(choices, now);
        const std::size_t next = found == choices.end() ? 0 : (found - choices.begin() + 1) % choices.size();
        ApplyCell(*var, static_cast<TVarColumn>(column), choices[next]);
    });
    link_.Channel = kShellChannel;
    link_.OnNotify = [this](DesignEvent code, const TDesignNotifyRec& data) { Notify(code, data); };
    GetNotifyCenter().AddLink(link_);
    Rebuild();
}

TfrSchemeVarList::~TfrSchemeVarList() {
    GetNotifyCenter().RemoveLink(link_);
}

TVarEditContext TfrSchemeVarList::Context() const {
    TVarEditContext context{.scheme = scheme_.Get(), .designer = designer_};
    if (auto* const design = dynamic_cast<TDesignScheme*>(scheme_.Get()); design != nullptr && design->TreeItem()) {
        context.module = design->TreeItem()->ServerModule();
        context.projectKey = design->TreeItem()->ProjectGuid();
    }
    return context;
}

bool TfrSchemeVarList::Editable() const {
    return scheme_ && !scheme_->ReadOnly();
}

void TfrSchemeVarList::SetScheme(TCustomScheme* scheme, IVelDesigner* designer) {
    designer_ = designer;
    // A scheme that was freed meanwhile reads as none, and its rows must still go.
    if (scheme == scheme_.Get() && (scheme != nullptr || tree_->topLevelItemCount() == 0)) return;
    scheme_ = scheme;
    Rebuild();
}

void TfrSchemeVarList::Notify(DesignEvent code, const TDesignNotifyRec& data) {
    if (code == DesignEvent::DesignerActivated)
        SetScheme(dynamic_cast<TCustomScheme*>(data.component.Get()), data.designer);
    const bool own = scheme_ && data.component.Get() == scheme_.Get();
    if (code == DesignEvent::SchemeReloaded && own) Rebuild();
    // A variable edited elsewhere, in the inspector above all, shows its new name and values here too.
    if (code == DesignEvent::Modified && own) {
        for (QTreeWidgetItemIterator row{tree_}; *row != nullptr; ++row) UpdateRow(**row);
    }
}

void TfrSchemeVarList::Rebuild() {
    const QSignalBlocker quiet{tree_};
    tree_->clear();
    if (!scheme_) {
        tree_->setHeaderHidden(false);
        return;
    }
    for (const TVarGroup group : {TVarGroup::In, TVarGroup::Local}) {
        auto* const row = new QTreeWidgetItem{tree_};
        const bool in = group == TVarGroup::In;
        row->setText(0, ToQt(in ? "Входные переменные"_cp : "Локальные переменные"_cp));
        row->setData(0, kKindRole, static_cast<int>(in ? TVarRowKind::InGroup : TVarRowKind::LocalGroup));
        row->setFlags(row->flags() & ~Qt::ItemIsEditable);
        for (TSchemeVar* const var : VarList(*scheme_, group).Vars()) AddVarRow(*row, *var);
        row->setExpanded(true);
        ShowGroupImage(*row);
    }
}

QTreeWidgetItem* TfrSchemeVarList::AddVarRow(QTreeWidgetItem& group, TSchemeVar& var) {
    auto* const row = new QTreeWidgetItem{&group};
    const bool in = static_cast<TVarRowKind>(group.data(0, kKindRole).toInt()) == TVarRowKind::InGroup;
    row->setData(0, kKindRole, static_cast<int>(in ? TVarRowKind::InVar : TVarRowKind::LocalVar));
    row->setData(0, kVarRole, QVariant::fromValue(static_cast<void*>(static_cast<TObject*>(&var))));
    if (Editable()) row->setFlags(row->flags() | Qt::ItemIsEditable);
    row->setIcon(0, VarImage(TVarImage::Variable));
    UpdateRow(*row);
    return row;
}

// A group row shows itself open while expanded, and when selected.
void TfrSchemeVarList::ShowGroupImage(QTreeWidgetItem& row) {
    QIcon icon = VarImage(row.isExpanded() ? TVarImage::GroupOpen : TVarImage::GroupClosed);
    const QIcon open = VarImage(TVarImage::GroupOpen);
    for (const QSize& size : open.availableSizes()) icon.addPixmap(open.pixmap(size), QIcon::Selected);
    row.setIcon(0, icon);
}

void TfrSchemeVarList::UpdateRow(QTreeWidgetItem& row) {
    TSchemeVar* const var = VarOf(&row);
    if (var == nullptr) return;
    for (int column = 0; column < kVarColumnCount; ++column)
        row.setText(column, ToQt(VarCellText(Context(), *var, static_cast<TVarColumn>(column))));
}

void TfrSchemeVarList::ApplyCell(TSchemeVar& var, TVarColumn column, std::string_view text) {
    const auto cells = [&] {
        std::array<std::string, kVarColumnCount> texts;
        for (int index = 0; index < kVarColumnCount; ++index)
            texts[index] = VarCellText(Context(), var, static_cast<TVarColumn>(index));
        return texts;
    };
    const auto before = cells();
    ApplyVarCell(Context(), var, column, text);
    if (cells() == before) return;
    if (QTreeWidgetItem* const row = RowOf(&var)) UpdateRow(*row);
    if (designer_ != nullptr) designer_->Modified();
}

QTreeWidgetItem* TfrSchemeVarList::GroupRow(TVarGroup group) const {
    return tree_->topLevelItem(group == TVarGroup::In ? 0 : 1);
}

QTreeWidgetItem* TfrSchemeVarList::RowOf(const TSchemeVar* var) const {
    for (QTreeWidgetItemIterator row{tree_}; *row != nullptr; ++row) {
        if (VarOf(*row) == var) return *row;
    }
    return nullptr;
}

TSchemeVar* TfrSchemeVarList::FocusedVar() const {
    return VarOf(tree_->currentItem());
}

TVarGroup TfrSchemeVarList::FocusedGroup() const {
    const QTreeWidgetItem* row = tree_->currentItem();
    if (row != nullptr && row->parent() != nullptr) row = row->parent();
    return row != nullptr && static_cast<TVarRowKind>(row->data(0, kKindRole).toInt()) == TVarRowKind::LocalGroup
               ? TVarGroup::Local
               : TVarGroup::In;
}

void TfrSchemeVarList::Focus(QTreeWidgetItem* row) {
    tree_->setCurrentItem(row);
    if (row != nullptr) row->setSelected(true);
}

void TfrSchemeVarList::FocusChanged(QTreeWidgetItem* now, QTreeWidgetItem* before) {
    const bool wasVar = IsVarRow(before);
    const bool isVar = IsVarRow(now);
    if (wasVar && now != nullptr && wasVar != isVar) {
        rememberedColumn_ = tree_->currentColumn();
    } else if (wasVar) {
        rememberedColumn_ = -1;
    }
    if (isVar && rememberedColumn_ > 0) tree_->setCurrentItem(now, rememberedColumn_);
    if (now != nullptr && !isVar) tree_->setCurrentItem(now, 0);
    if (scheme_) NotifyDesignEvent(kEveryChannel, DesignEvent::VariableSelected, scheme_.Get(), designer_, VarOf(now));
    RequestActionUpdate();
}

// Commands

void TfrSchemeVarList::AddVar(TVarGroup group) {
    if (!Editable()) return;
    TSchemeVar& var = AddSchemeVar(Context(), group);
    Focus(AddVarRow(*GroupRow(group), var));
}

void TfrSchemeVarList::DeleteFocused() {
    TSchemeVar* const var = FocusedVar();
    if (var == nullptr || !Editable()) return;
    QTreeWidgetItem* const row = tree_->currentItem();
    QTreeWidgetItem* next = tree_->itemBelow(row);
    if (next == nullptr) next = tree_->itemAbove(row);
    if (!DeleteSchemeVar(Context(), *var)) return;
    delete row;
    Focus(next);
}

void TfrSchemeVarList::PutFocusedOnClipboard(TSchemeVar& var) {
    ISchemeTreeItem* const item = dynamic_cast<TDesignScheme*>(scheme_.Get()) != nullptr
                                      ? static_cast<TDesignScheme*>(scheme_.Get())->TreeItem()
                                      : nullptr;
    TSchemeVar* const vars[] = {&var};
    const std::string text = VarsToTransferText(Context(), vars, item ? item->ProjectGuid() : std::string{},
                                                item ? item->ServerName() : std::string{});
    if (!SetClipboardTransferText(transfer_format::kMnemoVar, text)) throw Exception{"Clipboard"};
}

void TfrSchemeVarList::CopyFocused() {
    TSchemeVar* const var = FocusedVar();
    if (var == nullptr) return;
    try {
        PutFocusedOnClipboard(*var);
    } catch (const std::exception& error) {
        ShowErrorFmt("Не удается скопировать в буфер обмена из-за следующей ошибки:\r\n%s"_cp, error.what());
    }
}

// A variable that did not reach the clipboard stays.
void TfrSchemeVarList::CutFocused() {
    TSchemeVar* const var = FocusedVar();
    if (var == nullptr) return;
    try {
        PutFocusedOnClipboard(*var);
    } catch (const std::exception& error) {
        ShowErrorFmt("Не удается удалить в буфер обмена из-за следующей ошибки:\r\n%s"_cp, error.what());
        return;
    }
    DeleteFocused();
}

void TfrSchemeVarList::PasteIntoFocusedGroup() {
    if (!Editable() || tree_->currentItem() == nullptr) return;
    try {
        std::string text;
        ReadClipboardText(text);
        std::vector<Owned<TComponent>> objects;
        std::string guid;
        if (!IsTransferText(text, transfer_format::kMnemoVar) || !ReadTransferText(text, objects, guid))
            throw Exception{"Неверный формат данных"_cp};
        for (const Owned<TComponent>& object : objects) {
            if (auto* const source = dynamic_cast<TSchemeVar*>(object.Get())) {
                const TVarGroup group = FocusedGroup();
                Focus(AddVarRow(*GroupRow(group), CopySchemeVar(Context(), *source, group)));
                break;
            }
        }
    } catch (const std::exception& error) {
        ShowErrorFmt("Не удается вставить из буфера обмена из-за следующей ошибки:\r\n%s"_cp, error.what());
    }
}

void TfrSchemeVarList::DuplicateFocused() {
    TSchemeVar* const var = FocusedVar();
    if (var == nullptr || !Editable()) return;
    try {
        const TVarGroup group = FocusedGroup();
        Focus(AddVarRow(*GroupRow(group), CopySchemeVar(Context(), *var, group)));
    } catch (const std::exception& error) {
        ShowErrorFmt("Не удается создать копию переменной из-за следующей ошибки:\r\n%s"_cp, error.what());
    }
}

void TfrSchemeVarList::MoveFocused(bool down) {
    TSchemeVar* const var = FocusedVar();
    if (var == nullptr || !Editable() || !CanMoveSchemeVar(*var, down)) return;
    QTreeWidgetItem* const row = tree_->currentItem();
    QTreeWidgetItem* const group = row->parent();
    const int index = group->indexOfChild(row);
    MoveSchemeVar(Context(), *var, down);
    const QSignalBlocker quiet{tree_};
    group->takeChild(index);
    group->insertChild(down ? index + 1 : index - 1, row);
    Focus(row);
}

void TfrSchemeVarList::ExportFocused() {
    QTreeWidgetItem* const row = tree_->currentItem();
    if (!scheme_ || row == nullptr) return;
    std::string name;
    if (TSchemeVar* const var = VarOf(row)) {
        name = var->Name();
    } else {
        name = scheme_->UnitName() + (FocusedGroup() == TVarGroup::In ? "_InVars" : "_LocalVars");
    }
    TFileDialog dialog{.kind = TFileDialog::Kind::Save,
                       .filter = "Файлы переменных (*.svf)|*.svf|Все файлы (*.*)|*.*"_cp,
                       .defaultExt = "svf",
                       .fileName = HomeFolder().value_or(std::filesystem::path{}) / (ToUtf8(name) + ".svf")};
    if (Dialogs().ChooseFile(dialog)) ExportTo(dialog.fileName);
}

void TfrSchemeVarList::ExportTo(const std::filesystem::path& file) {
    QTreeWidgetItem* const row = tree_->currentItem();
    if (!scheme_ || row == nullptr) return;
    std::vector<TSchemeVar*> vars;
    if (TSchemeVar* const var = VarOf(row)) {
        vars.push_back(var);
    } else {
        vars = VarList(*scheme_, FocusedGroup()).Vars();
    }
    if (vars.empty()) return;
    auto* const design = dynamic_cast<TDesignScheme*>(scheme_.Get());
    ISchemeTreeItem* const item = design != nullptr ? design->TreeItem() : nullptr;
    const std::string text = VarsToTransferText(Context(), vars, item ? item->ProjectGuid() : std::string{},
                                                item ? item->ServerName() : std::string{});
    // A failed write is told, as the list's other failures are.
    if (!SaveTextToFile(text, file))
        ShowErrorFmt("Не удается сохранить переменные в файл \"%s\""_cp, FromUtf8(file.string()));
}

// The list saves nothing of its own: Save goes on to the scheme's editor, which the window around the list passes
// the commands of its panels to.
void TfrSchemeVarList::SaveScheme() {
    for (QWidget* widget = parentWidget(); widget != nullptr; widget = widget->parentWidget()) {
        auto* const relay = dynamic_cast<ICommonCommandRelay*>(widget);
        if (relay == nullptr) continue;
        ICommonActionTarget* const editor = relay->CommandView(TCommonActionType::Save);
        if (editor != nullptr && editor != this && editor->HandlesCommand(TCommonActionType::Save) &&
            editor->CanExecuteCommand(TCommonActionType::Save)) {
            editor->ExecuteCommand(TCommonActionType::Save);
        }
        return;
    }
}

// The common commands

bool TfrSchemeVarList::IsActive() {
    return tree_->hasFocus() && !tree_->IsEditing();
}

bool TfrSchemeVarList::HandlesCommand(TCommonActionType command) {
    using enum TCommonActionType;
    switch (command) {
        case Cut:
        case Copy:
        case Paste:
        case Delete:
        case Duplicate:
        case Save:
        case Import:
        case Export:
        case Print:
        case PropsDlg:
        case Help:
        case Find:
        case FindNext:
        case FindPrev:
        case Replace: return true;
        default: return false;
    }
}

bool TfrSchemeVarList::CanExecuteCommand(TCommonActionType command) {
    if (!scheme_) return false;
    const bool onVar = FocusedVar() != nullptr;
    const bool onRow = tree_->currentItem() != nullptr;
    using enum TCommonActionType;
    switch (command) {
        case Copy: return onVar;
        case Cut:
        case Delete:
        case Duplicate: return onVar && Editable();
        case Paste:
            return onRow && Editable() &&
                   (ClipboardHasFormat(transfer_format::kMnemoVar) || ClipboardHasObjects(transfer_format::kMnemoVar));
        case Export:
        case Import: return onRow;
        case Save: return scheme_->Modified();
        case Find:
        case FindNext:
        case FindPrev:
        case Replace: return true;
        default: return false;
    }
}

void TfrSchemeVarList::ExecuteCommand(TCommonActionType command) {
    if (!CanExecuteCommand(command)) return;
    using enum TCommonActionType;
    switch (command) {
        case Copy: CopyFocused(); break;
        case Cut: CutFocused(); break;
        case Delete: DeleteFocused(); break;
        case Duplicate: DuplicateFocused(); break;
        case Paste: PasteIntoFocusedGroup(); break;
        case Export: ExportFocused(); break;
        case Save: SaveScheme(); break;
        default: break;  // Import and the searches are offered and do nothing here
    }
    RequestActionUpdate();
}

bool TfrSchemeVarList::CanAddObject(std::int32_t kind) {
    return Editable() && (kind == static_cast<std::int32_t>(TSchemeVarPlacement::vpIn) ||
                          kind == static_cast<std::int32_t>(TSchemeVarPlacement::vpLocal));
}

bool TfrSchemeVarList::CanMoveObject(std::int32_t, bool down) {
    TSchemeVar* const var = FocusedVar();
    return var != nullptr && Editable() && CanMoveSchemeVar(*var, down);
}

void TfrSchemeVarList::AddObject(std::int32_t kind) {
    if (!CanAddObject(kind)) return;
    AddVar(kind == static_cast<std::int32_t>(TSchemeVarPlacement::vpIn) ? TVarGroup::In : TVarGroup::Local);
}

void TfrSchemeVarList::MoveObject(std::int32_t, bool down) {
    MoveFocused(down);
}

bool TfrSchemeVarList::eventFilter(QObject* watched, QEvent* event) {
    try {
        if (watched == tree_ && event->type() == QEvent::KeyPress && !tree_->IsEditing()) {
            auto* const key = static_cast<QKeyEvent*>(event);
            if ((key->modifiers() & Qt::ControlModifier) != 0 &&
                (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down)) {
                MoveFocused(key->key() == Qt::Key_Down);
                return true;
            }
            if (key->key() == Qt::Key_Insert && key->modifiers() == Qt::NoModifier) {
                if (tree_->currentItem() != nullptr) AddVar(FocusedGroup());
                return true;
            }
        }
        if (watched == tree_->viewport() && event->type() == QEvent::MouseButtonPress) {
            auto* const press = static_cast<QMouseEvent*>(event);
            dragStart_ = press->button() == Qt::LeftButton && IsVarRow(tree_->itemAt(press->position().toPoint()))
                             ? std::optional{press->position().toPoint()}
                             : std::nullopt;
        }
        if (watched == tree_->viewport() && event->type() == QEvent::MouseMove && dragStart_ && !tree_->IsEditing()) {
            auto* const move = static_cast<QMouseEvent*>(event);
            if ((move->buttons() & Qt::LeftButton) == 0) {
                dragStart_.reset();
            } else if ((move->position().toPoint() - *dragStart_).manhattanLength() >= kDragDistance) {
                TSchemeVar* const var = VarOf(tree_->itemAt(*dragStart_));
                dragStart_.reset();
                if (var != nullptr) {
                    auto* const drag = new QDrag{tree_};
                    auto* const data = new QMimeData;
                    data->setText(ToQt(var->Name()));
                    drag->setMimeData(data);
                    drag->exec(Qt::CopyAction);
                    return true;
                }
            }
        }
        if (watched == tree_->viewport() && (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove ||
                                             event->type() == QEvent::Drop)) {
            auto* const drop = static_cast<QDropEvent*>(event);
            TComponent* const dragged = drop->source() != tree_ ? DraggedTreeObject(*drop) : nullptr;
            const std::int32_t pointId = dragged != nullptr && PointIdOf && Editable() ? PointIdOf(*dragged) : 0;
            // A point is let in over any row, else the moves onto a variable row would never come; only a variable
            // row takes it.
            TSchemeVar* const var = VarOf(tree_->itemAt(drop->position().toPoint()));
            if (pointId <= 0 || (var == nullptr && event->type() != QEvent::DragEnter)) {
                drop->ignore();
                return true;
            }
            drop->acceptProposedAction();
            if (var == nullptr) return true;
            if (event->type() == QEvent::Drop) {
                BindVarToPoint(Context(), *var, pointId);
                if (QTreeWidgetItem* const row = RowOf(var)) UpdateRow(*row);
            }
            return true;
        }
    } catch (const std::exception& error) {
        ShowErrorMsg(error.what());
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace velmora
