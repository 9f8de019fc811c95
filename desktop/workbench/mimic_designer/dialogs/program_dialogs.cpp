#include "desktop/workbench/mimic_designer/dialogs/program_dialogs.h"

#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QVBoxLayout>

#include "desktop/common/forms/dialog_layout.h"
#include "desktop/mimic/actions/action_item.h"
#include "platform/controls/services/desktop_services.h"
#include "platform/os/cp1251.h"
#include "platform/ui/qt_values.h"

namespace velmora {
namespace {

// The programs of the other platform match nothing here, so the dialog opens on all files.
constexpr std::string_view kProgramFilter =
    "Программы (*.exe;*.pif;*.com;*.bat;*.cmd)|*.exe;*.pif;*.com;*.bat;*.cmd|Все файлы (*.*)|*"_cp;
constexpr std::string_view kAllFilesFilter = "Все файлы (*.*)|*"_cp;
constexpr const char* kVerbs[] = {"open", "edit", "print", "explore"};

QPushButton* DotsButton() {
    auto* const button = new QPushButton{"..."};
    button->setAutoDefault(false);
    button->setFixedWidth(button->sizeHint().height());
    return button;
}

template <class Dialog, class Record>
bool Run(TActionType kind, Record& params) {
    Dialog dialog;
    dialog.setWindowTitle(ToQt(ActionTypeToText(kind)));
    dialog.Load(params);
    if (dialog.ShowModal() != TModalResult::mrOk) return false;
    dialog.Save(params);
    return true;
}

}  // namespace

std::string ProgramPathToCommandLine(std::string_view path) {
    if (path.find(' ') == std::string_view::npos) return std::string{path};
    return "\"" + std::string{path} + "\"";
}

TfmActionFileDlg::TfmActionFileDlg(QWidget* parent)
    : TExtendedDlgForm{parent},
      edCurrentDir_{new TExEdit},
      btCurrentDir_{DotsButton()},
      cbDisableOwner_{new QCheckBox{ToQt("Делать элемент недоступным, если действие не работает"_cp)}},
      cbStopOnError_{new QCheckBox{ToQt("Останавливать исполнение следующих действий при ошибке"_cp)}},
      btOk_{new QPushButton{"OK"}},
      btCancel_{new QPushButton{ToQt("Отмена"_cp)}} {
    btCancel_->setAutoDefault(false);
    ConnectOkCancel(*this, *btOk_, *btCancel_);
    connect(btCurrentDir_, &QPushButton::clicked, this, [this] {
        const QString folder =
            QFileDialog::getExistingDirectory(this, ToQt("Выберите рабочую папку."_cp), edCurrentDir_->text());
        if (!folder.isEmpty()) edCurrentDir_->SetText(FromQt(folder));
    });
}

void TfmActionFileDlg::Build(QWidget* group, int folderRow) {
    auto* const rows = static_cast<QGridLayout*>(group->layout());
    rows->addWidget(new QLabel{ToQt("Рабочая папка:"_cp)}, folderRow, 0);
    rows->addWidget(edCurrentDir_, folderRow, 1);
    rows->addWidget(btCurrentDir_, folderRow, 2);
    rows->setColumnStretch(1, 1);
    edCurrentDir_->setMinimumWidth(320);

    auto* const additional = new QGroupBox{ToQt(" Дополнительно "_cp)};
    auto* const options = new QVBoxLayout{additional};
    options->addWidget(cbDisableOwner_);
    options->addWidget(cbStopOnError_);
    auto* const layout = new QVBoxLayout{this};
    layout->addWidget(group);
    layout->addWidget(additional);
    layout->addLayout(RightButtonRow({btOk_, btCancel_}));
}

std::optional<std::string> TfmActionFileDlg::ChooseFile(std::string_view filter, int filterIndex) {
    TFileDialog dialog{.filter = std::string{filter}, .filterIndex = filterIndex};
    if (!Dialogs().ChooseFile(dialog)) return std::nullopt;
    return FromUtf8(dialog.fileName.string());
}

TfmRunProgramDlg::TfmRunProgramDlg(QWidget* parent)
    : TfmActionFileDlg{parent}, edCommandLine_{new TExEdit}, btCommandLine_{DotsButton()} {
    auto* const group = new QGroupBox{ToQt(" Программа "_cp)};
    auto* const rows = new QGridLayout{group};
    rows->addWidget(new QLabel{ToQt("Команда запуска:"_cp)}, 0, 0);
    rows->addWidget(edCommandLine_, 0, 1);
    rows->addWidget(btCommandLine_, 0, 2);
    Build(group, 1);
    connect(btCommandLine_, &QPushButton::clicked, this, [this] {
        if (const std::optional<std::string> path = ChooseFile(kProgramFilter, 2))
            edCommandLine_->SetText(ProgramPathToCommandLine(*path));
    });
}

void TfmRunProgramDlg::Load(const TRunProgramParams& params) {
    edCommandLine_->SetText(params.commandLine);
    edCurrentDir().SetText(params.currentDir);
    cbDisableOwner().setChecked(params.disableOwnerOnConfigError);
    cbStopOnError().setChecked(params.stopOnError);
}

void TfmRunProgramDlg::Save(TRunProgramParams& params) {
    params.commandLine = edCommandLine_->Text();
    params.currentDir = edCurrentDir().Text();
    params.disableOwnerOnConfigError = cbDisableOwner().isChecked();
    params.stopOnError = cbStopOnError().isChecked();
}

TfmOpenFileDlg::TfmOpenFileDlg(QWidget* parent)
    : TfmActionFileDlg{parent},
      edFileName_{new TExEdit},
      btFileName_{DotsButton()},
      edParams_{new TExEdit},
      edOperation_{new QComboBox} {
    edOperation_->setEditable(true);
    edOperation_->setInsertPolicy(QComboBox::NoInsert);
    for (const char* const verb : kVerbs) edOperation_->addItem(verb);
    auto* const group = new QGroupBox{ToQt(" Файл "_cp)};
    auto* const rows = new QGridLayout{group};
    rows->addWidget(new QLabel{ToQt("Имя файла:"_cp)}, 0, 0);
    rows->addWidget(edFileName_, 0, 1);
    rows->addWidget(btFileName_, 0, 2);
    rows->addWidget(new QLabel{ToQt("Параметры:"_cp)}, 2, 0);
    rows->addWidget(edParams_, 2, 1, 1, 2);
    rows->addWidget(new QLabel{ToQt("Действие:"_cp)}, 3, 0);
    rows->addWidget(edOperation_, 3, 1, 1, 2);
    Build(group, 1);
    connect(btFileName_, &QPushButton::clicked, this, [this] {
        if (const std::optional<std::string> path = ChooseFile(kAllFilesFilter, 1)) edFileName_->SetText(*path);
    });
}

void TfmOpenFileDlg::Load(const TOpenFileParams& params) {
    edFileName_->SetText(params.fileName);
    edParams_->SetText(params.params);
    edOperation_->setEditText(ToQt(params.operation));
    edCurrentDir().SetText(params.currentDir);
    cbDisableOwner().setChecked(params.disableOwnerOnConfigError);
    cbStopOnError().setChecked(params.stopOnError);
}

void TfmOpenFileDlg::Save(TOpenFileParams& params) {
    params.operation = FromQt(edOperation_->currentText());
    params.fileName = edFileName_->Text();
    params.params = edParams_->Text();
    params.currentDir = edCurrentDir().Text();
    params.disableOwnerOnConfigError = cbDisableOwner().isChecked();
    params.stopOnError = cbStopOnError().isChecked();
}

bool EditRunProgramParams(TRunProgramParams& params, TComponent* /*item*/) {
    return Run<TfmRunProgramDlg>(TActionType::atRunProgram, params);
}

bool EditOpenFileParams(TOpenFileParams& params, TComponent* /*item*/) {
    return Run<TfmOpenFileDlg>(TActionType::atOpenFile, params);
}

}  // namespace velmora
