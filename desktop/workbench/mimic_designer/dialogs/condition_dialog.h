// The base of the send and condition dialogs: the data-source group with its point field and variable lists, the
// status-bit list with its menu, OK and Cancel, and the check that OK runs: an error is shown and its field takes the
// focus; findings are offered in one question whose Yes closes the dialog. The check-list helpers are shared with
// the animation dialog.
#pragma once

#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "desktop/common/forms/base_forms.h"
#include "desktop/common/forms/text_editors.h"
#include "desktop/workbench/mimic_designer/dialogs/condition_checks.h"

namespace velmora {

// One checkable item per bit; item i is bits[i].
void FillStatusCheckList(QListWidget& list, const std::array<std::uint32_t, 32>& bits, int count);
// Item i is checked when it shares a bit with the mask; the first checked item, else item 0, is current.
void SetCheckedMask(QListWidget& list, std::uint32_t mask, const std::array<std::uint32_t, 32>& bits, int count);
std::uint32_t GetCheckedMask(const QListWidget& list, const std::array<std::uint32_t, 32>& bits);
// "Отметить все", "Сбросить все" and "Обратить отмеченное" as the list's context menu.
void AttachStatusPopup(QListWidget& list, QMenu& menu);
// The fields offered for selection, or all of them; each item carries its field number.
void FillPointFieldList(QComboBox& list, bool selectable);
// The number stored with the current item; 0 without one.
std::int32_t ComboNumber(const QComboBox& list);
bool SelectComboNumber(QComboBox& list, std::int32_t number);
void FillComboNames(QComboBox& list, const std::vector<std::string>& names);
// An edit or combo box takes the window colour when enabled and the form's when not.
void EnableControl(QWidget& control, bool enabled);
std::string ComboText(const QComboBox& combo);
// The text put in without a change signal.
void SetComboText(QComboBox& combo, std::string_view text);
// The " Приемник данных " group of the dialogs that send a value: none, a point with its "...", a variable.
QGroupBox* NewDestinationGroup(QRadioButton& none, QRadioButton& point, QLineEdit& pointEdit, QPushButton& choose,
                               QRadioButton& var, QComboBox& vars);

// The edited object's wording in the warning question: "Действие " for actions, and the kind's display name.
struct TCheckSubject {
    std::string prefix;
    std::string name;
};

class TfmCustomConditionDlg : public TExtendedDlgForm {
public:
    explicit TfmCustomConditionDlg(const TCheckSubject& subject, QWidget* parent = nullptr);

    QListWidget& clbStatuses() { return *clbStatuses_; }
    QPushButton& btOk() { return *btOk_; }
    QPushButton& btCancel() { return *btCancel_; }
    QGroupBox& gbSource() { return *gbSource_; }
    QPushButton& btSelectSrcPointId() { return *btSelectSrcPointId_; }
    QComboBox& cbSrcPointFields() { return *cbSrcPointFields_; }
    QComboBox& cbSrcVars() { return *cbSrcVars_; }
    QMenu& StatusesPopup() { return *statusesPopup_; }
    TConditionChecker& Checker() { return checker_; }

    // What OK does: the check, then the error, the question or the close.
    void btOkClick();

protected:
    virtual bool Validate() { return true; }
    virtual void UpdateControls() {}
    virtual bool GetSrcPointId(std::int32_t& pointId) {
        pointId = 0;
        return true;
    }
    virtual bool SelectPoint(std::int32_t& pointId);
    virtual void ShowPointId(std::int32_t pointId, QLineEdit* control);
    // The widget that an error's field names.
    virtual QWidget* FieldWidget(TCheckField field);

    // The point that the edit names; 0 and true when it is empty.
    bool PointIdOf(const TExEdit& edit, std::int32_t& pointId);
    // A destination's point and variable shown, its "..." as high as the point's edit and the variables offered.
    void ShowDestination(std::int32_t pointId, std::string_view varName, TExEdit& pointEdit, QPushButton& choose,
                         QComboBox& vars);
    // The "..." of a destination's point: the chooser, started at the point that the edit names.
    void ChooseDestinationPoint(TExEdit& pointEdit);

    void SetStatusBits(std::uint32_t mask);
    const std::array<std::uint32_t, 32>& StatusBits() const { return statusBits_; }
    int StatusCount() const { return statusCount_; }
    // The derived dialog lays its groups, the source group among them, out in the body above the buttons.
    QWidget& Body() { return *body_; }

private:
    void btSelectSrcPointIdClick();

    TCheckSubject subject_;
    TConditionChecker checker_;
    std::array<std::uint32_t, 32> statusBits_{};
    int statusCount_ = 0;
    QListWidget* clbStatuses_;
    QPushButton* btOk_;
    QPushButton* btCancel_;
    QGroupBox* gbSource_;
    QPushButton* btSelectSrcPointId_;
    QComboBox* cbSrcPointFields_;
    QComboBox* cbSrcVars_;
    QMenu* statusesPopup_;
    QWidget* body_;
};

}  // namespace velmora
