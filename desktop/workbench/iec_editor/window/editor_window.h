// The window in which an engineer edits one control program: the program's own body and each of its functions and
// function blocks on a page of its own, with a tab each. The main window hosts it on a document tab; the project
// tree's program item creates it, gives it the program and saves from it. The window owns the program it was given
// last; its pages hold views that it keeps in step with the units through Store and the unit notifications.
#pragma once

#include <QActionGroup>
#include <QLabel>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QWidget>
#include <memory>
#include <string>
#include <vector>

#include "desktop/common/commands/common_action_target.h"
#include "desktop/common/datatree/data_tree.h"
#include "desktop/designer/base/element_tools.h"
#include "desktop/iec/model/units/program.h"
#include "desktop/workbench/iec_editor/debug/debugger.h"
#include "desktop/workbench/iec_editor/window/page_view.h"
#include "desktop/workbench/iec_editor/window/program_item.h"
#include "desktop/workbench/iec_editor/window/target_interfaces.h"
#include "desktop/workbench/shell/editor_interfaces.h"
#include "platform/controls/graphics/image_list.h"

class QMenu;

namespace velmora {

class TBaseUndoRedo;
class TIecMessageSource;

class TfmCustomIecEditor : public QWidget,
                           public TObject,
                           public IVelFlipTool,
                           public IDataTreeView,
                           public IVisualToolTarget,
                           public IVelEditorContext,
                           public IIecLineDebugTarget,
                           public IIecCompileTarget,
                           public IVelMenuProvider,
                           public ICommonActionTarget,
                           public IVelEditorCloseQuery,
                           public IIecEditorCycle {
public:
    static constexpr int kDefaultCycleSize = 500;  // ms
    static constexpr int kMaxUndoSteps = 10000;

    explicit TfmCustomIecEditor(QWidget* parent = nullptr);
    ~TfmCustomIecEditor() override;

    // The item tells the window before it goes.
    void SetProgramItem(IIecProgramItem* item);
    IIecProgramItem* ProgramItem() const { return item_; }
    // Closes every page of the program before, which is not freed, and opens the new one's page.
    void SetUnit(TProgram* program);
    TProgram* Unit() const { return program_; }
    void FocusEditorView();
    void FlushViews();
    void UpdateUnitSource() { FlushViews(); }
    void ClearModified();
    // True when the caller may go on: saved, not to be saved, or nothing to save.
    bool QuerySave();
    bool QueryStopDebug();
    // Only the window of the active document hears the unit notifications.
    void ActivateEditorNotifyLink();
    // The designer of the active page when it is a diagram.
    TObject* GetEditorActiveDiagram();
    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool value);

    // Pages, in the order of the tabs.
    int PageCount() const { return static_cast<int>(pages_.size()); }
    int ActivePageIndex() const;
    TCustomUnitContainer& PageUnit(int index) const { return *pages_[index]->unit; }
    IIecPageView& PageView(int index) const { return *pages_[index]->view; }
    int IndexOfPage(const TCustomUnitContainer* unit) const;
    int OpenPage(TCustomUnitContainer& unit);
    void ActivatePage(int index, bool focus);
    // Asks to save a modified unit; Cancel keeps every page.
    bool CloseWithQuestion(int index, bool activateNeighbour);
    void CloseActivePage() { CloseWithQuestion(ActivePageIndex(), true); }
    void CloseOtherPages();
    void SwitchPage(bool forward);
    QToolBar& Tabs() const { return *tabs_; }
    QAction& PageTab(int index) const { return *pages_[index]->tab; }
    QStatusBar& StatusBar() const { return *status_; }
    std::string StatusText(int panel) const;
    // Whether the position panel shows the mouse's picture.
    bool PositionImageShown() const { return !positionImage_->isHidden(); }
    // The enabled state of the two items of the tab menu, as it pops up.
    bool CanClosePage() const;
    bool CanCloseOtherPages() const;

    // Window messages (notify_codes.h): 1051 arrives queued.
    void PostShowUnitById(std::int32_t unitId);
    // 1044 (rebuild and go on: 1 Run, 4 StepIn, 5 StepOver), 1045 and 1046 (show the source of a breakpoint or of a
    // call-stack line at a code address), queued.
    void PostDebugMessage(EditorWindowMessage message, std::int32_t argument);
    void ShowUnitById(std::int32_t unitId);

    // IVelFlipTool: a diagram page's answer.
    bool CanFlip(TFlipType flip) override;
    bool CanRotate(TRotateType rotate) override;
    void Flip(TFlipType flip) override;
    void Rotate(TRotateType rotate) override;

    // IDataTreeView: the program item.
    TDataTreeSource* GetDataSource() override;
    TDataTreeItem* GetSelectedItem(int flags) override;
    bool SelectItem(TDataTreeItem* /*item*/) override { return false; }
    int GetItemsCount() override { return ActiveView() != nullptr ? ActiveView()->ItemCount() : 0; }
    int GetSelCount() override { return ActiveView() != nullptr ? ActiveView()->SelectedCount() : 0; }

    // IVisualToolTarget: the active diagram page's layout commands.
    bool CanExecute(TVisualCommand command) override;
    void Execute(TVisualCommand command) override;
    bool GetSnapToGrid() override;
    bool Supports(TVisualCommand command) override;

    // IVelEditorContext: inspector 2 on a diagram; desktop 1 text editing, 2 its debugging, 3 and 4 the same for
    // diagrams; palette 1 with any page.
    std::int32_t GetInspectorKind() override;
    std::int32_t GetPaletteKind() override;
    std::int32_t GetDesktopKind() override;
    std::int32_t GetEditorKind();

