// The properties of one function or function block of a program: its name, its inputs and outputs with their types,
// initial values and pin processing, its face on a diagram and its description. The dialog edits a copy of the
// unit's template, which goes back to the caller's template only on OK.
#pragma once

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <functional>
#include <string>

#include "desktop/common/forms/base_forms.h"
#include "desktop/iec/model/language/identifiers.h"
#include "desktop/iec/model/units/program.h"

namespace velmora {

class ControlHost;
class TGridView;

class TfmUnitParamsDlg : public TExtendedDlgForm {
public:
    TfmUnitParamsDlg(TCustomUnitTemplate* unitTemplate, TCustomUnitContainer* unit, TCustomUnitContainer* program,
                     bool readOnly);
    ~TfmUnitParamsDlg() override;

    TCustomUnitTemplate* Copy() const { return copy_.Get(); }
    bool ReadOnly() const { return readOnly_; }
    QLineEdit& NameEdit() const { return *name_; }
    QPlainTextEdit& Description() const { return *description_; }
    QTabWidget& Pages() const { return *pages_; }
    QAction& OkAction() const { return *ok_; }
    QAction& CancelAction() const { return *cancel_; }

    // One list of variables: 0 the inputs, 1 the outputs.
    TGridView& Grid(int list) const;
    std::string CellText(int list, int column, int row) const;
    // An edit of a cell as the grid stores it; false when it was refused, after the message.
    bool SetCellText(int list, int column, int row, const std::string& text);
    std::vector<std::string> PickList(int list, int column, int row) const;
    bool PinProcessingAllowed(int list, int row) const;
    void AddVar(int list);
    void DeleteVar(int list, bool ask = true);
    void DeleteAllVars(int list, bool ask = true);
    void MoveVar(int list, bool down);
    QAction& ListAction(int list, std::string_view command) const;  // "Add", "Delete", "DeleteAll", "Up", "Down"
    void UpdateActions();
    int FaceWidth() const;
    void ChangeFaceWidth(int delta);
    // The check of OK: true when the dialog may close.
    bool AcceptName();

    // Block, body and title rows of the preview, in the preview's pixels.
    QRect BlockRect() const { return block_; }

private:
    struct ListWidgets;

    TVarList& List(int list) const { return list == 0 ? copy_->Inputs() : copy_->Outputs(); }
    bool IsFunction() const;
    bool Editable() const { return copy_.Get() != nullptr && !readOnly_; }
    void BuildVarPage(int list);
    void BuildFacePage();
    void Recompute();
    void PaintSample(QWidget& box);
    TNameFault CheckVarNameAt(int list, int row, const std::string& name) const;
    bool SetInitValue(TCustomVar& variable, const std::string& text);
    void RefreshGrid(int list);

    Owned<TCustomUnitTemplate> copy_;
    TCustomUnitContainer* unit_;
    TCustomUnitContainer* program_;
    bool readOnly_;
    QLineEdit* name_;
    QLineEdit* kind_;
    QTabWidget* pages_;
    QPlainTextEdit* description_;
    QWidget* sample_ = nullptr;
    QCheckBox* showNames_ = nullptr;
    QAction* ok_;
    QAction* cancel_;
    QAction* widthDec_ = nullptr;
    // The face's other commands: wider, colour, font and the names of the pins; none while read-only.
    std::vector<QAction*> faceActions_;
    std::unique_ptr<ListWidgets> lists_[2];
    QRect block_;
};

// The dialog of an array variable's initial values, which the debugger's watch frames bring; without it the ellipsis
// button of an array cell does nothing. True when the values were changed.
using TArrayValuesDialog = std::function<bool(TCustomVar& variable, const TDataType& arrayType)>;
void SetArrayValuesDialog(TArrayValuesDialog dialog);

// True on OK. The caller sends the notifications of the change.
bool ShowUnitParamsDlg(TCustomUnitTemplate* unitTemplate, TCustomUnitContainer* unit, TCustomUnitContainer* program,
                       bool descriptionPage, bool readOnly);

}  // namespace velmora
