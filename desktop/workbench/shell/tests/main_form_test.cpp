#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <optional>

#include <QActionGroup>
#include <QApplication>
#include <QComboBox>
#include <QDockWidget>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTextBlock>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QWidgetAction>

#include "desktop/common/commands/common_action_target.h"
#include "desktop/common/datagrid/tree/tree_grid_view.h"
#include "desktop/common/datatree/data_tree.h"
#include "desktop/common/datatree/views/tree_view.h"
#include "desktop/common/forms/form_placement.h"
#include "desktop/common/forms/menu_merge.h"
#include "desktop/common/printing/print_picture.h"
#include "desktop/workbench/shell/editor_interfaces.h"
#include "desktop/workbench/shell/editor_tab.h"
#include "desktop/workbench/shell/explorer_pages.h"
#include "desktop/workbench/shell/main_form.h"
#include "desktop/workbench/shell/output_pane.h"
#include "desktop/workbench/shell/shell_plugins.h"
#include "platform/base/ini_file.h"
#include "platform/controls/services/message_box.h"
#include "platform/os/settings_store.h"
#include "platform/ui/actions.h"
#include "platform/ui/control_host.h"
#include "platform/ui/qt_values.h"
#include "platform/ui/testing/ui_test_bed.h"

namespace velmora {
namespace {

// An editor that wants a desktop kind, and may refuse to close.
class FakeEditor : public QWidget, public IVelEditorContext, public IVelEditorCloseQuery {
public:
    explicit FakeEditor(std::int32_t desktopKind) : desktopKind_{desktopKind} {}
    bool refuse = false;
    int asked = 0;

    std::int32_t GetInspectorKind() override { return desktopKind_ == 5 ? 3 : 0; }
    std::int32_t GetPaletteKind() override { return 0; }
    std::int32_t GetDesktopKind() override { return desktopKind_; }
    bool CanClose() override {
        ++asked;
        return !refuse;
    }

private:
    std::int32_t desktopKind_;
};

// A grid page of the explorer that shows two rows.
class TwoRows : public QWidget, public IDataTreeView {
public:
    using QWidget::QWidget;

    TDataTreeSource* GetDataSource() override { return nullptr; }
    TDataTreeItem* GetSelectedItem(int /*flags*/) override { return nullptr; }
    bool SelectItem(TDataTreeItem* /*item*/) override { return false; }
    int GetItemsCount() override { return 2; }
    int GetSelCount() override { return 0; }
};

class MainForm : public testing::Test, public UiTestBed {
protected:
    std::unique_ptr<TMainForm> MakeWindow() {
        auto window = std::make_unique<TMainForm>(MainFormPaths{});
        Show(*window);
        ProcessEvents();
        // The window's first refresh takes up the active editor's profile; done now, a late one on a loaded machine
        // cannot put back the start profile in the middle of a test.
        window->Refresh();
        ProcessEvents();
        return window;
    }

    static FakeEditor& OpenEditor(TMainForm& window, const std::string& caption, std::int32_t kind) {
        TVelTabSheet& tab = window.FindOrCreateEditorTab(
            {.editorType = kSchemeEditorType, .serverName = "127.0.0.1", .projectGuid = "{G}", .caption = caption});
        auto* const editor = new FakeEditor{kind};
        tab.SetEditor(editor);
        return *editor;
    }

    static bool Shown(TMainForm& window, std::string_view name) {
        if (QDockWidget* const panel = window.Panel(name)) return !panel->isHidden();
        return !window.Toolbar(name)->isHidden();
    }

    static SettingsKey Store() { return SettingsKey{SettingsRoot::User, kWorkbenchSettingsKey}; }

    // A window whose navigator stands, with the keys, on a point "level" at the root, which the explorer shows in the
    // points page that `makeGrid` builds. The explorer's classifier is given back however the test ends.
    std::unique_ptr<TMainForm> MakeWindowOnAPoint(ShellPlugins::WidgetFactory makeGrid) {
        ShellPlugins::WidgetFactory& page = Plugins().explorerPages[kPointsPage];
        const ShellPlugins::WidgetFactory previous = std::exchange(page, std::move(makeGrid));
        savedClassifier_ =
            std::exchange(ExplorerClassifier(), [](const TDataTreeItem& item) -> std::optional<ExplorerItemInfo> {
                if (item.ItemName() != "level") return std::nullopt;
                return ExplorerItemInfo{.kind = ExplorerItemKind::Point};
            });
        auto window = MakeWindow();
        page = previous;
        TDataTreeItem* const point = TDataTreeItem::Create<TDataTreeItem>(window->Navigator().Source().GetRootItem());
        point->SetItemName("level");
        TDataTreeView& tree = window->ProjectTreeView(0);
        EXPECT_TRUE(tree.SelectItem(point));
        tree.setFocus();
        return window;
    }

