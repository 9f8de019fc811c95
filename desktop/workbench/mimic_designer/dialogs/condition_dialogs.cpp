#include "desktop/workbench/mimic_designer/dialogs/condition_dialogs.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QVBoxLayout>

#include "desktop/mimic/actions/action_item.h"
#include "desktop/mimic/scheme/interfaces.h"
#include "desktop/mimic/values/point_vocabulary.h"
#include "desktop/workbench/mimic_designer/model/design_scheme.h"
#include "platform/base/format.h"
#include "platform/base/string_list.h"
#include "platform/base/strings.h"
#include "platform/os/cp1251.h"
#include "platform/ui/qt_values.h"

namespace velmora {
namespace {

using K = TSchemeDataSourceKind;

void Check(QRadioButton& button, bool on = true) {
    const QSignalBlocker quiet{button};
    button.setChecked(on);
}

void Check(QCheckBox& box, bool on) {
    const QSignalBlocker quiet{box};
    box.setChecked(on);
}

// A dialog opened without a subject to name keeps a caption of its own.
void CaptionUnlessNamed(QWidget& dialog, const TCheckSubject& subject, std::string_view caption) {
    if (subject.name.empty()) dialog.setWindowTitle(ToQt(caption));
}

QComboBox* NewEditableCombo() {
    auto* const combo = new QComboBox;
    combo->setEditable(true);
    combo->setInsertPolicy(QComboBox::NoInsert);
    return combo;
}

// The supported basic types, each with its code; with `accepted`, only those whose bit is set.
void FillBasicTypes(QComboBox& combo, std::uint16_t accepted = 0xFFFF) {
    const QSignalBlocker quiet{combo};
    combo.clear();
    TStringList types;
    GetBasicTypeNames(types);
    for (int i = 0; i < types.Count(); ++i) {
        const auto code = static_cast<int>(reinterpret_cast<std::intptr_t>(types.Object(i)));
        if (code >= 0 && code < 16 && (accepted & (1u << code)) != 0) combo.addItem(ToQt(types[i]), code);
    }
}

std::string MaskText(std::uint32_t mask) {
    return Format("0x%.8X", mask);
}

// Radio buttons tied to the kinds they stand for; `select` runs when the user picks one.
template <class Select>
void BindKinds(QWidget* owner, std::initializer_list<std::pair<QRadioButton*, K>> buttons, Select select) {
    auto* const group = new QButtonGroup{owner};
    for (const auto& [button, kind] : buttons) {
        group->addButton(button);
        QObject::connect(button, &QRadioButton::toggled, owner, [select, kind = kind](bool on) {
            if (on) select(kind);
        });
    }
}

void CheckKind(std::initializer_list<std::pair<QRadioButton*, K>> buttons, K kind) {
    for (const auto& [button, own] : buttons) Check(*button, own == kind);
}

QVBoxLayout& BodyLayout(QWidget& body) {
    auto* const layout = new QVBoxLayout{&body};
    layout->setContentsMargins(0, 0, 0, 0);
    return *layout;
}

template <class Dialog, class Record, class... Args>
bool RunConditionDialog(const TCheckSubject& subject, Record& params, TComponent* component, Args&&... args) {
    Dialog dialog{subject, std::forward<Args>(args)...};
    dialog.LoadParams(params, component);
    if (dialog.ShowModal() != TModalResult::mrOk) return false;
    dialog.SaveParams(params);
    return true;
}

TCheckSubject ConditionSubject(TActionType kind) {
    return {{}, ActionTypeToText(kind)};
}

}  // namespace

// --- shared source controls --------------------------------------------------------------------------------------

TfmSourceConditionDlg::TfmSourceConditionDlg(const TCheckSubject& subject, QWidget* parent)
    : TfmCustomConditionDlg{subject, parent}, edPoint_{new TExEdit} {
    edPoint_->setMinimumWidth(240);
}

bool TfmSourceConditionDlg::GetSrcPointId(std::int32_t& pointId) {
    return PointIdOf(*edPoint_, pointId);
}

void TfmSourceConditionDlg::ShowPointId(std::int32_t pointId, QLineEdit* control) {
    TfmCustomConditionDlg::ShowPointId(pointId, control != nullptr ? control : edPoint_);
}

QWidget* TfmSourceConditionDlg::FieldWidget(TCheckField field) {
    return field == TCheckField::SrcPoint ? edPoint_ : TfmCustomConditionDlg::FieldWidget(field);
}

void TfmSourceConditionDlg::LoadSource(std::int32_t pointId, std::string_view varName, bool leaveOutConstants) {
    ShowPointId(pointId, edPoint_);
    btSelectSrcPointId().setFixedHeight(edPoint_->sizeHint().height());
    FillComboNames(cbSrcVars(), Checker().VarNames(leaveOutConstants));
    SetComboText(cbSrcVars(), varName);
}

// --- state condition ---------------------------------------------------------------------------------------------

TfmDisableConditionDlg::TfmDisableConditionDlg(const TCheckSubject& subject, bool additional, QWidget* parent)
    : TfmSourceConditionDlg{subject, parent},
      rbSrcEmpty_{new QRadioButton{ToQt("Нет источника"_cp)}},
      rbSrcPoint_{new QRadioButton{ToQt("Точка:"_cp)}},
      rbSrcVar_{new QRadioButton{ToQt("Переменная:"_cp)}},
      cbValueCmpType_{new QComboBox},
      lDataType_{new QLabel{ToQt("Тип данных:"_cp)}},
      cbDataType_{new QComboBox},
      lValue_{new QLabel{ToQt("&Значение:"_cp)}},
      edValue_{new TExEdit},
      lVal12_{new QLabel{"- "}},
      edValue2_{new TExEdit},
      cbUseIntMask_{new QCheckBox{ToQt("Привести значение к DINT и маскировать перед сравнением"_cp)}},
      lIntMask_{new QLabel{ToQt("Маска:"_cp)}},
      edIntMask_{new TExEdit},
      cbStatusCmpType_{new QComboBox},
      lStatuses_{new QLabel{ToQt("Биты статуса:"_cp)}},
      cbDisableOwner_{new QCheckBox{ToQt("Делать элемент недоступным, если условие не работает"_cp)}},
      gbAdditional_{new QGroupBox{ToQt(" Дополнительно "_cp)}},
      valueRows_{new QGridLayout} {
    CaptionUnlessNamed(*this, subject, "Условие недоступности"_cp);
    gbSource().setTitle(ToQt(" Источник данных для условия "_cp));
    auto* const source = new QGridLayout{&gbSource()};
    source->addWidget(rbSrcEmpty_, 0, 0, 1, 3);
    source->addWidget(rbSrcPoint_, 1, 0);
    source->addWidget(edPoint_, 1, 1);
    source->addWidget(&btSelectSrcPointId(), 1, 2);
    source->addWidget(rbSrcVar_, 2, 0);
    source->addWidget(&cbSrcVars(), 2, 1, 1, 2);
    source->addWidget(&cbSrcPointFields(), 3, 1, 1, 2);
    source->setColumnStretch(1, 1);
    cbSrcPointFields().hide();
    FillPointFieldList(cbSrcPointFields(), false);

    auto* const value = new QGroupBox{ToQt(" Условие на значение "_cp)};
    auto* const valueBox = new QVBoxLayout{value};
    valueBox->addLayout(valueRows_);
    valueRows_->addWidget(new QLabel{ToQt("Сравнение:"_cp)}, 0, 0);
    valueRows_->addWidget(cbValueCmpType_, 0, 1, 1, 3);
    valueRows_->addWidget(lDataType_, 1, 0);
    valueRows_->addWidget(cbDataType_, 1, 1, 1, 3);
    valueRows_->addWidget(lValue_, 2, 0);
    valueRows_->addWidget(edValue_, 2, 1, 1, 3);
    valueRows_->addWidget(lVal12_, 2, 2);
    valueRows_->addWidget(edValue2_, 2, 3);
    valueRows_->addWidget(cbUseIntMask_, 3, 0, 1, 4);
    valueRows_->addWidget(lIntMask_, 4, 0);
    valueRows_->addWidget(edIntMask_, 4, 1, 1, 3);
    valueRows_->setColumnStretch(1, 1);
    valueRows_->setColumnStretch(3, 1);
    lValue_->setBuddy(edValue_);

    auto* const status = new QGroupBox{ToQt(" Условие на статус "_cp)};
    auto* const statusRows = new QGridLayout{status};
    statusRows->addWidget(new QLabel{ToQt("Сравнение:"_cp)}, 0, 0);
    statusRows->addWidget(cbStatusCmpType_, 0, 1);
    statusRows->addWidget(lStatuses_, 1, 0, Qt::AlignTop);
    statusRows->addWidget(&clbStatuses(), 1, 1);
    statusRows->setColumnStretch(1, 1);
    clbStatuses().setMinimumHeight(8 * clbStatuses().fontMetrics().height());

    auto* const additionalBox = new QVBoxLayout{gbAdditional_};
    additionalBox->addWidget(cbDisableOwner_);

    QVBoxLayout& body = BodyLayout(Body());
    body.addWidget(&gbSource());
    body.addWidget(value);
    body.addWidget(status);
    body.addWidget(gbAdditional_);
    if (!additional) gbAdditional_->hide();

    const std::string_view compares[] = {"Любое значение"_cp,   "Равно"_cp,  "Не равно"_cp,         "Меньше"_cp,
                                         "Меньше или равно"_cp, "Больше"_cp, "Больше или равно"_cp, "В интервале"_cp};
    for (const std::string_view name : compares) cbValueCmpType_->addItem(ToQt(name));
    const std::string_view statusCompares[] = {"Любой статус"_cp, "Любой из указанных"_cp, "Любой кроме указанных"_cp,
                                               "Все указанные"_cp, "Все кроме указанных"_cp};
    for (const std::string_view name : statusCompares) cbStatusCmpType_->addItem(ToQt(name));
    FillBasicTypes(*cbDataType_);
    SelectComboNumber(*cbDataType_, static_cast<int>(TBasicType::Lreal));
    cbValueCmpType_->setCurrentIndex(0);
    cbStatusCmpType_->setCurrentIndex(0);
    Check(*rbSrcPoint_);

    BindKinds(this, {{rbSrcEmpty_, K::skEmpty}, {rbSrcPoint_, K::skPoint}, {rbSrcVar_, K::skVar}}, [this](K kind) {
        srcKind_ = kind;
        UpdateControls();
    });
    connect(cbValueCmpType_, &QComboBox::currentIndexChanged, this, [this] { UpdateControls(); });
    connect(cbStatusCmpType_, &QComboBox::currentIndexChanged, this, [this] { UpdateControls(); });
    connect(cbDataType_, &QComboBox::currentIndexChanged, this, [this] { cbDataTypeChange(); });
    connect(cbUseIntMask_, &QCheckBox::toggled, this, [this] { cbUseIntMaskClick(); });
}

void TfmDisableConditionDlg::LoadParams(const TGetStateParams& params, TComponent* component) {
    Checker().SetScheme(DesignSchemeOf(component));
    hasOption_ = params.hasOption;
    srcKind_ = params.srcKind;
    CheckKind({{rbSrcEmpty_, K::skEmpty}, {rbSrcPoint_, K::skPoint}, {rbSrcVar_, K::skVar}}, srcKind_);
    LoadSource(params.srcPointId, params.srcVarName, false);
    SelectComboNumber(cbSrcPointFields(), params.srcPointField);
    Check(*cbUseIntMask_, params.useIntMask);
    edIntMask_->SetText(MaskText(params.intMask));
    {
        const QSignalBlocker quietCompare{cbValueCmpType_};
        const QSignalBlocker quietStatus{cbStatusCmpType_};
        cbValueCmpType_->setCurrentIndex(static_cast<int>(params.valueCompareType));
        cbStatusCmpType_->setCurrentIndex(static_cast<int>(params.statusCompareType));
    }
    dataType_ = params.valueTypeNo;
    SelectComboNumber(*cbDataType_, static_cast<int>(dataType_));
    edValue_->SetText(BasicValueToStr(dataType_, params.value1));
    edValue2_->SetText(BasicValueToStr(dataType_, params.value2));
    SetCheckedMask(clbStatuses(), params.statuses, StatusBits(), StatusCount());
    Check(*cbDisableOwner_, params.disableOwnerOnConfigError);
    UpdateControls();
    QRadioButton* const active = srcKind_ == K::skEmpty ? rbSrcEmpty_ : srcKind_ == K::skVar ? rbSrcVar_ : rbSrcPoint_;
    active->setFocus(Qt::OtherFocusReason);
}

TStateConditionInput TfmDisableConditionDlg::Input() {
    TStateConditionInput input;
    input.srcKind = srcKind_;
    input.srcPoint = edPoint_->Text();
    input.srcField = ComboNumber(cbSrcPointFields());
    input.srcVar = ComboText(cbSrcVars());
    input.useIntMask = cbUseIntMask_->isChecked();
    input.maskText = edIntMask_->Text();
    input.compare = static_cast<TValueCompareType>(std::max(0, cbValueCmpType_->currentIndex()));
    input.statusCompare = static_cast<TStatusCompareType>(std::max(0, cbStatusCmpType_->currentIndex()));
    input.dataType = dataType_;
    input.value1 = edValue_->Text();
    input.value2 = edValue2_->Text();
    input.statuses = GetCheckedMask(clbStatuses(), StatusBits());
    input.disableOwner = cbDisableOwner_->isChecked();
    return input;
}

bool TfmDisableConditionDlg::Validate() {
    return CheckStateCondition(Checker(), Input());
}

void TfmDisableConditionDlg::SaveParams(TGetStateParams& params) {
    StoreStateCondition(Checker(), Input(), params);
}

void TfmDisableConditionDlg::UpdateControls() {
    using C = TValueCompareType;
    const auto compare = static_cast<C>(std::max(0, cbValueCmpType_->currentIndex()));
    const bool valued = compare != C::vctAny;
    const bool interval = compare == C::vctInterval;
    const bool masked = cbUseIntMask_->isChecked();
    EnableControl(*edPoint_, srcKind_ == K::skPoint);
    EnableControl(btSelectSrcPointId(), srcKind_ == K::skPoint && Checker().Scheme() != nullptr);
    EnableControl(cbSrcVars(), srcKind_ == K::skVar);
    EnableControl(*cbValueCmpType_, true);
    EnableControl(*cbUseIntMask_, valued);
    EnableControl(*lIntMask_, valued && masked);
    EnableControl(*edIntMask_, valued && masked);
    EnableControl(*lValue_, valued);
    EnableControl(*edValue_, valued);
    EnableControl(*lVal12_, interval);
    EnableControl(*edValue2_, interval);
    // An interval shows both ends; any other comparison one value across the row.
    valueRows_->removeWidget(edValue_);
    valueRows_->addWidget(edValue_, 2, 1, 1, interval ? 1 : 3);
    lVal12_->setVisible(interval);
    edValue2_->setVisible(interval);
    lValue_->setText(ToQt(interval ? "&Значения:"_cp : "&Значение:"_cp));
    EnableControl(*lDataType_, valued && !masked);
    EnableControl(*cbDataType_, valued && !masked);
    const bool statuses = cbStatusCmpType_->currentIndex() > 0;
    EnableControl(clbStatuses(), statuses);
    EnableControl(*lStatuses_, statuses);
    EnableControl(*cbDisableOwner_, hasOption_);
}

QWidget* TfmDisableConditionDlg::FieldWidget(TCheckField field) {
    switch (field) {
        case TCheckField::SrcDataType: return cbDataType_;
        case TCheckField::SrcValue: return edValue_;
        case TCheckField::SrcValue2: return edValue2_;
        case TCheckField::IntMask: return edIntMask_;
        default: return TfmSourceConditionDlg::FieldWidget(field);
    }
}

void TfmDisableConditionDlg::ConvertValueTexts(TBasicType from, TBasicType to) {
    for (TExEdit* const edit : {edValue_, edValue2_}) {
        const TBasicValue old = TryStrToBasicValue(from, Trim(edit->Text())).value.value_or(GetBasicTypeDefault(from));
        edit->SetText(BasicValueToStr(to, ConvertBasicValueDef(from, to, old)));
    }
}

void TfmDisableConditionDlg::cbDataTypeChange() {
    const std::int32_t chosen = ComboNumber(*cbDataType_);
    if (chosen != 0 && ToBasicType(chosen) != dataType_) {
        ConvertValueTexts(dataType_, ToBasicType(chosen));
        dataType_ = ToBasicType(chosen);
    }
    UpdateControls();
}

void TfmDisableConditionDlg::cbUseIntMaskClick() {
    if (cbUseIntMask_->isChecked() && dataType_ != TBasicType::Dint) {
        ConvertValueTexts(dataType_, TBasicType::Dint);
        dataType_ = TBasicType::Dint;
        SelectComboNumber(*cbDataType_, static_cast<int>(TBasicType::Dint));
    }
    UpdateControls();
}

// --- minimum and maximum -----------------------------------------------------------------------------------------

TfmGetMinMaxDlg::TfmGetMinMaxDlg(const TCheckSubject& subject, QWidget* parent)
    : TfmSourceConditionDlg{subject, parent},
      rbSrcPoint_{new QRadioButton{ToQt("Точка"_cp)}},
      rbSrcVar_{new QRadioButton{ToQt("Переменная"_cp)}},
      rbSrcConst_{new QRadioButton{ToQt("Константа"_cp)}},
      rbSrcEmpty_{new QRadioButton{ToQt("Нет источника"_cp)}},
      lPointField_{new QLabel{ToQt("Поле точки:"_cp)}},
      edValue_{new TExEdit},
      cbDataType_{new QComboBox},
      cbDisableOwner_{new QCheckBox{ToQt("Делать элемент недоступным, если источник не работает"_cp)}} {
    auto* const source = new QGridLayout{&gbSource()};
    source->addWidget(rbSrcPoint_, 0, 0);
    source->addWidget(edPoint_, 0, 1);
    source->addWidget(&btSelectSrcPointId(), 0, 2);
    source->addWidget(rbSrcVar_, 1, 0);
    source->addWidget(&cbSrcVars(), 1, 1, 1, 2);
    source->addWidget(lPointField_, 2, 0, Qt::AlignRight);
    source->addWidget(&cbSrcPointFields(), 2, 1, 1, 2);
    source->addWidget(rbSrcConst_, 3, 0);
    source->addWidget(edValue_, 3, 1, 1, 2);
    source->addWidget(new QLabel{ToQt("Тип данных:"_cp)}, 4, 0, Qt::AlignRight);
    source->addWidget(cbDataType_, 4, 1, 1, 2);
    source->addWidget(rbSrcEmpty_, 5, 0, 1, 3);
    source->setColumnStretch(1, 1);
    FillPointFieldList(cbSrcPointFields(), true);
    EnableControl(*cbDataType_, false);

    auto* const additional = new QGroupBox{ToQt(" Дополнительно "_cp)};
    (new QVBoxLayout{additional})->addWidget(cbDisableOwner_);
    QVBoxLayout& body = BodyLayout(Body());
    body.addWidget(&gbSource());
    body.addWidget(additional);
    clbStatuses().hide();
}

void TfmGetMinMaxDlg::LoadParams(const TGetMinMaxParams& params, TComponent* component) {
    Checker().SetScheme(DesignSchemeOf(component));
    srcKind_ = params.srcKind;
    valueType_ = params.valueTypeNo;
    const std::initializer_list<std::pair<QRadioButton*, K>> kinds = {
        {rbSrcPoint_, K::skPoint}, {rbSrcVar_, K::skVar}, {rbSrcConst_, K::skConst}, {rbSrcEmpty_, K::skEmpty}};
    CheckKind(kinds, srcKind_);
    LoadSource(params.srcPointId, params.srcVarName, false);
    SelectComboNumber(cbSrcPointFields(), params.srcPointField);
    edValue_->SetText(BasicValueToStr(valueType_, params.value));
    // Codes 0 to 8 that the element takes.
    FillBasicTypes(*cbDataType_, static_cast<std::uint16_t>(params.acceptedTypes & 0x1FF));
    SelectComboNumber(*cbDataType_, static_cast<int>(valueType_));
    Check(*cbDisableOwner_, params.disableOwnerOnConfigError);
    // The choice handlers are tied only now, so that loading fires none of them.
    BindKinds(this, kinds, [this](K kind) {
        srcKind_ = kind;
        UpdateControls();
    });
    UpdateControls();
}

TMinMaxInput TfmGetMinMaxDlg::Input() {
    TMinMaxInput input;
    input.srcKind = srcKind_;
    input.srcPoint = edPoint_->Text();
    input.srcField = ComboNumber(cbSrcPointFields());
    input.srcVar = ComboText(cbSrcVars());
    input.constText = edValue_->Text();
    input.disableOwner = cbDisableOwner_->isChecked();
    return input;
}

bool TfmGetMinMaxDlg::Validate() {
    return CheckMinMaxSource(Checker(), Input(), valueType_);
}

void TfmGetMinMaxDlg::SaveParams(TGetMinMaxParams& params) {
    StoreMinMaxSource(Checker(), Input(), params);
}

void TfmGetMinMaxDlg::UpdateControls() {
    EnableControl(*edPoint_, srcKind_ == K::skPoint);
    EnableControl(btSelectSrcPointId(), srcKind_ == K::skPoint);
    EnableControl(cbSrcVars(), srcKind_ == K::skVar);
    EnableControl(*lPointField_, srcKind_ == K::skPoint || srcKind_ == K::skVar);
    EnableControl(cbSrcPointFields(), srcKind_ == K::skPoint || srcKind_ == K::skVar);
    EnableControl(*edValue_, srcKind_ == K::skConst);
}

QWidget* TfmGetMinMaxDlg::FieldWidget(TCheckField field) {
    switch (field) {
        case TCheckField::SrcDataType: return cbDataType_;
        case TCheckField::SrcValue: return edValue_;
        default: return TfmSourceConditionDlg::FieldWidget(field);
    }
}

// --- value, position and animation value -------------------------------------------------------------------------

TfmGetPoisitionDlg::TfmGetPoisitionDlg(const TCheckSubject& subject, TValueSourceVariant variant, QWidget* parent)
    : TfmSourceConditionDlg{subject, parent},
      variant_{variant},
      rbSrcVar_{new QRadioButton{ToQt("Переменная"_cp)}},
      rbSrcPoint_{new QRadioButton{ToQt("Точка"_cp)}},
      rbSrcEmpty_{new QRadioButton{ToQt("Нет источника"_cp)}},
      lPointField_{new QLabel{ToQt("Поле точки:"_cp)}},
      cbUseIntMask_{new QCheckBox{ToQt("Привести значение источника к DINT и наложить маску"_cp)}},
      lIntMask_{new QLabel{ToQt("Маска:"_cp)}},
      edIntMask_{new TExEdit},
      cbDisableOwner_{new QCheckBox{ToQt("Делать элемент недоступным, если источник не работает"_cp)}} {
    CaptionUnlessNamed(*this, subject, "Источник данных для значения"_cp);
    auto* const source = new QGridLayout{&gbSource()};
    source->addWidget(rbSrcPoint_, 0, 0);
    source->addWidget(edPoint_, 0, 1);
    source->addWidget(&btSelectSrcPointId(), 0, 2);
    source->addWidget(rbSrcVar_, 1, 0);
    source->addWidget(&cbSrcVars(), 1, 1, 1, 2);
    source->addWidget(lPointField_, 2, 0, Qt::AlignRight);
    source->addWidget(&cbSrcPointFields(), 2, 1, 1, 2);
    source->addWidget(rbSrcEmpty_, 3, 0, 1, 3);
    source->setColumnStretch(1, 1);
    FillPointFieldList(cbSrcPointFields(), variant != TValueSourceVariant::ViewValue);

    auto* const mask = new QGroupBox{ToQt(" Маскирование "_cp)};
    auto* const maskRows = new QGridLayout{mask};
    maskRows->addWidget(cbUseIntMask_, 0, 0, 1, 2);
    maskRows->addWidget(lIntMask_, 1, 0);
    maskRows->addWidget(edIntMask_, 1, 1);
    maskRows->setColumnStretch(1, 1);
    auto* const additional = new QGroupBox{ToQt(" Дополнительно "_cp)};
    (new QVBoxLayout{additional})->addWidget(cbDisableOwner_);
    QVBoxLayout& body = BodyLayout(Body());
    body.addWidget(&gbSource());
    body.addWidget(mask);
    body.addWidget(additional);
    clbStatuses().hide();

    BindKinds(this, {{rbSrcVar_, K::skVar}, {rbSrcPoint_, K::skPoint}, {rbSrcEmpty_, K::skEmpty}}, [this](K kind) {
        srcKind_ = kind;
        UpdateControls();
    });
    connect(cbUseIntMask_, &QCheckBox::toggled, this, [this] { UpdateControls(); });
}

void TfmGetPoisitionDlg::LoadParams(const TGetPositionParams& params, TComponent* component) {
    Checker().SetScheme(DesignSchemeOf(component));
    if (auto* const types = dynamic_cast<IElementValueTypes*>(component)) elementType_ = types->GetElementValueType();
    hasOption_ = params.hasOption;
    srcKind_ = params.srcKind;
    LoadSource(params.srcPointId, params.srcVarName, false);
    SelectComboNumber(cbSrcPointFields(),
                      variant_ == TValueSourceVariant::ViewValue ? params.srcPointField : kFieldValue);
    Check(*cbUseIntMask_, params.useIntMask);
    edIntMask_->SetText(MaskText(params.intMask));
    Check(*cbDisableOwner_, params.disableOwnerOnConfigError);
    UpdateControls();
}

TPositionInput TfmGetPoisitionDlg::Input() {
    TPositionInput input;
    input.variant = variant_;
    input.srcKind = srcKind_;
    input.srcPoint = edPoint_->Text();
    input.srcField = ComboNumber(cbSrcPointFields());
    input.srcVar = ComboText(cbSrcVars());
    input.useIntMask = cbUseIntMask_->isChecked();
    input.maskText = edIntMask_->Text();
    input.disableOwner = cbDisableOwner_->isChecked();
    return input;
}

bool TfmGetPoisitionDlg::Validate() {
    return CheckValueSource(Checker(), Input(), elementType_);
}

void TfmGetPoisitionDlg::SaveParams(TGetPositionParams& params) {
    StoreValueSource(Checker(), Input(), params);
}

void TfmGetPoisitionDlg::UpdateControls() {
    CheckKind({{rbSrcVar_, K::skVar}, {rbSrcPoint_, K::skPoint}, {rbSrcEmpty_, K::skEmpty}}, srcKind_);
    const bool chosen = srcKind_ != K::skEmpty;
    EnableControl(*edPoint_, srcKind_ == K::skPoint);
    EnableControl(btSelectSrcPointId(), srcKind_ == K::skPoint);
    EnableControl(cbSrcVars(), srcKind_ == K::skVar);
    const bool fieldList = variant_ == TValueSourceVariant::ViewValue && chosen;
    EnableControl(*lPointField_, fieldList);
    EnableControl(cbSrcPointFields(), fieldList);
    EnableControl(*cbUseIntMask_, chosen);
    EnableControl(*lIntMask_, chosen && cbUseIntMask_->isChecked());
    EnableControl(*edIntMask_, chosen && cbUseIntMask_->isChecked());
    EnableControl(*cbDisableOwner_, hasOption_);
}

QWidget* TfmGetPoisitionDlg::FieldWidget(TCheckField field) {
    return field == TCheckField::IntMask ? edIntMask_ : TfmSourceConditionDlg::FieldWidget(field);
}

// --- element value sent ------------------------------------------------------------------------------------------

TfmSendElementValueDlg::TfmSendElementValueDlg(const TCheckSubject& subject, QWidget* parent)
    : TfmCustomConditionDlg{subject, parent},
      cbSrcDataTypes_{new QComboBox},
      edSrcValue_{new TExEdit},
      rbDstEmpty_{new QRadioButton{ToQt("Нет приемника"_cp)}},
      rbDstPoint_{new QRadioButton{ToQt("Точка"_cp)}},
      rbDstVar_{new QRadioButton{ToQt("Переменная"_cp)}},
      edDstPointId_{new TExEdit},
      btSelectDstPointId_{new QPushButton{"..."}},
      cbDstVars_{NewEditableCombo()},
      cbSetKinds_{new QComboBox},
      cbDisableOwner_{new QCheckBox{ToQt("Делать элемент недоступным, если действие не работает"_cp)}},
      cbStopOnError_{new QCheckBox{ToQt("Останавливать исполнение следующих действий при ошибке"_cp)}} {
    auto* const source = new QGridLayout{&gbSource()};
    auto* const typeLabel = new QLabel{ToQt("Тип данных:"_cp)};
    source->addWidget(typeLabel, 0, 0);
    source->addWidget(cbSrcDataTypes_, 0, 1);
    source->addWidget(new QLabel{ToQt("Значение:"_cp)}, 1, 0);
    source->addWidget(edSrcValue_, 1, 1);
    source->setColumnStretch(1, 1);
    FillBasicTypes(*cbSrcDataTypes_);
    // The element's own data type, which only the element's data type property changes: a greyed field here would
    // only look like a choice.
    typeLabel->hide();
    cbSrcDataTypes_->hide();
    EnableControl(*edSrcValue_, false);
    btSelectSrcPointId().hide();
    cbSrcPointFields().hide();
    cbSrcVars().hide();
    clbStatuses().hide();

    btSelectDstPointId_->setFixedWidth(btSelectDstPointId_->sizeHint().height());
    edDstPointId_->setMinimumWidth(240);
    QGroupBox* const dest =
        NewDestinationGroup(*rbDstEmpty_, *rbDstPoint_, *edDstPointId_, *btSelectDstPointId_, *rbDstVar_, *cbDstVars_);

    auto* const additional = new QGroupBox{ToQt(" Дополнительно "_cp)};
    auto* const additionalRows = new QGridLayout{additional};
    additionalRows->addWidget(new QLabel{ToQt("Тип установки:"_cp)}, 0, 0);
    additionalRows->addWidget(cbSetKinds_, 0, 1);
    additionalRows->addWidget(cbDisableOwner_, 1, 0, 1, 2);
    additionalRows->addWidget(cbStopOnError_, 2, 0, 1, 2);
    additionalRows->setColumnStretch(1, 1);
    cbSetKinds_->addItem(ToQt(SetValueTypeToText(TSetValueType::vtPulse)), static_cast<int>(TSetValueType::vtPulse));
    cbSetKinds_->addItem(ToQt(SetValueTypeToText(TSetValueType::vtLevel)), static_cast<int>(TSetValueType::vtLevel));

    QVBoxLayout& body = BodyLayout(Body());
    body.addWidget(&gbSource());
    body.addWidget(dest);
    body.addWidget(additional);

    BindKinds(this, {{rbDstEmpty_, K::skEmpty}, {rbDstPoint_, K::skPoint}, {rbDstVar_, K::skVar}}, [this](K kind) {
        dstKind_ = kind;
        UpdateControls();
    });
    connect(btSelectDstPointId_, &QPushButton::clicked, this, [this] { btSelectDstPointIdClick(); });
}

void TfmSendElementValueDlg::LoadParams(const TElementValueParamsRec& params, TComponent* component) {
    Checker().SetScheme(DesignSchemeOf(component));
    elementType_ = params.valueType;
    SelectComboNumber(*cbSrcDataTypes_, static_cast<int>(params.valueType));
    edSrcValue_->SetText(params.fromPosition ? std::string{} : BasicValueToStr(params.valueType, params.value));
    dstKind_ = params.dstKind;
    CheckKind({{rbDstEmpty_, K::skEmpty}, {rbDstPoint_, K::skPoint}, {rbDstVar_, K::skVar}}, dstKind_);
    ShowDestination(params.dstPointId, params.dstVarName, *edDstPointId_, *btSelectDstPointId_, *cbDstVars_);
    SelectComboNumber(*cbSetKinds_, static_cast<int>(params.setValueType));
    Check(*cbDisableOwner_, params.disableOwnerOnConfigError);
    Check(*cbStopOnError_, params.stopOnError);
    UpdateControls();
}

TElementValueInput TfmSendElementValueDlg::Input() {
    TElementValueInput input;
    input.dstKind = dstKind_;
    input.dstPoint = edDstPointId_->Text();
    input.dstVar = ComboText(*cbDstVars_);
    input.setValueType = static_cast<TSetValueType>(ComboNumber(*cbSetKinds_));
    input.disableOwner = cbDisableOwner_->isChecked();
    input.stopOnError = cbStopOnError_->isChecked();
    return input;
}

bool TfmSendElementValueDlg::Validate() {
    return CheckElementValueDest(Checker(), Input(), elementType_);
}

void TfmSendElementValueDlg::SaveParams(TElementValueParamsRec& params) {
    StoreElementValueDest(Checker(), Input(), params);
}

void TfmSendElementValueDlg::UpdateControls() {
    EnableControl(*edDstPointId_, dstKind_ == K::skPoint);
    EnableControl(*btSelectDstPointId_, dstKind_ == K::skPoint);
    EnableControl(*cbDstVars_, dstKind_ == K::skVar);
}

bool TfmSendElementValueDlg::GetSrcPointId(std::int32_t& pointId) {
    return PointIdOf(*edDstPointId_, pointId);
}

void TfmSendElementValueDlg::ShowPointId(std::int32_t pointId, QLineEdit* control) {
    TfmCustomConditionDlg::ShowPointId(pointId, control != nullptr ? control : edDstPointId_);
}

QWidget* TfmSendElementValueDlg::FieldWidget(TCheckField field) {
    switch (field) {
        case TCheckField::DstPoint: return edDstPointId_;
        case TCheckField::DstVar: return cbDstVars_;
        default: return TfmCustomConditionDlg::FieldWidget(field);
    }
}

void TfmSendElementValueDlg::btSelectDstPointIdClick() {
    ChooseDestinationPoint(*edDstPointId_);
}

// --- entries -----------------------------------------------------------------------------------------------------

bool ExecuteEnabledConditionDlg(TGetStateParams& params, TComponent* component) {
    return RunConditionDialog<TfmDisableConditionDlg>(ConditionSubject(TActionType::atGetEnabled), params, component,
                                                      true);
}

bool ExecuteDownConditionDlg(TGetStateParams& params, TComponent* component) {
    return RunConditionDialog<TfmDisableConditionDlg>(ConditionSubject(TActionType::atGetDown), params, component,
                                                      true);
}

bool ExecuteCheckedConditionDlg(TGetStateParams& params, TComponent* component) {
    return RunConditionDialog<TfmDisableConditionDlg>(ConditionSubject(TActionType::atGetChecked), params, component,
                                                      true);
}

bool ExecutePlayConditionDlg(TGetStateParams& params, TComponent* component) {
    return RunConditionDialog<TfmDisableConditionDlg>(ConditionSubject(TActionType::atPlayConditions), params,
                                                      component, false);
}

bool ExecuteExecConditionDlg(TGetStateParams& params, TComponent* component) {
    return RunConditionDialog<TfmDisableConditionDlg>(ConditionSubject(TActionType::atExecConditions), params,
                                                      component, false);
}

bool ExecuteMinMaxDlg(TGetMinMaxParams& params, TComponent* component, std::uint64_t selector) {
    const TActionType kind = selector == 0x80000 ? TActionType::atGetMax : TActionType::atGetMin;
    return RunConditionDialog<TfmGetMinMaxDlg>(ConditionSubject(kind), params, component);
}

bool ExecuteAnimationValueDlg(TGetPositionParams& params, TComponent* component) {
    return RunConditionDialog<TfmGetPoisitionDlg>(ConditionSubject(TActionType::atGetAnimationValue), params, component,
                                                  TValueSourceVariant::AnimationValue);
}

bool ExecutePositionDlg(TGetPositionParams& params, TComponent* component) {
    return RunConditionDialog<TfmGetPoisitionDlg>(ConditionSubject(TActionType::atGetPosition), params, component,
                                                  TValueSourceVariant::Position);
}

bool ExecuteViewValueDlg(TGetPositionParams& params, TComponent* component) {
    return RunConditionDialog<TfmGetPoisitionDlg>(ConditionSubject(TActionType::atGetViewValue), params, component,
                                                  TValueSourceVariant::ViewValue);
}

namespace {

bool RunSendElementValue(TActionType kind, TElementValueParamsRec& params, TComponent* component) {
    return RunConditionDialog<TfmSendElementValueDlg>({"Действие "_cp, ActionTypeToText(kind)}, params, component);
}

}  // namespace

bool ExecuteSendPositionDlg(TElementValueParamsRec& params, TComponent* component) {
    return RunSendElementValue(TActionType::atSendPosition, params, component);
}

bool ExecuteSendCheckValueDlg(TElementValueParamsRec& params, TComponent* component) {
    return RunSendElementValue(TActionType::atSendCheckValue, params, component);
}

bool ExecuteSendUncheckValueDlg(TElementValueParamsRec& params, TComponent* component) {
    return RunSendElementValue(TActionType::atSendUncheckValue, params, component);
}

}  // namespace velmora
