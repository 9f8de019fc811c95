// The unit tree: the program of the active editor window with its functions and function blocks, where the engineer
// adds, renames, describes, reorders, copies, exports, imports and deletes them. It answers the unit actions, the move
// actions and the common commands through their interfaces, and renames and describes units in its cells.
#pragma once

#include <QToolBar>
#include <QTreeWidget>
#include <QWidget>
#include <functional>
#include <string>
#include <vector>

#include "desktop/common/commands/common_action_target.h"
#include "desktop/common/commands/find_options.h"
#include "desktop/iec/model/editing/notifications.h"
#include "desktop/iec/model/units/program.h"
#include "desktop/workbench/iec_editor/window/program_item.h"
#include "desktop/workbench/iec_editor/window/target_interfaces.h"

namespace velmora {

class TFindReplace;
class TProgramWatcher;
class TTreeEditDelegate;

class TfrBlockFunctions : public QWidget,
                          public TObject,
                          public IDataTreeDragObject,
                          public IIecMoveObjectTarget,
                          public IIecProgramUnitTarget,
                          public ICommonActionTarget {
public:
    // The kinds of nodes, in the node record of each.
    enum class NodeKind : int { Program = 0, Functions = 1, Function = 2, Blocks = 3, Block = 4 };
    enum Column : int { NameColumn = 0, LanguageColumn = 1, DescriptionColumn = 2 };
    static constexpr int kMoveTag = 1;

    explicit TfrBlockFunctions(QWidget* parent = nullptr);
    ~TfrBlockFunctions() override;

    // Set by the owner: the program item's server and project for the transfer texts, and the command the frame
    // leaves to it (Save).
    std::function<void(TfrBlockFunctions& sender, TCommonActionType command)> OnExecuteCommand;
    std::function<IIecProgramItem*(TfrBlockFunctions& sender)> OnGetProgramItem;

    void SetProgram(TProgram* program);
    TProgram* Program() const { return program_; }
    void SetReadOnly(bool readOnly);
    bool ReadOnly() const { return readOnly_; }
    QTreeWidget& Tree() const { return *tree_; }
    QToolBar& Toolbar() const { return *toolbar_; }

    QTreeWidgetItem* NodeOf(const TCustomUnitContainer* unit) const;
    static NodeKind KindOf(const QTreeWidgetItem* node);
    static TCustomUnitContainer* UnitOf(const QTreeWidgetItem* node);
    TCustomUnitContainer* FocusedUnit() const;
    void Focus(QTreeWidgetItem* node);

    // The commands, also for tests.
    TCustomUnitContainer* AddUnit(IecLangType language, bool block);
    void Copy(bool forCut = false);
    void Cut();
    void Paste();
    void Duplicate();
    void Delete(bool ask = true);
    void DeleteAll();
    void Export();
    void Import();
    void Properties();
    // Inserts the functions or blocks of a transfer text; gives the units that were added.
    std::vector<TCustomUnitContainer*> InsertFromText(std::string_view text, bool blocks);
    // The transfer text of units of one kind.
    std::string TransferText(const std::vector<TCustomUnitContainer*>& units, bool blocks);
    // The replace step of one node: the error text, or nothing when it was replaced or did not match.
    std::string ReplaceInNode(QTreeWidgetItem& node, std::string_view findText, std::string_view replaceText,
                              TFindOptions options);
    bool FindNode(std::string_view text, TFindOptions options);
    TFindReplace& FindReplace() const { return *findReplace_; }
    // A name typed into a name cell: false when it was refused, after the message.
    bool AcceptName(TCustomUnitContainer& unit, std::string_view text);

    void UnitNotification(TObject* sender, TObject* object, int code, const std::any& argument);

    // IDataTreeDragObject: the unit under the last left press; none while read-only.
    TObject* DraggedObject() override;
    // IIecMoveObjectTarget
    void MoveObject(bool down) override;
    bool CanMoveObject(bool down) override;
    bool HandlesTag(int tag) override;
    // IIecProgramUnitTarget
    void AddBlock(IecLangType language) override;
    void AddFunction(IecLangType language) override;
    void ShowInfo() override;
    void ShowSource() override;
    void ShowVars() override;
    bool CanAddBlock() override;
    bool CanAddFunction() override;
    bool CanShowInfo() override;
    bool CanShowSource() override;
    bool CanShowVars() override;
    // ICommonActionTarget
    bool IsActive() override;
    bool CanExecuteCommand(TCommonActionType command) override;
    void ExecuteCommand(TCommonActionType command) override;
    bool HandlesCommand(TCommonActionType command) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::string TransferTextOf(const std::vector<TCustomUnitContainer*>& units, std::string_view format);
    QTreeWidgetItem* AddUnitNode(QTreeWidgetItem& group, TCustomUnitContainer& unit);
    void FillNode(QTreeWidgetItem& node) const;
    void RefreshTexts();
    QTreeWidgetItem* FocusedNode() const { return tree_->currentItem(); }
    bool Writable() const { return !readOnly_ && program_ != nullptr; }
    bool UnitNode() const;
    QTreeWidgetItem* GroupOf(bool blocks) const { return blocks ? blocksNode_ : functionsNode_; }
    bool ClipboardHolds(bool blocks) const;
    void ShowPopup(const QPoint& at);
    void FocusChanged(QTreeWidgetItem* current, QTreeWidgetItem* previous);
    void FocusUnitOf(TObject* unitTemplate, bool blocks);
    void RebuildBlocks();
    void RunShowSourceAction();

    Ref<TProgram> program_;
    Owned<TProgramWatcher> watcher_;  // empties the tree when the program goes
    bool readOnly_ = false;
    TObject* dragObject_ = nullptr;
    int keptColumn_ = -1;  // the column kept while the focus moves between units of different kinds
    TUnitNotifyLink link_;
    QToolBar* toolbar_;
    QTreeWidget* tree_;
    TTreeEditDelegate* editors_;
    QTreeWidgetItem* programNode_ = nullptr;
    QTreeWidgetItem* functionsNode_ = nullptr;
    QTreeWidgetItem* blocksNode_ = nullptr;
    Owned<TFindReplace> findReplace_;
    QPoint pressAt_;
    QWidget* emptyText_;
};

}  // namespace velmora
