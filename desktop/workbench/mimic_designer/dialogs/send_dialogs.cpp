#include "desktop/workbench/mimic_designer/dialogs/send_dialogs.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QLineEdit>
#include <QVBoxLayout>

#include "desktop/mimic/actions/action_item.h"
#include "desktop/mimic/scheme/scheme_vars.h"
#include "desktop/mimic/values/point_vocabulary.h"
#include "desktop/workbench/mimic_designer/model/design_scheme.h"
#include "platform/base/string_list.h"
#include "platform/base/strings.h"
#include "platform/os/cp1251.h"
#include "platform/ui/qt_values.h"

namespace velmora {
namespace {

using K = TSchemeDataSourceKind;

void Check(QRadioButton& button) {
    const QSignalBlocker quiet{button};
    button.setChecked(true);
}

template <class Dialog>
bool RunSendDialog(TActionType kind, TSendActionParamsRec& params, TComponent* component) {
    Dialog dialog;
    dialog.setWindowTitle(ToQt(ActionTypeToText(kind)));
    dialog.LoadParams(params, component);
    if (dialog.ShowModal() != TModalResult::mrOk) return false;
    dialog.SaveParams(params);
    return true;
}

}  // namespace

TfmSendValueStatusDlg::TfmSendValueStatusDlg(bool sendValue, QWidget* parent)
    : TfmCustomConditionDlg{{"Действие "_cp,
                             ActionTypeToText(sendValue ? TActionType::atSendValue : TActionType::atSendStatus)},
                            parent},
      sendValue_{sendValue},
      rbSrcEmpty_{new QRadioButton{ToQt("Нет источника"_cp)}},
      rbSrcPoint_{new QRadioButton{ToQt("Точка:"_cp)}},
      rbSrcVar_{new QRadioButton{ToQt("Переменная:"_cp)}},
      rbSrcConst_{new QRadioButton{ToQt(sendValue ? "Значение:"_cp : "Биты статуса:"_cp)}},
      edSrcPointId_{new TExEdit},
      lPointField_{new QLabel{ToQt("Поле точки:"_cp)}},
      rbDstEmpty_{new QRadioButton{ToQt("Нет приемника"_cp)}},
      rbDstPoint_{new QRadioButton{ToQt("Точка"_cp)}},
      rbDstVar_{new QRadioButton{ToQt("Переменная"_cp)}},
      edDstPointId_{new TExEdit},
      btSelectDstPointId_{new QPushButton{"..."}},
      cbDstVars_{new QComboBox},
      lSetKind_{new QLabel{ToQt("Тип установки:"_cp)}},
      cbSetKinds_{new QComboBox},
      cbDisableOwner_{new QCheckBox{ToQt("Делать элемент недоступным, если действие не работает"_cp)}},
      cbStopOnError_{new QCheckBox{ToQt("Останавливать исполнение следующих действий при ошибке"_cp)}},
      sourceRows_{new QGridLayout},
      additionalRows_{new QGridLayout} {
    cbDstVars_->setEditable(true);
    cbDstVars_->setInsertPolicy(QComboBox::NoInsert);
    btSelectDstPointId_->setFixedWidth(btSelectDstPointId_->sizeHint().height());
    edSrcPointId_->setMinimumWidth(220);

    auto* const source = new QGridLayout{&gbSource()};
    source->addWidget(rbSrcEmpty_, 0, 0, 1, 3);
    source->addWidget(rbSrcPoint_, 1, 0);
    source->addWidget(edSrcPointId_, 1, 1);
    source->addWidget(&btSelectSrcPointId(), 1, 2);
    source->addWidget(rbSrcVar_, 2, 0);
    source->addWidget(&cbSrcVars(), 2, 1, 1, 2);
    source->addWidget(lPointField_, 3, 0, Qt::AlignRight);
    source->addWidget(&cbSrcPointFields(), 3, 1, 1, 2);
    source->addWidget(rbSrcConst_, 4, 0);
    source->addLayout(sourceRows_, 5, 0, 1, 3);
    source->setColumnStretch(1, 1);

    QGroupBox* const dest =
        NewDestinationGroup(*rbDstEmpty_, *rbDstPoint_, *edDstPointId_, *btSelectDstPointId_, *rbDstVar_, *cbDstVars_);

    auto* const additional = new QGroupBox{ToQt(" Дополнительно "_cp)};
    auto* const additionalBox = new QVBoxLayout{additional};
    auto* const setKind = new QHBoxLayout;
    setKind->addWidget(lSetKind_);
    setKind->addWidget(cbSetKinds_, 1);
    additionalBox->addLayout(setKind);
    additionalBox->addWidget(cbDisableOwner_);
    additionalBox->addWidget(cbStopOnError_);
    additionalBox->addLayout(additionalRows_);

    auto* const body = new QVBoxLayout{&Body()};
    body->setContentsMargins(0, 0, 0, 0);
    body->addWidget(&gbSource());
    body->addWidget(dest);
    body->addWidget(additional);
    clbStatuses().hide();

    auto* const sources = new QButtonGroup{this};
    for (QRadioButton* const button : {rbSrcEmpty_, rbSrcPoint_, rbSrcVar_, rbSrcConst_}) sources->addButton(button);
    auto* const dests = new QButtonGroup{this};
    for (QRadioButton* const button : {rbDstEmpty_, rbDstPoint_, rbDstVar_}) dests->addButton(button);
    const std::pair<QRadioButton*, K> srcButtons[] = {
        {rbSrcEmpty_, K::skEmpty}, {rbSrcPoint_, K::skPoint}, {rbSrcVar_, K::skVar}, {rbSrcConst_, K::skConst}};
    for (const auto& [button, kind] : srcButtons) {
        connect(button, &QRadioButton::toggled, this, [this, kind = kind](bool on) {
            if (on) SetSrcKind(kind);
        });
    }
    const std::pair<QRadioButton*, K> dstButtons[] = {
        {rbDstEmpty_, K::skEmpty}, {rbDstPoint_, K::skPoint}, {rbDstVar_, K::skVar}};
    for (const auto& [button, kind] : dstButtons) {
        connect(button, &QRadioButton::toggled, this, [this, kind = kind](bool on) {
            if (on) SetDstKind(kind);
        });
    }
    connect(btSelectDstPointId_, &QPushButton::clicked, this, [this] { btSelectDstPointIdClick(); });
    FillPointFieldList(cbSrcPointFields(), true);
}

void TfmSendValueStatusDlg::SetSrcKind(TSchemeDataSourceKind kind) {
    fSrcKind_ = kind;
    UpdateControls();
}

void TfmSendValueStatusDlg::SetDstKind(TSchemeDataDestKind kind) {
    fDstKind_ = kind;
    UpdateControls();
}

void TfmSendValueStatusDlg::LoadParams(const TSendActionParamsRec& params, TComponent* component) {
    Checker().SetScheme(DesignSchemeOf(component));
    fSrcKind_ = params.srcKind;
    switch (params.srcKind) {
        case K::skEmpty: Check(*rbSrcEmpty_); break;
        case K::skPoint: Check(*rbSrcPoint_); break;
        case K::skVar: Check(*rbSrcVar_); break;
        default: break;
    }
    ShowPointId(params.srcPointId, edSrcPointId_);
    SelectComboNumber(cbSrcPointFields(), params.srcPointField);
    btSelectSrcPointId().setFixedHeight(edSrcPointId_->sizeHint().height());
    FillComboNames(cbSrcVars(), Checker().VarNames(false));
    SetComboText(cbSrcVars(), params.srcVarName);

    fDstKind_ = params.dstKind;
    switch (params.dstKind) {
        case K::skEmpty: Check(*rbDstEmpty_); break;
        case K::skPoint: Check(*rbDstPoint_); break;
        case K::skVar: Check(*rbDstVar_); break;
        default: break;
    }
    ShowDestination(params.dstPointId, params.dstVarName, *edDstPointId_, *btSelectDstPointId_, *cbDstVars_);

    cbDisableOwner_->setChecked(params.disableOwnerOnConfigError);
    cbStopOnError_->setChecked(params.stopOnError);
    UpdateControls();
}

void TfmSendValueStatusDlg::FillInput(TSendActionInput& input) {
    input.sendValue = sendValue_;
    input.srcKind = fSrcKind_;
    input.srcPoint = edSrcPointId_->Text();
    input.srcField = ComboNumber(cbSrcPointFields());
    input.srcVar = ComboText(cbSrcVars());
    input.dstKind = fDstKind_;
    input.dstPoint = edDstPointId_->Text();
    input.dstVar = ComboText(*cbDstVars_);
}

bool TfmSendValueStatusDlg::Validate() {
    TSendActionInput input;
    FillInput(input);
    return CheckSendAction(Checker(), input, fSrcType_, fDstType_);
}

void TfmSendValueStatusDlg::SaveParams(TSendActionParamsRec& params) {
    TSendActionInput input;
    FillInput(input);
    StoreSendAction(Checker(), input, params);
    if (cbSetKinds_->currentIndex() >= 0) params.setType = cbSetKinds_->currentData().toInt();
    params.disableOwnerOnConfigError = cbDisableOwner_->isChecked();
    params.stopOnError = cbStopOnError_->isChecked();
}

void TfmSendValueStatusDlg::UpdateControls() {
    EnableControl(*edSrcPointId_, fSrcKind_ == K::skPoint);
    EnableControl(btSelectSrcPointId(), fSrcKind_ == K::skPoint);
    EnableControl(cbSrcVars(), fSrcKind_ == K::skVar);
    EnableControl(cbSrcPointFields(), fSrcKind_ == K::skPoint || fSrcKind_ == K::skVar);
    EnableControl(*lPointField_, fSrcKind_ == K::skPoint || fSrcKind_ == K::skVar);
    EnableControl(*edDstPointId_, fDstKind_ == K::skPoint);
    EnableControl(*btSelectDstPointId_, fDstKind_ == K::skPoint);
    EnableControl(*cbDstVars_, fDstKind_ == K::skVar);
    EnableControl(*lSetKind_, true);
    EnableControl(*cbSetKinds_, true);
    EnableControl(*cbStopOnError_, true);
}

bool TfmSendValueStatusDlg::GetSrcPointId(std::int32_t& pointId) {
    return PointIdOf(*edSrcPointId_, pointId);
}

void TfmSendValueStatusDlg::ShowPointId(std::int32_t pointId, QLineEdit* control) {
    TfmCustomConditionDlg::ShowPointId(pointId, control != nullptr ? control : edSrcPointId_);
}

QWidget* TfmSendValueStatusDlg::FieldWidget(TCheckField field) {
    switch (field) {
        case TCheckField::SrcPoint: return edSrcPointId_;
        case TCheckField::DstPoint: return edDstPointId_;
        case TCheckField::DstVar: return cbDstVars_;
        default: return TfmCustomConditionDlg::FieldWidget(field);
    }
}

void TfmSendValueStatusDlg::btSelectDstPointIdClick() {
    ChooseDestinationPoint(*edDstPointId_);
}

TfmSendValueDlg::TfmSendValueDlg(QWidget* parent)
    : TfmSendValueStatusDlg{true, parent},
      edSrcValue_{new TExEdit},
      lSrcValue_{new QLabel{ToQt("Тип данных:"_cp)}},
      cbSrcDataTypes_{new QComboBox},
      rbSrcEdit_{new QRadioButton{ToQt("Строка ввода:"_cp)}},
      cbSrcEdits_{new QComboBox} {
    cbSrcEdits_->setEditable(true);
    cbSrcEdits_->setInsertPolicy(QComboBox::NoInsert);
    auto* const source = static_cast<QGridLayout*>(gbSource().layout());
    source->addWidget(edSrcValue_, 4, 1, 1, 2);
    SourceRows().addWidget(lSrcValue_, 0, 0, Qt::AlignRight);
    SourceRows().addWidget(cbSrcDataTypes_, 0, 1);
    SourceRows().addWidget(rbSrcEdit_, 1, 0);
    SourceRows().addWidget(cbSrcEdits_, 1, 1);
    SourceRows().setColumnStretch(1, 1);
    rbSrc_Const().group()->addButton(rbSrcEdit_);
    connect(rbSrcEdit_, &QRadioButton::toggled, this, [this](bool on) {
        if (on) SetSrcKind(K::skEdit);
    });
    TStringList types;
    GetBasicTypeNames(types);
    for (int i = 0; i < types.Count(); ++i) {
        cbSrcDataTypes_->addItem(ToQt(types[i]), static_cast<int>(reinterpret_cast<std::intptr_t>(types.Object(i))));
    }
    connect(cbSrcDataTypes_, &QComboBox::currentIndexChanged, this, [this] { cbSrcDataTypesClick(); });
    cbSetKinds().addItem(ToQt(SetValueTypeToText(TSetValueType::vtPulse)), 0);
    cbSetKinds().addItem(ToQt(SetValueTypeToText(TSetValueType::vtLevel)), 1);
}

void TfmSendValueDlg::LoadParams(const TSendActionParamsRec& params, TComponent* component) {
    Checker().SetScheme(DesignSchemeOf(component));
    fSrcType_ = static_cast<std::int32_t>(params.srcValueTypeNo);
    if (params.srcKind == K::skEdit) Check(*rbSrcEdit_);
    if (params.srcKind == K::skConst) Check(rbSrc_Const());
    edSrcValue_->SetText(BasicValueToStr(params.srcValueTypeNo, params.srcValue));
    FillComboNames(*cbSrcEdits_, Checker().EditNames());
    SetComboText(*cbSrcEdits_, params.srcEditName);
    SelectComboNumber(*cbSrcDataTypes_, fSrcType_);
    SelectComboNumber(cbSetKinds(), params.setType);
    TfmSendValueStatusDlg::LoadParams(params, component);
}

void TfmSendValueDlg::cbSrcDataTypesClick() {
    const std::int32_t chosen = ComboNumber(*cbSrcDataTypes_);
    if (chosen == 0 || chosen == fSrcType_) return;
    const TBasicType from = ToBasicType(fSrcType_);
    const TBasicValue old =
        TryStrToBasicValue(from, Trim(edSrcValue_->Text())).value.value_or(GetBasicTypeDefault(from));
    const TBasicValue converted = ConvertBasicValueDef(from, ToBasicType(chosen), old);
    fSrcType_ = chosen;
    edSrcValue_->SetText(BasicValueToStr(ToBasicType(chosen), converted));
}

void TfmSendValueDlg::FillInput(TSendActionInput& input) {
    TfmSendValueStatusDlg::FillInput(input);
    const std::int32_t chosen = ComboNumber(*cbSrcDataTypes_);
    input.constType = chosen == 0 ? TBasicType::None : ToBasicType(chosen);
    input.constText = edSrcValue_->Text();
    input.srcEdit = ComboText(*cbSrcEdits_);
}

void TfmSendValueDlg::SaveParams(TSendActionParamsRec& params) {
    TfmSendValueStatusDlg::SaveParams(params);
}

void TfmSendValueDlg::UpdateControls() {
    TfmSendValueStatusDlg::UpdateControls();
    const bool constant = fSrcKind_ == K::skConst;
    EnableControl(*lSrcValue_, constant);
    EnableControl(*edSrcValue_, constant);
    EnableControl(*cbSrcDataTypes_, constant);
    EnableControl(*cbSrcEdits_, fSrcKind_ == K::skEdit);
}

QWidget* TfmSendValueDlg::FieldWidget(TCheckField field) {
    switch (field) {
        case TCheckField::SrcDataType: return cbSrcDataTypes_;
        case TCheckField::SrcValue: return edSrcValue_;
        case TCheckField::SrcEdit: return cbSrcEdits_;
        default: return TfmSendValueStatusDlg::FieldWidget(field);
    }
}

TfmSendStatusDlg::TfmSendStatusDlg(QWidget* parent)
    : TfmSendValueStatusDlg{false, parent},
      cbDisableOwnerOnStatControl_{
          new QCheckBox{ToQt("Делать элемент недоступным, если биты недоступны оператору"_cp)}} {
    SourceRows().addWidget(&clbStatuses(), 0, 1);
    SourceRows().setColumnStretch(1, 1);
    SourceRows().setColumnMinimumWidth(0, rbSrc_Var().sizeHint().width());
    clbStatuses().setMinimumHeight(6 * clbStatuses().fontMetrics().height() + 8);
    AdditionalRows().addWidget(cbDisableOwnerOnStatControl_, 0, 0);
    cbSetKinds().addItem(ToQt(SetStatusTypeToText(TSetStatusType::stSet)), 0);
    cbSetKinds().addItem(ToQt(SetStatusTypeToText(TSetStatusType::stClear)), 1);
}

void TfmSendStatusDlg::LoadParams(const TSendActionParamsRec& params, TComponent* component) {
    fSrcType_ = static_cast<std::int32_t>(params.srcValueTypeNo);
    if (params.srcKind == K::skConst) Check(rbSrc_Const());
    SetStatusBits(GetUserStatusMask());
    SetCheckedMask(clbStatuses(), params.srcValue.AsUInt32(), StatusBits(), StatusCount());
    clbStatuses().show();
    SelectComboNumber(cbSetKinds(), params.setType);
    cbDisableOwnerOnStatControl_->setChecked(params.disableOwnerOnStatControl);
    TfmSendValueStatusDlg::LoadParams(params, component);
}

void TfmSendStatusDlg::FillInput(TSendActionInput& input) {
    TfmSendValueStatusDlg::FillInput(input);
    input.statusMask = GetCheckedMask(clbStatuses(), StatusBits());
}

void TfmSendStatusDlg::SaveParams(TSendActionParamsRec& params) {
    TfmSendValueStatusDlg::SaveParams(params);
    params.disableOwnerOnStatControl = cbDisableOwnerOnStatControl_->isChecked();
}

void TfmSendStatusDlg::UpdateControls() {
    TfmSendValueStatusDlg::UpdateControls();
    EnableControl(clbStatuses(), fSrcKind_ == K::skConst);
}

bool ExecuteSendValueDlg(TSendActionParamsRec& params, TComponent* component) {
    return RunSendDialog<TfmSendValueDlg>(TActionType::atSendValue, params, component);
}

bool ExecuteSendStatusDlg(TSendActionParamsRec& params, TComponent* component) {
    return RunSendDialog<TfmSendStatusDlg>(TActionType::atSendStatus, params, component);
}

}  // namespace velmora
