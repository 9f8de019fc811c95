// The variable and constant list: the embedded constants, the program's global variables and constants, and the
// inputs, outputs, locals and local constants of the function or block being edited, as one tree whose cells edit the
// name, type, initial value, extra processing of a pin and the binding to a point. Every change is announced to the
// other views with a change record. The list also copies, pastes, duplicates, exports and imports declarations, takes
// points dropped from the project tree, is dragged from onto diagrams and texts, and finds and replaces names.
#pragma once

#include <QPoint>
#include <QToolBar>
#include <QTreeWidget>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "desktop/common/commands/common_action_target.h"
#include "desktop/common/commands/find_options.h"
#include "desktop/iec/model/editing/notifications.h"
#include "desktop/iec/model/units/program.h"
#include "desktop/workbench/iec_editor/declarations/model/declaration_transfer.h"
#include "desktop/workbench/iec_editor/declarations/program_watcher.h"
#include "desktop/workbench/iec_editor/window/program_item.h"
#include "desktop/workbench/iec_editor/window/target_interfaces.h"

class QDropEvent;
class QHelpEvent;

namespace velmora {

class TFindReplace;
class TTreeEditDelegate;
struct TUnitChangeRecord;

class TfrUnitVarLists : public QWidget,
                        public TObject,
                        public IDataTreeDragObject,
                        public IIecMoveObjectTarget,
                        public IIecVarConstTarget,
                        public ICommonActionTarget {
public:
    // The kinds of rows; a function's rows are 10 to 20, a block's 30 to 39.
    enum class RowKind : int {
        None = 0,
        Program = 1,
        GlobalVars = 2,
        GlobalVar = 4,
        GlobalConsts = 5,
        GlobalConst = 6,
        Function = 10,
        FnInputs = 11,
        FnInput = 12,
        FnOutputs = 13,
        FnResult = 14,
        FnOutput = 15,
        FnLocals = 16,
        FnLocal = 18,
        FnConsts = 19,
        FnConst = 20,
        Block = 30,
        BlInputs = 31,
        BlInput = 32,
        BlOutputs = 33,
        BlOutput = 34,
        BlLocals = 35,
        BlLocal = 37,
        BlConsts = 38,
        BlConst = 39,
        EmbeddedRoot = 50,
        Embedded = 51,
    };
    enum Column : int {
        NameColumn = 0,
        TypeColumn,
        ValueColumn,
        PinColumn,
        RetainColumn,
        PointColumn,
        FieldColumn,
        AccessColumn,
        ColumnCount
    };
    static constexpr int kMoveTag = 2;
    static constexpr int kMaxPins = 32;

    explicit TfrUnitVarLists(QWidget* parent = nullptr);
    ~TfrUnitVarLists() override;

    // Set by the host: the program item (the project, its points) and the command the list leaves to it (Save).
    std::function<void(TfrUnitVarLists& sender, TCommonActionType command)> OnExecuteCommand;
    std::function<IIecProgramItem*(TfrUnitVarLists& sender)> OnGetProgramItem;

    void SetProgram(TProgram* program);
    TProgram* Program() const { return program_; }
    void SetUnit(TCustomUnitContainer* unit);
    TCustomUnitContainer* GetUnit() const { return unit_; }
    void SetReadOnly(bool readOnly);
    bool ReadOnly() const { return readOnly_; }
    QTreeWidget& Tree() const { return *tree_; }
    QToolBar& Toolbar() const { return *toolbar_; }
    TFindReplace& FindReplace() const { return *findReplace_; }

    static RowKind KindOf(const QTreeWidgetItem* row);
    static TObject* ObjectOf(const QTreeWidgetItem* row);
    QTreeWidgetItem* RowOf(const TObject* object) const;
    QTreeWidgetItem* FocusedRow() const { return tree_->currentItem(); }
    void Focus(QTreeWidgetItem* row, int column = 0);
    // Repaints the texts of every row.
    void RefreshTexts();

    // A text typed into a cell of the row, as the in-place editor applies it: false when it was refused, after the
    // message, or when nothing changed.
    bool ApplyCellText(QTreeWidgetItem& row, int column, std::string_view text);
    // What the cell editor offers, and how: a button kind (0 none, 1 list, 2 ellipsis) and an edit mode (0 closed,
    // 1 chosen only, 2 typed).
    std::pair<int, int> CellMode(const QTreeWidgetItem& row, int column) const;
    std::vector<std::string> CellChoices(const QTreeWidgetItem& row, int column) const;
    // The ellipsis button: the array's values or the point chooser; the new text of the cell, if any.
    std::optional<std::string> CellButton(QTreeWidgetItem& row, int column);

    // The commands, also for tests.
    TCustomDeclaration* NewItem(bool constant, TNewDataObjectType objectType);
    void Delete(bool ask = true);
    void DeleteAll();
    void Copy(bool forCut = false);
    void Cut();
    void Paste();
    void Duplicate();
    void Export();
    void Import();
    // Pastes a transfer text of variables or constants at the focused row.
    void PasteText(std::string_view text, bool constants);
    // The transfer text of the items.
    std::string TransferText(const std::vector<TCustomDeclaration*>& items, bool constants, bool skipUnknown = false);
    bool FindRow(std::string_view text, TFindOptions options);
    // The replace step of one row: the error text, or nothing when it was replaced or did not match.
    std::string ReplaceInRow(QTreeWidgetItem& row, std::string_view findText, std::string_view replaceText,
                             TFindOptions options);
    // A point of the project tree over a row: whether the row takes it, and taking it.
    bool CanDropPoint(const QTreeWidgetItem* row) const;
    void DropPoint(QTreeWidgetItem& row, std::int32_t pointId, std::string_view pointName, std::int32_t dataType);

    void UnitNotification(TObject* sender, TObject* object, int code, const std::any& argument);

    // IDataTreeDragObject: the declaration under the last left press; none while read-only.
    TObject* DraggedObject() override;
    // IIecMoveObjectTarget
    void MoveObject(bool down) override;
    bool CanMoveObject(bool down) override;
    bool HandlesTag(int tag) override;
    // IIecVarConstTarget
    void NewConst(TNewDataObjectType objectType) override;
    void NewVar(TNewDataObjectType objectType) override;
    bool CanNewConst(TNewDataObjectType objectType) override;
    bool CanNewVar(TNewDataObjectType objectType) override;
    // ICommonActionTarget
    bool IsActive() override;
    bool CanExecuteCommand(TCommonActionType command) override;
    void ExecuteCommand(TCommonActionType command) override;
    bool HandlesCommand(TCommonActionType command) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    IIecProgramItem* ProgramItem() const {
        return OnGetProgramItem ? OnGetProgramItem(const_cast<TfrUnitVarLists&>(*this)) : nullptr;
    }
    TTransferOrigin Origin();
    QTreeWidgetItem* AddRow(QTreeWidgetItem* parent, RowKind kind, TObject* object);
    void FillRow(QTreeWidgetItem& row) const;
    void RebuildProgramPart();
    void RebuildUnitPart();
    void BuildEmbedded(bool present);
    void Clear();
    QTreeWidgetItem* SectionRow(RowKind sectionKind) const;
    QTreeWidgetItem* SectionOf(QTreeWidgetItem* row) const;
    // The owner of the row's declarations: the program for the global ones, the unit otherwise.
    TCustomUnitContainer* ScopeOf(const QTreeWidgetItem* row) const;
    TCustomUnitTemplate* TemplateOf(const QTreeWidgetItem* row) const;
    void SendRecord(const QTreeWidgetItem* row, const TUnitChangeRecord& record);
    void SendInterfaceChanged();
    // A rename also reaches the stored diagrams of the program, which the pages that are not open would compile from.
    void RenameInStoredDiagrams(const TCustomDeclaration& item, std::string_view oldName);
    bool BindingAllowed(const QTreeWidgetItem& row) const;
    void ApplyBindingDefaults(TCustomDeclaration& item, IIecProgramItem* programItem);
    std::string PointText(const TCustomDeclaration& item) const;
    // The model holds items that the part shows no rows for, or the other way round.
    bool PartOutOfDate(const QTreeWidgetItem* part) const;
    bool PinsFull(RowKind sectionKind) const;
    bool ClipboardHolds(bool constants) const;
    std::vector<TCustomDeclaration*> PasteAt(std::string_view text, bool constants);
    // A new item at the end of a section, named after the base (the class's own when empty) and focused.
    TCustomDeclaration& AddItem(QTreeWidgetItem& section, std::string_view base, IecTypeNo typeNo, std::int32_t pointId,
                                bool bindingDefaults);
    void DeleteRowItem(QTreeWidgetItem& row);
    void ShowPopup(const QPoint& at);
    void ShowCellHint(const QHelpEvent& event);
    void FocusChanged(QTreeWidgetItem* current, QTreeWidgetItem* previous);
    void Locate(std::uint8_t declarationClass, std::string_view name, bool constant);
    bool ApplyName(QTreeWidgetItem& row, TCustomDeclaration& item, const std::string& name);
    bool ApplyType(QTreeWidgetItem& row, TCustomDeclaration& item, const std::string& text);
    bool ApplyValue(QTreeWidgetItem& row, TCustomDeclaration& item, const std::string& text);
    bool ApplyPoint(QTreeWidgetItem& row, TCustomDeclaration& item, const std::string& text);
    // Drags of project tree points over the list; true when the event was taken.
    bool PointDropEvent(QDropEvent& event);

    Ref<TProgram> program_;
    Ref<TCustomUnitContainer> unit_;
    Owned<TProgramWatcher> watcher_;  // forgets the program and the unit when they go
    bool readOnly_ = false;
    TObject* dragObject_ = nullptr;
    int keptColumn_ = -1;
    QPoint pressAt_;
    TUnitNotifyLink link_;
    QToolBar* toolbar_;
    QTreeWidget* tree_;
    TTreeEditDelegate* editors_;
    QWidget* emptyText_;
    QTreeWidgetItem* embeddedRow_ = nullptr;
    QTreeWidgetItem* programRow_ = nullptr;
    QTreeWidgetItem* unitRow_ = nullptr;
    Owned<TFindReplace> findReplace_;
};

}  // namespace velmora
