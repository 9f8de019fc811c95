// The workbench's one main window. Around the tab control of the explorer and the editors it keeps the navigators,
// the panels and tool bars of the four desktop profiles, the menus with the actions that the project tree and the
// editors register, and the status bar. It owns no project logic: it places the commands, keeps the panels, the
// inspector, the palette and the menus in step with the active editor, and hosts the tabs.
#pragma once

#include <QMainWindow>
#include <QPointer>
#include <QTimer>
#include <array>
#include <memory>
#include <string>
#include <unordered_map>

#include "desktop/common/commands/common_action_target.h"
#include "desktop/common/forms/base_forms.h"
#include "desktop/common/forms/menu_merge.h"
#include "desktop/common/printing/print_picture.h"
#include "desktop/workbench/shell/desktop_profiles.h"
#include "desktop/workbench/shell/navigator_source.h"
#include "platform/components/component.h"

class QComboBox;
class QDockWidget;
class QLabel;
class QMenu;
class QStackedWidget;
class QTabWidget;
class QToolBar;

namespace velmora {

class Action;
class IDataTreeView;
class TDataTreeItem;
class TDataTreeView;
class TCustomDBGridView;
class TDataDBGridView;
class TtrReport;
class TImageList;
class TOutputFrame;
class TVelTabSheet;
class TVelServerModule;

inline constexpr char kWorkbenchSettingsKey[] = "Software\\Quendal\\Velmora\\4.0\\ProjectEditor";

// Where the installation keeps what the window opens.
struct MainFormPaths {
    std::filesystem::path licenseFile;
};

// The six panels of the status bar.
enum StatusPanel : int {
    kCountPanel,
    kChangedPanel,
    kSpacerPanel,
    kRefreshPanel,
    kOtherUsersPanel,
    kUserPanel,
    kStatusPanelCount
};

class TMainForm : public TExtendedForm, public ICommonCommandRelay {
public:
    explicit TMainForm(MainFormPaths paths, QWidget* parent = nullptr);
    ~TMainForm() override;

    static TMainForm* Instance();

    // The parts of the window, for the parts that plug into it and for tests.
    QMainWindow& Frame() { return *frame_; }
    IWorkbenchNavigator& Navigator() { return *navigator_; }
    TImageList& SmallTreeImages() { return *smallTreeImages_; }
    TDataTreeView& ProjectTreeView(int index) { return *trees_.at(index); }
    QTabWidget& PageControl() { return *tabs_; }
    QStackedWidget& ExplorerNotebook() { return *explorer_; }
    QStackedWidget& InspectorBook() { return *inspectorBook_; }
    QStackedWidget& ToolboxBook() { return *toolboxBook_; }
    TOutputFrame& Output() { return *output_; }
    QDockWidget* Panel(std::string_view name) const;
    QToolBar* Toolbar(std::string_view name) const;
    QAction* FindAction(std::string_view name) const;
    QLabel& StatusPanelLabel(int index) { return *statusPanels_.at(index); }
    QComboBox& CycleLimitBox() { return *cycleLimit_; }
    QComboBox& CycleSizeBox() { return *cycleSize_; }
    TDesktopProfiles& Profiles() { return profiles_; }
    DesktopProfile CurrentProfile() const { return currentProfile_; }

    std::string Caption() const;
    void UpdateTitle();
    void OpenProject(const std::string& server, const std::string& projectGuid, const std::string& projectName);

    // Editor tabs. Tab 0 is the explorer and is no editor tab.
    TVelTabSheet* FindEditorTab(const EditorTabKey& key) const;
    TVelTabSheet& FindOrCreateEditorTab(const EditorTabKey& key);
    TVelTabSheet* EditorTab(int index) const;
    QWidget* ActiveEditor() const;
    // False when the tab refused.
    bool CloseTab(int index);
    void CloseAllTabs();
    void CloseOtherTabs();
    void NextTab(bool forward);

