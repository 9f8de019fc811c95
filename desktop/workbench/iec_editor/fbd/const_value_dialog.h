// The dialog of a constant element: bind it to a declared constant, or give it a type and a literal value, integers
// written in the base the engineer chooses. Arrow keys step the value.
#pragma once

#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QTreeWidget>
#include <string>
#include <string_view>

#include "desktop/common/commands/find_options.h"
#include "desktop/common/dialogs/browse_dialog.h"
#include "desktop/iec/model/language/enumerations.h"
#include "desktop/iec/model/language/type_numbers.h"
#include "desktop/iec/model/values/typed_value.h"
#include "platform/ui/actions.h"

namespace velmora {

class TProgram;
class TCustomUnitContainer;
class TIecNamedConstElement;

class TfmConstValueDlg : public TCustomBrowseDialog {
public:
    explicit TfmConstValueDlg(QWidget* parent = nullptr);

    void Open(const TIecNamedConstElement& element, TProgram* program, TCustomUnitContainer* unit, bool viewOnly);
    // What OK writes into the element.
    void Apply(TIecNamedConstElement& element) const;

    bool Named() const { return named_; }
    void SetNamed(bool named);
    IecTypeNo TypeNo() const { return typeNo_; }
    TCalcBase CalcBase() const { return base_; }
    const TIecValue& Value() const { return value_; }
    const std::string& ConstName() const { return constName_; }
    TConstClass ConstClass() const { return constClass_; }
    // The type chosen in the combo, as a change of the user's.
    void ChooseType(IecTypeNo typeNo);
    void ChooseBase(TCalcBase base);
    // +1 up, -1 down.
    void Step(int direction);
    // False, with the message shown, when the value will not read.
    bool Confirm();
    bool CanConfirm() const;
    bool CanFind() const;
    // From the selected node on, by the find options' direction; a node found becomes the selected one.
    bool FindText(std::string_view text, TFindOptions options);

    QTreeWidget& tvObjects() { return *tree_; }
    QLineEdit& Edit1() { return *edit_; }
    QComboBox& cbDataType() { return *types_; }
    QRadioButton& BaseButton(TCalcBase base) { return *bases_[static_cast<int>(base)]; }
    QRadioButton& UnnamedButton() { return *unnamedRadio_; }
    Action& aNamed() { return *named_action_; }
    Action& aNonamed() { return *unnamed_action_; }
    Action& aOk() { return *ok_; }
    Action& aFind() { return *find_; }
    Action& aFindAgain() { return *findAgain_; }
    Action& aFindAgainBack() { return *findBack_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool SelectedIsConst() const;
    void LoadSelected();
    void ShowValue();
    void UpdateState();
    // The edit's text read for the type in the base; false with the reader's message.
    bool ReadValue(TCalcBase base, TIecValue& value, std::string& error) const;

    TProgram* program_ = nullptr;
    TCustomUnitContainer* unit_ = nullptr;
    bool named_ = false;
    std::string constName_;
    TConstClass constClass_ = ccNone;
    IecTypeNo typeNo_ = kNoType;
    TIecValue value_{};
    TCalcBase base_ = cbDec;
    bool changingBase_ = false;
    bool settingType_ = false;
    QTreeWidget* tree_;
    QLineEdit* edit_;
    QSpinBox* upDown_;
    QComboBox* types_;
    QRadioButton* namedRadio_;
    QRadioButton* unnamedRadio_;
    QRadioButton* bases_[4];
    Action* named_action_;
    Action* unnamed_action_;
    Action* ok_;
    Action* find_;
    Action* findAgain_;
    Action* findBack_;
};

bool EditNamedConstValueDlg(TIecNamedConstElement& element, TProgram* program, TCustomUnitContainer* unit,
                            bool viewOnly);

}  // namespace velmora
