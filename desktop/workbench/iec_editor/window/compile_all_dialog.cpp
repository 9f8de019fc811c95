#include "desktop/workbench/iec_editor/window/compile_all_dialog.h"

#include <QFrame>
#include <QVBoxLayout>
#include <algorithm>

#include "desktop/common/datatree/data_tree.h"
#include "desktop/common/grid/grid_view.h"
#include "platform/ui/control_host.h"
#include "platform/ui/qt_values.h"

namespace velmora {
namespace {

constexpr int kProgramColumnWidth = 150;
constexpr int kChangesColumnWidth = 220;
constexpr QSize kClientSize{442, 364};
constexpr QSize kMinimumSize{345, 350};

}  // namespace

TfmCompileAllDlg::TfmCompileAllDlg(QWidget* parent)
    : TCustomBrowseDialog{parent},
      grid_{New<TGridView>(nullptr)},
      host_{new ControlHost{*grid_}},
      stopOnError_{new QCheckBox{ToQt("&Прервать компиляцию при первой ошибке"_cp)}},
      menu_{new QMenu{this}} {
    setObjectName("fmCompileAllDlg");
    setWindowTitle(ToQt("Компилировать все программы"_cp));
    SetTitle("Отметьте программы, которые необходимо компилировать."_cp);
    auto* const layout = new QVBoxLayout{&Panel()};
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(host_, 1);
    auto* const bevel = new QFrame;
    bevel->setFrameShape(QFrame::HLine);
    bevel->setFrameShadow(QFrame::Sunken);
    layout->addWidget(bevel);
    layout->addWidget(stopOnError_);
    resize(kClientSize);
    setMinimumSize(kMinimumSize);

    grid_->SetName("gvPrograms");
    grid_->Header().SetFullSynchronizing(true);  // the captions come from the columns
    grid_->SetCheckBoxes(true);
    grid_->SetRowSelect(true);
    grid_->SetShowCellTips(true);
    grid_->SetReadOnly(true);
    TCustomGridColumn& program = grid_->Columns().Add();
    program.SetCaption("Программа"_cp);
    program.SetWidth(kProgramColumnWidth);
    program.SetCheckKind(TGridCheckKind::gcCheckBox);
    TCustomGridColumn& changes = grid_->Columns().Add();
    changes.SetCaption("Наличие изменений"_cp);
    changes.SetWidth(kChangesColumnWidth);
    grid_->OnGetCellText = [this](TObject&, TGridCell cell, std::string& text) { text = CellText(cell.Col, cell.Row); };
    grid_->OnGetCheckState = [this](TObject&, TGridCell cell, TCheckBoxState& state) {
        if (cell.Row >= 0 && cell.Row < RowCount())
            state = Marked(cell.Row) ? TCheckBoxState::cbChecked : TCheckBoxState::cbUnchecked;
    };
    grid_->OnCheckClick = [this](TObject&, TGridCell cell) { ToggleRow(cell.Row); };
    grid_->OnContextPopup = [this](TObject&, std::optional<TPoint>) {
        PreparedMenu().popup(QCursor::pos());
        return true;
    };

    const auto add = [this](std::string_view name, std::string_view caption, Command command) {
        QAction* const item = menu_->addAction(ToQt(caption), this, [this, command] { RunCommand(command); });
        item->setObjectName(ToQt(name));
    };
    add("N1", "&Отметить"_cp, Command::Mark);
    add("N2", "&Снять отметку"_cp, Command::Unmark);
    menu_->addSeparator()->setObjectName("N3");
    add("N4", "От&метить все"_cp, Command::MarkAll);
    add("N5", "С&бросить все"_cp, Command::UnmarkAll);
    menu_->addSeparator()->setObjectName("N6");
    add("N7", "Об&ратить отмеченное"_cp, Command::Invert);

    OkButton().setObjectName("OKButton");
    connect(&OkButton(), &QPushButton::clicked, this, [this] { SetModalResult(TModalResult::mrOk); });
    grid_->SetFocus();
    UpdateActions();
}

TfmCompileAllDlg::~TfmCompileAllDlg() {
    host_->SetControl(nullptr);
    grid_->Free();
}

void TfmCompileAllDlg::SetPrograms(const std::vector<IIecProgramItem*>& programs) {
    rows_.clear();
    for (IIecProgramItem* const program : programs) {
        bool needs = true;  // a program that cannot say, such as one deleted meanwhile, is compiled
        try {
            needs = program->NeedsCompiling();
        } catch (...) {
        }
        rows_.push_back({.program = program, .marked = needs, .needsCompiling = needs});
    }
    grid_->Rows().SetCount(RowCount());
    grid_->Invalidate();
    UpdateActions();
}

std::vector<IIecProgramItem*> TfmCompileAllDlg::MarkedPrograms() const {
    std::vector<IIecProgramItem*> marked;
    for (const Row& row : rows_) {
        if (row.marked) marked.push_back(row.program);
    }
    return marked;
}

std::string TfmCompileAllDlg::CellText(int column, int row) const {
    if (row < 0 || row >= RowCount()) return {};
    if (column == 0) return rows_[row].program->GetProgramName();
    return rows_[row].needsCompiling ? "Требуется компиляция"_cp : "Нет изменений"_cp;
}

bool TfmCompileAllDlg::RowFocused() const {
    return grid_->Row() >= 0 && grid_->Row() < RowCount();
}

void TfmCompileAllDlg::ToggleRow(int row) {
    if (row < 0 || row >= RowCount()) return;
    rows_[row].marked = !rows_[row].marked;
    grid_->InvalidateCell({0, row});
    UpdateActions();
}

void TfmCompileAllDlg::RunCommand(Command command) {
    switch (command) {
        case Command::Mark:
        case Command::Unmark:
            if (!RowFocused()) return;
            rows_[grid_->Row()].marked = command == Command::Mark;
            grid_->InvalidateCell({0, grid_->Row()});
            break;
        case Command::MarkAll:
        case Command::UnmarkAll:
        case Command::Invert:
            for (Row& row : rows_) row.marked = command == Command::Invert ? !row.marked : command == Command::MarkAll;
            grid_->Invalidate();
            break;
    }
    UpdateActions();
}

QMenu& TfmCompileAllDlg::PreparedMenu() {
    const bool focused = RowFocused();
    const bool marked = focused && rows_[grid_->Row()].marked;
    const bool allMarked = std::ranges::all_of(rows_, &Row::marked);
    const bool noneMarked = std::ranges::none_of(rows_, &Row::marked);
    for (QAction* const action : menu_->actions()) {
        const QString name = action->objectName();
        if (name == "N1") action->setVisible(focused && !marked);
        if (name == "N2") action->setVisible(focused && marked);
        if (name == "N3") action->setVisible(focused);
        if (name == "N4") action->setEnabled(!rows_.empty() && !allMarked);
        if (name == "N5") action->setEnabled(!rows_.empty() && !noneMarked);
    }
    return *menu_;
}

void TfmCompileAllDlg::UpdateActions() {
    OkButton().setEnabled(std::ranges::any_of(rows_, &Row::marked));
}

bool ShowCompileAllDlg(const std::vector<IIecProgramItem*>& programs, std::vector<IIecProgramItem*>& chosen,
                       bool& stopOnError) {
    TfmCompileAllDlg dialog;
    dialog.SetPrograms(programs);
    dialog.StopOnErrorBox().setChecked(stopOnError);
    if (dialog.ShowModal() != TModalResult::mrOk) return false;
    stopOnError = dialog.StopOnErrorBox().isChecked();
    const std::vector<IIecProgramItem*> marked = dialog.MarkedPrograms();
    chosen.insert(chosen.end(), marked.begin(), marked.end());
    return true;
}

bool ShowCompileAllDlg(TDataTreeItem& folder, std::vector<IIecProgramItem*>& chosen, bool& stopOnError) {
    std::vector<IIecProgramItem*> programs;
    for (int index = 0; index < folder.GetItemsCount(); ++index) {
        if (auto* const program = dynamic_cast<IIecProgramItem*>(folder.GetItem(index))) programs.push_back(program);
    }
    return ShowCompileAllDlg(programs, chosen, stopOnError);
}

}  // namespace velmora