    void TearDown() override {
        if (savedClassifier_) ExplorerClassifier() = *std::exchange(savedClassifier_, std::nullopt);
    }

private:
    std::optional<std::function<std::optional<ExplorerItemInfo>(const TDataTreeItem&)>> savedClassifier_;
};

// An editor that adds its own "Проект" and "Формат" menus to the menu bar.
class MenuEditor : public FakeEditor, public IVelMenuProvider {
public:
    MenuEditor() : FakeEditor{3} {
        const auto top = [this](const char* caption, int group, const char* entry) {
            QMenu* const menu = menu_.addMenu(ToQt(caption));
            menu->addAction(ToQt(entry));
            SetGroupIndex(*menu->menuAction(), group);
        };
        top("&Проект"_cp, 30, "Создать &программу"_cp);
        top("Форм&ат"_cp, 33, "&Положение"_cp);
    }
    QMenu* GetMainMenu(bool /*prepare*/) override { return &menu_; }

private:
    QMenu menu_;
};

// A project item whose commands the navigator puts into the menu bar.
class ProjectItem : public TDataTreeItem {
public:
    using TDataTreeItem::TDataTreeItem;
    std::vector<TMenuItem> GetMainMenu(IDataTreeView* /*view*/) override {
        return {{.caption = "П&роект"_cp, .items = {{.caption = "&Загрузить конфигурацию на узлы"_cp}}}};
    }
};

TEST_F(MainForm, TheMenuBarHoldsTheMenusOfTheViewWithTheKeysAloneAndTheSameEachTime) {
    auto window = MakeWindow();
    TDataTreeItem* const project = TDataTreeItem::Create<ProjectItem>(window->Navigator().Source().GetRootItem());
    project->SetItemName("project");
    TDataTreeView& tree = window->ProjectTreeView(0);
    ASSERT_TRUE(tree.SelectItem(project));
    TVelTabSheet& tab = window->FindOrCreateEditorTab(
        {.editorType = kSchemeEditorType, .serverName = "127.0.0.1", .projectGuid = "{G}", .caption = "Program"});
    auto* const editor = new MenuEditor;
    editor->setFocusPolicy(Qt::StrongFocus);
    tab.SetEditor(editor);
    window->PageControl().setCurrentIndex(1);
    ProcessEvents();

    // The captions of the menu bar's shown menus and of the entries of its shown "Проект" menu.
    QMenuBar& bar = *window->Frame().menuBar();
    const auto shown = [&] {
        std::vector<std::string> captions;
        for (QAction* const top : bar.actions()) {
            if (!top->isVisible()) continue;
            captions.push_back(FromQt(top->text()));
            if (GroupIndex(*top) != 30 || top->menu() == nullptr) continue;
            for (QAction* const entry : top->menu()->actions()) {
                if (entry->isVisible()) captions.push_back("  " + FromQt(entry->text()));
            }
        }
        return captions;
    };
    // Each top menu of the bar opened in turn, as a pointer sliding along the bar does, and the bar as it was then.
    const auto openEach = [&] {
        std::vector<std::vector<std::string>> seen;
        for (int index = 0; index < bar.actions().size(); ++index) {
            QAction* const top = bar.actions()[index];
            if (!top->isVisible() || top->menu() == nullptr) continue;
            bar.setActiveAction(top);
            ProcessEvents();
            seen.push_back(shown());
        }
        bar.setActiveAction(nullptr);
        if (QWidget* const popup = QApplication::activePopupWidget()) popup->close();
        ProcessEvents();
        return seen;
    };
    const auto contains = [](const std::vector<std::string>& captions, std::string_view caption) {
        return std::ranges::find(captions, caption) != captions.end();
    };

    editor->setFocus();
    ProcessEvents();
    window->Refresh();
    for (const auto& captions : openEach()) {
        EXPECT_TRUE(contains(captions, "  Создать &программу"_cp)) << "the editor in front has the keys";
        EXPECT_TRUE(contains(captions, "Форм&ат"_cp));
        EXPECT_FALSE(contains(captions, "  &Загрузить конфигурацию на узлы"_cp));
    }

    tree.setFocus();
    ProcessEvents();
    window->Refresh();
    const std::vector<std::string> fromTheTree = shown();
    EXPECT_TRUE(contains(fromTheTree, "  &Загрузить конфигурацию на узлы"_cp));
    EXPECT_FALSE(contains(fromTheTree, "  Создать &программу"_cp)) << "the editor's menus leave with the keys";
    EXPECT_FALSE(contains(fromTheTree, "Форм&ат"_cp));
    for (const auto& captions : openEach()) EXPECT_EQ(captions, fromTheTree) << "the same state, the same menus";
}

TEST_F(MainForm, PanelsFollowTheProfileOfTheActiveEditor) {
    auto window = MakeWindow();
    EXPECT_TRUE(Shown(*window, "ProjectPanel1"));
    EXPECT_FALSE(Shown(*window, "ProjectPanel2"));
    EXPECT_FALSE(Shown(*window, "InspectorPanel"));
    EXPECT_FALSE(Shown(*window, "OutputPanel"));

    OpenEditor(*window, "Scheme", 5);
    window->PageControl().setCurrentIndex(1);
    ProcessEvents();
    EXPECT_EQ(window->CurrentProfile(), DesktopProfile::SchemeEditor);
    EXPECT_TRUE(Shown(*window, "InspectorPanel"));
    EXPECT_TRUE(Shown(*window, "LayoutToolbar"));
    EXPECT_FALSE(Shown(*window, "DebugToolbar"));
    EXPECT_EQ(window->InspectorBook().currentIndex(), 2);
    EXPECT_EQ(window->ToolboxBook().currentIndex(), 2);

    // What the user hides goes into the profile of the moment, and comes back with it. The command given once brings
    // the keys into the panel, given there it hides it.
    window->FindAction("ViewSchemeVars1")->trigger();
    window->FindAction("ViewSchemeVars1")->trigger();
    window->PageControl().setCurrentIndex(0);
    ProcessEvents();
    EXPECT_EQ(window->CurrentProfile(), DesktopProfile::Explorer);
    EXPECT_FALSE(Shown(*window, "InspectorPanel"));
    EXPECT_FALSE(Shown(*window, "LayoutToolbar"));
    window->PageControl().setCurrentIndex(1);
    ProcessEvents();
    EXPECT_FALSE(Shown(*window, "SchemeVarsPanel"));
    EXPECT_EQ(window->Profiles().Of(DesktopProfile::SchemeEditor).Value("SchemeVarsPanel"), "0");
}

// A variable list: the panel asks for the inspector of the variable chosen in it.
class VariablePanel : public QWidget, public IVelEditorContext {
public:
    explicit VariablePanel(QWidget* parent) : QWidget{parent}, rows{new QToolButton{this}} {
        rows->setFocusPolicy(Qt::StrongFocus);
    }
    QToolButton* rows;