    // IIecLineDebugTarget: debug mode is on while the window holds a debugger.
    bool CanStop() override;
    bool CanRun() override { return CanContinue(); }
    bool CanStepIn() override { return CanContinue(); }
    bool CanStepOver() override { return CanContinue(); }
    void Stop() override;
    void Run() override { DebugCommand(DebugStart::Run); }
    void StepIn() override { DebugCommand(DebugStart::StepIn); }
    void StepOver() override { DebugCommand(DebugStart::StepOver); }
    TDebugger* Debugger() const { return debugger_.get(); }

    // IIecCompileTarget
    bool CanCheckSyntax() override { return program_ != nullptr; }
    bool HasUnit() override { return program_ != nullptr; }
    bool CanCompile() override { return program_ != nullptr; }
    bool CheckSyntax() override;
    bool Compile(int index, bool silent) override;
    bool GetLineDebug() override { return debugger_ != nullptr; }
    void SetLineDebug(bool value) override;
    void SetDebuggerAttached(bool value) override;

    // IVelMenuProvider: the editor's menu, prepared for this program.
    QMenu* GetMainMenu(bool prepare) override;

    // ICommonActionTarget
    bool IsActive() override;
    bool CanExecuteCommand(TCommonActionType command) override;
    void ExecuteCommand(TCommonActionType command) override;
    bool HandlesCommand(TCommonActionType command) override;

    // IVelEditorCloseQuery
    bool CanClose() override { return QueryStopDebug() && QuerySave(); }

    // IIecEditorCycle
    std::int32_t CycleLimit() const override { return cycleLimit_; }
    std::int32_t CycleSize() const override { return cycleSize_; }
    void SetCycleLimit(std::int32_t limit) override;
    void SetCycleSize(std::int32_t size) override;
    bool IsDebugging() const override { return debugger_ != nullptr; }

    void UpdateState();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct EditorPage {
        TCustomUnitContainer* unit = nullptr;
        QWidget* host = nullptr;
        IecLangType kind = IecLangType::None;
        std::unique_ptr<IIecPageView> view;
        QAction* tab = nullptr;
        std::unique_ptr<TBaseUndoRedo> undo;  // of a text page; a diagram's designer keeps its own
    };

    class UnitWatcher;
    // The values of message 1044.
    enum class DebugStart { Run = 1, StepIn = 4, StepOver = 5 };

    bool CanContinue() const;
    void DebugCommand(DebugStart command);
    void EnterDebugMode();
    void LeaveDebugMode();
    void AttachDebugger();
    void DetachDebugger();
    void ExecTimerTimer();
    void DebugNotification(int code, const std::any& argument);
    void BindPages(bool bind);
    // The page's view takes the execution positions of its unit; null when the debugger has no such unit.
    TDebuggerItem* BindPage(EditorPage& page);
    void BindOpenedPage(EditorPage& page);
    void ShowExecPosition(std::int32_t address, bool mark, bool focus);
    void BreakPointChanged(TExecInfo& info, int entry);
    void SendDebugNotification(DebugNotifyCode code, std::int32_t address);

    IIecPageView* ActiveView() const;
    int IndexOfTab(const QAction* tab) const;
    void ClosePage(int index);
    void StorePage(int index);
    void CloseAllPages();
    void PageTabClick(QAction* tab);
    void TabsMousePress(QMouseEvent& event);
    void UnitRemoved(TComponent& component);
    void UnitNotification(TObject* sender, TObject* object, int code, const std::any& argument);
    void UnitsRenamed(TCustomUnitContainer& unit);
    void ShowCompilerMessage(const TIecMessageSource& source);
    TCustomUnitContainer* UnitOf(TObject* unitOrTemplate) const;
    void NotifyActivePage(int index);
    bool CanSave() const;
    void Save();
    void SetPositionPanel(const IIecPageView* view);
    void ZoomKey(QKeyEvent& event);

    Ref<TProgram> program_;
    // The gutter marks of the text pages and the breakpoint marks of the diagrams; kept past the pages that show them.
    TImageList memoExecImages_;
    TImageList memoBookmarkImages_;
    TImageList fbdExecImages_;
    std::vector<std::unique_ptr<EditorPage>> pages_;
    TUnitNotifyLink unitLink_;
    TDebugNotifyLink debugLink_;
    IIecProgramItem* item_ = nullptr;
    std::int32_t cycleSize_ = kDefaultCycleSize;
    std::int32_t cycleLimit_ = 0;
    bool readOnly_ = false;
    bool destroying_ = false;

    std::unique_ptr<TDebugger> debugger_;
    bool debugLinkSuppressed_ = false;
    Owned<UnitWatcher> watcher_;
    QWidget* back_;
    QToolBar* tabs_;
    QActionGroup* tabGroup_;
    QStackedWidget* hosts_;
    QStatusBar* status_;
    QLabel* panels_[4];
    QTimer* execTimer_;
    QMenu* tabMenu_;
    QAction* closeItem_;
    QAction* closeOtherItem_;
    QLabel* positionImage_;  // the mouse's picture, shown while a diagram page is active
};

// The window's own Structured Text page over the registered text control.
std::unique_ptr<IIecPageView> MakeStPageView(QWidget& host, TCustomUnitContainer& unit, TBaseUndoRedo& journal,
                                             bool readOnly, TStViewEvents events);

}  // namespace velmora