    // The view that commands refer to: a focused navigator, the active tab's editor, or the explorer's current control.
    QWidget* ActiveView() const;
    // The editor that the window's panels (inspector, palette, variables) work for while the keyboard is in one of
    // them: the active tab's editor. Save and the commands of its merged menu reach it from there, but not while an
    // edit there holds text that is not written yet.
    QWidget* EditorServedByPanels() const;
    // Save and Undo go on to the served editor, since what a panel changes is a step of the editor's journal; the other
    // editing commands stay with the panel that has the keyboard.
    ICommonActionTarget* CommandView(TCommonActionType command) override;

    // Runs the refresh after the selection has rested for 250 ms; a later change postpones it.
    void ArmRefresh();
    // At once: menu merge, explorer page, inspector page, editor context.
    void Refresh();
    bool RefreshPending() const;
    int RefreshCount() const { return refreshCount_; }
    void UpdateEditorContext(bool force);
    void UpdateStatusBar();
    void SelectExplorerPage();
    void SelectInspectorPage(bool force);
    // The panel of the active editor that the user works in, when it picks an inspector of its own (the scheme's
    // variable list picks the variable inspector); nullptr while the editor itself is the place of work.
    QWidget* WorkingPanel() const;

    void SetPanelVisible(std::string_view name, bool visible);
    void TogglePanel(std::string_view name);
    void ApplyProfile(DesktopProfile profile);
    void ApplyStartProfile();
    // Auto-hide: the panel collapses to a button on its dock's edge and opens over the centre until it loses focus.
    void SetPanelAutoHide(QDockWidget& panel, bool autoHide);
    bool PanelAutoHide(const QDockWidget& panel) const;
    void SetPanelDockable(QDockWidget& panel, bool dockable);
    // Keeps 150 pixels of the centre free of panel docks.
    void LimitDockSizes();
    void GiveOutputReadableShare();
    void RememberDockSizes();
    void RestoreDockSizes();

    // Printing and export of a grid of the window: the explorer's, or a change journal's.
    void ExplorerGridPrint(TCustomDBGridView& grid, const std::string& caption);
    void ExplorerGridExport(TCustomDBGridView& grid, const std::string& caption);
    void PageSetup();
    // Opens the change journal of a project in a tab of its own, or shows the tab it has.
    void OpenEventLog(const std::string& server, const std::string& projectGuid, const std::string& projectName);

    void LoadSettings(TCustomIniFile& settings) override;
    void SaveSettings(TCustomIniFile& settings) override;
    bool CloseQuery() override;
    bool PreviewKey(QKeyEvent& key) override;
    void AfterShown() override;
    void FilesDropped(const std::vector<std::filesystem::path>& files) override;
    // The context menu of an item: the entries of the shell, the item's own ones unless several rows are
    // selected, then the editing commands of the main menu that the item can take. `choice` runs the pick.
    void FillItemMenu(QMenu& menu, TDataTreeItem& item, bool navigator, bool ownEntries, std::function<void()>& choice);
    // Files dropped at a point of the screen: into the media list under it, one by one, else the first one opened as
    // a project database.
    void DropFiles(const std::vector<std::filesystem::path>& files, QPoint globalPoint);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct MenuEntry;
    struct AutoHide;