    std::int32_t GetInspectorKind() override { return 4; }
    std::int32_t GetPaletteKind() override { return 3; }
    std::int32_t GetDesktopKind() override { return 5; }
};

TEST_F(MainForm, ThePanelTheUserWorksInPicksTheInspectorUntilTheKeysGoBackToTheEditor) {
    Plugins().panels["SchemeVarsPanel"] = [](QWidget* parent) { return new VariablePanel{parent}; };
    auto window = MakeWindow();
    Plugins().panels.erase("SchemeVarsPanel");
    auto& variables = static_cast<VariablePanel&>(*window->Panel("SchemeVarsPanel")->widget());
    FakeEditor& editor = OpenEditor(*window, "Scheme", 5);
    editor.setFocusPolicy(Qt::StrongFocus);
    window->PageControl().setCurrentIndex(1);
    ProcessEvents();
    ASSERT_TRUE(Shown(*window, "SchemeVarsPanel"));
    ASSERT_EQ(window->InspectorBook().currentIndex(), 2);
    auto* const grid = new QToolButton{window->Panel("InspectorPanel")->widget()};
    grid->setFocusPolicy(Qt::StrongFocus);
    grid->show();

    const auto keysTo = [&](QWidget& widget) {
        widget.setFocus();
        ProcessEvents();
        ASSERT_EQ(QApplication::focusWidget(), &widget);
        window->SelectInspectorPage(false);
    };
    keysTo(*variables.rows);
    EXPECT_EQ(window->InspectorBook().currentIndex(), 3) << "a variable chosen in the list shows its properties";
    keysTo(*grid);
    EXPECT_EQ(window->InspectorBook().currentIndex(), 3) << "editing them in the inspector keeps them there";
    keysTo(editor);
    EXPECT_EQ(window->InspectorBook().currentIndex(), 2) << "the design surface brings the scheme's inspector back";

    keysTo(*variables.rows);
    window->PageControl().setCurrentIndex(0);
    ProcessEvents();
    window->SelectInspectorPage(true);
    EXPECT_EQ(window->InspectorBook().currentIndex(), 0) << "the explorer has no inspector";
}

TEST_F(MainForm, APanelCommandBringsTheKeysIntoItsPanelAndGivenThereHidesIt) {
    Plugins().panels["SchemeVarsPanel"] = [](QWidget* parent) { return new VariablePanel{parent}; };
    auto window = MakeWindow();
    Plugins().panels.erase("SchemeVarsPanel");
    auto& variables = static_cast<VariablePanel&>(*window->Panel("SchemeVarsPanel")->widget());
    FakeEditor& editor = OpenEditor(*window, "Scheme", 5);
    editor.setFocusPolicy(Qt::StrongFocus);
    window->PageControl().setCurrentIndex(1);
    ProcessEvents();
    ASSERT_TRUE(Shown(*window, "SchemeVarsPanel"));
    QAction& command = *window->FindAction("ViewSchemeVars1");
    const auto give = [&] {
        command.trigger();
        ProcessEvents();
    };

    editor.setFocus();
    ProcessEvents();
    give();
    EXPECT_TRUE(Shown(*window, "SchemeVarsPanel")) << "shown but without the keys, the panel stays";
    EXPECT_EQ(QApplication::focusWidget(), variables.rows);
    EXPECT_EQ(window->InspectorBook().currentIndex(), 3) << "the variable list is where the user works now";

    give();
    EXPECT_FALSE(Shown(*window, "SchemeVarsPanel"));
    EXPECT_EQ(QApplication::focusWidget(), &editor);
    EXPECT_EQ(window->InspectorBook().currentIndex(), 2);

    give();
    EXPECT_TRUE(Shown(*window, "SchemeVarsPanel"));
    EXPECT_EQ(QApplication::focusWidget(), variables.rows) << "a panel shown by its command takes the keys";
}

TEST_F(MainForm, ClosingTabsAsksEachEditorAndStopsAtARefusal) {
    auto window = MakeWindow();
    QTabWidget& tabs = window->PageControl();
    OpenEditor(*window, "A", 0);
    FakeEditor& b = OpenEditor(*window, "B", 0);
    OpenEditor(*window, "C", 0);
    OpenEditor(*window, "D", 0);
    // The caption of an unsaved editor ends with "*" and still finds its tab.
    window->EditorTab(2)->SetCaption("B*");
    EXPECT_EQ(&window->FindOrCreateEditorTab({kSchemeEditorType, "127.0.0.1", "{G}", "B"}), window->EditorTab(2));
    EXPECT_EQ(window->FindEditorTab({kSchemeEditorType, "127.0.0.1", "{other}", "B"}), nullptr);
    EXPECT_EQ(tabs.count(), 5);

    tabs.setCurrentIndex(4);
    EXPECT_TRUE(window->CloseTab(4));  // the new last one takes over
    EXPECT_EQ(tabs.currentIndex(), 3);
    tabs.setCurrentIndex(2);
    b.refuse = true;
    window->CloseAllTabs();  // C goes, B refuses, A stays behind it
    EXPECT_EQ(tabs.count(), 3);
    EXPECT_EQ(b.asked, 1);
    EXPECT_EQ(tabs.currentIndex(), 2);

    b.refuse = false;
    tabs.setCurrentIndex(1);
    window->CloseTab(1);  // the tab that moved into place becomes active
    EXPECT_EQ(tabs.currentIndex(), 1);
    EXPECT_EQ(window->EditorTab(1)->GetCaption(), "B*");
}

TEST_F(MainForm, ASubmenuWithoutAnEntryToShowIsHidden) {
    Plugins().actions["FileAddProject1"] = [](QObject* parent) { return new QAction{"file", parent}; };
    auto window = MakeWindow();
    Plugins().actions.clear();
    QMenu* file = window->Frame().menuBar()->actions().front()->menu();
    const auto entry = [&](const char* name) {
        const QList<QAction*> items = file->actions();
        return *std::ranges::find_if(items, [&](QAction* item) { return item->objectName() == name; });
    };
    QMetaObject::invokeMethod(file, "aboutToShow");
    EXPECT_FALSE(entry("FileNew1")->isVisible());  // none of its commands is there
    EXPECT_TRUE(entry("FileAdd1")->isVisible());
    window->FindAction("FileAddProject1")->setVisible(false);
    QMetaObject::invokeMethod(file, "aboutToShow");
    EXPECT_FALSE(entry("FileAdd1")->isVisible());
}

TEST_F(MainForm, TheViewMenusModesAreChoicesOfOneOfTwo) {
    auto window = MakeWindow();
    std::vector<const QActionGroup*> groups;
    for (const auto& [first, second] : {std::pair{"ViewExpertMode0", "ViewExpertMode1"},
                                        {"ViewGroupMode0", "ViewGroupMode1"},
                                        {"ViewSortMode1", "ViewSortMode2"}}) {
        const QActionGroup* const group = window->FindAction(first)->actionGroup();
        ASSERT_NE(group, nullptr) << first;
        EXPECT_TRUE(group->isExclusive()) << first;  // what a menu draws as radio items
        EXPECT_EQ(window->FindAction(second)->actionGroup(), group) << second;
        EXPECT_EQ(std::ranges::count(groups, group), 0) << first;
        groups.push_back(group);
    }
    window->FindAction("ViewGroupMode1")->trigger();
    ProcessEvents();
    window->FindAction("ViewGroupMode1")->trigger();  // choosing the chosen one again leaves it chosen
    ProcessEvents();
    EXPECT_TRUE(window->FindAction("ViewGroupMode1")->isChecked());
    EXPECT_FALSE(window->FindAction("ViewGroupMode0")->isChecked());
}

TEST_F(MainForm, F6AndAMiddleClickWorkTheTabs) {
    auto window = MakeWindow();
    QTabWidget& tabs = window->PageControl();
    OpenEditor(*window, "A", 0);
    OpenEditor(*window, "B", 0);
    tabs.setCurrentIndex(0);
    tabs.setFocus();
    PressKey(TKey::F6);
    EXPECT_EQ(tabs.currentIndex(), 1);
    PressKey(TKey::F6, TShiftState{TShift::ssShift});
    PressKey(TKey::F6, TShiftState{TShift::ssShift});
    EXPECT_EQ(tabs.currentIndex(), 2);

    QTabBar* const bar = tabs.tabBar();
    const QPoint middle = bar->tabRect(1).center();
    QMouseEvent press{QEvent::MouseButtonPress, middle,           bar->mapToGlobal(middle),
                      Qt::MiddleButton,         Qt::MiddleButton, Qt::NoModifier};
    QApplication::sendEvent(bar, &press);
    ProcessEvents();
    EXPECT_EQ(tabs.count(), 2);
    EXPECT_EQ(window->EditorTab(1)->GetCaption(), "B");
}

// An editor that saves while it has the keyboard, as the scheme and program editors do.
class SavingEditor : public FakeEditor, public ICommonActionTarget {
public:
    SavingEditor() : FakeEditor{5} { setFocusPolicy(Qt::StrongFocus); }
    int saved = 0;
    int copied = 0;
    int undone = 0;
    int steps = 0;  // left to undo

