#include "desktop/workbench/mimic_designer/dialogs/popup_menu_dialog.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QStyle>
#include <QVBoxLayout>

#include "desktop/common/forms/dialog_layout.h"
#include "desktop/common/messages/message_boxes.h"
#include "desktop/mimic/actions/action_item.h"
#include "desktop/workbench/mimic_designer/dialogs/condition_dialogs.h"
#include "desktop/workbench/mimic_designer/dialogs/condition_params.h"
#include "desktop/workbench/mimic_designer/dialogs/exec_items_editor.h"
#include "platform/base/format.h"
#include "platform/base/strings.h"
#include "platform/os/cp1251.h"
#include "platform/ui/qt_values.h"

namespace velmora {
namespace {

using A = TActionType;

// The add-action commands in the order of the add menu, with the groups between separators, and whether the tree's
// submenu offers them too.
struct ExecKind {
    TActionType kind;
    bool inTreeMenu;
};
constexpr ExecKind kExecKinds[] = {{A::atSendValue, true},       {A::atSendStatus, true},      {A::atGotoScheme, true},
                                   {A::atShowSchemePopup, true}, {A::atShowSchemeModal, true}, {A::atCloseScheme, true},
                                   {A::atPrintScheme, true},     {A::atPassword, true},        {A::atUserLogon, true},
                                   {A::atUserLogoff, true},      {A::atConfirmation, true},    {A::atExit, true},
                                   {A::atRunProgram, false},     {A::atOpenFile, false}};
// The groups of the two menus: the kind after which a separator follows.
constexpr TActionType kTreeGroupEnds[] = {A::atSendStatus, A::atPrintScheme, A::atUserLogoff};
constexpr TActionType kPopupOrder[] = {A::atSendValue,       A::atSendStatus,  A::atGotoScheme,  A::atShowSchemePopup,
                                       A::atShowSchemeModal, A::atCloseScheme, A::atPrintScheme, A::atPassword,
                                       A::atConfirmation,    A::atUserLogon,   A::atUserLogoff,  A::atExit,
                                       A::atRunProgram,      A::atOpenFile};
constexpr TActionType kPopupGroupEnds[] = {A::atSendStatus, A::atPrintScheme, A::atConfirmation, A::atExit};

bool EndsGroup(std::span<const TActionType> ends, TActionType kind) {
    return std::ranges::find(ends, kind) != ends.end();
}

}  // namespace

TfmElementPopupParams::TfmElementPopupParams(QWidget* parent)
    : TExtendedDlgForm{parent},
      working_{NewOwned<TMsContextMenu>()},
      tree_{new QTreeWidget},
      cbDefaultItem_{new QCheckBox},
      btOk_{new QPushButton{"OK"}},
      btCancel_{new QPushButton{ToQt("Отмена"_cp)}},
      aAddItem_{new QAction{ToQt("Добавить &команду"_cp), this}},
      aAddSeparator_{new QAction{ToQt("Добавить &разделитель"_cp), this}},
      aDelete_{new QAction{ToQt("&Удалить"_cp), this}},
      aRename_{new QAction{ToQt("Переименовать"_cp), this}},
      aDeleteAllItems_{new QAction{ToQt("Удалить вс&е команды"_cp), this}},
      aDeleteAllExecs_{new QAction{ToQt("Удалить все действи&я команды"_cp), this}},
      aMoveUp_{new QAction{ToQt("В&верх"_cp), this}},
      aMoveDown_{new QAction{ToQt("В&низ"_cp), this}},
      aDefault_{new QAction{ToQt("Команда по у&молчанию"_cp), this}},
      aProps_{new QAction{ToQt("&Параметры..."_cp), this}},
      aEnabled_{new QAction{ToQt("Условие дост&упности..."_cp), this}},
      addPopup_{new QMenu{this}},
      treeAddMenu_{new QMenu{ToQt("Добавить &действие"_cp), this}},
      btExecAdd_{new QPushButton{ToQt("Добавить &действие"_cp)}} {
    setWindowTitle(ToQt("Редактор меню"_cp));
    tree_->setHeaderHidden(true);
    tree_->setRootIsDecorated(false);
    tree_->setMouseTracking(true);
    tree_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tree_->setContextMenuPolicy(Qt::CustomContextMenu);
    tree_->setMinimumSize(320, 300);
    tree_->installEventFilter(this);
    aDefault_->setCheckable(true);
    cbDefaultItem_->setText(aDefault_->text());
    btCancel_->setAutoDefault(false);
    ConnectOkCancel(*this, *btOk_, *btCancel_);

    for (const ExecKind& entry : kExecKinds) {
        auto* const action = new QAction{ToQt(ActionTypeToText(entry.kind)), this};
        connect(action, &QAction::triggered, this, [this, kind = entry.kind] { AddExec(kind); });
        addExecs_.emplace_back(entry.kind, action);
        if (entry.inTreeMenu) {
            treeAddMenu_->addAction(action);
            if (EndsGroup(kTreeGroupEnds, entry.kind)) treeAddMenu_->addSeparator();
        }
    }
    for (const TActionType kind : kPopupOrder) {
        addPopup_->addAction(AddExecAction(kind));
        if (EndsGroup(kPopupGroupEnds, kind)) addPopup_->addSeparator();
    }

    connect(aAddItem_, &QAction::triggered, this, [this] { AddItem(); });
    connect(aAddSeparator_, &QAction::triggered, this, [this] { AddSeparator(); });
    connect(aDelete_, &QAction::triggered, this, [this] { DeleteSelected(); });
    connect(aRename_, &QAction::triggered, this, [this] {
        if (QTreeWidgetItem* const node = tree_->currentItem()) tree_->editItem(node);
    });
    connect(aDeleteAllItems_, &QAction::triggered, this, [this] { DeleteAllItems(); });
    connect(aDeleteAllExecs_, &QAction::triggered, this, [this] { DeleteAllExecs(); });
    connect(aMoveUp_, &QAction::triggered, this, [this] { Move(-1); });
    connect(aMoveDown_, &QAction::triggered, this, [this] { Move(1); });
    connect(aDefault_, &QAction::triggered, this, [this] { ToggleDefault(); });
    connect(cbDefaultItem_, &QCheckBox::clicked, aDefault_, &QAction::trigger);
    connect(aProps_, &QAction::triggered, this, [this] { EditProps(); });
    connect(aEnabled_, &QAction::triggered, this, [this] { EditEnabled(); });
    connect(btExecAdd_, &QPushButton::clicked, this, [this] {
        addPopup_->popup(btExecAdd_->mapToGlobal(QPoint{0, btExecAdd_->height()}));
    });
    connect(tree_, &QTreeWidget::currentItemChanged, this, [this] { UpdateActions(); });
    connect(tree_, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* node) { NodeRenamed(node); });
    connect(tree_, &QTreeWidget::itemDoubleClicked, this, [this] {
        if (aProps_->isEnabled()) EditProps();
    });
    auto* const treePopup = new QMenu{this};
    treePopup->addActions({aAddItem_, aAddSeparator_});
    treePopup->addMenu(treeAddMenu_);
    treePopup->addSeparator();
    treePopup->addActions({aDelete_, aRename_});
    treePopup->addSeparator();
    treePopup->addActions({aDeleteAllItems_, aDeleteAllExecs_});
    treePopup->addSeparator();
    treePopup->addActions({aMoveUp_, aMoveDown_});
    treePopup->addSeparator();
    treePopup->addActions({aEnabled_, aProps_});
    connect(tree_, &QWidget::customContextMenuRequested, this, [this, treePopup](const QPoint& at) {
        if (QTreeWidgetItem* const node = tree_->itemAt(at)) tree_->setCurrentItem(node);
        UpdateActions();
        treePopup->popup(tree_->viewport()->mapToGlobal(at));
    });

