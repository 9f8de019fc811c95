#include "desktop/common/browse/startup_dialog.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QVBoxLayout>

#include "platform/base/exception.h"
#include "platform/base/format.h"
#include "platform/controls/services/message_box.h"
#include "platform/os/cp1251.h"
#include "platform/ui/application.h"
#include "platform/ui/qt_values.h"

namespace velmora {

namespace {

constexpr int kMaxDelay = 600;
constexpr int kGeneralPage = 0;
constexpr int kNodeColumnWidth = 110;

}  // namespace

TStartupDialog::TStartupDialog(const std::filesystem::path& fileName, QWidget* parent)
    : TCustomPropsForm{parent},
      list_{fileName},
      autoRun_{new QCheckBox{ToQt("&Включить автоматический запуск Велмора-САУ"_cp)}},
      listLabel_{new QLabel{ToQt("Автозагрузка:"_cp)}},
      grid_{new QTreeWidget},
      delay_{new QSpinBox},
      add_{new QPushButton{ToQt("&Добавить..."_cp)}},
      delete_{new QPushButton{ToQt("&Удалить"_cp)}} {
    setWindowTitle(ToQt("Автоматический запуск Велмора-САУ"_cp));
    ApplyButton().hide();

    auto* general = new QVBoxLayout{&GeneralPage()};
    auto* text = new QLabel{ToQt(
        "Узлы, помещенные в список \"Автозагрузка\", будут запускаться на этом компьютере при входе пользователя в систему."_cp)};
    text->setWordWrap(true);
    general->addWidget(text);
    general->addWidget(autoRun_);
    general->addWidget(listLabel_);
    auto* row = new QHBoxLayout;
    row->addWidget(grid_, 1);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(add_);
    buttons->addWidget(delete_);
    buttons->addStretch();
    row->addLayout(buttons);
    general->addLayout(row, 1);
    grid_->setRootIsDecorated(false);
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setHeaderLabels({ToQt("Проект"_cp), ToQt("Узел"_cp)});
    // The project takes what the node leaves, so both stay in sight however narrow the window is.
    grid_->header()->setStretchLastSection(false);
    grid_->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    grid_->header()->setSectionResizeMode(1, QHeaderView::Interactive);
    grid_->setColumnWidth(1, kNodeColumnWidth);
    grid_->setContextMenuPolicy(Qt::ActionsContextMenu);
    const std::pair<const char*, std::function<void()>> kMenu[] = {{"&Добавить..."_cp, [this] { AddNode(); }},
                                                                   {"&Удалить"_cp, [this] { DeleteSelected(); }},
                                                                   {"Удалить вс&е"_cp, [this] { DeleteAll(); }},
                                                                   {"В&верх"_cp, [this] { MoveSelected(-1); }},
                                                                   {"В&низ"_cp, [this] { MoveSelected(1); }}};
    for (const auto& [caption, run] : kMenu) {
        auto* action = new QAction{ToQt(caption), grid_};
        Connect(action, &QAction::triggered, this, run);
        grid_->addAction(action);
        menu_.push_back(action);
    }

    auto* options = new QWidget;
    auto* optionsLayout = new QVBoxLayout{options};
    auto* group = new QGroupBox{ToQt(" Задержка автоматического запуска "_cp)};
    auto* groupLayout = new QVBoxLayout{group};
    auto* why =
        new QLabel{ToQt("Если для хранения проектов используется сервер баз данных, который также запускается "
                        "автоматически, то запускать Велмора-САУ следует с задержкой."_cp)};
    why->setWordWrap(true);
    groupLayout->addWidget(why);
    auto* delayRow = new QHBoxLayout;
    delayRow->addWidget(new QLabel{ToQt("Задержка:"_cp)});
    delay_->setRange(0, kMaxDelay);
    delayRow->addWidget(delay_);
    delayRow->addWidget(new QLabel{ToQt("секунд"_cp)});
    delayRow->addStretch();
    groupLayout->addLayout(delayRow);
    optionsLayout->addWidget(group);
    optionsLayout->addStretch();
    Pages().addTab(options, ToQt("Параметры"_cp));

    autoRun_->setChecked(list_.AutoRun());
    delay_->setValue(list_.ZDelay());
    Fill(list_.Count() > 0 ? 0 : -1);
    Connect(autoRun_, &QCheckBox::toggled, this, [this](bool on) {
        list_.SetAutoRun(on);
        UpdateActions();
    });
    Connect(add_, &QPushButton::clicked, this, [this] { AddNode(); });
    Connect(delete_, &QPushButton::clicked, this, [this] { DeleteSelected(); });
    Connect(grid_, &QTreeWidget::currentItemChanged, this, [this] { UpdateActions(); });
    OnApply = [this] {
        if (!Store()) Abort();
    };
    resize(520, 380);
}

int TStartupDialog::SelectedRow() const {
    return grid_->currentItem() != nullptr ? grid_->indexOfTopLevelItem(grid_->currentItem()) : -1;
}

void TStartupDialog::Fill(int selected) {
    grid_->clear();
    for (int i = 0; i < list_.Count(); ++i) {
        const TStartupEntry& entry = list_.Items(i);
        auto* item = new QTreeWidgetItem{
            QStringList{ToQt(ProjectOnServer(entry.projectName, entry.projectServer)), ToQt(entry.nodeName)}};
        grid_->addTopLevelItem(item);
    }
    if (selected >= 0 && selected < grid_->topLevelItemCount()) grid_->setCurrentItem(grid_->topLevelItem(selected));
    UpdateActions();
}

void TStartupDialog::UpdateActions() {
    const bool on = autoRun_->isChecked();
    const int row = SelectedRow();
    const int count = grid_->topLevelItemCount();
    grid_->setEnabled(on);
    listLabel_->setEnabled(on);
    add_->setEnabled(on);
    delete_->setEnabled(row >= 0);
    const bool enabled[] = {on, row >= 0, count > 0, row > 0, row >= 0 && row < count - 1};
    for (std::size_t i = 0; i < menu_.size(); ++i) menu_[i]->setEnabled(enabled[i]);
}

void TStartupDialog::AddNode() {
    TChosenNode node;
    const bool chosen = AskNode ? AskNode(node) : BrowseNode(node, this);
    if (!chosen) return;
    if (list_.IndexOf(node.projectGuid, node.nodeId) >= 0) {
        ShowMessageBox({.text = Format("Узел \"%s\" проекта \"%s\" уже существует в списке автозагрузки."_cp,
                                       node.nodeName, ProjectOnServer(node.projectName, node.serverName)),
                        .icon = TMessageIcon::Error});
        return;
    }
    Fill(list_.Add(node.serverName, node.projectGuid, node.projectName, node.nodeName, node.nodeId));
}

void TStartupDialog::DeleteSelected() {
    const int row = SelectedRow();
    if (row < 0) return;
    list_.Delete(row);
    Fill(std::min(row, list_.Count() - 1));
}

void TStartupDialog::DeleteAll() {
    list_.Clear();
    Fill(-1);
}

void TStartupDialog::MoveSelected(int by) {
    const int row = SelectedRow();
    const int to = row + by;
    if (row < 0 || to < 0 || to >= list_.Count()) return;
    list_.Move(row, to);
    Fill(to);
}

bool TStartupDialog::Store() {
    if (autoRun_->isChecked() && list_.Count() == 0) {
        Pages().setCurrentIndex(kGeneralPage);
        const TModalResult answer = ShowMessageBox(
            {.text = "Не выбрано ни одного узла для автозагрузки. Автоматический запуск Велмора-САУ будет отключен."
                     "\r\rПродолжить?"_cp,
             .icon = TMessageIcon::Warning,
             .buttons = {TModalResult::mrYes, TModalResult::mrNo},
             .caption = FromQt(windowTitle())});
        if (answer != TModalResult::mrYes) return false;
        autoRun_->setChecked(false);
        list_.SetAutoRun(false);
    }
    list_.SetZDelay(delay_->value());
    try {
        list_.SaveFile();
        list_.SaveRegistry(SettingsRoot::User);
    } catch (const std::exception& error) {
        ShowMessageBox({.text = error.what(), .icon = TMessageIcon::Error});
    }
    return true;
}

bool ShowStartupDialog(QWidget* parent) {
    TStartupDialog dialog{{}, parent};
    return dialog.ShowModal() == TModalResult::mrOk;
}

}  // namespace velmora
