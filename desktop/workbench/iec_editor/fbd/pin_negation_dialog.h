// The dialog that chooses which inputs and outputs of a call are negated: one page for each, a row per parameter with
// its handling before and after. Only Boolean and integer pins without an edge test can be negated.
#pragma once

#include <QTabWidget>
#include <QTreeWidget>
#include <cstdint>
#include <string>

#include "desktop/common/forms/base_forms.h"
#include "desktop/iec/model/language/enumerations.h"

class QLabel;

namespace velmora {

class TCustomUnitTemplate;
class TCustomVar;
class TProgram;

class TfmArgumentsExtDataDlg : public TExtendedDlgForm {
public:
    explicit TfmArgumentsExtDataDlg(QWidget* parent = nullptr);

    void Open(const TCustomUnitTemplate* unitTemplate, TProgram* program, bool inputsFirst, std::uint32_t outputs,
              std::uint32_t inputs);
    std::uint32_t InputMask() const { return masks_[0]; }
    std::uint32_t OutputMask() const { return masks_[1]; }
    // Toggles the row's bit when its pin can be negated.
    void Toggle(bool inputs, int row);
    bool CanInvert(bool inputs, int row) const;

    QLabel& L_Prompt() { return *prompt_; }
    QTabWidget& Pages() { return *pages_; }
    QTreeWidget& Grid(bool inputs) { return *grids_[inputs ? 0 : 1]; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FillRow(bool inputs, int row);
    const TCustomVar* Parameter(bool inputs, int row) const;

    const TCustomUnitTemplate* template_ = nullptr;
    TProgram* program_ = nullptr;
    std::uint32_t masks_[2] = {0, 0};
    QLabel* prompt_;
    QTabWidget* pages_;
    QTreeWidget* grids_[2];
};

// The handling of a pin after the negation: none and NOT swap, the edge tests stay.
TPinParam NegatedPinParam(TPinParam param, bool negated);
// Boolean and integer pins whose handling is none or NOT.
bool IsInvertiblePin(const TCustomVar& parameter, const TProgram* program);

bool EditPinNegationDlg(const TCustomUnitTemplate* unitTemplate, TProgram* program, bool inputsFirst,
                        std::uint32_t& outputs, std::uint32_t& inputs);

}  // namespace velmora
