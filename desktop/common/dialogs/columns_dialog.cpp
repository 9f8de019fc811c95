#include "desktop/common/dialogs/columns_dialog.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QVBoxLayout>

#include "desktop/common/grid/grid_view.h"
#include "platform/os/cp1251.h"
#include "platform/ui/qt_values.h"

namespace velmora {
namespace {

bool Marked(const QListWidgetItem* item) {
    return item != nullptr && item->checkState() == Qt::Checked;
}

// Space toggles the focused entry.
class ColumnList : public QListWidget {
public:
    std::function<void()> onToggle;

protected:
    void keyPressEvent(QKeyEvent* event) override {
        if (event->key() == Qt::Key_Space && onToggle) return onToggle();
        QListWidget::keyPressEvent(event);
    }
};

}  // namespace

TColumnsDialog::TColumnsDialog(QWidget* parent)
    : TCustomBrowseDialog{parent},
      list_{new ColumnList},
      show_{new QPushButton{ToQt("&Показать"_cp)}},
      hide_{new QPushButton{ToQt("С&крыть"_cp)}},
      gridLines_{new QCheckBox{ToQt("Показывать с&етку"_cp)}} {
    setWindowTitle(ToQt("Столбцы таблицы"_cp));
    SetTitle("Отметьте столбцы, которые необходимо отображать в данной таблице."_cp);
    auto* const side = new QVBoxLayout;
    side->addWidget(show_);
    side->addWidget(hide_);
    side->addStretch();
    auto* const layout = new QHBoxLayout{&Panel()};
    layout->setContentsMargins(0, 0, 0, 0);
    auto* const left = new QVBoxLayout;
    left->addWidget(list_, 1);
    left->addWidget(gridLines_);
    layout->addLayout(left, 1);
    layout->addLayout(side);
    gridLines_->hide();
    list_->setContextMenuPolicy(Qt::CustomContextMenu);
    static_cast<ColumnList*>(list_)->onToggle = [this] { ToggleFocused(); };
    connect(show_, &QPushButton::clicked, this, [this] { ToggleFocused(); });
    connect(hide_, &QPushButton::clicked, this, [this] { ToggleFocused(); });
    connect(list_, &QListWidget::currentItemChanged, this, [this] { UpdateButtons(); });
    connect(list_, &QListWidget::itemChanged, this, [this] { UpdateButtons(); });
    connect(list_, &QListWidget::customContextMenuRequested, this, [this](const QPoint& at) { ShowMenu(at); });
    resize(420, 360);
}

void TColumnsDialog::SetColumns(const std::vector<std::pair<std::string, bool>>& columns) {
    list_->clear();
    for (const auto& [name, marked] : columns) {
        auto* const item = new QListWidgetItem{ToQt(name), list_};
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setCheckState(marked ? Qt::Checked : Qt::Unchecked);
    }
    if (list_->count() > 0) list_->setCurrentRow(0);
    UpdateButtons();
}

std::vector<std::pair<std::string, bool>> TColumnsDialog::Columns() const {
    std::vector<std::pair<std::string, bool>> columns;
    for (int i = 0; i < list_->count(); ++i)
        columns.emplace_back(FromQt(list_->item(i)->text()), Marked(list_->item(i)));
    return columns;
}

void TColumnsDialog::ShowGridLinesBox(bool show, bool checked) {
    gridLines_->setVisible(show);
    gridLines_->setChecked(checked);
}

void TColumnsDialog::ToggleFocused() {
    QListWidgetItem* const item = list_->currentItem();
    if (item == nullptr) return;
    item->setCheckState(Marked(item) ? Qt::Unchecked : Qt::Checked);
    UpdateButtons();
}

// The button that would change the focused entry is the default one; OK is when there is none.
void TColumnsDialog::UpdateButtons() {
    const QListWidgetItem* const item = list_->currentItem();
    show_->setEnabled(item != nullptr && !Marked(item));
    hide_->setEnabled(item != nullptr && Marked(item));
    show_->setDefault(show_->isEnabled());
    hide_->setDefault(hide_->isEnabled());
    OkButton().setDefault(!show_->isEnabled() && !hide_->isEnabled());
}

bool TColumnsDialog::CommandVisible(Command command) const {
    const QListWidgetItem* const item = list_->currentItem();
    switch (command) {
        case Command::Mark: return item != nullptr && !Marked(item);
        case Command::Unmark: return item != nullptr && Marked(item);
        default: return true;
    }
}

bool TColumnsDialog::CommandEnabled(Command command) const {
    bool anyMarked = false, anyUnmarked = false;
    for (int i = 0; i < list_->count(); ++i) (Marked(list_->item(i)) ? anyMarked : anyUnmarked) = true;
    switch (command) {
        case Command::MarkAll: return anyUnmarked;
        case Command::UnmarkAll: return anyMarked;
        default: return true;
    }
}

void TColumnsDialog::RunCommand(Command command) {
    for (int i = 0; i < list_->count(); ++i) {
        QListWidgetItem* const item = list_->item(i);
        const bool focused = item == list_->currentItem();
        switch (command) {
            case Command::Mark:
                if (focused) item->setCheckState(Qt::Checked);
                break;
            case Command::Unmark:
                if (focused) item->setCheckState(Qt::Unchecked);
                break;
            case Command::MarkAll: item->setCheckState(Qt::Checked); break;
            case Command::UnmarkAll: item->setCheckState(Qt::Unchecked); break;
            case Command::Invert: item->setCheckState(Marked(item) ? Qt::Unchecked : Qt::Checked); break;
        }
    }
    list_->viewport()->update();
    UpdateButtons();
}

void TColumnsDialog::ShowMenu(const QPoint& at) {
    QMenu menu;
    const auto add = [&](Command command, std::string_view caption) {
        QAction* const item = menu.addAction(ToQt(caption), [this, command] { RunCommand(command); });
        item->setVisible(CommandVisible(command));
        item->setEnabled(CommandEnabled(command));
    };
    add(Command::Mark, "&Отметить"_cp);
    add(Command::Unmark, "&Снять отметку"_cp);
    menu.addSeparator()->setVisible(list_->currentItem() != nullptr);
    add(Command::MarkAll, "От&метить все"_cp);
    add(Command::UnmarkAll, "С&бросить все"_cp);
    menu.addSeparator();
    add(Command::Invert, "Об&ратить отмеченное"_cp);
    menu.exec(list_->viewport()->mapToGlobal(at));
}

bool ShowColumnsDialog(std::string_view caption, std::string_view title, TCustomGridView* grid, int options) {
    if (grid == nullptr) return false;
    TColumnsDialog dialog;
    if (!caption.empty()) dialog.setWindowTitle(ToQt(caption));
    if (!title.empty()) dialog.SetTitle(title);
    std::vector<std::pair<std::string, bool>> columns;
    for (int i = 0; i < grid->ColumnCount(); ++i)
        columns.emplace_back(grid->Column(i).CaptionPath(), grid->Column(i).Visible());
    dialog.SetColumns(columns);
    dialog.ShowGridLinesBox((options & static_cast<int>(TColumnsDialogOption::GridLines)) != 0, grid->GridLines());
    dialog.List().setFocus();
    if (dialog.ShowModal() != TModalResult::mrOk) return false;
    const std::vector<std::pair<std::string, bool>> chosen = dialog.Columns();
    grid->Columns().BeginUpdate();
    for (int i = 0; i < grid->ColumnCount() && i < static_cast<int>(chosen.size()); ++i) {
        grid->Column(i).SetVisible(chosen[i].second);
    }
    grid->Columns().EndUpdate();
    grid->ReloadEditor(true);
    if ((options & static_cast<int>(TColumnsDialogOption::GridLines)) != 0) grid->SetGridLines(dialog.GridLines());
    return true;
}

}  // namespace velmora