    bool IsActive() override { return hasFocus(); }
    bool HandlesCommand(TCommonActionType command) override {
        using enum TCommonActionType;
        return command == Save || command == Copy || command == Undo;
    }
    bool CanExecuteCommand(TCommonActionType command) override {
        return command != TCommonActionType::Undo || steps > 0;
    }
    void ExecuteCommand(TCommonActionType command) override {
        using enum TCommonActionType;
        if (command == Undo) --steps;
        ++(command == Save ? saved : command == Copy ? copied : undone);
    }
};

TEST_F(MainForm, SaveReachesTheEditorWhileItsInspectorHasTheKeyboardButNotPastTextNotWrittenYet) {
    auto window = MakeWindow();
    TVelTabSheet& tab = window->FindOrCreateEditorTab(
        {.editorType = kSchemeEditorType, .serverName = "127.0.0.1", .projectGuid = "{G}", .caption = "A"});
    auto* const editor = new SavingEditor;
    tab.SetEditor(editor);
    window->PageControl().setCurrentWidget(&tab);
    window->SetPanelVisible("InspectorPanel", true);
    QWidget* const panel = window->Panel("InspectorPanel")->widget();
    auto* const grid = new QToolButton{panel};  // stands for the inspector's rows, which edit nothing themselves
    grid->setFocusPolicy(Qt::StrongFocus);
    auto* const edit = new QLineEdit{"value", panel};
    grid->show();
    edit->show();
    QAction* const save = window->FindAction("FileSave1");
    QAction* const copy = window->FindAction("EditCopy1");
    ASSERT_NE(save, nullptr);
    ASSERT_NE(copy, nullptr);

    grid->setFocus();
    ProcessEvents();
    ASSERT_EQ(QApplication::focusWidget(), grid);
    UpdateAllActions();
    EXPECT_TRUE(save->isEnabled());
    save->trigger();
    EXPECT_EQ(editor->saved, 1);
    copy->trigger();
    EXPECT_EQ(editor->copied, 0) << "the editing commands stay with the panel";

    edit->setFocus();
    edit->selectAll();
    ProcessEvents();
    UpdateAllActions();
    EXPECT_TRUE(save->isEnabled()) << "an edit whose text is written leaves Save to the editor";
    EXPECT_TRUE(copy->isEnabled());
    copy->trigger();
    EXPECT_EQ(editor->copied, 0) << "the edit keeps its own editing commands";

    QKeyEvent typed{QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, "x"};
    QApplication::sendEvent(edit, &typed);
    UpdateAllActions();
    EXPECT_FALSE(save->isEnabled()) << "typed text that is not written yet is not saved past";
    save->trigger();
    EXPECT_EQ(editor->saved, 1);
}

// A property editor or a dialog of the inspector changes the scheme in a step of its journal, and leaves the keyboard
// in the inspector: Undo must still reach the scheme from there.
TEST_F(MainForm, UndoReachesTheEditorWhileItsInspectorHasTheKeyboard) {
    auto window = MakeWindow();
    TVelTabSheet& tab = window->FindOrCreateEditorTab(
        {.editorType = kSchemeEditorType, .serverName = "127.0.0.1", .projectGuid = "{G}", .caption = "A"});
    auto* const editor = new SavingEditor;
    editor->steps = 1;
    tab.SetEditor(editor);
    window->PageControl().setCurrentWidget(&tab);
    window->SetPanelVisible("InspectorPanel", true);
    QWidget* const panel = window->Panel("InspectorPanel")->widget();
    auto* const rows = new QToolButton{panel};
    rows->setFocusPolicy(Qt::StrongFocus);
    auto* const edit = new QLineEdit{panel};
    rows->show();
    edit->show();
    QAction* const undo = window->FindAction("EditUndo1");
    ASSERT_NE(undo, nullptr);

    rows->setFocus();
    ProcessEvents();
    ASSERT_EQ(QApplication::focusWidget(), rows);
    UpdateAllActions();
    EXPECT_TRUE(undo->isEnabled());
    undo->trigger();
    EXPECT_EQ(editor->undone, 1);
    UpdateAllActions();
    EXPECT_FALSE(undo->isEnabled()) << "the editor says when nothing is left to undo";

    editor->steps = 1;
    edit->setText(QString::fromUtf16(u"Перейти на мнемосхему"));  // a cell the inspector left open after its dialog
    edit->setReadOnly(true);
    edit->setFocus();
    edit->selectAll();
    ProcessEvents();
    UpdateAllActions();
    EXPECT_TRUE(undo->isEnabled()) << "an open cell with nothing of its own to take back leaves Undo to the editor";
    undo->trigger();
    EXPECT_EQ(editor->undone, 2);

    editor->steps = 1;
    edit->setReadOnly(false);
    edit->clear();
    QKeyEvent typed{QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, "x"};
    QApplication::sendEvent(edit, &typed);
    UpdateAllActions();
    undo->trigger();
    EXPECT_EQ(editor->undone, 2) << "an edit with typed text takes back its own typing";
    EXPECT_EQ(edit->text(), "");
}

TEST_F(MainForm, AClickOnTheShownTabGivesItsEditorTheKeyboardBack) {
    auto window = MakeWindow();
    QTabWidget& tabs = window->PageControl();
    FakeEditor& editor = OpenEditor(*window, "A", 5);
    editor.setFocusPolicy(Qt::StrongFocus);
    tabs.setCurrentWidget(editor.parentWidget());
    auto* const elsewhere = new QLineEdit{window.get()};  // where an inspector's edit would hold it
    elsewhere->show();
    elsewhere->setFocus();
    ProcessEvents();
    ASSERT_EQ(QApplication::focusWidget(), elsewhere);

    QTabBar* const bar = tabs.tabBar();
    const QPoint at = bar->tabRect(tabs.currentIndex()).center();
    QMouseEvent press{
        QEvent::MouseButtonPress, at, bar->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier};
    QApplication::sendEvent(bar, &press);
    ProcessEvents();
    EXPECT_EQ(QApplication::focusWidget(), &editor);
}

// Deleting an open document from the navigator closes its tab while its question box holds the keys: they come back
// to the navigator for the next command. A tab closed from inside gives them to the explorer's current grid, the first
// control that takes them, not to the notebook around it.
TEST_F(MainForm, ATabClosedFromTheNavigatorLeavesItTheKeys) {
    const auto window = MakeWindowOnAPoint([](QWidget* parent) -> QWidget* {
        auto* const grid = new TwoRows{parent};
        grid->setFocusPolicy(Qt::StrongFocus);
        return grid;
    });
    TDataTreeView& tree = window->ProjectTreeView(0);
    QStackedWidget& explorer = window->ExplorerNotebook();
    ASSERT_TRUE(ProcessEventsUntil([&] { return explorer.currentIndex() == kPointsPage; }));
    QWidget* const grid = explorer.currentWidget();
    QTabWidget& tabs = window->PageControl();
    const auto openEditor = [&] {
        FakeEditor& editor = OpenEditor(*window, "Scheme", 5);
        editor.setFocusPolicy(Qt::StrongFocus);
        tabs.setCurrentWidget(editor.parentWidget());
        ProcessEvents();
        return &editor;
    };

    FakeEditor* editor = openEditor();
    tree.setFocus();
    QWidget question;
    Show(question);
    question.activateWindow();
    ASSERT_TRUE(ProcessEventsUntil([&] { return QApplication::activeWindow() == &question; }));
    delete editor->parentWidget();
    question.hide();
    window->activateWindow();
    ASSERT_TRUE(ProcessEventsUntil([&] { return QApplication::activeWindow() == window.get(); }));
    EXPECT_EQ(tabs.currentIndex(), 0);
    EXPECT_EQ(QApplication::focusWidget(), &tree);
    EXPECT_EQ(window->ActiveView(), &tree);

    editor = openEditor();
    editor->setFocus();
    ProcessEvents();
    ASSERT_EQ(QApplication::focusWidget(), editor);
    delete editor->parentWidget();
    ProcessEvents();
    EXPECT_EQ(QApplication::focusWidget(), grid);
    EXPECT_EQ(window->ActiveView(), grid);
}

TEST_F(MainForm, LayoutAndProfilesComeBackAfterARestartUnlessToolbarsAreReset) {
    {
        auto window = MakeWindow();
        window->SetPanelVisible("ProjectPanel2", true);
        window->Toolbar("ProjectToolbar")->hide();
        window->Frame().statusBar()->hide();
        window->Placement().Save();
    }
    TSettingsIniFile settings{Store()};
    EXPECT_EQ(settings.ReadInteger({}, "StatusBar", 1), 0);
    TStringList explorer;
    explorer.SetCommaText(settings.ReadString("Desktop", "Explorer"));
    EXPECT_EQ(explorer.Value("InspectorPanel"), "0");
    EXPECT_FALSE(settings.ReadString({}, "ToolbarLayout").empty());
    {
        auto window = MakeWindow();
        EXPECT_TRUE(Shown(*window, "ProjectPanel2"));
        EXPECT_FALSE(Shown(*window, "ProjectToolbar"));
        EXPECT_TRUE(window->Frame().statusBar()->isHidden());
    }

    settings.WriteBool({}, "ResetToolbars", true);
    settings.WriteInteger({}, "MaxRecentMenuItems", 20);
    Store().Write("ExpertMode", std::string{"1"});  // as another tool may store it
    {
        auto window = MakeWindow();
        EXPECT_FALSE(Shown(*window, "ProjectPanel2"));
        EXPECT_TRUE(Shown(*window, "ProjectToolbar"));
        EXPECT_FALSE(window->Frame().statusBar()->isHidden());
        EXPECT_EQ(window->Navigator().RootType(), TRootType::rtExpert);
        window->Placement().Save();
    }
    EXPECT_EQ(settings.ReadInteger({}, "MaxRecentMenuItems", 0), 9);
    EXPECT_TRUE(settings.ReadBool({}, "ResetToolbars", false));  // written back as it was
}

TEST_F(MainForm, AnEditorsPanelsOpenAtTheLastExitLeaveTheExplorerAtTheNextStart) {
    {
        auto window = MakeWindow();
        OpenEditor(*window, "Scheme", 5);
        window->PageControl().setCurrentIndex(1);
        ProcessEvents();
        ASSERT_TRUE(Shown(*window, "InspectorPanel"));
        window->Placement().Save();
    }
    auto window = MakeWindow();
    EXPECT_EQ(window->CurrentProfile(), DesktopProfile::Explorer);
    for (const char* name : {"InspectorPanel", "ToolboxPanel", "SchemeVarsPanel", "LayoutToolbar", "OutputPanel"}) {
        EXPECT_FALSE(Shown(*window, name)) << name;
    }
    EXPECT_TRUE(Shown(*window, "ProjectPanel1"));
}

TEST_F(MainForm, SelectionChangesWithinTheDelayRefreshOnce) {
    auto window = MakeWindow();
    const int before = window->RefreshCount();
    window->ArmRefresh();
    window->ArmRefresh();
    EXPECT_TRUE(window->RefreshPending());
    ASSERT_TRUE(ProcessEventsUntil([&] { return !window->RefreshPending(); }));
    EXPECT_EQ(window->RefreshCount(), before + 1);
}

TEST_F(MainForm, OutputPaneTakesTheMachinesLogAndShowsItOnlyForImportantLines) {
    auto window = MakeWindow();
    VmLogCallback(10, "detail");
    EXPECT_TRUE(window->Panel("OutputPanel")->isHidden());
    VmLogCallback(4, "two\r\n\r\nwords");
    EXPECT_FALSE(window->Panel("OutputPanel")->isHidden());
    EXPECT_EQ(window->Output().Line(1), "two words");
    EXPECT_TRUE(OutputShow(true));  // visible already, and now empty
    EXPECT_EQ(window->Output().Count(), 0);
}

// A pane first shown after a line wider than itself shows that line from its start, and the newest line stays in view.
TEST_F(MainForm, TheOutputPaneOpensOnTheStartOfItsNewestLine) {
    auto window = MakeWindow();
    for (int line = 0; line < 40; ++line) OutputAdd("line " + std::to_string(line));
    VmLogCallback(4, "a long message " + std::string(600, 'x'));
    ASSERT_FALSE(window->Panel("OutputPanel")->isHidden());
    QCoreApplication::processEvents();
    TOutputFrame& pane = window->Output();
    EXPECT_GT(pane.horizontalScrollBar()->maximum(), 0) << "the line is wider than the pane";
    EXPECT_EQ(pane.horizontalScrollBar()->value(), 0);
    const QRect newest = pane.cursorRect(QTextCursor{pane.document()->lastBlock()});
    EXPECT_TRUE(pane.viewport()->rect().contains(newest)) << "the newest line is in view";
}

// Beside the panels of the program editor the pane opens wide enough to read.
TEST_F(MainForm, TheOutputPaneOpensAtAUsableWidthBesideOtherPanels) {
    auto window = MakeWindow();
    window->SetPanelVisible("IecStructPanel", true);
    window->SetPanelVisible("IecVarsPanel", true);
    ProcessEvents();
    OutputShow(true);
    OutputAdd("Station (12, 3): unknown identifier");
    ProcessEvents();
    EXPECT_GE(window->Panel("OutputPanel")->width(), window->Frame().width() / 3);
}

// When debugging ends, the editor's panels come back and the messages with them, readable again.
TEST_F(MainForm, TheOutputPaneComesBackFromTheDebuggerAtAUsableWidth) {
    auto window = MakeWindow();
    window->ApplyProfile(DesktopProfile::IecEditor);
    OutputShow(true);
    ProcessEvents();
    QDockWidget* const output = window->Panel("OutputPanel");
    window->Frame().resizeDocks({output}, {120}, Qt::Horizontal);
    window->ApplyProfile(DesktopProfile::IecDebug);
    ProcessEvents();
    ASSERT_TRUE(output->isHidden());
    window->ApplyProfile(DesktopProfile::IecEditor);
    ProcessEvents();
    ASSERT_FALSE(output->isHidden());
    EXPECT_GE(output->width(), window->Frame().width() / 3);
}

// Starting and stopping a debug run swaps the editor's panels for the debugger's; each set keeps the sizes the user
// gave it, across the swaps and across a restart.
TEST_F(MainForm, EachProfileKeepsItsPanelSizes) {
    const auto sizes = [](TMainForm& window) {
        std::map<std::string, QSize> shown;
        for (const char* name : {"ProjectPanel1", "OutputPanel", "IecStructPanel", "IecVarsPanel", "ToolboxPanel",
                                 "DebugVarsPanel", "DebugServicePanel"}) {
            if (!window.Panel(name)->isHidden()) shown[name] = window.Panel(name)->size();
        }
        return shown;
    };
    std::map<std::string, QSize> editor;
    std::map<std::string, QSize> debugger;
    TSettingsIniFile{Store()}.WriteBool({}, "ResetToolbars", false);  // the store outlives the tests before
    // A new window's first refresh applies the profile of its active editor, none here: let it pass before the test
    // chooses profiles by hand, or a slow machine has it come in the middle of them.
    const auto settle = [](TMainForm& window) { return ProcessEventsUntil([&] { return !window.RefreshPending(); }); };
    {
        auto window = MakeWindow();
        window->resize(1200, 800);
        ASSERT_TRUE(settle(*window));
        window->ApplyProfile(DesktopProfile::IecEditor);
        OutputShow(true);
        ProcessEvents();
        QMainWindow& frame = window->Frame();
        frame.resizeDocks(
            {window->Panel("OutputPanel"), window->Panel("IecStructPanel"), window->Panel("IecVarsPanel")},
            {620, 150, 300}, Qt::Horizontal);
        frame.resizeDocks({window->Panel("OutputPanel")}, {260}, Qt::Vertical);
        frame.resizeDocks({window->Panel("ProjectPanel1"), window->Panel("ToolboxPanel")}, {230, 190}, Qt::Horizontal);
        ProcessEvents();
        editor = sizes(*window);
        ASSERT_EQ(editor.size(), 5U);

        window->ApplyProfile(DesktopProfile::IecDebug);
        ProcessEvents();
        frame.resizeDocks({window->Panel("DebugVarsPanel"), window->Panel("DebugServicePanel")}, {500, 200},
                          Qt::Horizontal);
        ProcessEvents();
        debugger = sizes(*window);
        ASSERT_TRUE(debugger.contains("DebugVarsPanel"));
        for (int round = 0; round < 3; ++round) {
            window->ApplyProfile(DesktopProfile::IecEditor);
            ProcessEvents();
            EXPECT_EQ(sizes(*window), editor) << "editor, round " << round;
            window->ApplyProfile(DesktopProfile::IecDebug);
            ProcessEvents();
            EXPECT_EQ(sizes(*window), debugger) << "debugger, round " << round;
        }
        window->ApplyProfile(DesktopProfile::IecEditor);
        ProcessEvents();
        window->Placement().Save();
    }
    auto window = MakeWindow();
    window->resize(1200, 800);
    ProcessEvents();
    ASSERT_TRUE(settle(*window));
    window->ApplyProfile(DesktopProfile::IecDebug);
    ProcessEvents();
    EXPECT_EQ(sizes(*window), debugger);
    window->ApplyProfile(DesktopProfile::IecEditor);
    OutputShow(true);
    ProcessEvents();
    EXPECT_EQ(sizes(*window), editor);
}

// The inspector shares its place with the toolbox as a tab; the place keeps the width of the tab in front.
TEST_F(MainForm, TheInspectorKeepsItsWidthOverARestart) {
    TSettingsIniFile{Store()}.WriteBool({}, "ResetToolbars", false);
    const auto settle = [](TMainForm& window) { return ProcessEventsUntil([&] { return !window.RefreshPending(); }); };
    {
        auto window = MakeWindow();
        window->resize(1200, 800);
        ASSERT_TRUE(settle(*window));
        window->ApplyProfile(DesktopProfile::SchemeEditor);
        ProcessEvents();
        QDockWidget* const inspector = window->Panel("InspectorPanel");
        inspector->raise();
        ProcessEvents();
        window->Frame().resizeDocks({inspector}, {410}, Qt::Horizontal);
        ProcessEvents();
        ASSERT_EQ(inspector->width(), 410);
        window->ApplyProfile(DesktopProfile::Explorer);
        ProcessEvents();
        window->Placement().Save();
    }
    auto window = MakeWindow();
    window->resize(1200, 800);
    ProcessEvents();
    ASSERT_TRUE(settle(*window));
    window->ApplyProfile(DesktopProfile::SchemeEditor);
    ProcessEvents();
    window->Panel("InspectorPanel")->raise();
    ProcessEvents();
    EXPECT_EQ(window->Panel("InspectorPanel")->width(), 410);
}

TEST_F(MainForm, TheDocksMenuTogglesTheSixToolBarsAndNoPanel) {
    auto window = MakeWindow();
    QToolBar* const standard = window->Toolbar("StandardToolbar");
    std::vector<std::string> entries;
    QTimer::singleShot(0, [&] {
        if (QWidget* const popup = QApplication::activePopupWidget()) {
            for (const QAction* action : popup->actions()) entries.push_back(action->objectName().toStdString());
            popup->close();
        }
    });
    const QPoint at = window->Frame().mapFromGlobal(standard->mapToGlobal(standard->rect().bottomRight()));
    emit window->Frame().customContextMenuRequested(at);
    EXPECT_EQ(entries, (std::vector<std::string>{"ViewStandardToolbar", "ViewProjectToolbar", "ViewCompileToolbar",
                                                 "ViewDebugToolbar", "ViewLayoutToolbar", "ViewFlipRotateToolbar"}));
}

TEST_F(MainForm, EveryButtonOfTheSixToolBarsShowsItsActionsPictureInPlaceOfItsCaption) {
    QAction compile{"compile"};  // an editor's action, lent without a picture
    Plugins().placedActions["IecCompile1"] = [&compile] { return &compile; };
    auto window = MakeWindow();
    Plugins().placedActions.clear();
    for (const char* name : {"StandardToolbar", "ProjectToolbar", "DebugToolbar", "LayoutToolbar", "FlipRotateToolbar",
                             "CompileToolbar"}) {
        QToolBar& bar = *window->Toolbar(name);
        for (QAction* action : bar.actions()) {
            if (action->isSeparator()) continue;
            auto* const button = qobject_cast<QToolButton*>(bar.widgetForAction(action));
            if (dynamic_cast<QWidgetAction*>(action) != nullptr && button == nullptr) continue;  // the cycle boxes
            SCOPED_TRACE(std::string{name} + ": " + FromQt(action->text()));
            ASSERT_NE(button, nullptr);
            EXPECT_FALSE(button->icon().isNull());
            EXPECT_EQ(button->toolButtonStyle(), Qt::ToolButtonIconOnly);
        }
    }
    EXPECT_FALSE(compile.icon().isNull());
}

TEST_F(MainForm, AToolBarShowsAnEditorsActionUnderItsOwnNameAndLeavesItsName) {
    QAction compile{"compile"};
    compile.setObjectName("EditorsCompile");
    Plugins().placedActions["IecCompile1"] = [&compile] { return &compile; };
    auto window = MakeWindow();
    Plugins().placedActions.clear();
    EXPECT_TRUE(window->Toolbar("CompileToolbar")->actions().contains(&compile));
    EXPECT_EQ(window->FindAction("IecCompile1"), &compile);
    EXPECT_EQ(compile.objectName(), "EditorsCompile");
}

TEST_F(MainForm, AHintTakesTheWholeStatusBarWhileItShows) {
    auto window = MakeWindow();
    QStatusBar& bar = *window->Frame().statusBar();
    QWidget* const user = bar.findChild<QWidget*>("StatusPanel5");
    ASSERT_NE(user, nullptr);
    bar.showMessage("A hint");
    EXPECT_TRUE(user->isHidden());
    bar.clearMessage();
    EXPECT_FALSE(user->isHidden());
}

TEST_F(MainForm, EditingACycleBoxStartsFromItsBareNumber) {
    auto window = MakeWindow();
    for (QComboBox* box : {&window->CycleLimitBox(), &window->CycleSizeBox()}) {
        QFocusEvent focus{QEvent::FocusIn};
        QApplication::sendEvent(box, &focus);  // the box takes the focus for its line edit
    }
    EXPECT_EQ(window->CycleLimitBox().currentText().toStdString(), "0");  // from "(бесконечно)"
    EXPECT_EQ(window->CycleSizeBox().currentText().toStdString(), "500");
}

TEST_F(MainForm, AMessageOfSeveralLinesLeavesEachLaterLineItsOwnSource) {
    struct Source : TOutputSource {
        explicit Source(std::string& shown, std::string name) : shown{shown}, name{std::move(name)} {}
        void Show() override { shown = name; }
        std::string& shown;
        std::string name;
    };
    auto window = MakeWindow();
    std::string shown;
    EXPECT_EQ(OutputAddSource("first\nsecond", std::make_unique<Source>(shown, "A")), 0);
    EXPECT_EQ(OutputAddSource("third", std::make_unique<Source>(shown, "B")), 2);
    window->Output().ShowSource(2);
    EXPECT_EQ(shown, "B");
    shown.clear();
    window->Output().ShowSource(1);
    EXPECT_EQ(shown, "");
    window->Output().ShowSource(0);
    EXPECT_EQ(shown, "A");
}

// A point has no children of its own; standing on it in the navigator, the count is of the rows its grid shows.
TEST_F(MainForm, FromTheNavigatorTheItemCountIsOfTheRowsTheExplorerShows) {
    const auto window = MakeWindowOnAPoint([](QWidget* parent) -> QWidget* { return new TwoRows{parent}; });
    const auto* const count = window->Frame().statusBar()->findChild<QLabel*>("StatusPanel0");
    ASSERT_NE(count, nullptr);
    EXPECT_TRUE(ProcessEventsUntil([&] { return count->text() == ToQt("Элементов: 2"_cp); })) << FromQt(count->text());
}

// Print and export of a grid page reach the window's grid report, which starts by asking for a printer.
TEST_F(MainForm, PrintingAGridPageOfTheExplorerChecksThePrinter) {
    std::string missing;
    if (CheckPrinter(missing)) GTEST_SKIP() << "a printer is installed: its dialog would wait for a person";
    TDataDBGridView* grid = nullptr;
    ShellPlugins::WidgetFactory& page = Plugins().explorerPages[kUsersPage];
    const ShellPlugins::WidgetFactory previous = std::exchange(page, [&grid](QWidget* parent) -> QWidget* {
        grid = NewOwned<TDataDBGridView>().Detach();
        return new ControlHost{*grid, parent};
    });
    const auto window = MakeWindow();
    page = previous;
    ASSERT_NE(grid, nullptr);
    ASSERT_TRUE(grid->OnPrint);
    ASSERT_TRUE(grid->OnExport);
    std::vector<std::string> shown;
    const TMessageBoxHandler before = SetMessageBoxHandler([&](const TMessageBox& box) {
        shown.push_back(box.text);
        return TModalResult::mrOk;
    });
    Owned<TDataTreeItem> users = NewOwned<TDataTreeItem>();
    bool handled = false;
    grid->OnPrint(*grid, *users, handled);
    SetMessageBoxHandler(before);
    EXPECT_TRUE(handled);
    EXPECT_EQ(shown, std::vector<std::string>{missing});
}

}  // namespace
}  // namespace velmora
