// The standard editing and file commands. Each finds its target itself: the focused control or the nearest of its
// parents that implements ICommonActionTarget decides alone while it is active; otherwise a focused edit takes the
// editing commands (undo, cut, copy, paste, delete, select all). A command that the active view does not handle goes
// on to the next target (an enclosing window, the main form), so that Save reaches the editor around a text view.
//
//     auto* copy = new TCommonCopy{window};
//     SetStandardLook(*copy);          // caption, hint and shortcut of the standard table
#pragma once

#include <string_view>

#include "desktop/common/commands/common_action_target.h"
#include "platform/ui/actions.h"

namespace velmora {

class TCustomCommonAction : public Action {
public:
    TCustomCommonAction(QObject* parent, TCommonActionType code);

    TCommonActionType Code() const { return code_; }

protected:
    bool HandlesTarget(const ActionTarget& target) override;
    void UpdateTarget(const ActionTarget& target) override;
    void ExecuteTarget(const ActionTarget& target) override;

private:
    TCommonActionType code_;
};

template <TCommonActionType kCommand>
class TCommonAction : public TCustomCommonAction {
public:
    explicit TCommonAction(QObject* parent) : TCustomCommonAction{parent, kCommand} {}
};

using TCommonUndo = TCommonAction<TCommonActionType::Undo>;
using TCommonCut = TCommonAction<TCommonActionType::Cut>;
using TCommonCopy = TCommonAction<TCommonActionType::Copy>;
using TCommonPaste = TCommonAction<TCommonActionType::Paste>;
using TCommonDelete = TCommonAction<TCommonActionType::Delete>;
using TCommonSelectAll = TCommonAction<TCommonActionType::SelectAll>;
using TCommonRename = TCommonAction<TCommonActionType::Rename>;
using TCommonDuplicate = TCommonAction<TCommonActionType::Duplicate>;
using TCommonSave = TCommonAction<TCommonActionType::Save>;
using TCommonImport = TCommonAction<TCommonActionType::Import>;
using TCommonExport = TCommonAction<TCommonActionType::Export>;
using TCommonPrint = TCommonAction<TCommonActionType::Print>;
using TCommonPropsDlg = TCommonAction<TCommonActionType::PropsDlg>;
using TCommonHelp = TCommonAction<TCommonActionType::Help>;
using TCommonGotoLink = TCommonAction<TCommonActionType::GotoLink>;
using TCommonShowLink = TCommonAction<TCommonActionType::ShowLink>;
using TCommonFind = TCommonAction<TCommonActionType::Find>;
using TCommonFindNo = TCommonAction<TCommonActionType::FindNo>;
using TCommonFindNext = TCommonAction<TCommonActionType::FindNext>;
using TCommonFindPrev = TCommonAction<TCommonActionType::FindPrev>;
using TCommonReplace = TCommonAction<TCommonActionType::Replace>;
using TCommonDeleteAll = TCommonAction<TCommonActionType::DeleteAll>;

struct TCommonActionLook {
    TCommonActionType code;
    std::string_view caption;
    std::string_view hint;
    std::string_view shortCut;  // empty for none
};

// The caption, hint and shortcut under which the programs place a command; none for Redo.
const TCommonActionLook* FindCommonActionLook(TCommonActionType code);
void SetStandardLook(TCustomCommonAction& action);

}  // namespace velmora
