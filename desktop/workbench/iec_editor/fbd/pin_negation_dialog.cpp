#include "desktop/workbench/iec_editor/fbd/pin_negation_dialog.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

#include "desktop/common/forms/dialog_layout.h"
#include "desktop/iec/model/types/type_lookup.h"
#include "desktop/iec/model/units/program.h"
#include "desktop/iec/model/units/unit_template.h"
#include "platform/base/format.h"
#include "platform/os/cp1251.h"
#include "platform/ui/qt_values.h"

namespace velmora {
namespace {

enum Column { kName, kType, kHandling, kInverted, kResult };

constexpr std::string_view kPrompt =
    "Укажите, для каких входных и/или выходных переменных %s должна выполняться инверсия значения:"_cp;

QTreeWidget* MakeGrid() {
    auto* const grid = new QTreeWidget;
    grid->setRootIsDecorated(false);
    grid->setHeaderLabels({ToQt("Имя"_cp), ToQt("Тип данных"_cp), ToQt("Доп. обработка"_cp), ToQt("Инверсия"_cp),
                           ToQt("Итоговая обработка"_cp)});
    grid->header()->setSectionsMovable(false);
    return grid;
}

}  // namespace

TPinParam NegatedPinParam(TPinParam param, bool negated) {
    if (!negated) return param;
    if (param == TPinParam::None) return TPinParam::Not;
    if (param == TPinParam::Not) return TPinParam::None;
    return param;
}

bool IsInvertiblePin(const TCustomVar& parameter, const TProgram* program) {
    const TPinParam param = parameter.PinParam();
    return (param == TPinParam::None || param == TPinParam::Not) && IsNegatableType(parameter.TypeNo(), program);
}

TfmArgumentsExtDataDlg::TfmArgumentsExtDataDlg(QWidget* parent)
    : TExtendedDlgForm{parent}, prompt_{new QLabel}, pages_{new QTabWidget}, grids_{MakeGrid(), MakeGrid()} {
    setWindowTitle(ToQt("Инверсия входов и выходов"_cp));
    prompt_->setWordWrap(true);
    pages_->addTab(grids_[0], ToQt("Входные переменные"_cp));
    pages_->addTab(grids_[1], ToQt("Выходные переменные"_cp));
    grids_[0]->setObjectName("gvInVars");
    grids_[1]->setObjectName("gvOutVars");
    for (int page = 0; page < 2; ++page) {
        QTreeWidget* const grid = grids_[page];
        grid->installEventFilter(this);
        connect(grid, &QTreeWidget::itemChanged, this, [this, page](QTreeWidgetItem* item, int column) {
            if (column != kInverted) return;
            const int row = grids_[page]->indexOfTopLevelItem(item);
            const bool checked = item->checkState(kInverted) == Qt::Checked;
            const bool set = (masks_[page] >> row & 1U) != 0;
            if (checked != set) Toggle(page == 0, row);
        });
    }
    auto* const ok = new QPushButton{"OK"};
    auto* const cancel = new QPushButton{ToQt("Отмена"_cp)};
    LayOutPromptDialog(*this, *prompt_, *pages_, *ok, *cancel);
    resize(560, 320);
}

void TfmArgumentsExtDataDlg::Open(const TCustomUnitTemplate* unitTemplate, TProgram* program, bool inputsFirst,
                                  std::uint32_t outputs, std::uint32_t inputs) {
    template_ = unitTemplate;
    program_ = program;
    masks_[0] = unitTemplate != nullptr ? inputs : 0;
    masks_[1] = unitTemplate != nullptr ? outputs : 0;
    std::string subject;
    if (unitTemplate != nullptr) {
        subject = Format("%s %s", unitTemplate->UnitClass() == ucFunction ? "функции"_cp : "функционального блока"_cp,
                         unitTemplate->UnitName());
    }
    prompt_->setText(ToQt(Format(kPrompt, subject)));
    for (int page = 0; page < 2; ++page) {
        QTreeWidget* const grid = grids_[page];
        const QSignalBlocker quiet{grid};
        grid->clear();
        if (unitTemplate == nullptr) continue;
        const TVarList& pins = page == 0 ? unitTemplate->Inputs() : unitTemplate->Outputs();
        for (int row = 0; row < pins.GetCount(); ++row) {
            grid->addTopLevelItem(new QTreeWidgetItem);
            FillRow(page == 0, row);
        }
    }
    pages_->setCurrentIndex(inputsFirst ? 0 : 1);
}

const TCustomVar* TfmArgumentsExtDataDlg::Parameter(bool inputs, int row) const {
    if (template_ == nullptr) return nullptr;
    const TVarList& pins = inputs ? template_->Inputs() : template_->Outputs();
    return row >= 0 && row < pins.GetCount() && row < 32 ? &pins.GetItem(row) : nullptr;
}

bool TfmArgumentsExtDataDlg::CanInvert(bool inputs, int row) const {
    const TCustomVar* const parameter = Parameter(inputs, row);
    return parameter != nullptr && IsInvertiblePin(*parameter, program_);
}

void TfmArgumentsExtDataDlg::FillRow(bool inputs, int row) {
    const TCustomVar* const parameter = Parameter(inputs, row);
    QTreeWidgetItem* const item = Grid(inputs).topLevelItem(row);
    if (parameter == nullptr || item == nullptr) return;
    const QSignalBlocker quiet{&Grid(inputs)};
    const bool negated = (masks_[inputs ? 0 : 1] >> row & 1U) != 0;
    const TDataType* const type = FindTypeByNo(parameter->TypeNo(), program_);
    item->setText(kName, ToQt(parameter->VarName()));
    item->setText(kType, ToQt(type != nullptr ? type->TypeName() : std::string{}));
    item->setText(kHandling, ToQt(PinNegationToStr(parameter->PinParam())));
    item->setText(kResult, ToQt(PinNegationToStr(NegatedPinParam(parameter->PinParam(), negated))));
    item->setCheckState(kInverted, negated ? Qt::Checked : Qt::Unchecked);
    const bool invertible = CanInvert(inputs, row);
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (invertible) flags |= Qt::ItemIsUserCheckable;
    item->setFlags(flags);
    const QColor text = palette().color(invertible ? QPalette::WindowText : QPalette::PlaceholderText);
    for (int column = kName; column <= kResult; ++column) item->setForeground(column, text);
}

void TfmArgumentsExtDataDlg::Toggle(bool inputs, int row) {
    if (!CanInvert(inputs, row)) {
        FillRow(inputs, row);
        return;
    }
    masks_[inputs ? 0 : 1] ^= 1U << row;
    FillRow(inputs, row);
}

bool TfmArgumentsExtDataDlg::eventFilter(QObject* watched, QEvent* event) {
    for (int page = 0; page < 2; ++page) {
        if (watched != grids_[page] || event->type() != QEvent::KeyPress) continue;
        if (static_cast<QKeyEvent*>(event)->key() != Qt::Key_Space) continue;
        QTreeWidgetItem* const current = grids_[page]->currentItem();
        if (current != nullptr) Toggle(page == 0, grids_[page]->indexOfTopLevelItem(current));
        return true;
    }
    return TExtendedDlgForm::eventFilter(watched, event);
}

bool EditPinNegationDlg(const TCustomUnitTemplate* unitTemplate, TProgram* program, bool inputsFirst,
                        std::uint32_t& outputs, std::uint32_t& inputs) {
    TfmArgumentsExtDataDlg dialog;
    dialog.Open(unitTemplate, program, inputsFirst, outputs, inputs);
    if (ShowModalForm(dialog) != TModalResult::mrOk) return false;
    outputs = dialog.OutputMask();
    inputs = dialog.InputMask();
    return true;
}

}  // namespace velmora