    auto* const side = new QVBoxLayout;
    const auto button = [&](QAction* action) {
        auto* const pushButton = new QPushButton{action->text()};
        pushButton->setAutoDefault(false);
        connect(pushButton, &QPushButton::clicked, action, &QAction::trigger);
        connect(action, &QAction::changed, pushButton,
                [pushButton, action] { pushButton->setEnabled(action->isEnabled()); });
        side->addWidget(pushButton);
    };
    button(aAddItem_);
    button(aAddSeparator_);
    btExecAdd_->setAutoDefault(false);
    side->addWidget(btExecAdd_);
    button(aDelete_);
    button(aMoveUp_);
    button(aMoveDown_);
    side->addWidget(cbDefaultItem_);
    button(aEnabled_);
    button(aProps_);
    side->addStretch(1);
    auto* const body = new QHBoxLayout;
    body->addWidget(tree_, 1);
    body->addLayout(side);
    auto* const layout = new QVBoxLayout{this};
    layout->addLayout(body, 1);
    layout->addLayout(RightButtonRow({btOk_, btCancel_}));
}

TfmElementPopupParams::~TfmElementPopupParams() = default;

QAction* TfmElementPopupParams::AddExecAction(TActionType kind) const {
    for (const auto& [own, action] : addExecs_) {
        if (own == kind) return action;
    }
    return nullptr;
}

