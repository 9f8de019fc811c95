// The views that the program editor window shows on its pages, and the seams through which they are made. A page is
// a Structured Text view over the text control (IIecStView, made by the registered factory) or a diagram view (made
// by the FBD editor's factory). The window keeps one view a unit and speaks to it only through IIecPageView.
#pragma once

#include <QWidget>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "desktop/common/commands/common_action_target.h"
#include "desktop/iec/compiler/core/exec_info.h"
#include "desktop/workbench/iec_editor/window/notify_codes.h"
#include "desktop/workbench/iec_editor/window/target_interfaces.h"
#include "platform/base/string_list.h"

namespace velmora {

class TBaseUndoRedo;
class TCustomUnitContainer;
class TElementItem;
class TImageList;
class TObject;

// What the window needs of the Structured Text control. Lines are CP1251 without line breaks; caret lines and columns
// count from 0. The control keeps its undo steps in the journal that it is given.
class IIecStView {
public:
    virtual ~IIecStView() = default;

    virtual QWidget& Widget() = 0;
    virtual bool HasFocus() = 0;
    virtual void Focus() = 0;
    virtual TStringList Lines() = 0;
    virtual void SetLines(const TStringList& lines) = 0;
    // Replaces one line as a change of the program's, not of the user's: no undo step.
    virtual void SetLine(int index, std::string_view text) = 0;
    virtual bool ReadOnly() = 0;
    // A selection goes when the view becomes read-only.
    virtual void SetReadOnly(bool readOnly) = 0;
    virtual int CaretLine() = 0;
    virtual int CaretColumn() = 0;
    virtual void SetCaret(int line, int column) = 0;
    virtual bool HasSelection() = 0;
    virtual bool CanUndo() = 0;
    virtual bool CanPaste() = 0;
    virtual void Undo() = 0;
    virtual void CutToClipboard() = 0;
    virtual void CopyToClipboard() = 0;
    virtual void PasteFromClipboard() = 0;
    virtual void DeleteSelection() = 0;
    virtual void SelectAll() = 0;
    // Types a text at the caret, replacing the selection, as one undo step.
    virtual void InsertText(std::string_view text) = 0;
    // A palette item: a statement template types its text, a function or block its call.
    virtual void InsertPaletteItem(const TElementItem& item) = 0;
    // While debugging: the positions of the unit's code, and the entries shown as current and as viewed (-1: none).
    virtual void SetExecInfo(TExecInfo* /*info*/) {}
    virtual void SetExecPoints(int /*current*/, int /*viewed*/) {}
    virtual void SetBreakpointMark(int /*line*/, bool /*on*/) {}
};

struct TStViewEvents {
    std::function<void()> onChange;
    std::function<void()> onCaretChange;
    std::function<void(bool forward)> onSwitchView;  // Ctrl+Tab, Ctrl+Shift+Tab
    // The user set or cleared the breakpoint of an entry of the view's execution positions.
    std::function<void(TExecInfo& info, int entry)> onBreakpointChange;
    // The gutter's marks: a debug point, a breakpoint, one switched off, none, the current line; and the ten
    // bookmarks. Not owned; the view's own when null.
    TImageList* execImages = nullptr;
    TImageList* bookmarkImages = nullptr;
};

// The view goes into `host`, which lays it out; it shows `unit`.
using TStViewFactory = std::function<std::unique_ptr<IIecStView>(QWidget& host, TCustomUnitContainer& unit,
                                                                 TBaseUndoRedo& journal, TStViewEvents events)>;
void SetStViewFactory(TStViewFactory factory);
const TStViewFactory& StViewFactory();

// One page's view, as the window uses it.
class IIecPageView {
public:
    virtual ~IIecPageView() = default;

    virtual QWidget& Widget() = 0;
    virtual IecLangType Language() const = 0;
    // The view's content into its unit.
    virtual void Store(TCustomUnitContainer& unit) = 0;
    virtual void SetReadOnly(bool readOnly) = 0;
    virtual bool HasFocus() = 0;
    virtual void Focus() = 0;
    virtual bool CanUndo() = 0;
    virtual bool CanExecuteCommand(TCommonActionType command) = 0;
    virtual void ExecuteCommand(TCommonActionType command) = 0;
    // The text of the status bar's position panel, and whether the panel shows the diagram picture.
    virtual std::string PositionText() = 0;
    virtual bool PositionImage() = 0;

    // A compiler message's place: a line and column from 1, or a diagram element's path.
    virtual void ShowMessagePlace(int line, int column, std::string_view elementPath) = 0;
    virtual void UnitRenamed(TCustomUnitContainer& unit) = 0;
    // Unit notification 12 with a palette item.
    virtual void InsertPaletteItem(const TElementItem& item) = 0;

    // What only diagrams do; a text view ignores them.
    virtual IVisualToolTarget* VisualTools() { return nullptr; }
    // While debugging, as IIecStView has them; a view without execution positions ignores them.
    virtual void SetExecInfo(TExecInfo* /*info*/) {}
    virtual void SetExecPoints(int /*current*/, int /*viewed*/) {}
    // The program stopped where no page can show: nothing stays marked as current or as having no code.
    virtual void ClearExecPosition() { SetExecPoints(-1, -1); }
    // The mark of a line (or element) whose entry's breakpoint the debugger set or cleared.
    virtual void SetBreakpointMark(int /*key*/, bool /*on*/) {}
    // The user changed a value of the stopped program: the values shown beside the elements are read again.
    virtual void RefreshExecValues() {}
    virtual TObject* Designer() { return nullptr; }
    // The elements of a diagram, and how many of them are selected (none while the diagram itself is).
    virtual int ItemCount() { return 0; }
    virtual int SelectedCount() { return 0; }
    virtual void DeclarationsChanged(const TUnitChangeRecord& /*record*/) {}
    virtual void UnitRemoved(TCustomUnitContainer& /*unit*/) {}
    virtual void TypeChanged(const TypeChangeNotice& /*notice*/) {}
    // Any other notification that a diagram handles (13, 52, 80, 90, 91).
    virtual void UnitNotification(TObject* /*sender*/, TObject* /*object*/, UnitNotifyCode /*code*/,
                                  const std::any& /*argument*/) {}
    virtual void KeyPressed(QKeyEvent& /*event*/) {}
    // The zoom and the scrolling of a diagram.
    virtual void WheelTurned(QWheelEvent& /*event*/) {}
};

class IIecProgramItem;

// What a diagram page needs of the window around it.
struct TFbdViewEvents {
    // The window's own notifications carry it as their sender.
    TObject* window = nullptr;
    // The item of the project that owns the program; null in a window without one.
    std::function<IIecProgramItem*()> programItem;
    // Captions, the modified mark and the position panel are due again.
    std::function<void()> onStateChange;
    std::function<void(bool forward)> onSwitchView;  // Ctrl+Tab, Ctrl+Shift+Tab
    // The user set or cleared the breakpoint of an element with an entry of the view's execution positions.
    std::function<void(TExecInfo& info, int entry)> onBreakpointChange;
    // The diagram's breakpoint marks: set, where the run stopped, and where no code runs. Not owned.
    TImageList* execImages = nullptr;
};

// The FBD editor registers how a diagram page is made. Without it a diagram cannot be opened.
using TFbdViewFactory = std::function<std::unique_ptr<IIecPageView>(QWidget& host, TCustomUnitContainer& unit,
                                                                    bool readOnly, TFbdViewEvents events)>;
void SetFbdViewFactory(TFbdViewFactory factory);
const TFbdViewFactory& FbdViewFactory();

}  // namespace velmora
