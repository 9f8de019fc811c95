#include "desktop/workbench/mimic_designer/dialogs/channel_groups_dialog.h"

#include <QAction>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QVBoxLayout>

#include "desktop/common/forms/dialog_layout.h"
#include "desktop/common/messages/message_boxes.h"
#include "desktop/designer/base/design_utils.h"
#include "desktop/trends/servers/trend_library.h"
#include "desktop/workbench/mimic_designer/dialogs/zone_dialog.h"
#include "desktop/workbench/mimic_designer/model/design_scheme.h"
#include "desktop/workbench/mimic_designer/model/scheme_item_link.h"
#include "platform/base/collation.h"
#include "platform/base/format.h"
#include "platform/os/cp1251.h"
#include "platform/ui/qt_values.h"

namespace velmora {
namespace {

using M = TChannelGroupsMode;

constexpr int kTableColors = 20;
constexpr int kChannelRole = Qt::UserRole + 1;  // the channel a node stands for

QColor ToQColor(TColor color) {
    const auto rgb = static_cast<std::uint32_t>(static_cast<std::int32_t>(color));
    return QColor{static_cast<int>(rgb & 0xFF), static_cast<int>((rgb >> 8) & 0xFF),
                  static_cast<int>((rgb >> 16) & 0xFF)};
}

QIcon Swatch(TColor color, QSize size) {
    QPixmap pixmap{size};
    pixmap.fill(Qt::transparent);
    QPainter painter{&pixmap};
    painter.setPen(Qt::black);
    painter.setBrush(ToQColor(color));
    painter.drawRect(QRect{QPoint{0, 0}, size}.adjusted(0, 0, -1, -1));
    return QIcon{pixmap};
}

TTrendViewChannel* ChannelOf(const QTreeWidgetItem* node) {
    return node == nullptr ? nullptr : static_cast<TTrendViewChannel*>(node->data(0, kChannelRole).value<void*>());
}

}  // namespace

bool DropTrendChannel(TTrendViewChannelGroups& groups, TTrendViewChannel& channel, int targetGroup) {
    const int from = groups.IndexOfChannelGroup(&channel);
    if (targetGroup < 0 || targetGroup >= groups.Count() || from == targetGroup) return false;
    groups.MoveChannel(&channel, from, targetGroup);
    return true;
}

bool DropTrendGroup(TTrendViewChannelGroups& groups, int group, int targetGroup) {
    if (group < 0 || group >= groups.Count() || targetGroup < 0 || targetGroup >= groups.Count() ||
        group == targetGroup) {
        return false;
    }
    // Taken out first, the group lands after a target that followed it and before one that preceded it.
    groups[group].SetIndex(targetGroup);
    return true;
}

bool CheckGroupName(const TTrendViewChannelGroups& groups, int group, std::string_view name, std::string& warning) {
    if (name.empty()) {
        warning = "Имя группы каналов не может быть пустым."_cp;
        return false;
    }
    for (int i = 0; i < groups.Count(); ++i) {
        if (i != group && EqualsNoCase(groups[i].GroupName(), name)) {
            warning = Format("Имя группы \"%s\" уже использовано."_cp, name);
            return false;
        }
    }
    return true;
}

std::string TrendGroupText(const TTrendViewChannelGroups& groups, const TTrendViewChannelGroup& group) {
    switch (groups.GroupMode()) {
        case M::cgUnits: return Format("Ед. измерения \"%s\""_cp, group.GroupName());
        case M::cgMinMax: return Format("ТЕ диапазон: %f..%f"_cp, group.GroupMin(), group.GroupMax());
        case M::cgMinMaxUnits:
            return Format("Ед. измерения \"%s\"; ТЕ диапазон: %f..%f"_cp, group.GroupName(), group.GroupMin(),
                          group.GroupMax());
        default: return group.GroupName();
    }
}

TfmTrendChannelGroupsDlg::TfmTrendChannelGroupsDlg(QWidget* parent)
    : TExtendedDlgForm{parent},
      cbGroupMode_{new QComboBox},
      cbGroupColor_{new QComboBox},
      tree_{new QTreeWidget},
      btOk_{new QPushButton{"OK"}},
      btCancel_{new QPushButton{ToQt("Отмена"_cp)}},
      aAdd_{new QAction{ToQt("Добавить"_cp), this}},
      aDelete_{new QAction{ToQt("Удалить"_cp), this}},
      aRename_{new QAction{ToQt("Переименовать"_cp), this}},
      aUp_{new QAction{ToQt("Вверх"_cp), this}},
      aDown_{new QAction{ToQt("Вниз"_cp), this}} {
    setWindowTitle(ToQt("Группировка каналов тренда"_cp));
    const std::string_view modes[] = {"Нет группировки"_cp, "По единицам измерения"_cp, "По ТЕ-диапазону"_cp,
                                      "По ТЕ-диапазону и единицам измерения"_cp, "Произвольная"_cp};
    for (const std::string_view mode : modes) cbGroupMode_->addItem(ToQt(mode));
    tree_->setHeaderHidden(true);
    tree_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tree_->setContextMenuPolicy(Qt::CustomContextMenu);
    tree_->setMinimumSize(360, 300);
    tree_->installEventFilter(this);
    tree_->viewport()->installEventFilter(this);
    btCancel_->setAutoDefault(false);
    ConnectOkCancel(*this, *btOk_, *btCancel_);

    connect(cbGroupMode_, &QComboBox::currentIndexChanged, this, [this] { ModeChosen(); });
    connect(cbGroupColor_, &QComboBox::activated, this, [this](int index) { ColorChosen(index); });
    connect(aAdd_, &QAction::triggered, this, [this] { AddGroup(); });
    connect(aDelete_, &QAction::triggered, this, [this] { DeleteGroup(true); });
    connect(aRename_, &QAction::triggered, this, [this] {
        if (QTreeWidgetItem* const node = tree_->currentItem()) tree_->editItem(node);
    });
    connect(aUp_, &QAction::triggered, this, [this] { MoveGroup(-1); });
    connect(aDown_, &QAction::triggered, this, [this] { MoveGroup(1); });
    connect(tree_, &QTreeWidget::currentItemChanged, this, [this] {
        UpdateActions();
        ShowGroupColor();
    });
    connect(tree_, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* node) { NodeRenamed(node); });
    auto* const popup = new QMenu{this};
    popup->addActions({aAdd_, aDelete_, aRename_});
    popup->addSeparator();
    popup->addActions({aUp_, aDown_});
    connect(tree_, &QWidget::customContextMenuRequested, this, [this, popup](const QPoint& at) {
        UpdateActions();
        popup->popup(tree_->viewport()->mapToGlobal(at));
    });