void TfmElementPopupParams::Load(TMsCustomPopupMenu& menu, int itemIndex, int actionIndex) {
    menu_ = &menu;
    working_->Items().Assign(menu.Items());
    BuildTree();
    QTreeWidgetItem* node = itemIndex >= 0 ? ItemNode(itemIndex) : nullptr;
    if (node != nullptr && actionIndex >= 0 && actionIndex < node->childCount()) node = node->child(actionIndex);
    // Index -1 asks for no command at all.
    Select(node);
}

void TfmElementPopupParams::BuildTree() {
    building_ = true;
    tree_->clear();
    for (int i = 0; i < working_->Items().Count(); ++i) AddItemNode(i);
    tree_->expandAll();
    building_ = false;
}

QTreeWidgetItem* TfmElementPopupParams::AddItemNode(int index) {
    const bool wasBuilding = building_;
    building_ = true;
    TMsMenuItem& item = working_->Items().GetItem(index);
    auto* const node = new QTreeWidgetItem;
    tree_->insertTopLevelItem(index, node);
    SetItemNodeLook(*node, item);
    if (TVelOnMenuItemClickEventExecutor* const executor = item.ExecItems()) {
        for (const TVelCustomExecItem* const action : executor->Actions()) {
            auto* const child = new QTreeWidgetItem{node};
            child->setText(0, ToQt(ExecItemKindText(*action)));
            child->setIcon(0, style()->standardIcon(QStyle::SP_MediaPlay));
        }
    }
    node->setExpanded(true);
    building_ = wasBuilding;
    return node;
}

void TfmElementPopupParams::SetItemNodeLook(QTreeWidgetItem& node, const TMsMenuItem& item) {
    const bool wasBuilding = building_;
    building_ = true;
    node.setText(0, ToQt(item.Text()));
    node.setIcon(0, style()->standardIcon(item.IsSeparator() ? QStyle::SP_TitleBarShadeButton : QStyle::SP_FileIcon));
    Qt::ItemFlags flags = node.flags();
    node.setFlags(item.IsSeparator() ? flags & ~Qt::ItemIsEditable : flags | Qt::ItemIsEditable);
    QFont font = node.font(0);
    font.setBold(item.Default() && !item.IsSeparator());
    node.setFont(0, font);
    building_ = wasBuilding;
}

void TfmElementPopupParams::RefreshBold() {
    for (int i = 0; i < working_->Items().Count(); ++i) SetItemNodeLook(*ItemNode(i), working_->Items().GetItem(i));
}

void TfmElementPopupParams::Select(QTreeWidgetItem* node) {
    tree_->setCurrentItem(node);
    if (node != nullptr) tree_->scrollToItem(node);
    UpdateActions();
}

int TfmElementPopupParams::SelectedItem() const {
    QTreeWidgetItem* node = tree_->currentItem();
    if (node == nullptr) return -1;
    if (node->parent() != nullptr) node = node->parent();
    return tree_->indexOfTopLevelItem(node);
}

int TfmElementPopupParams::SelectedAction() const {
    QTreeWidgetItem* const node = tree_->currentItem();
    return node != nullptr && node->parent() != nullptr ? node->parent()->indexOfChild(node) : -1;
}

