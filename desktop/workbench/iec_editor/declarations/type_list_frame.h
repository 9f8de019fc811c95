// The type list: the user data types of the program in the active editor window, where the engineer adds, renames,
// redefines, re-parents, deletes, copies, pastes, duplicates, exports and imports them. Names, definitions and
// initial values are edited in the cells; the dialogs edit the rest. Every change to a type that exists is announced
// with a type change notice, on which the window and the program update what uses the type.
#pragma once

#include <QToolBar>
#include <QTreeWidget>
#include <QWidget>
#include <functional>
#include <string>
#include <vector>

#include "desktop/common/commands/common_action_target.h"
#include "desktop/common/commands/find_options.h"
#include "desktop/iec/model/units/program.h"
#include "desktop/workbench/iec_editor/declarations/model/declaration_transfer.h"
#include "desktop/workbench/iec_editor/window/program_item.h"
#include "desktop/workbench/iec_editor/window/st_view/text_targets.h"
#include "desktop/workbench/iec_editor/window/target_interfaces.h"

namespace velmora {

class TFindReplace;
class TProgramWatcher;
class TTreeEditDelegate;

class TfrUnitTypesList : public QWidget,
                         public TObject,
                         public IDataTreeDragObject,
                         public IIecTypeListTarget,
                         public ICommonActionTarget {
public:
    enum Column : int { NameColumn = 0, DefinitionColumn = 1, ValueColumn = 2 };
    enum class RowKind : int { Program = 0, Type = 1 };
    // How a cell is edited: not at all, through its button only, or by typing.
    enum class EditKind : std::uint8_t { None = 0, ButtonOnly = 1, Text = 2 };

    explicit TfrUnitTypesList(QWidget* parent = nullptr);
    ~TfrUnitTypesList() override;

    std::function<void(TfrUnitTypesList& sender, TCommonActionType command)> OnExecuteCommand;
    std::function<IIecProgramItem*(TfrUnitTypesList& sender)> OnGetProgramItem;

    void SetContainer(TProgram* program);
    TProgram* Program() const { return program_; }
    void SetReadOnly(bool readOnly);
    bool ReadOnly() const { return readOnly_; }
    void RefreshTypes();
    QTreeWidget& Tree() const { return *tree_; }
    TFindReplace& FindReplace() const { return *findReplace_; }

    static TDataType* TypeOf(const QTreeWidgetItem* row);
    QTreeWidgetItem* RowOf(const TDataType* type) const;
    TDataType* FocusedType() const;
    void Focus(QTreeWidgetItem* row, int column = 0);

    // The commands, also for tests.
    TDataType* AddNewType(TTypeClass typeClass);
    void Copy();
    void Cut();
    void Paste();
    void Duplicate();
    void Delete(bool ask = true);
    void DeleteAll();
    void Export();
    void Import();
    void EditTypeByDialog(TDataType& type);
    // What a paste or an import brought; the failures have been shown.
    TPasteOutcome ImportTypes(std::string_view text);
    std::string TransferText(std::span<TDataType* const> types) const;
    // The edit of one cell; false when it was refused, after the message.
    bool ApplyName(TDataType& type, std::string_view text);
    bool ApplyDefinition(TDataType& type, std::string_view text);
    bool ApplyValue(TDataType& type, std::string_view text);
    // The button of the definition and value cells.
    void DefinitionButton(TDataType& type);
    void ValueButton(TDataType& type);
    // A parent for the type, or none; throws when it may not be.
    void SetTypeParent(TDataType& type, const TDataType* parent);
    std::string ReplaceInRow(QTreeWidgetItem& row, std::string_view findText, std::string_view replaceText,
                             TFindOptions options);
    EditKind CellEditKind(const TDataType& type, int column) const;

    // IDataTreeDragObject
    TObject* DraggedObject() override;
    // IIecTypeListTarget
    void AddDerivedType(bool flag, IecTypeNo parentTypeNo) override;
    void AddType(TTypeClass typeClass) override;
    bool CanAddDerivedType() override { return CanAdd(); }
    bool CanAddType() override { return CanAdd(); }
    bool CanSetParentType(IecTypeNo typeNo) override;
    void SetCreateByDialog(bool value) override { createByDialog_ = value; }
    void SetParentType(IecTypeNo typeNo) override;
    bool GetCreateByDialog() override { return createByDialog_; }
    // ICommonActionTarget
    bool IsActive() override;
    bool CanExecuteCommand(TCommonActionType command) override;
    void ExecuteCommand(TCommonActionType command) override;
    bool HandlesCommand(TCommonActionType command) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool CanAdd() const;
    bool TypeRow() const;
    bool WritableTypeRow() const;
    TTransferOrigin Origin() const;
    QTreeWidgetItem* AddTypeRow(TDataType& type);
    void FillRow(QTreeWidgetItem& row) const;
    void RefreshTexts();
    TDataType* AddCreatedType(TDataType* created, std::string_view failure);
    void SendNotice(TTypeChangeKind kind, const TDataType& type, const TDataType* oldType = nullptr,
                    const TCustomInitValue* oldValue = nullptr, TObject* sender = nullptr);
    void UpdateDependentTypes(const TDataType& type);
    void CarryInitValue(const TDataType& type, const TCustomInitValue& oldValue);
    void ShowPopup(const QPoint& at);
    void FocusChanged(QTreeWidgetItem* current, QTreeWidgetItem* previous);

    Ref<TProgram> program_;
    Owned<TProgramWatcher> watcher_;
    bool readOnly_ = false;
    bool createByDialog_ = false;
    TObject* dragObject_ = nullptr;
    int keptColumn_ = 0;
    QToolBar* toolbar_;
    QTreeWidget* tree_;
    TTreeEditDelegate* editors_;
    QTreeWidgetItem* programRow_ = nullptr;
    Owned<TFindReplace> findReplace_;
    QPoint pressAt_;
    QWidget* emptyText_;
};

}  // namespace velmora