    auto* const top = new QHBoxLayout;
    top->addWidget(new QLabel{ToQt("Группировка:"_cp)});
    top->addWidget(cbGroupMode_, 1);
    top->addWidget(new QLabel{ToQt("Цвет группы:"_cp)});
    top->addWidget(cbGroupColor_);
    auto* const side = new QVBoxLayout;
    for (QAction* const action : {aAdd_, aDelete_, aUp_, aDown_}) {
        auto* const button = new QPushButton{action->text()};
        button->setAutoDefault(false);
        connect(button, &QPushButton::clicked, action, &QAction::trigger);
        connect(action, &QAction::changed, button, [button, action] { button->setEnabled(action->isEnabled()); });
        side->addWidget(button);
    }
    side->addStretch(1);
    auto* const body = new QHBoxLayout;
    body->addWidget(tree_, 1);
    body->addLayout(side);
    auto* const layout = new QVBoxLayout{this};
    layout->addLayout(top);
    layout->addLayout(body, 1);
    layout->addLayout(RightButtonRow({btOk_, btCancel_}));
}

TfmTrendChannelGroupsDlg::~TfmTrendChannelGroupsDlg() = default;

TTrendViewChannelGroups& TfmTrendChannelGroupsDlg::ShownGroups() {
    if (mode_ == M::cgUser) return *user_;
    return *auto_;
}

void TfmTrendChannelGroupsDlg::Load(TCustomTrendView& view) {
    view_ = &view;
    mode_ = view.GroupsMode();
    auto_ = std::make_unique<TAutoTrendViewChannelGroups>(&view);
    user_ = std::make_unique<TUserTrendViewChannelGroups>(&view);
    auto_->Assign(view.AutoGroups());
    user_->Assign(view.UserGroups());
    if (user_->Count() == 0) user_->Rebuild(view.Channels());
    {
        const QSignalBlocker quiet{cbGroupMode_};
        cbGroupMode_->setCurrentIndex(static_cast<int>(mode_));
    }
    FillColors();
    BuildTree();
}