void TfmElementPopupParams::UpdateActions() {
    const int itemIndex = SelectedItem();
    const int actionIndex = SelectedAction();
    TMsMenuItem* const item = itemIndex >= 0 ? &working_->Items().GetItem(itemIndex) : nullptr;
    const bool command = item != nullptr && !item->IsSeparator();
    const bool commandNode = command && actionIndex < 0;
    QTreeWidgetItem* const node = tree_->currentItem();
    const int siblings = node == nullptr             ? 0
                         : node->parent() != nullptr ? node->parent()->childCount()
                                                     : tree_->topLevelItemCount();
    const int position = node == nullptr             ? -1
                         : node->parent() != nullptr ? node->parent()->indexOfChild(node)
                                                     : tree_->indexOfTopLevelItem(node);
    for (const auto& entry : addExecs_) entry.second->setEnabled(command);
    btExecAdd_->setEnabled(command);
    treeAddMenu_->setEnabled(command);
    aDelete_->setEnabled(node != nullptr);
    aRename_->setEnabled(commandNode);
    aDeleteAllItems_->setEnabled(node != nullptr);
    aDeleteAllExecs_->setEnabled(node != nullptr);
    aMoveUp_->setEnabled(node != nullptr && position > 0);
    aMoveDown_->setEnabled(node != nullptr && position >= 0 && position < siblings - 1);
    aDefault_->setEnabled(commandNode);
    aDefault_->setChecked(commandNode && item->Default());
    cbDefaultItem_->setEnabled(commandNode);
    cbDefaultItem_->setChecked(commandNode && item->Default());
    bool props = false;
    if (command && actionIndex >= 0 && item->ExecItems() != nullptr)
        props = IsExecItemKindEditable(&item->ExecItems()->GetAction(actionIndex));
    aProps_->setEnabled(props);
    aEnabled_->setEnabled(commandNode);
}

bool TfmElementPopupParams::eventFilter(QObject* watched, QEvent* event) {
    // Keys typed into a node's editor go to the editor, not here.
    if (watched != tree_ || event->type() != QEvent::KeyPress || tree_->currentItem() == nullptr) {
        return TExtendedDlgForm::eventFilter(watched, event);
    }
    auto* const key = static_cast<QKeyEvent*>(event);
    const bool control = key->modifiers() == Qt::ControlModifier;
    const bool plain = key->modifiers() == Qt::NoModifier || key->modifiers() == Qt::KeypadModifier;
    QAction* action = nullptr;
    if (plain && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) action = aProps_;
    if (control && key->key() == Qt::Key_Up) action = aMoveUp_;
    if (control && key->key() == Qt::Key_Down) action = aMoveDown_;
    if (plain && key->key() == Qt::Key_Delete) action = aDelete_;
    if (plain && key->key() == Qt::Key_F2) action = aRename_;
    if (action == nullptr) return TExtendedDlgForm::eventFilter(watched, event);
    UpdateActions();
    if (action->isEnabled()) action->trigger();
    return true;
}

void TfmElementPopupParams::AddItem() {
    TMsMenuItems& items = working_->Items();
    items.AddItem();
    QTreeWidgetItem* const node = AddItemNode(items.Count() - 1);
    Select(node);
    tree_->setFocus(Qt::OtherFocusReason);
}

void TfmElementPopupParams::AddSeparator() {
    TMsMenuItems& items = working_->Items();
    static const std::string separator{"-"};
    TMsMenuItem& item = items.Add();
    item.SetText(separator);
    Select(AddItemNode(items.Count() - 1));
}

void TfmElementPopupParams::AddExec(TActionType kind) {
    const int itemIndex = SelectedItem();
    if (itemIndex < 0) return;
    TMsMenuItem& item = working_->Items().GetItem(itemIndex);
    if (item.IsSeparator()) return;
    if (item.ExecItems() == nullptr) item.CreateExecutor();
    TVelOnMenuItemClickEventExecutor* const executor = item.ExecItems();
    if (executor == nullptr) return;
    const int index = executor->AddAction(kind);
    auto* const child = new QTreeWidgetItem;
    building_ = true;
    ItemNode(itemIndex)->insertChild(index, child);
    child->setText(0, ToQt(ExecItemKindText(executor->GetAction(index))));
    child->setIcon(0, style()->standardIcon(QStyle::SP_MediaPlay));
    building_ = false;
    ItemNode(itemIndex)->setExpanded(true);
    Select(child);
    // The tree takes the keys again, so that Enter opens the new action's parameters rather than pressing OK.
    tree_->setFocus(Qt::OtherFocusReason);
}

void TfmElementPopupParams::DeleteSelected() {
    QTreeWidgetItem* const node = tree_->currentItem();
    if (node == nullptr) return;
    const int itemIndex = SelectedItem();
    const int actionIndex = SelectedAction();
    if (actionIndex >= 0) {
        if (!ConfirmFmt("Вы действительно хотите удалить действие \"%s\"?"_cp, FromQt(node->text(0)))) return;
        QTreeWidgetItem* const parent = node->parent();
        working_->Items().GetItem(itemIndex).ExecItems()->DeleteAction(actionIndex);
        delete node;
        const int count = parent->childCount();
        Select(count == 0 ? parent : parent->child(std::min(actionIndex, count - 1)));
        return;
    }
    if (!ConfirmMsg("Вы действительно хотите удалить текущую команду?"_cp)) return;
    working_->Items().Delete(itemIndex);
    delete node;
    const int count = tree_->topLevelItemCount();
    Select(count == 0 ? nullptr : ItemNode(std::min(itemIndex, count - 1)));
}

