// The virtual-machine panel of the workbench, "Виртуальная машина": the breakpoints, call stack, parameter stack,
// registers and command listing of the program that the active editor window debugs. In the listing the user steps
// command by command and sets breakpoints on commands; the window carries the changes out in its debugger and views.
#pragma once

#include <QAbstractListModel>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QTabWidget>
#include <QWidget>
#include <string>
#include <vector>

#include "desktop/common/commands/common_action_target.h"
#include "desktop/common/datatree/data_tree.h"
#include "desktop/common/grid/grid_view.h"
#include "desktop/workbench/iec_editor/debug/debugger.h"
#include "desktop/workbench/iec_editor/debug/frames/debug_frame_link.h"
#include "desktop/workbench/iec_editor/window/target_interfaces.h"
#include "platform/components/component.h"
#include "platform/controls/graphics/image_list.h"

namespace velmora {

class Action;
class ControlHost;
class TFindReplace;
class TCodeListModel;

// The call-stack and breakpoint commands both ask CanShowSource and ShowSource; these give each its own name.
class TCallStackSourceTarget : public IIecCallStackTarget {
public:
    bool CanShowSource() final { return CanShowCallStackSource(); }
    void ShowSource() final { ShowCallStackSource(); }
    virtual bool CanShowCallStackSource() = 0;
    virtual void ShowCallStackSource() = 0;
};

class TBreakPointSourceTarget : public IBreakPointTarget {
public:
    bool CanShowSource() final { return CanShowBreakPointSource(); }
    void ShowSource() final { ShowBreakPointSource(); }
    virtual bool CanShowBreakPointSource() = 0;
    virtual void ShowBreakPointSource() = 0;
};

class TfrDebugService : public QWidget,
                        public TObject,
                        public ICommonActionTarget,
                        public IDataTreeView,
                        public IIecMachineTarget,
                        public TCallStackSourceTarget,
                        public TBreakPointSourceTarget {
public:
    // The marks of the listing's lines.
    enum class LineMark : std::uint8_t { None = 0, Breakpoint = 1, Disabled = 2 };

    explicit TfrDebugService(QWidget* parent = nullptr);
    ~TfrDebugService() override;

    QSize sizeHint() const override { return {480, 260}; }

    TfmCustomIecEditor* Window() const { return link_.Window(); }
    TDebugger* Debugger() const { return link_.Debugger(); }
    QTabWidget& Pages() const { return *pages_; }
    QListView& CodeList() const { return *codeList_; }
    TGridView& BreakPointGrid() const { return *breakPoints_; }
    TGridView& CallStackGrid() const { return *callStack_; }
    TGridView& ParamStackGrid() const { return *paramStack_; }
    TGridView& MachineStateGrid() const { return *machineState_; }
    const QLabel& AddressLabel() const { return *addressLabel_; }
    const QLabel& ExecCountLabel() const { return *execCountLabel_; }
    std::string CodeLine(int index) const;
    LineMark Mark(int index) const;
    Action& StepInAction() const { return *stepIn_; }
    Action& StepOverAction() const { return *stepOver_; }
    Action& ShowSourceAction() const { return *showSource_; }

    // The gutter click, Ctrl+F8 and Invert on the listing's line.
    void ToggleBreakpoint(int line);

    // ICommonActionTarget
    bool IsActive() override;
    bool CanExecuteCommand(TCommonActionType command) override;
    void ExecuteCommand(TCommonActionType command) override;
    bool HandlesCommand(TCommonActionType command) override;

    // IDataTreeView: the program item of the window.
    TDataTreeSource* GetDataSource() override;
    TDataTreeItem* GetSelectedItem(int flags) override;
    bool SelectItem(TDataTreeItem* /*item*/) override { return false; }
    int GetItemsCount() override { return 0; }
    int GetSelCount() override { return 0; }

    // IIecMachineTarget
    bool CanCopyMachineState() override;
    void CopyMachineState() override;
    // IIecCallStackTarget: the selected line's address to the window.
    bool CanShowCallStackSource() override;
    void ShowCallStackSource() override;
    // IBreakPointTarget
    bool CanInvert() override;
    bool CanDelete() override;
    bool CanDeleteAll() override;
    void Invert() override;
    void Delete() override;
    void DeleteAll() override;
    bool CanShowBreakPointSource() override { return CanDelete(); }
    void ShowBreakPointSource() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class TCodeListDelegate;

    void SetUpGrids();
    void SetUpCodePage(QWidget& page);
    void SetUpActions();
    ControlHost* AddGridPage(std::string_view name, std::string_view caption, TGridView& grid, QWidget* toolbar);

    void Attached(TDebugger* debugger);
    void Notified(int code, int argument);
    void FillCodeList();
    void ClearCodeList();
    void RefreshStacks();
    void RefreshLabels();
    void SelectLine(int line);
    int SelectedLine() const;
    void SetMark(int line, LineMark mark);
    void RepaintCode();
    int SelectedBreakpoint() const;
    void StepCommand(bool over);
    void FindInCode(bool down);
    void SaveListing();
    bool CodePageActive() const;
    bool BreakPointPageActive() const;
    std::string ProgramName() const;

    Owned<TImageList> breakpointImages_{NewOwned<TImageList>()};  // before the grid that shows them
    QTabWidget* pages_;
    Owned<TGridView> breakPoints_;
    Owned<TGridView> callStack_;
    Owned<TGridView> paramStack_;
    Owned<TGridView> machineState_;
    std::vector<ControlHost*> hosts_;
    QListView* codeList_;
    TCodeListModel* codeModel_;
    QLabel* addressLabel_;
    QLabel* execCountLabel_;
    Action* stepIn_;
    Action* stepOver_;
    Action* showSource_;
    QWidget* showSourceButton_ = nullptr;
    Action* showError_;
    Action* copyCode_;
    Action* run_;
    Action* stop_;
    std::vector<TDebugStackLine> callLines_;
    std::vector<TDebugStackLine> paramLines_;
    int longestLine_ = 0;
    Owned<TFindReplace> find_;
    TDebugFrameLink link_;
};

}  // namespace velmora