void TfmTrendChannelGroupsDlg::Save(TCustomTrendView& view) {
    view.SetGroupsMode(mode_);
    view.AutoGroups().Assign(*auto_);
    view.UserGroups().Assign(*user_);
}

std::string TfmTrendChannelGroupsDlg::ChannelText(const TTrendViewChannel& channel) const {
    const std::int32_t pointId = channel.ValueSource().PointId();
    if (pointId <= 0) return "Канал не связан с точкой"_cp;
    std::string name;
    std::string description;
    TDesignScheme* scheme = nullptr;
    if (FindDesignSchemeOf(view_, scheme) && scheme != nullptr && scheme->TreeItem() != nullptr) {
        if (ISchemeServerModule* const server = scheme->TreeItem()->ServerModule()) {
            server->GetPointName(pointId, name);
            server->GetPointDescription(pointId, description);
        }
    }
    return Format("%s, \"%s\"", name, description);
}

int TfmTrendChannelGroupsDlg::SelectedGroup() const {
    if (mode_ == M::cgNone) return -1;
    QTreeWidgetItem* node = tree_->currentItem();
    if (node == nullptr) return -1;
    if (node->parent() != nullptr) node = node->parent();
    return tree_->indexOfTopLevelItem(node);
}

void TfmTrendChannelGroupsDlg::BuildTree(int selectGroup) {
    building_ = true;
    tree_->clear();
    const QIcon groupIcon = style()->standardIcon(QStyle::SP_DirIcon);
    const QIcon channelIcon = style()->standardIcon(QStyle::SP_FileIcon);
    const auto channelNode = [&](TTrendViewChannel* channel) {
        auto* const node = new QTreeWidgetItem;
        node->setText(0, ToQt(ChannelText(*channel)));
        node->setIcon(0, channelIcon);
        node->setData(0, kChannelRole, QVariant::fromValue(static_cast<void*>(channel)));
        return node;
    };
    if (mode_ == M::cgNone) {
        for (TTrendViewChannel& channel : view_->Channels().Items()) tree_->addTopLevelItem(channelNode(&channel));
    } else {
        TTrendViewChannelGroups& groups = ShownGroups();
        for (int i = 0; i < groups.Count(); ++i) {
            TTrendViewChannelGroup& group = groups[i];
            auto* const node = new QTreeWidgetItem;
            node->setText(0, ToQt(TrendGroupText(groups, group)));
            node->setIcon(0, groupIcon);
            if (mode_ == M::cgUser && !group.Service()) node->setFlags(node->flags() | Qt::ItemIsEditable);
            for (int c = 0; c < group.ChannelCount(); ++c) {
                if (TTrendViewChannel* const channel = group.GetChannel(c)) node->addChild(channelNode(channel));
            }
            tree_->addTopLevelItem(node);
            node->setExpanded(true);
        }
    }
    building_ = false;
    if (selectGroup >= 0 && selectGroup < tree_->topLevelItemCount())
        tree_->setCurrentItem(tree_->topLevelItem(selectGroup));
    UpdateActions();
    ShowGroupColor();
}

void TfmTrendChannelGroupsDlg::ModeChosen() {
    const auto mode = static_cast<M>(std::max(0, cbGroupMode_->currentIndex()));
    if (mode == mode_) return;
    mode_ = mode;
    auto_->SetGroupMode(mode == M::cgUser ? M::cgNone : mode);
    auto_->Rebuild(view_->Channels());
    BuildTree();
    FillColors();
}

void TfmTrendChannelGroupsDlg::FillColors() {
    const QSignalBlocker quiet{cbGroupColor_};
    cbGroupColor_->clear();
    const QSize size{40, 12};
    cbGroupColor_->setIconSize(size);
    cbGroupColor_->setMinimumWidth(140);
    const std::span<const TColor> colors = GetTrendGroupColors();
    for (int i = 0; i < kTableColors && i < static_cast<int>(colors.size()); ++i)
        cbGroupColor_->addItem(Swatch(colors[static_cast<std::size_t>(i)], size), {});
    cbGroupColor_->addItem(ToQt("Другой..."_cp));
    ShowGroupColor();
}

