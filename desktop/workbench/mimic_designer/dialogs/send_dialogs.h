// The dialogs of the send-value and send-status actions: a source (none, a point and its field, a variable and its
// field, a constant, an input field of the scheme), a destination (none, a point, a variable), the kind of setting
// and the options. They edit the action's flat parameter record and write it only after OK.
#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QRadioButton>

#include "desktop/common/forms/text_editors.h"
#include "desktop/mimic/actions/exec_items.h"
#include "desktop/workbench/mimic_designer/dialogs/condition_dialog.h"

namespace velmora {

class TComponent;

class TfmSendValueStatusDlg : public TfmCustomConditionDlg {
public:
    TfmSendValueStatusDlg(bool sendValue, QWidget* parent = nullptr);

    // The component whose action is edited finds the design scheme.
    virtual void LoadParams(const TSendActionParamsRec& params, TComponent* component);
    virtual void SaveParams(TSendActionParamsRec& params);

    QRadioButton& rbSrc_Empty() { return *rbSrcEmpty_; }
    QRadioButton& rbSrc_Point() { return *rbSrcPoint_; }
    QRadioButton& rbSrc_Var() { return *rbSrcVar_; }
    QRadioButton& rbSrc_Const() { return *rbSrcConst_; }
    TExEdit& edSrcPointId() { return *edSrcPointId_; }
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
    // What the dialog's own controls add to the check's input.
    virtual void FillInput(TSendActionInput& input);
    void SetSrcKind(TSchemeDataSourceKind kind);
    // Rows of the source group below the variable's point field, for the derived dialog's own sources.
    QGridLayout& SourceRows() { return *sourceRows_; }
    QGridLayout& AdditionalRows() { return *additionalRows_; }

    bool sendValue_;
    std::int32_t fSrcType_ = 0;
    TSchemeDataSourceKind fSrcKind_ = TSchemeDataSourceKind::skConst;
    std::int32_t fDstType_ = 0;
    TSchemeDataDestKind fDstKind_ = TSchemeDataSourceKind::skPoint;

private:
    void SetDstKind(TSchemeDataDestKind kind);
    void btSelectDstPointIdClick();

    QRadioButton* rbSrcEmpty_;
    QRadioButton* rbSrcPoint_;
    QRadioButton* rbSrcVar_;
    QRadioButton* rbSrcConst_;
    TExEdit* edSrcPointId_;
    QLabel* lPointField_;
    QRadioButton* rbDstEmpty_;
    QRadioButton* rbDstPoint_;
    QRadioButton* rbDstVar_;
    TExEdit* edDstPointId_;
    QPushButton* btSelectDstPointId_;
    QComboBox* cbDstVars_;
    QLabel* lSetKind_;
    QComboBox* cbSetKinds_;
    QCheckBox* cbDisableOwner_;
    QCheckBox* cbStopOnError_;
    QGridLayout* sourceRows_;
    QGridLayout* additionalRows_;
};

class TfmSendValueDlg : public TfmSendValueStatusDlg {
public:
    explicit TfmSendValueDlg(QWidget* parent = nullptr);

    void LoadParams(const TSendActionParamsRec& params, TComponent* component) override;
    void SaveParams(TSendActionParamsRec& params) override;

    TExEdit& edSrcValue() { return *edSrcValue_; }
    QComboBox& cbSrcDataTypes() { return *cbSrcDataTypes_; }
    QRadioButton& rbSrc_Edit() { return *rbSrcEdit_; }
    QComboBox& cbSrcEdits() { return *cbSrcEdits_; }

protected:
    void UpdateControls() override;
    QWidget* FieldWidget(TCheckField field) override;
    void FillInput(TSendActionInput& input) override;

private:
    void cbSrcDataTypesClick();

    TExEdit* edSrcValue_;
    QLabel* lSrcValue_;
    QComboBox* cbSrcDataTypes_;
    QRadioButton* rbSrcEdit_;
    QComboBox* cbSrcEdits_;
};

class TfmSendStatusDlg : public TfmSendValueStatusDlg {
public:
    explicit TfmSendStatusDlg(QWidget* parent = nullptr);

    void LoadParams(const TSendActionParamsRec& params, TComponent* component) override;
    void SaveParams(TSendActionParamsRec& params) override;

    QCheckBox& cbDisableOwnerOnStatControl() { return *cbDisableOwnerOnStatControl_; }

protected:
    void UpdateControls() override;
    void FillInput(TSendActionInput& input) override;

private:
    QCheckBox* cbDisableOwnerOnStatControl_;
};

bool ExecuteSendValueDlg(TSendActionParamsRec& params, TComponent* component);
bool ExecuteSendStatusDlg(TSendActionParamsRec& params, TComponent* component);

}  // namespace velmora
