// The dialogs of an element's conditions and element-value actions: a state condition (enabled, pressed, checked,
// play and execution), the source of a minimum or maximum, the source of a value, position or animation value, and
// the destination of an action that sends the element's own value. Each edits a flat record and writes it only
// after OK.
#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <cstdint>

#include "desktop/common/forms/text_editors.h"
#include "desktop/workbench/mimic_designer/dialogs/condition_dialog.h"
#include "desktop/workbench/mimic_designer/dialogs/condition_params.h"

namespace velmora {

class TComponent;

// What the point edit, its "..." and the variable box share in the condition dialogs.
class TfmSourceConditionDlg : public TfmCustomConditionDlg {
public:
    TfmSourceConditionDlg(const TCheckSubject& subject, QWidget* parent);

    TExEdit& edPoint() { return *edPoint_; }

protected:
    bool GetSrcPointId(std::int32_t& pointId) override;
    void ShowPointId(std::int32_t pointId, QLineEdit* control) override;
    QWidget* FieldWidget(TCheckField field) override;
    void LoadSource(std::int32_t pointId, std::string_view varName, bool leaveOutConstants);

    TExEdit* edPoint_;
};

class TfmDisableConditionDlg : public TfmSourceConditionDlg {
public:
    TfmDisableConditionDlg(const TCheckSubject& subject, bool additional, QWidget* parent = nullptr);

    void LoadParams(const TGetStateParams& params, TComponent* component);
    void SaveParams(TGetStateParams& params);

    QRadioButton& rbSrc_Empty() { return *rbSrcEmpty_; }
    QRadioButton& rbSrc_Point() { return *rbSrcPoint_; }
    QRadioButton& rbSrc_Var() { return *rbSrcVar_; }
    QComboBox& cbValueCmpType() { return *cbValueCmpType_; }
    QComboBox& cbDataType() { return *cbDataType_; }
    TExEdit& edValue() { return *edValue_; }
    TExEdit& edValue2() { return *edValue2_; }
    QCheckBox& cbUseIntMask() { return *cbUseIntMask_; }
    TExEdit& edIntMask() { return *edIntMask_; }
    QComboBox& cbStatusCmpType() { return *cbStatusCmpType_; }
    QCheckBox& cbDisableOwner() { return *cbDisableOwner_; }
    QGroupBox& gbAdditional() { return *gbAdditional_; }

protected:
    bool Validate() override;
    void UpdateControls() override;
    QWidget* FieldWidget(TCheckField field) override;

private:
    TStateConditionInput Input();
    void cbDataTypeChange();
    void cbUseIntMaskClick();
    // Both value texts converted from one type to another; a text that does not parse counts as the default.
    void ConvertValueTexts(TBasicType from, TBasicType to);

    bool hasOption_ = true;
    TSchemeDataSourceKind srcKind_ = TSchemeDataSourceKind::skPoint;
    TBasicType dataType_ = TBasicType::Lreal;
    QRadioButton* rbSrcEmpty_;
    QRadioButton* rbSrcPoint_;
    QRadioButton* rbSrcVar_;
    QComboBox* cbValueCmpType_;
    QLabel* lDataType_;
    QComboBox* cbDataType_;
    QLabel* lValue_;
    TExEdit* edValue_;
    QLabel* lVal12_;
    TExEdit* edValue2_;
    QCheckBox* cbUseIntMask_;
    QLabel* lIntMask_;
    TExEdit* edIntMask_;
    QComboBox* cbStatusCmpType_;
    QLabel* lStatuses_;
    QCheckBox* cbDisableOwner_;
    QGroupBox* gbAdditional_;
    QGridLayout* valueRows_;
};

class TfmGetMinMaxDlg : public TfmSourceConditionDlg {
public:
    TfmGetMinMaxDlg(const TCheckSubject& subject, QWidget* parent = nullptr);

    void LoadParams(const TGetMinMaxParams& params, TComponent* component);
    void SaveParams(TGetMinMaxParams& params);

    QRadioButton& rbSrc_Point() { return *rbSrcPoint_; }
    QRadioButton& rbSrc_Var() { return *rbSrcVar_; }
    QRadioButton& rbSrc_Const() { return *rbSrcConst_; }
    QRadioButton& rbSrc_Empty() { return *rbSrcEmpty_; }
    TExEdit& edValue() { return *edValue_; }
    QComboBox& cbDataType() { return *cbDataType_; }
    QCheckBox& cbDisableOwner() { return *cbDisableOwner_; }

protected:
    bool Validate() override;
    void UpdateControls() override;
    QWidget* FieldWidget(TCheckField field) override;

private:
    TMinMaxInput Input();

    TSchemeDataSourceKind srcKind_ = TSchemeDataSourceKind::skConst;
    TBasicType valueType_ = TBasicType::Lreal;
    QRadioButton* rbSrcPoint_;
    QRadioButton* rbSrcVar_;
    QRadioButton* rbSrcConst_;
    QRadioButton* rbSrcEmpty_;
    QLabel* lPointField_;
    TExEdit* edValue_;
    QComboBox* cbDataType_;
    QCheckBox* cbDisableOwner_;
};

class TfmGetPoisitionDlg : public TfmSourceConditionDlg {
public:
    TfmGetPoisitionDlg(const TCheckSubject& subject, TValueSourceVariant variant, QWidget* parent = nullptr);