void TfmTrendChannelGroupsDlg::ShowGroupColor() {
    // A channel's node leaves the colour alone: only a group's own node offers it.
    const QTreeWidgetItem* const node = tree_->currentItem();
    const int group = node != nullptr && node->parent() == nullptr ? SelectedGroup() : -1;
    const QSignalBlocker quiet{cbGroupColor_};
    cbGroupColor_->setEnabled(group >= 0);
    if (group < 0) return;
    const TColor color = ShownGroups()[group].GroupColor();
    const std::span<const TColor> colors = GetTrendGroupColors();
    int index = kTableColors;
    for (int i = 0; i < kTableColors && i < static_cast<int>(colors.size()); ++i) {
        if (colors[static_cast<std::size_t>(i)] == color) index = i;
    }
    // "Другой..." shows the group's own colour in the closed box.
    cbGroupColor_->setItemIcon(kTableColors,
                               index == kTableColors ? Swatch(color, cbGroupColor_->iconSize()) : QIcon{});
    cbGroupColor_->setCurrentIndex(index);
}

void TfmTrendChannelGroupsDlg::ColorChosen(int index) {
    const int group = SelectedGroup();
    if (group < 0 || tree_->currentItem()->parent() != nullptr) return;
    TTrendViewChannelGroup& target = ShownGroups()[group];
    TColor color = target.GroupColor();
    if (index == kTableColors) {
        if (!ExecuteColorDialog(color, true, CustomColorsFile())) return ShowGroupColor();
    } else if (index >= 0 && index < static_cast<int>(GetTrendGroupColors().size())) {
        color = GetTrendGroupColors()[static_cast<std::size_t>(index)];
    }
    if (color != target.GroupColor()) target.SetGroupColor(color);
    ShowGroupColor();
}

void TfmTrendChannelGroupsDlg::UpdateActions() {
    const bool user = mode_ == M::cgUser;
    const int group = SelectedGroup();
    const bool groupNode =
        user && group >= 0 && tree_->currentItem() != nullptr && tree_->currentItem()->parent() == nullptr;
    const bool service = groupNode && user_->Count() > group && (*user_)[group].Service();
    aAdd_->setEnabled(user);
    aDelete_->setEnabled(groupNode && !service);
    aRename_->setEnabled(groupNode && !service);
    aUp_->setEnabled(groupNode && group > 0);
    aDown_->setEnabled(groupNode && group < user_->Count() - 1);
}

void TfmTrendChannelGroupsDlg::AddGroup() {
    if (mode_ != M::cgUser) return;
    TTrendViewChannelGroup& group = user_->Add();
    group.SetGroupName(user_->NewGroupName());
    BuildTree(group.Index());
    tree_->setFocus(Qt::OtherFocusReason);
}

void TfmTrendChannelGroupsDlg::DeleteGroup(bool checked) {
    const int group = SelectedGroup();
    if (mode_ != M::cgUser || group < 0 || tree_->currentItem()->parent() != nullptr) return;
    const std::string name = (*user_)[group].GroupName();
    if ((*user_)[group].Service()) {
        if (!checked)
            ShowWarningMsg(Format("Нельзя удалить группу \"%s\", так как она является служебной группой."_cp, name));
        return;
    }
    if (!ConfirmWarningFmt("Вы действительно хотите удалить группу \"%s\"?"_cp, name)) return;
    user_->DeleteUserGroup(group);
    BuildTree(std::min(group, user_->Count() - 1));
}

void TfmTrendChannelGroupsDlg::MoveGroup(int by) {
    const int group = SelectedGroup();
    if (mode_ != M::cgUser || group < 0 || group + by < 0 || group + by >= user_->Count()) return;
    (*user_)[group].SetIndex(group + by);
    BuildTree(group + by);
}