    void BuildActions();
    void BuildShellActions();
    void UpdateShellActions();
    void BuildMenus();
    void BuildToolbars();
    void BuildPanels();
    void BuildCentre();
    void BuildStatusBar();
    void BuildCycleBoxes(QToolBar& bar);
    QDockWidget& AddPanel(std::string_view name, std::string_view caption, Qt::DockWidgetArea area, QWidget* content);
    QAction& AddAction(std::string_view name, QAction* action);
    QAction& PlainAction(std::string_view name, std::string_view caption, std::function<void()> execute,
                         std::vector<std::string_view> shortCuts = {});
    QAction* Placed(std::string_view name);
    void AddEntries(QMenu& menu, std::initializer_list<std::string_view> names);
    void TrackVisibility(QWidget& widget, std::string_view name);
    void ShowPanelMenu(QDockWidget& panel, QPoint globalPosition);
    void ShowNavigatorMenu(TDataTreeView& tree, QPoint globalPosition);
    // The context menu of a list entry or a grid row of the explorer: the item's own menu, or the shown list's when
    // the click hit no row; only the editing commands while several rows are selected.
    void ShowExplorerMenu(IDataTreeView& view, QPoint globalPosition);
    void ShowItemMenu(TDataTreeItem* item, bool navigator, bool ownEntries, QPoint globalPosition);
    // After the item's own entries: the editing commands of the main menu that the item can take.
    void AddCommonEntries(QMenu& menu, const TDataTreeItem& item);
    void LinkExplorerMenus();
    // Print and export of a grid page, and of the navigators, which print the grid that the explorer shows.
    void LinkExplorerPrinting();
    TDataDBGridView* ExplorerGrid() const;
    void ShowTabMenu(int index, QPoint globalPosition);
    void MergeMenu();
    bool MergeTreeMenu();
    void LinkTreeMenuPicks(QMenu& root);
    void IdleUpdate();
    void TrackWorkingPanel(QWidget* focus);
    void CurrentTabChanged();
    void FocusCurrentTab();
    static bool FocusFirstControl(QWidget& area);
    void UpdateTabHint(int index);
    void ApplyCycleLimit(std::int32_t limit);
    void ApplyCycleSize(std::int32_t size);
    void UpdateCycleBoxes();
    void OpenStartProject();
    TVelServerModule* ModuleOfView(QWidget* view) const;
    TDataTreeItem* CurrentTreeItem(QWidget* view) const;
    void ShowServerPropertiesOf(TDataTreeItem& item);
    void PlaceRecentProjects();
    static void HideEmptySubmenus(QMenu& menu);
    void PrepareGridReport(TtrReport& report, const std::string& caption) const;
    bool CheckPrinterReady();
    void ChangeUserOf(TDataTreeItem& item);
    void OpenEventLogOf(TDataTreeItem& item);

    MainFormPaths paths_;
    QMainWindow* frame_;
    std::unique_ptr<IWorkbenchNavigator> navigator_;
    Owned<TImageList> smallTreeImages_;
    std::array<TDataTreeView*, 2> trees_{};
    QTabWidget* tabs_ = nullptr;
    QStackedWidget* explorer_ = nullptr;
    QStackedWidget* inspectorBook_ = nullptr;
    QStackedWidget* toolboxBook_ = nullptr;
    TOutputFrame* output_ = nullptr;
    QComboBox* cycleLimit_ = nullptr;
    QComboBox* cycleSize_ = nullptr;
    std::array<QLabel*, kStatusPanelCount> statusPanels_{};
    std::unordered_map<std::string, QDockWidget*> panels_;
    std::unordered_map<std::string, QToolBar*> toolbars_;
    std::unordered_map<std::string, QAction*> actions_;
    std::unordered_map<QDockWidget*, std::unique_ptr<AutoHide>> autoHides_;
    std::unique_ptr<TMenuMerger> merger_;
    QPointer<QMenu> mergedMenu_;
    QPointer<QMenu> treeMenu_;              // built from the current tree item's main menu
    Ref<TDataTreeItem> treeMenuItem_;       // the item it was built for
    std::function<void()> treeMenuChoice_;  // what its picked entry runs once the menu has closed
    QTimer refreshTimer_;
    TDesktopProfiles profiles_;
    DesktopProfile currentProfile_ = DesktopProfile::Explorer;
    QPointer<QWidget> trackedEditor_;
    QPointer<QWidget> shownTab_;  // the page shown before the last tab change
    QPointer<QWidget> workingPanel_;
    bool editorTracked_ = false;
    std::int32_t inspectorKind_ = -1, paletteKind_ = -1, desktopKind_ = -1;
    int refreshBusy_ = 0;
    int refreshCount_ = 0;
    int applyingProfile_ = 0;
    bool dockSizesPending_ = false;  // a profile was applied, and its panel sizes come back on the next pass
    bool destroying_ = false;
    std::string supportUrl_;
    QByteArray toolbarState_;   // restored once the window is shown
    TPageMargins pageMargins_;  // of grid printouts, hundredths of a millimetre
    QMenu* fileMenu_ = nullptr;
    QAction* recentAnchor_ = nullptr;  // the recent projects go before it
    std::string lastProject_;          // as a recent-project entry
    bool openLastProject_ = true;
};

}  // namespace velmora
