// The standard editing and file commands, and the interface of the views that take them. A command goes to the
// focused control, or the nearest of its parents, that implements ICommonActionTarget and says it is active; failing
// that a focused edit takes the editing ones.
#pragma once

namespace velmora {

enum class TCommonActionType : int {
    None = 0,
    Undo = 1,
    Redo = 2,
    Cut = 3,
    Copy = 4,
    Paste = 5,
    Delete = 6,
    SelectAll = 7,
    Rename = 8,
    Duplicate = 9,
    Save = 10,
    Import = 11,
    Export = 12,
    Print = 13,
    PropsDlg = 14,
    Help = 15,
    GotoLink = 16,
    ShowLink = 17,
    Find = 18,
    FindNo = 19,
    FindNext = 20,
    FindPrev = 21,
    Replace = 22,
    DeleteAll = 23,
};

class ICommonActionTarget {
public:
    virtual ~ICommonActionTarget() = default;

    // True while the view wants the commands, typically while it or one of its controls has the focus.
    virtual bool IsActive() = 0;
    virtual bool CanExecuteCommand(TCommonActionType command) = 0;
    virtual void ExecuteCommand(TCommonActionType command) = 0;
    virtual bool HandlesCommand(TCommonActionType command) = 0;
};

// A window that passes a command nobody around the focus took on to the view it is meant for (the main window's
// panels work for the editor of its current tab). It is no view itself, so an edit inside it keeps its own commands.
class ICommonCommandRelay {
public:
    virtual ~ICommonCommandRelay() = default;

    // The view that takes the command from here, or none.
    virtual ICommonActionTarget* CommandView(TCommonActionType command) = 0;
};

}  // namespace velmora