    void LoadParams(const TGetPositionParams& params, TComponent* component);
    void SaveParams(TGetPositionParams& params);

    QRadioButton& rbSrc_Var() { return *rbSrcVar_; }
    QRadioButton& rbSrc_Point() { return *rbSrcPoint_; }
    QRadioButton& rbSrc_Empty() { return *rbSrcEmpty_; }
    QCheckBox& cbUseIntMask() { return *cbUseIntMask_; }
    TExEdit& edIntMask() { return *edIntMask_; }
    QCheckBox& cbDisableOwner() { return *cbDisableOwner_; }

protected:
    bool Validate() override;
    void UpdateControls() override;
    QWidget* FieldWidget(TCheckField field) override;

private:
    TPositionInput Input();

    TValueSourceVariant variant_;
    bool hasOption_ = true;
    std::optional<TBasicType> elementType_;
    TSchemeDataSourceKind srcKind_ = TSchemeDataSourceKind::skPoint;
    QRadioButton* rbSrcVar_;
    QRadioButton* rbSrcPoint_;
    QRadioButton* rbSrcEmpty_;
    QLabel* lPointField_;
    QCheckBox* cbUseIntMask_;
    QLabel* lIntMask_;
    TExEdit* edIntMask_;
    QCheckBox* cbDisableOwner_;
};

class TfmSendElementValueDlg : public TfmCustomConditionDlg {
public:
    TfmSendElementValueDlg(const TCheckSubject& subject, QWidget* parent = nullptr);

    void LoadParams(const TElementValueParamsRec& params, TComponent* component);
    void SaveParams(TElementValueParamsRec& params);

    QComboBox& cbSrcDataTypes() { return *cbSrcDataTypes_; }
    TExEdit& edSrcValue() { return *edSrcValue_; }
    QRadioButton& rbDst_Empty() { return *rbDstEmpty_; }
    QRadioButton& rbDst_Point() { return *rbDstPoint_; }
    QRadioButton& rbDst_Var() { return *rbDstVar_; }
    TExEdit& edDstPointId() { return *edDstPointId_; }
    QPushButton& btSelectDstPointId() { return *btSelectDstPointId_; }
    QComboBox& cbDstVars() { return *cbDstVars_; }
    QComboBox& cbSetKinds() { return *cbSetKinds_; }
    QCheckBox& cbDisableOwner() { return *cbDisableOwner_; }
    QCheckBox& cbStopOnError() { return *cbStopOnError_; }

protected:
    bool Validate() override;
    void UpdateControls() override;
    bool GetSrcPointId(std::int32_t& pointId) override;
    void ShowPointId(std::int32_t pointId, QLineEdit* control) override;
    QWidget* FieldWidget(TCheckField field) override;

private:
    TElementValueInput Input();
    void btSelectDstPointIdClick();

    TSchemeDataDestKind dstKind_ = TSchemeDataSourceKind::skPoint;
    TBasicType elementType_ = TBasicType::None;
    QComboBox* cbSrcDataTypes_;
    TExEdit* edSrcValue_;
    QRadioButton* rbDstEmpty_;
    QRadioButton* rbDstPoint_;
    QRadioButton* rbDstVar_;
    TExEdit* edDstPointId_;
    QPushButton* btSelectDstPointId_;
    QComboBox* cbDstVars_;
    QComboBox* cbSetKinds_;
    QCheckBox* cbDisableOwner_;
    QCheckBox* cbStopOnError_;
};

bool ExecuteEnabledConditionDlg(TGetStateParams& params, TComponent* component);
bool ExecuteDownConditionDlg(TGetStateParams& params, TComponent* component);
bool ExecuteCheckedConditionDlg(TGetStateParams& params, TComponent* component);
bool ExecutePlayConditionDlg(TGetStateParams& params, TComponent* component);
bool ExecuteExecConditionDlg(TGetStateParams& params, TComponent* component);
// 0x80000 selects the maximum, any other value the minimum; it only chooses the caption.
bool ExecuteMinMaxDlg(TGetMinMaxParams& params, TComponent* component, std::uint64_t selector);
bool ExecuteAnimationValueDlg(TGetPositionParams& params, TComponent* component);
bool ExecutePositionDlg(TGetPositionParams& params, TComponent* component);
bool ExecuteViewValueDlg(TGetPositionParams& params, TComponent* component);
bool ExecuteSendPositionDlg(TElementValueParamsRec& params, TComponent* component);
bool ExecuteSendCheckValueDlg(TElementValueParamsRec& params, TComponent* component);
bool ExecuteSendUncheckValueDlg(TElementValueParamsRec& params, TComponent* component);

}  // namespace velmora