void TfmTrendChannelGroupsDlg::NodeRenamed(QTreeWidgetItem* node) {
    if (building_ || node == nullptr || node->parent() != nullptr || mode_ != M::cgUser) return;
    const int group = tree_->indexOfTopLevelItem(node);
    if (group < 0 || group >= user_->Count()) return;
    TTrendViewChannelGroup& target = (*user_)[group];
    const std::string name = FromQt(node->text(0));
    std::string warning;
    if (!CheckGroupName(*user_, group, name, warning)) {
        ShowWarningMsg(warning);
    } else if (name != target.GroupName()) {
        target.SetGroupName(name);
    }
    building_ = true;
    node->setText(0, ToQt(target.GroupName()));
    building_ = false;
}

void TfmTrendChannelGroupsDlg::Drop(QTreeWidgetItem* target) {
    if (dragged_ == nullptr || target == nullptr || mode_ != M::cgUser) return;
    QTreeWidgetItem* const targetNode = target->parent() != nullptr ? target->parent() : target;
    const int targetGroup = tree_->indexOfTopLevelItem(targetNode);
    bool moved = false;
    int select = targetGroup;
    if (TTrendViewChannel* const channel = ChannelOf(dragged_)) {
        moved = DropTrendChannel(*user_, *channel, targetGroup);
    } else {
        // The dragged group takes the target's place.
        moved = DropTrendGroup(*user_, tree_->indexOfTopLevelItem(dragged_), targetGroup);
    }
    if (moved) BuildTree(select);
}

bool TfmTrendChannelGroupsDlg::eventFilter(QObject* watched, QEvent* event) {
    if (watched == tree_->viewport()) {
        switch (event->type()) {
            case QEvent::MouseButtonPress: {
                auto* const mouse = static_cast<QMouseEvent*>(event);
                QTreeWidgetItem* const node = tree_->itemAt(mouse->position().toPoint());
                tree_->setCurrentItem(node);
                dragged_ = mode_ == M::cgUser && mouse->button() == Qt::LeftButton ? node : nullptr;
                pressAt_ = mouse->position().toPoint();
                dragging_ = false;
                break;
            }
            case QEvent::MouseMove: {
                auto* const mouse = static_cast<QMouseEvent*>(event);
                if (dragged_ != nullptr && !dragging_ &&
                    (mouse->position().toPoint() - pressAt_).manhattanLength() >= 10) {
                    dragging_ = true;
                }
                if (dragging_) return true;
                break;
            }
            case QEvent::MouseButtonRelease: {
                auto* const mouse = static_cast<QMouseEvent*>(event);
                if (dragging_) Drop(tree_->itemAt(mouse->position().toPoint()));
                const bool wasDragging = dragging_;
                dragged_ = nullptr;
                dragging_ = false;
                if (wasDragging) return true;
                break;
            }
            default: break;
        }
        return TExtendedDlgForm::eventFilter(watched, event);
    }
    if (watched == tree_ && event->type() == QEvent::KeyPress && mode_ == M::cgUser) {
        QTreeWidgetItem* const node = tree_->currentItem();
        if (node == nullptr || node->parent() != nullptr) return TExtendedDlgForm::eventFilter(watched, event);
        auto* const key = static_cast<QKeyEvent*>(event);
        const bool control = key->modifiers() == Qt::ControlModifier;
        const bool plain = key->modifiers() == Qt::NoModifier;
        const int group = SelectedGroup();
        const bool service = group >= 0 && (*user_)[group].Service();
        if (plain && key->key() == Qt::Key_Insert) {
            AddGroup();
        } else if (plain && key->key() == Qt::Key_Delete) {
            DeleteGroup(false);
        } else if (plain && key->key() == Qt::Key_F2) {
            if (!service) tree_->editItem(node);
        } else if (control && key->key() == Qt::Key_Up) {
            MoveGroup(-1);
        } else if (control && key->key() == Qt::Key_Down) {
            MoveGroup(1);
        } else {
            return TExtendedDlgForm::eventFilter(watched, event);
        }
        return true;
    }
    return TExtendedDlgForm::eventFilter(watched, event);
}

bool ExecuteTrendChannelGroupsDlg(TCustomTrendView& view) {
    TfmTrendChannelGroupsDlg dialog;
    dialog.Load(view);
    if (dialog.ShowModal() != TModalResult::mrOk) return false;
    dialog.Save(view);
    return true;
}

}  // namespace velmora
