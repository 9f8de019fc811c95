// The dialog that picks what a diagram element refers to: a variable, a constant, a block instance, a function, a
// function block or a label, from a tree grouped by where each is declared. It returns the choice and changes nothing.
#pragma once

#include <QTreeWidget>
#include <string>
#include <string_view>

#include "desktop/common/dialogs/browse_dialog.h"
#include "desktop/iec/model/language/enumerations.h"

namespace velmora {

class TProgram;
class TCustomUnitContainer;
class TFbdContainer;
class TConstList;
class TVarList;

// The codes of the tree's nodes: a group and the entries below it.
enum class SelectNode : int {
    GlobalVars = 1,
    GlobalVar = 2,
    InVars = 3,
    InVar = 4,
    OutVars = 5,
    OutVar = 6,
    LocalVars = 7,
    LocalVar = 8,
    EmbeddedConsts = 10,
    EmbeddedConst = 11,
    GlobalConsts = 12,
    GlobalConst = 13,
    LocalConsts = 14,
    LocalConst = 15,
    GlobalInstances = 20,
    GlobalInstance = 21,
    LocalInstances = 22,
    LocalInstance = 23,
    FunctionGroup = 30,
    Function = 31,
    BlockGroup = 35,
    Block = 36,
    LabelGroup = 40,
    Label = 41,
};

enum class SelectKind { Variable, Constant, BlockInstance, Function, Block, Label };

// Adds the group and its entries, sorted; nothing for a missing list or, unless `always`, an empty one.
QTreeWidgetItem* AddConstGroup(QTreeWidget& tree, SelectNode group, const TConstList* list, bool always);
SelectNode NodeCode(const QTreeWidgetItem* node);

class TfmSelectObjectDlg : public TCustomBrowseDialog2 {
public:
    explicit TfmSelectObjectDlg(SelectKind kind, QWidget* parent = nullptr);

    void FillVariables(TProgram* program, TCustomUnitContainer* unit, bool instances);
    void FillConstants(TProgram* program, TCustomUnitContainer* unit);
    void FillUnits(TProgram* program, bool blocks);
    void FillLabels(TFbdContainer& diagram);
    // By class for declarations, by the last node of equal text for the rest.
    void Preselect(std::string_view name, int declarationClass);

    QTreeWidget& tvObjects() { return *tree_; }
    SelectKind Kind() const { return kind_; }
    bool IsChosen(const QTreeWidgetItem* node) const;
    void ChooseNode(QTreeWidgetItem* node);
    // The chosen name and the class of its group; false when no entry is selected.
    bool Result(std::string& name, int& declarationClass) const;
    void Confirm();

private:
    void FollowSelection();
    QTreeWidgetItem* AddVarGroup(SelectNode group, const TVarList* list, bool instances);

    SelectKind kind_;
    QTreeWidget* tree_;
};

bool SelectVarDlg(TProgram* program, TCustomUnitContainer* unit, std::string& name, TVarClass& varClass);
bool SelectConstDlg(TProgram* program, TCustomUnitContainer* unit, std::string& name, TConstClass& constClass);
bool SelectBlockVarDlg(TProgram* program, TCustomUnitContainer* unit, std::string& name, TVarClass& varClass);
bool SelectFunctionDlg(TProgram* program, std::string& name);
bool SelectBlockDlg(TProgram* program, std::string& name);
bool SelectLabelDlg(TFbdContainer& diagram, std::string& name);

}  // namespace velmora