void TfmElementPopupParams::DeleteAllItems() {
    if (!ConfirmMsg("Вы действительно хотите удалить все команды меню?"_cp)) return;
    working_->Items().Clear();
    tree_->clear();
    UpdateActions();
}

void TfmElementPopupParams::DeleteAllExecs() {
    const int itemIndex = SelectedItem();
    if (itemIndex < 0 || !ConfirmMsg("Вы действительно хотите удалить все действия текущей команды?"_cp)) return;
    if (TVelOnMenuItemClickEventExecutor* const executor = working_->Items().GetItem(itemIndex).ExecItems())
        executor->Clear();
    QTreeWidgetItem* const node = ItemNode(itemIndex);
    qDeleteAll(node->takeChildren());
    Select(node);
}

void TfmElementPopupParams::Move(int by) {
    QTreeWidgetItem* const node = tree_->currentItem();
    if (node == nullptr) return;
    const int itemIndex = SelectedItem();
    const int actionIndex = SelectedAction();
    building_ = true;
    if (actionIndex >= 0) {
        QTreeWidgetItem* const parent = node->parent();
        const int to = actionIndex + by;
        if (to < 0 || to >= parent->childCount()) return void(building_ = false);
        working_->Items().GetItem(itemIndex).ExecItems()->MoveAction(actionIndex, to);
        parent->insertChild(to, parent->takeChild(actionIndex));
    } else {
        const int to = itemIndex + by;
        if (to < 0 || to >= tree_->topLevelItemCount()) return void(building_ = false);
        working_->Items().GetItem(itemIndex).SetIndex(to);
        const bool expanded = node->isExpanded();
        tree_->insertTopLevelItem(to, tree_->takeTopLevelItem(itemIndex));
        node->setExpanded(expanded);
        RefreshBold();
    }
    building_ = false;
    Select(node);
}

void TfmElementPopupParams::ToggleDefault() {
    const int itemIndex = SelectedItem();
    if (itemIndex < 0 || SelectedAction() >= 0) return;
    TMsMenuItem& item = working_->Items().GetItem(itemIndex);
    if (item.IsSeparator()) return;
    item.SetDefault(!item.Default());
    RefreshBold();
    UpdateActions();
}

void TfmElementPopupParams::EditProps() {
    const int itemIndex = SelectedItem();
    const int actionIndex = SelectedAction();
    if (itemIndex < 0 || actionIndex < 0) return;
    TVelOnMenuItemClickEventExecutor* const executor = working_->Items().GetItem(itemIndex).ExecItems();
    if (executor == nullptr) return;
    TVelCustomExecItem& action = executor->GetAction(actionIndex);
    if (!IsExecItemKindEditable(&action)) return;
    EditExecItem(action, menu_);
}

void TfmElementPopupParams::EditEnabled() {
    const int itemIndex = SelectedItem();
    if (itemIndex < 0 || SelectedAction() >= 0) return;
    TGetEnabledExecItem& condition = working_->Items().GetItem(itemIndex).EnableConditions();
    TGetStateParams params = GetStateParams(condition);
    if (ExecuteEnabledConditionDlg(params, menu_)) SetStateParams(condition, params);
}

void TfmElementPopupParams::NodeRenamed(QTreeWidgetItem* node) {
    if (building_ || node == nullptr || node->parent() != nullptr) return;
    const int index = tree_->indexOfTopLevelItem(node);
    if (index < 0) return;
    TMsMenuItem& item = working_->Items().GetItem(index);
    const std::string text = FromQt(node->text(0));
    // An emptied text keeps the command's; blanks alone empty it.
    if (!text.empty() && !item.IsSeparator()) item.SetText(Trim(text));
    SetItemNodeLook(*node, item);
}

bool ExecuteElementPopupDlg(TMsCustomPopupMenu& menu, int itemIndex, int actionIndex) {
    TfmElementPopupParams dialog;
    dialog.Load(menu, itemIndex, actionIndex);
    if (dialog.ShowModal() != TModalResult::mrOk) return false;
    menu.SetItems(dialog.WorkingItems());
    return true;
}

}  // namespace velmora
