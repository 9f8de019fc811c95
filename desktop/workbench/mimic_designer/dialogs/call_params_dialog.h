// The dialog of the actions that switch to, or show, another scheme: the scheme called, and for the two that show
// it the window's caption and one call parameter per input variable of the called scheme, which binds the input to
// a point, a variable of the calling scheme or a constant.
#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

#include "desktop/common/forms/base_forms.h"
#include "desktop/common/forms/text_editors.h"
#include "desktop/mimic/actions/scheme_actions.h"
#include "desktop/workbench/mimic_designer/dialogs/call_params.h"

namespace velmora {

class ControlHost;
class TComponent;
class TDesignScheme;
class TGridView;

class TfmSchemeCallParamsDlg : public TExtendedDlgForm {
public:
    enum class TMode { Goto = 1, Popup = 2, Modal = 3 };

    TfmSchemeCallParamsDlg(TMode mode, QWidget* parent = nullptr);
    ~TfmSchemeCallParamsDlg() override;

    // Throw when the owner has no design scheme above it, or when the called scheme cannot be read.
    void InitGotoScheme(TComponent* owner, TVelGotoSchemeExecItem& item);
    void InitShowScheme(TComponent* owner, TVelShowSchemeExecItem& item);
    void ApplyGotoScheme(TVelSchemeExecItem& item);
    void ApplyShowScheme(TVelShowSchemeExecItem& item);

    QLabel& L_UsingScheme() { return *lUsingScheme_; }
    QComboBox& cbUsingScheme() { return *cbUsingScheme_; }
    TGridView& gvParams() { return *grid_; }
    QCheckBox& cbDisableOwner() { return *cbDisableOwner_; }
    QCheckBox& cbStopExec() { return *cbStopExec_; }
    QRadioButton& rbCaption_SchemeName() { return *rbCaptionSchemeName_; }
    QRadioButton& rbCaption_Custom() { return *rbCaptionCustom_; }
    TExEdit& edUsingSchemeCaption() { return *edCaption_; }
    QPushButton& btOk() { return *btOk_; }
    QPushButton& btCancel() { return *btCancel_; }
    TShowSchemeParameters& CallParams() { return working_; }
    TCustomScheme* CalledScheme() const { return called_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildGrid();
    void InitCommon(TComponent* owner, TVelSchemeExecItem& item);
    // The scheme of that id: the one an open window edits, else read from the project.
    TCustomScheme* FindCalledScheme(std::int32_t schemeId, Owned<TDesignScheme>& owned);
    void SetCalledScheme(TCustomScheme* scheme, Owned<TDesignScheme> owned);
    void SelectCalledScheme();
    void cbUsingSchemeChange();
    std::int32_t SelectedSchemeId() const;
    TCallParamsContext Context() const;
    void BindGrid();
    void CommitCell(int col, int row, const std::string& text);
    void ChoosePoint(int row);
    void OkClick();

    TMode mode_;
    bool changeTied_ = false;
    TDesignScheme* parent_ = nullptr;
    TCustomScheme* called_ = nullptr;
    Owned<TDesignScheme> ownedCalled_;  // a called scheme read for the dialog, not one of an open window
    TShowSchemeParameters working_;
    TShowSchemeParameters base_;
    TGridView* grid_;
    ControlHost* host_;
    QLabel* lUsingScheme_;
    QComboBox* cbUsingScheme_;
    QCheckBox* cbDisableOwner_;
    QCheckBox* cbStopExec_;
    QRadioButton* rbCaptionSchemeName_;
    QRadioButton* rbCaptionCustom_;
    TExEdit* edCaption_;
    QPushButton* btOk_;
    QPushButton* btCancel_;
};

bool ExecuteGotoSchemeDlg(TComponent* owner, TVelGotoSchemeExecItem& item);
bool ExecuteShowSchemePopupDlg(TComponent* owner, TVelShowSchemePopupExecItem& item);
bool ExecuteShowSchemeModalDlg(TComponent* owner, TVelShowSchemeModalExecItem& item);

}  // namespace velmora
