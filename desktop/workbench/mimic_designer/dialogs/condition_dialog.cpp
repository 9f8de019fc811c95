#include "desktop/workbench/mimic_designer/dialogs/condition_dialog.h"

#include <QGridLayout>
#include <QLineEdit>
#include <QPalette>
#include <QVBoxLayout>

#include "desktop/common/forms/dialog_layout.h"
#include "desktop/common/messages/message_boxes.h"
#include "desktop/common/point_fields/point_fields.h"
#include "desktop/mimic/values/point_vocabulary.h"
#include "desktop/workbench/dialogs/choosers.h"
#include "desktop/workbench/mimic_designer/model/design_scheme.h"
#include "desktop/workbench/mimic_designer/model/scheme_item_link.h"
#include "platform/base/strings.h"
#include "platform/os/cp1251.h"
#include "platform/ui/qt_values.h"

namespace velmora {
namespace {

// The fields that only the full list offers: texts and the point's places in the project.
bool IsSelectableField(std::int32_t field) {
    switch (field) {
        case 38:
        case 39:
        case 41:
        case 42:
        case 7:
        case 8:
        case 54:
        case 55:
        case 56: return false;
        default: return true;
    }
}

}  // namespace

void FillStatusCheckList(QListWidget& list, const std::array<std::uint32_t, 32>& bits, int count) {
    const QSignalBlocker quiet{list};
    list.clear();
    for (int i = 0; i < count; ++i) {
        auto* const item = new QListWidgetItem{ToQt(StatusBitItemText(bits[static_cast<std::size_t>(i)])), &list};
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
}

void SetCheckedMask(QListWidget& list, std::uint32_t mask, const std::array<std::uint32_t, 32>& bits, int count) {
    const QSignalBlocker quiet{list};
    int first = -1;
    for (int i = 0; i < count && i < list.count(); ++i) {
        const bool checked = (mask & bits[static_cast<std::size_t>(i)]) != 0;
        list.item(i)->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
        if (checked && first < 0) first = i;
    }
    if (first < 0 && list.count() > 0) first = 0;
    if (first >= 0) list.setCurrentRow(first);
}

std::uint32_t GetCheckedMask(const QListWidget& list, const std::array<std::uint32_t, 32>& bits) {
    std::uint32_t mask = 0;
    for (int i = 0; i < list.count() && i < 32; ++i) {
        if (list.item(i)->checkState() == Qt::Checked) mask |= bits[static_cast<std::size_t>(i)];
    }
    return mask;
}

void AttachStatusPopup(QListWidget& list, QMenu& menu) {
    const auto checkAll = [&list](auto state) {
        for (int i = 0; i < list.count(); ++i) {
            QListWidgetItem* const item = list.item(i);
            item->setCheckState(state(item->checkState() == Qt::Checked) ? Qt::Checked : Qt::Unchecked);
        }
    };
    menu.addAction(ToQt("Отметить все"_cp), &list, [checkAll] { checkAll([](bool) { return true; }); });
    menu.addAction(ToQt("Сбросить все"_cp), &list, [checkAll] { checkAll([](bool) { return false; }); });
    menu.addSeparator();
    menu.addAction(ToQt("Обратить отмеченное"_cp), &list,
                   [checkAll] { checkAll([](bool checked) { return !checked; }); });
    list.setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(&list, &QWidget::customContextMenuRequested, &menu,
                     [&list, &menu](const QPoint& at) { menu.popup(list.viewport()->mapToGlobal(at)); });
}

void FillPointFieldList(QComboBox& list, bool selectable) {
    const QSignalBlocker quiet{list};
    list.clear();
    for (const TPointFieldIdent& ident : GetPointFieldIdents()) {
        if (!selectable || IsSelectableField(ident.field)) list.addItem(ToQt(ident.caption), ident.field);
    }
}

std::int32_t ComboNumber(const QComboBox& list) {
    return list.currentIndex() < 0 ? 0 : list.currentData().toInt();
}

bool SelectComboNumber(QComboBox& list, std::int32_t number) {
    const QSignalBlocker quiet{list};
    list.setCurrentIndex(list.findData(number));
    return list.currentIndex() >= 0;
}

void FillComboNames(QComboBox& list, const std::vector<std::string>& names) {
    const QSignalBlocker quiet{list};
    const QString text = list.currentText();
    list.clear();
    for (const std::string& name : names) list.addItem(ToQt(name));
    if (list.isEditable()) list.setEditText(text);
}

void EnableControl(QWidget& control, bool enabled) {
    control.setEnabled(enabled);
    if (qobject_cast<QLineEdit*>(&control) == nullptr && qobject_cast<QComboBox*>(&control) == nullptr) return;
    QPalette palette = control.palette();
    const QColor base = enabled ? QPalette{}.color(QPalette::Active, QPalette::Base)
                                : QPalette{}.color(QPalette::Active, QPalette::Window);
    palette.setColor(QPalette::Base, base);
    palette.setColor(QPalette::Disabled, QPalette::Base, base);
    control.setPalette(palette);
}

std::string ComboText(const QComboBox& combo) {
    return FromQt(combo.currentText());
}

void SetComboText(QComboBox& combo, std::string_view text) {
    const QSignalBlocker quiet{combo};
    combo.setEditText(ToQt(text));
}

QGroupBox* NewDestinationGroup(QRadioButton& none, QRadioButton& point, QLineEdit& pointEdit, QPushButton& choose,
                               QRadioButton& var, QComboBox& vars) {
    auto* const dest = new QGroupBox{ToQt(" Приемник данных "_cp)};
    auto* const rows = new QGridLayout{dest};
    rows->addWidget(&none, 0, 0, 1, 3);
    rows->addWidget(&point, 1, 0);
    rows->addWidget(&pointEdit, 1, 1);
    rows->addWidget(&choose, 1, 2);
    rows->addWidget(&var, 2, 0);
    rows->addWidget(&vars, 2, 1, 1, 2);
    rows->setColumnStretch(1, 1);
    return dest;
}

TfmCustomConditionDlg::TfmCustomConditionDlg(const TCheckSubject& subject, QWidget* parent)
    : TExtendedDlgForm{parent},
      subject_{subject},
      clbStatuses_{new QListWidget{this}},
      btOk_{new QPushButton{"OK"}},
      btCancel_{new QPushButton{ToQt("Отмена"_cp)}},
      gbSource_{new QGroupBox{ToQt(" Источник данных "_cp)}},
      btSelectSrcPointId_{new QPushButton{"..."}},
      cbSrcPointFields_{new QComboBox},
      cbSrcVars_{new QComboBox},
      statusesPopup_{new QMenu{this}},
      body_{new QWidget} {
    setWindowTitle(ToQt(subject.name));
    btOk_->setAutoDefault(true);
    btCancel_->setAutoDefault(false);
    ConnectOkCancel(*this, *btOk_, *btCancel_, [this] { btOkClick(); });
    cbSrcVars_->setEditable(true);
    cbSrcVars_->setInsertPolicy(QComboBox::NoInsert);
    btSelectSrcPointId_->setFixedWidth(btSelectSrcPointId_->sizeHint().height());
    connect(btSelectSrcPointId_, &QPushButton::clicked, this, [this] { btSelectSrcPointIdClick(); });

    AttachStatusPopup(*clbStatuses_, *statusesPopup_);

    SetStatusBits(GetStatusBitsMask());

    auto* const layout = new QVBoxLayout{this};
    layout->addWidget(body_, 1);
    layout->addLayout(RightButtonRow({btOk_, btCancel_}));
}

void TfmCustomConditionDlg::SetStatusBits(std::uint32_t mask) {
    statusCount_ = MaskToBitList(mask, statusBits_);
    FillStatusCheckList(*clbStatuses_, statusBits_, statusCount_);
}

QWidget* TfmCustomConditionDlg::FieldWidget(TCheckField field) {
    switch (field) {
        case TCheckField::SrcGroup: return gbSource_;
        case TCheckField::SrcPointField: return cbSrcPointFields_;
        case TCheckField::SrcVar: return cbSrcVars_;
        default: return nullptr;
    }
}

void TfmCustomConditionDlg::btOkClick() {
    checker_.Reset();
    if (!Validate()) {
        ShowErrorMsg(checker_.ErrorText(), false);
        QWidget* control = FieldWidget(checker_.ErrorField());
        if (control != nullptr && !control->isEnabled()) control = FieldWidget(checker_.ErrorFallback());
        if (control != nullptr) {
            if (auto* const edit = qobject_cast<QLineEdit*>(control)) edit->selectAll();
            if (auto* const combo = qobject_cast<QComboBox*>(control); combo != nullptr && combo->isEditable())
                combo->lineEdit()->selectAll();
            control->setFocus(Qt::OtherFocusReason);
        }
        return;
    }
    if (checker_.Warnings().empty() ||
        ConfirmWarningMsg(WarningQuestion(subject_.prefix, subject_.name, checker_.Warnings()))) {
        SetModalResult(TModalResult::mrOk);
    }
}

bool TfmCustomConditionDlg::SelectPoint(std::int32_t& pointId) {
    TDesignScheme* const scheme = checker_.Scheme();
    if (scheme == nullptr || scheme->TreeItem() == nullptr) return false;
    ISchemeTreeItem& item = *scheme->TreeItem();
    std::int32_t chosen = pointId;
    if (!BrowsePoint(item.ServerName(), item.ProjectGuid(), item.ProjectName(), chosen)) return false;
    pointId = chosen;
    return true;
}

void TfmCustomConditionDlg::ShowPointId(std::int32_t pointId, QLineEdit* control) {
    if (control != nullptr) control->setText(ToQt(checker_.PointIdToText(pointId)));
}

void TfmCustomConditionDlg::btSelectSrcPointIdClick() {
    std::int32_t pointId = 0;
    if (!GetSrcPointId(pointId)) pointId = 0;
    if (SelectPoint(pointId)) ShowPointId(pointId, nullptr);
}

bool TfmCustomConditionDlg::PointIdOf(const TExEdit& edit, std::int32_t& pointId) {
    pointId = 0;
    if (Trim(edit.Text()).empty()) return true;
    return Checker().FindPointId(edit.Text(), pointId);
}

void TfmCustomConditionDlg::ShowDestination(std::int32_t pointId, std::string_view varName, TExEdit& pointEdit,
                                            QPushButton& choose, QComboBox& vars) {
    ShowPointId(pointId, &pointEdit);
    choose.setFixedHeight(pointEdit.sizeHint().height());
    FillComboNames(vars, Checker().VarNames(true));
    SetComboText(vars, varName);
}

void TfmCustomConditionDlg::ChooseDestinationPoint(TExEdit& pointEdit) {
    std::int32_t pointId = 0;
    if (!PointIdOf(pointEdit, pointId)) pointId = 0;
    if (SelectPoint(pointId)) TfmCustomConditionDlg::ShowPointId(pointId, &pointEdit);
}

}  // namespace velmora
