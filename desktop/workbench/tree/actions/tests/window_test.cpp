// The project tree in the workbench's window: the navigator shows it, and the tree's commands follow its focus.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDockWidget>
#include <QImage>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTimer>
#include <fstream>
#include <utility>
#include <vector>

#include "desktop/common/client/tests/running_service.h"
#include "desktop/common/datagrid/tree/tree_grid_view.h"
#include "desktop/common/datatree/views/list_view.h"
#include "desktop/common/datatree/views/tree_view.h"
#include "desktop/common/messages/message_boxes.h"
#include "desktop/common/runtime_names/core_binding.h"
#include "desktop/designer/editor/designer.h"
#include "desktop/designer/inspector/object_inspector.h"
#include "desktop/designer/inspector/tree_edit.h"
#include "desktop/mimic/actions/event_executor.h"
#include "desktop/mimic/actions/exec_items.h"
#include "desktop/mimic/controls/buttons.h"
#include "desktop/mimic/registry/scheme_classes.h"
#include "desktop/workbench/grids/grid_frames.h"
#include "desktop/workbench/grids/project_dialogs.h"
#include "desktop/workbench/mimic_designer/dialogs/send_dialogs.h"
#include "desktop/workbench/mimic_designer/frames/scheme_inspector.h"
#include "desktop/workbench/mimic_designer/windows/designer_plugins.h"
#include "desktop/workbench/server/server_module.h"
#include "desktop/workbench/shell/explorer_pages.h"
#include "desktop/workbench/shell/main_form.h"
#include "desktop/workbench/shell/workbench_settings.h"
#include "desktop/workbench/startup_values.h"
#include "desktop/workbench/tree/actions/tree_plugin.h"
#include "desktop/workbench/tree/branches/branch_services.h"
#include "desktop/workbench/tree/devices/device_items.h"
#include "desktop/workbench/tree/folders/aggr_items.h"
#include "desktop/workbench/tree/frames/devices_grid.h"
#include "desktop/workbench/tree/media/media_items.h"
#include "desktop/workbench/tree/source/project_item.h"
#include "desktop/workbench/tree/source/tree_item.h"
#include "desktop/workbench/tree/source/tree_source.h"
#include "desktop/workbench/tree/users/user_items.h"
#include "platform/base/exception_handler.h"
#include "platform/base/ini_file.h"
#include "platform/base/scope_exit.h"
#include "platform/base/string_list.h"
#include "platform/base/system_info.h"
#include "platform/os/cp1251.h"
#include "platform/ui/actions.h"
#include "platform/ui/control_host.h"
#include "platform/ui/qt_values.h"
#include "platform/ui/testing/ui_test_bed.h"
#include "tests/support/project/project_builder.h"
#include "tests/support/project/test_project.h"

namespace velmora {
namespace {

// As the workbench does, the grid pages are registered once and before the tree, whose device pages join their
// classifier; this runs before any test of this program registers the tree.
[[maybe_unused]] const bool kGridPagesRegistered = (RegisterProjectGrids(), true);

class TreeWindow : public testing::Test, public UiTestBed {
protected:
    TreeWindow() {
        SetStartupValues({.localServerInstalled = true});
        RegisterProjectTree();
    }
    ~TreeWindow() override { ServerModuleList().DisconnectServer({}, false); }

    // Shows the window and opens the project in its navigator; true once the project's folders are there.
    bool ShowWithProject(TMainForm& window) {
        Show(window);
        ProcessEvents();
        window.OpenProject("127.0.0.1", project.Guid(), project.Name());
        TDataTreeView& tree = window.ProjectTreeView(0);
        return ProcessEventsUntil([&] {
            auto* const item = dynamic_cast<TProjectItem*>(tree.GetSelectedItem());
            return item != nullptr && item->ItemsLoaded();
        });
    }

    // The first node of the kind, loaded, expanded and selected.
    static TTreeNode* SelectKind(TDataTreeView& tree, std::int32_t kind) {
        using enum TDataTreeFindOption;
        return tree.FindNode(nullptr, kind, TDataTreeFindParam::fpItemType, {foLoadItems, foDown, foExpand, foSelect});
    }

    RunningService service;
    ProjectBuilder project{FreshProject("127.0.0.1")};
};

TEST_F(TreeWindow, TheNavigatorShowsTheProjectAndTheCheckFollowsTheFocusedTree) {
    TMainForm window{MainFormPaths{}};
    Show(window);
    ProcessEvents();
    window.OpenProject("127.0.0.1", project.Guid(), project.Name());
    TDataTreeView& tree = window.ProjectTreeView(0);
    ASSERT_TRUE(ProcessEventsUntil([&] {
        auto* const item = dynamic_cast<TProjectItem*>(tree.GetSelectedItem());
        return item != nullptr && item->ItemsLoaded();
    })) << (messageBoxes.empty() ? std::string{"no box"} : messageBoxes.front().text)
        << (tree.GetSelectedItem() != nullptr ? tree.GetSelectedItem()->ItemName() : std::string{"none selected"});
    auto* const check = dynamic_cast<Action*>(window.FindAction("ConfigCheck1"));
    ASSERT_NE(check, nullptr);
    tree.setFocus();
    ProcessEvents();
    check->Update();
    EXPECT_TRUE(check->isEnabled());

    tree.StartRename();
    ProcessEvents();
    check->Update();
    EXPECT_FALSE(check->isEnabled()) << "no command while a name is being edited";
}

TEST_F(TreeWindow, TheFileMenuOpensAProjectWhereverTheFocusIsAndClosesTheOneSelected) {
    ProjectChoice asked;
    TreeServices().chooseProject = [&](TWorkbenchTreeSource& source, ProjectChoice& choice) {
        EXPECT_EQ(&source, ProjectTreeSourceOf(TMainForm::Instance()->Navigator()));
        choice = asked;
        return true;
    };
    TMainForm window{MainFormPaths{}};
    Show(window);
    ProcessEvents();
    auto* const open = dynamic_cast<Action*>(window.FindAction("FileOpen1"));
    auto* const close = dynamic_cast<Action*>(window.FindAction("FileClose1"));
    ASSERT_TRUE(open != nullptr && close != nullptr);
    EXPECT_EQ(FromQt(open->text()), "&Проект...\tCtrl+O"_cp);
    window.PageControl().setFocus();  // not the tree
    ProcessEvents();
    open->Update();
    ASSERT_TRUE(open->isEnabled());

    asked = {.serverName = "127.0.0.1", .projectGuid = project.Guid(), .projectName = project.Name()};
    open->trigger();
    TDataTreeView& tree = window.ProjectTreeView(0);
    ASSERT_TRUE(ProcessEventsUntil([&] {
        auto* const item = dynamic_cast<TProjectItem*>(tree.GetSelectedItem());
        return item != nullptr && item->ProjectGUID == project.Guid() && item->ItemsLoaded();
    }));

    // Closing is of the project selected in the tree that has the focus.
    close->Update();
    EXPECT_FALSE(close->isEnabled());
    tree.setFocus();
    ProcessEvents();
    close->Update();
    ASSERT_TRUE(close->isEnabled());
    close->trigger();
    ProcessEvents();
    EXPECT_EQ(tree.topLevelItemCount(), 0) << "the project is closed";
}

TEST_F(TreeWindow, ACancelledLoginLeavesTheProjectClosedUntilTheUserOpensItAgain) {
    TVelServerModule* module = nullptr;
    {
        TMainForm window{MainFormPaths{}};
        ASSERT_TRUE(ShowWithProject(window));
        module = dynamic_cast<TProjectItem&>(*window.ProjectTreeView(0).GetSelectedItem()).GetServerModule();
        module->SetAdministratorPassword(MD5Str("secret"));
    }
    ServerModuleList().DisconnectServer({}, false);
    module->UserName.clear();
    module->Password.clear();
    int asked = 0;
    bool answer = false;  // how the user ends the prompt: with the right password or by cancelling
    module->Services.changeUserPrompt = [&](TVelServerModule& asking, std::string& name, std::string& digest) {
        ++asked;
        if (!answer) return false;
        digest = MD5Str("secret");
        asking.GetDatabase()->Login(GetComputerNameStr() + "\\" + name, digest);
        return true;
    };

    TMainForm window{MainFormPaths{}};
    Show(window);
    ProcessEvents();
    window.OpenProject("127.0.0.1", project.Guid(), project.Name());
    ProcessEvents();
    EXPECT_EQ(asked, 1) << "the open selects, expands and loads the project more than once, but asks once";
    TDataTreeView& tree = window.ProjectTreeView(0);
    auto* const item = dynamic_cast<TProjectItem*>(tree.GetSelectedItem());
    ASSERT_NE(item, nullptr);
    EXPECT_FALSE(item->ItemsLoaded());

    for (const char* mode : {"ViewExpertMode1", "ViewExpertMode0"}) {
        auto* const action = dynamic_cast<Action*>(window.FindAction(mode));
        ASSERT_NE(action, nullptr) << mode;
        action->trigger();
        ProcessEvents();
    }
    EXPECT_EQ(asked, 1) << "a change of the tree's mode is no new attempt";

    tree.setFocus();
    ProcessEvents();
    ASSERT_NE(tree.currentItem(), nullptr);
    answer = true;
    PressKey(TKey::Right);
    EXPECT_EQ(asked, 2) << "the user expanding the project asks again";
    // A change of mode makes the tree's items anew.
    EXPECT_TRUE(ProcessEventsUntil([&] {
        auto* const shown = dynamic_cast<TProjectItem*>(tree.GetSelectedItem());
        return shown != nullptr && shown->ItemsLoaded();
    }));
}

// The server changes a project's entry only for a login on that project with the right to manage it: the properties
// of an open project go through its own connection, which carries the login.
TEST_F(TreeWindow, ThePropertiesOfAnOpenProtectedProjectAreChangedThroughItsLogin) {
    RegisterProjectDialogs();
    TMainForm window{MainFormPaths{}};
    ASSERT_TRUE(ShowWithProject(window));
    auto& item = dynamic_cast<TProjectItem&>(*window.ProjectTreeView(0).GetSelectedItem());
    item.GetServerModule()->SetAdministratorPassword(MD5Str("secret"));
    item.GetServerModule()->Password = MD5Str("secret");
    std::vector<std::string> errors;
    item.GetItemSource()->OnError = [&](TObject&, const std::string& message, bool& handled) {
        errors.push_back(message);
        handled = true;
    };

    QTimer::singleShot(0, [] {
        ASSERT_TRUE(ProcessEventsUntil([] { return QApplication::activeModalWidget() != nullptr; }));
        QWidget& dialog = *QApplication::activeModalWidget();
        auto* const hidden = dialog.findChild<QCheckBox*>("HiddenCheck");
        ASSERT_NE(hidden, nullptr);
        hidden->setChecked(true);
        for (QPushButton* button : dialog.findChildren<QPushButton*>()) {
            if (button->text() == "OK") button->click();
        }
    });
    EXPECT_TRUE(item.ShowProperties());
    EXPECT_EQ(errors, std::vector<std::string>{});
    TStringList info;
    info.SetCommaText(project.Client().GetProjectListIntf()->GetProjectInfo(project.Guid()));
    EXPECT_EQ(info.Value("Attributes"), "2");
}

TEST_F(TreeWindow, AUnitsRegistersShowInTheDevicesGridAndAnEditedCellReachesTheServer) {
    constexpr std::int32_t kEthernet = 2, kModbusTcpUnit = 7001, kHoldingRegister = 7026;
    const std::int32_t node = project.AddNode("plc");
    const std::int32_t network = project.AddDevice(node, kNoParent, kEthernet);
    const std::int32_t unit = project.AddDevice(node, network, kModbusTcpUnit, {{"S_INDEX", "127.0.0.1"}});
    const std::int32_t reg = project.AddDevice(node, unit, kHoldingRegister, {{"N_INDEX", 40001}});
    TMainForm window{MainFormPaths{}};
    ASSERT_TRUE(ShowWithProject(window));
    TDataTreeView& tree = window.ProjectTreeView(0);
    // As the user opens the node's devices down to the unit and selects it.
    using enum TDataTreeFindOption;
    TTreeNode* at = nullptr;
    for (const std::int32_t type :
         {item_type::kNodeList, item_type::kNode, item_type::kDeviceList, item_type::kDevice, item_type::kDevice}) {
        at = tree.FindNode(at, type, TDataTreeFindParam::fpItemType, {foLoadItems, foDown, foExpand, foSelect});
        ASSERT_NE(at, nullptr);
    }
    TDataTreeItem* const item = tree.GetSelectedItem();
    ASSERT_NE(item, nullptr);
    ASSERT_EQ(item->ItemId(), unit);
    tree.setFocus();

    QStackedWidget& explorer = window.ExplorerNotebook();
    ASSERT_TRUE(ProcessEventsUntil([&] { return explorer.currentIndex() == kDevices1Page; }));
    auto* const host = dynamic_cast<ControlHost*>(explorer.currentWidget());
    ASSERT_NE(host, nullptr);
    auto* const grid = dynamic_cast<TDataDBGridView*>(host->Control());
    ASSERT_NE(grid, nullptr);
    ASSERT_TRUE(ProcessEventsUntil([&] { return grid->ShownItem() == item && grid->DataSet() != nullptr; }));
    ASSERT_EQ(grid->DataSet()->RecordCount(), 1);
    int address = -1;
    for (int column = 0; column < grid->ColumnCount(); ++column) {
        if (grid->GetColumn(column).Tag() == devices_column::kAddress) address = column;
    }
    ASSERT_GE(address, 0);
    EXPECT_EQ(grid->GetCellText({address, 0}), "40001") << "the unit's registers are addressed in five digits";
    for (int column = 0; column < grid->ColumnCount(); ++column) {
        if (grid->GetColumn(column).Tag() == devices_column::kPointIn) {
            EXPECT_EQ(grid->GetEditStyle({column, 0}), TGridEditStyle::geEllipsis) << "the point chooser's button";
            grid->SetCursorCell({column, 0});
            grid->SetEditing(true);
            ASSERT_NE(grid->Edit(), nullptr);
            EXPECT_EQ(grid->Edit()->EditStyle(), TGridEditStyle::geEllipsis) << "the editor shows the button";
            EXPECT_TRUE(grid->EditCanModify({column, 0})) << "the input points are typed too";
            grid->SetEditing(false);
        }
    }

    ASSERT_TRUE(grid->DataSet()->Locate("DEVICE_ID", reg));
    grid->DataSet()->Edit();
    ASSERT_NE(grid->OnSetFieldText, nullptr);
    grid->OnSetFieldText(*grid, grid->DataSet()->FieldByName("DESCRIPTION"), "уровень"_cp);
    EXPECT_EQ(Lines(project, "SELECT DESCRIPTION FROM CFG_DEVICES WHERE DEVICE_ID = " + std::to_string(reg)),
              std::vector<std::string>{"уровень"_cp});
    EXPECT_TRUE(messageBoxes.empty()) << messageBoxes.front().text;
}

// A name that a coded cell has no value for is refused with its own message, as the workbench shows any other
// refused entry, and the editor keeps it for the user to mend.
TEST_F(TreeWindow, ATextThatACodedCellCannotTakeIsRefusedAndStaysInTheEditor) {
    const std::int32_t hall = project.Insert("CFG_AGGRS", {{"AGGR_NAME", "Цех"_cp}});
    const std::int32_t point = project.AddPoint("VALVE", {{"AGGR_ID", hall}, {"IO_TYPE", 3}});
    // The handler of the workbench for what reaches it.
    SetExceptionHook([](const std::exception& error) { ShowUnexpectedError(error); });
    const ScopeExit unhook{[] { SetExceptionHook({}); }};
    TMainForm window{MainFormPaths{}};
    ASSERT_TRUE(ShowWithProject(window));
    TDataTreeView& tree = window.ProjectTreeView(0);
    using enum TDataTreeFindOption;
    TTreeNode* at = tree.FindNode(nullptr, std::int32_t{item_type::kAggrList}, TDataTreeFindParam::fpItemType,
                                  {foLoadItems, foDown, foExpand, foSelect});
    ASSERT_NE(at, nullptr);
    at = tree.FindNode(at, std::string{"Цех"_cp}, TDataTreeFindParam::fpItemName, {foLoadItems, foDown, foExpand});
    ASSERT_NE(at, nullptr);
    ASSERT_NE(tree.FindNode(at, std::int32_t{item_type::kPointList}, TDataTreeFindParam::fpItemType,
                            {foLoadItems, foDown, foExpand, foSelect}),
              nullptr);
    tree.setFocus();
    QStackedWidget& explorer = window.ExplorerNotebook();
    TDataDBGridView* grid = nullptr;
    ASSERT_TRUE(ProcessEventsUntil([&] {
        auto* const host = dynamic_cast<ControlHost*>(explorer.currentWidget());
        grid = host != nullptr ? dynamic_cast<TDataDBGridView*>(host->Control()) : nullptr;
        return explorer.currentIndex() == kPointsPage && grid != nullptr && grid->DataSet() != nullptr &&
               grid->DataSet()->RecordCount() == 1;
    }));
    const int wanted = ColumnOf(FrameTable(GridFrame::Points), "IO_TYPE");
    int ioType = -1;
    for (int column = 0; column < grid->ColumnCount(); ++column) {
        if (grid->GetColumn(column).Tag() == wanted) ioType = column;
    }
    ASSERT_GE(ioType, 0);
    grid->SetFocus();
    grid->SetCursorCell({ioType, 0});
    grid->SetCursorSelected(true);
    TypeText("Valve set-point");
    ASSERT_TRUE(grid->EditorHasFocus());
    PressKey(TKey::Return);
    ASSERT_EQ(messageBoxes.size(), 1U);
    EXPECT_EQ(messageBoxes.front().text,
              "\"Valve set-point\" - недопустимое значение для поля \"Тип ввода-вывода\"."_cp);
    EXPECT_EQ(messageBoxes.front().icon, TMessageIcon::Error);
    EXPECT_TRUE(grid->Editing());
    ASSERT_NE(grid->Edit(), nullptr);
    EXPECT_EQ(grid->Edit()->Text(), "Valve set-point");
    EXPECT_EQ(Lines(project, "SELECT IO_TYPE FROM CFG_POINTS WHERE POINT_ID = " + std::to_string(point)),
              std::vector<std::string>{"3"});
}

// Every caption of a menu and its submenus.
QStringList Captions(const QList<QAction*>& actions) {
    QStringList captions;
    for (QAction* const action : actions) {
        captions.append(action->text());
        if (action->menu() != nullptr) captions.append(Captions(action->menu()->actions()));
    }
    return captions;
}

TEST_F(TreeWindow, TheMainMenuCarriesTheCommandsOfTheGridRowWhileTheGridHasTheFocus) {
    TMainForm window{MainFormPaths{}};
    ASSERT_TRUE(ShowWithProject(window));
    TDataTreeView& tree = window.ProjectTreeView(0);
    using enum TDataTreeFindOption;
    ASSERT_NE(
        tree.FindNode(nullptr, item_type::kUserList, TDataTreeFindParam::fpItemType, {foLoadItems, foDown, foSelect}),
        nullptr);
    QStackedWidget& explorer = window.ExplorerNotebook();
    ASSERT_TRUE(ProcessEventsUntil([&] { return explorer.currentIndex() == kUsersPage; }));
    auto* const host = dynamic_cast<ControlHost*>(explorer.currentWidget());
    ASSERT_NE(host, nullptr);
    auto* const grid = dynamic_cast<TDataDBGridView*>(host->Control());
    ASSERT_NE(grid, nullptr);
    ASSERT_TRUE(ProcessEventsUntil([&] { return grid->DataSet() != nullptr && grid->DataSet()->RecordCount() > 0; }));
    const TRect row = grid->GetCellBox({1, 0});
    Click(*grid, {(row.left + row.right) / 2, (row.top + row.bottom) / 2});
    ASSERT_TRUE(ProcessEventsUntil([&] { return dynamic_cast<TUserItem*>(grid->GetSelectedItem(0)) != nullptr; }));
    window.Refresh();
    const QStringList captions = Captions(window.Frame().menuBar()->actions());
    EXPECT_TRUE(captions.contains(ToQt("&Задать пароль..."_cp))) << captions.join("|").toStdString();
    EXPECT_TRUE(captions.contains(ToQt("&Отключить пользователя"_cp)));
}

// A grid whose rows went with the server says why it has none, not that the list is empty, and shows them again when
// the list is selected once the server is back.
TEST_F(TreeWindow, AGridWhoseServerWentAwaySaysSoAndShowsItsRowsAgainOnceTheServerIsBack) {
    std::vector<std::string> failures;
    SetExceptionHook([&](const std::exception& error) { failures.emplace_back(error.what()); });
    const ScopeExit unhook{[] { SetExceptionHook({}); }};
    TMainForm window{MainFormPaths{}};
    ASSERT_TRUE(ShowWithProject(window));
    TDataTreeView& tree = window.ProjectTreeView(0);
    TTreeNode* const users = SelectKind(tree, item_type::kUserList);
    ASSERT_NE(users, nullptr);
    QStackedWidget& explorer = window.ExplorerNotebook();
    ASSERT_TRUE(ProcessEventsUntil([&] { return explorer.currentIndex() == kUsersPage; }));
    auto* const grid = dynamic_cast<TDataDBGridView*>(dynamic_cast<ControlHost&>(*explorer.currentWidget()).Control());
    ASSERT_NE(grid, nullptr);
    const auto rows = [&] { return grid->DataLink().Active() ? grid->DataSet()->RecordCount() : 0; };
    ASSERT_TRUE(ProcessEventsUntil([&] { return rows() > 0; }));

    service.Kill();
    ASSERT_TRUE(ProcessEventsUntil([&] { return !failures.empty(); }));
    EXPECT_EQ(rows(), 0);
    EXPECT_THAT(grid->GetGridHint(), testing::StartsWith(std::string{"Ошибка загрузки списка пользователей. "_cp}));

    const RunningService again;
    ASSERT_NE(SelectKind(tree, item_type::kProject), nullptr);
    ProcessEvents();
    ASSERT_EQ(SelectKind(tree, item_type::kUserList), users);
    EXPECT_TRUE(ProcessEventsUntil([&] { return rows() > 0; })) << ToUtf8(grid->GetGridHint());
}

// "Сервис" carries the backup, restore and update of the focused project, which run its wizards; on an item that is
// neither a project nor an archive they stay in the menu, disabled.
TEST_F(TreeWindow, TheServiceMenuBacksUpRestoresAndUpdatesTheFocusedProject) {
    std::vector<std::pair<ServiceJob, std::string>> run;
    TreeServices().serviceWizard = [&](ServiceJob job, const ServiceTarget& target) {
        run.emplace_back(job, target.projectGuid);
    };
    TMainForm window{MainFormPaths{}};
    ASSERT_TRUE(ShowWithProject(window));
    TDataTreeView& tree = window.ProjectTreeView(0);
    tree.setFocus();
    ProcessEvents();
    QMenu* service = nullptr;
    for (QAction* const top : window.Frame().menuBar()->actions()) {
        if (top->text() == ToQt("С&ервис"_cp)) service = top->menu();
    }
    ASSERT_NE(service, nullptr);
    const auto shown = [&] {
        QStringList entries;
        for (QAction* const entry : service->actions()) {
            if (auto* const own = dynamic_cast<Action*>(entry)) own->Update();
            if (entry->isVisible() && !entry->isSeparator()) {
                entries.append(entry->text() + (entry->isEnabled() ? "" : " (disabled)"));
            }
        }
        return FromQt(entries.join("|"));
    };
    EXPECT_EQ(shown(),
              "Создать резервную &копию...|&Восстановить из резервной копии...|Обновить &версию...|"
              "Автоматический &запуск..."_cp);

    const ServiceJob kJobs[] = {ServiceJob::Backup, ServiceJob::Restore, ServiceJob::Update};
    const char* const kNames[] = {"ServiceBackup1", "ServiceRestore1", "ServiceUpdate1"};
    for (std::size_t index = 0; index < std::size(kNames); ++index) {
        auto* const action = dynamic_cast<Action*>(window.FindAction(kNames[index]));
        ASSERT_NE(action, nullptr) << kNames[index];
        EXPECT_TRUE(action->Execute()) << kNames[index];
        ASSERT_EQ(run.size(), index + 1) << kNames[index];
        EXPECT_EQ(run.back(), std::pair(kJobs[index], project.Guid())) << kNames[index];
    }

    ASSERT_NE(SelectKind(tree, item_type::kUserList), nullptr);
    tree.setFocus();
    ProcessEvents();
    EXPECT_EQ(shown(),
              "Создать резервную &копию... (disabled)|&Восстановить из резервной копии... (disabled)|"
              "Обновить &версию... (disabled)|Автоматический &запуск..."_cp);
    TreeServices().serviceWizard = nullptr;
}

// "Выбрать столбцы..." of the View menu works on the grid that the explorer shows.
TEST_F(TreeWindow, TheViewMenuChoosesTheColumnsOfTheShownGrid) {
    TMainForm window{MainFormPaths{}};
    ASSERT_TRUE(ShowWithProject(window));
    TDataTreeView& tree = window.ProjectTreeView(0);
    using enum TDataTreeFindOption;
    ASSERT_NE(
        tree.FindNode(nullptr, item_type::kUserList, TDataTreeFindParam::fpItemType, {foLoadItems, foDown, foSelect}),
        nullptr);
    ASSERT_TRUE(ProcessEventsUntil([&] { return window.ExplorerNotebook().currentIndex() == kUsersPage; }));
    auto* const columns = dynamic_cast<Action*>(window.FindAction("ViewColumns1"));
    ASSERT_NE(columns, nullptr);
    columns->Update();
    ASSERT_TRUE(columns->isEnabled());
    std::string shown;
    QTimer::singleShot(0, [&shown] {
        if (auto* const dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            shown = FromQt(dialog->windowTitle());
            dialog->reject();
        }
    });
    columns->trigger();
    EXPECT_EQ(shown, "Столбцы таблицы"_cp);
}

TEST_F(TreeWindow, NodeListsAndOutputDevicesAreTypedInTheirGridsWhoseNumberColumnStaysInPlace) {
    constexpr std::int32_t kEthernet = 2, kModbusTcpUnit = 7001;
    const std::int32_t node = project.AddNode("plc");
    const std::int32_t network = project.AddDevice(node, kNoParent, kEthernet);
    const std::int32_t unit = project.AddDevice(node, network, kModbusTcpUnit, {{"S_INDEX", "127.0.0.1"}});
    const std::int32_t hall = project.Insert("CFG_AGGRS", {{"AGGR_NAME", "Цех"_cp}});
    const std::int32_t program =
        project.Insert("CFG_PROGRAMS", {{"PROGRAM_NAME", std::string{"Station"}}, {"AGGR_ID", hall}});
    project.AddPoint("LEVEL", {{"AGGR_ID", hall}});
    TMainForm window{MainFormPaths{}};
    ASSERT_TRUE(ShowWithProject(window));
    TDataTreeView& tree = window.ProjectTreeView(0);
    QStackedWidget& explorer = window.ExplorerNotebook();
    // The grid of the folder's list of that type, and the grid column of the frame's field.
    const auto gridOf = [&](std::int32_t listType, int page) -> TDataDBGridView* {
        using enum TDataTreeFindOption;
        TTreeNode* at = nullptr;
        const TDataTreeFindValue path[] = {std::int32_t{item_type::kAggrList}, std::string{"Цех"_cp}, listType};
        for (const TDataTreeFindValue& step : path) {
            const TDataTreeFindParam param = std::holds_alternative<std::int32_t>(step)
                                                 ? TDataTreeFindParam::fpItemType
                                                 : TDataTreeFindParam::fpItemName;
            at = tree.FindNode(at, step, param, {foLoadItems, foDown, foExpand, foSelect});
            if (at == nullptr) return nullptr;
        }
        tree.setFocus();
        TDataDBGridView* grid = nullptr;
        const bool shown = ProcessEventsUntil([&] {
            auto* const host = dynamic_cast<ControlHost*>(explorer.currentWidget());
            grid = host != nullptr ? dynamic_cast<TDataDBGridView*>(host->Control()) : nullptr;
            return explorer.currentIndex() == page && grid != nullptr && grid->ShownItem() == tree.GetSelectedItem() &&
                   grid->DataSet() != nullptr && grid->DataSet()->RecordCount() == 1;
        });
        return shown ? grid : nullptr;
    };
    const auto columnOf = [](TDataDBGridView& grid, GridFrame frame, std::string_view field) {
        const int wanted = ColumnOf(FrameTable(frame), field);
        for (int column = 0; column < grid.ColumnCount(); ++column) {
            if (grid.GetColumn(column).Tag() == wanted) return column;
        }
        return -1;
    };

    TDataDBGridView* const programs = gridOf(item_type::kProgramList, kPrograms1Page);
    ASSERT_NE(programs, nullptr);
    EXPECT_EQ(programs->Fixed().Count(), 1) << "the number column does not scroll";
    const int nodes = columnOf(*programs, GridFrame::Programs1, "NODE_LIST");
    ASSERT_GE(nodes, 0);
    EXPECT_TRUE(programs->EditCanModify({nodes, 0}));
    programs->DataSet()->Edit();
    programs->OnSetFieldText(*programs, programs->DataSet()->FieldByName("NODE_LIST"), "plc");
    EXPECT_EQ(Lines(project, "SELECT NODE_ID FROM CFG_PROGRAM_NODE WHERE PROGRAM_ID = " + std::to_string(program)),
              std::vector<std::string>{std::to_string(node)});

    TDataDBGridView* const points = gridOf(item_type::kPointList, kPointsPage);
    ASSERT_NE(points, nullptr);
    EXPECT_EQ(points->Fixed().Count(), 1);
    for (const std::string_view field : {"DEVICE_OUT", "SERVER_OUT"}) {
        const int column = columnOf(*points, GridFrame::Points, field);
        ASSERT_GE(column, 0) << field;
        EXPECT_TRUE(points->EditCanModify({column, 0})) << field;
    }
    // The list of input devices shows the device tree; a choice puts the device's path into the editor.
    const TGridCell input{columnOf(*points, GridFrame::Points, "DEVICE_IN"), 0};
    TStringList devices;
    points->OnGetEditList(*points, input, devices);
    const int chosen = devices.IndexOfObject(reinterpret_cast<TObject*>(static_cast<std::intptr_t>(unit)));
    ASSERT_GE(chosen, 0);
    std::string text = devices[chosen];
    bool accept = true;
    points->OnEditCloseUpEx(*points, input, devices, chosen, text, accept);
    std::string path;
    ASSERT_TRUE(
        dynamic_cast<TWorkbenchTreeItem&>(*points->ShownItem()).GetServerModule()->GetDevicePath(unit, 0, path));
    EXPECT_EQ(text, path);
    EXPECT_NE(path, devices[chosen]);
    EXPECT_TRUE(messageBoxes.empty()) << messageBoxes.front().text;
}

TEST_F(TreeWindow, TheGridsKeepTheirColumnsAndSortInTheMainWindowsSettings) {
    const auto pointsGrid = [](TMainForm& window) -> TDataDBGridView& {
        auto* const host = dynamic_cast<ControlHost*>(window.ExplorerNotebook().widget(kPointsPage));
        return dynamic_cast<TDataDBGridView&>(*host->Control());
    };
    const int description = ColumnOf(FrameTable(GridFrame::Points), "DESCRIPTION");
    TMemIniFile settings;
    {
        TMainForm window{MainFormPaths{}};
        TDataDBGridView& points = pointsGrid(window);
        EXPECT_TRUE(points.GrayReadOnly());
        points.GetColumn(description).SetWidth(123);
        points.GetColumn(description + 1).SetVisible(false);
        points.SetSort(description, true);
        window.SaveSettings(settings);
    }
    EXPECT_EQ(settings.ReadInteger("PointsGrid", "SortColumn", -1), description);
    EXPECT_TRUE(settings.ReadBool("PointsGrid", "SortDesc", false));

    settings.WriteBool({}, "GrayReadOnlyCells", false);
    TMainForm window{MainFormPaths{}};
    window.LoadSettings(settings);
    TDataDBGridView& points = pointsGrid(window);
    EXPECT_EQ(points.GetColumn(description).Width(), 123);
    EXPECT_FALSE(points.GetColumn(description + 1).Visible());
    EXPECT_TRUE(points.GetColumn(description + 2).Visible());
    EXPECT_EQ(points.SortColumn(), description);
    EXPECT_TRUE(points.SortDescending());
    EXPECT_FALSE(points.GrayReadOnly());
    Settings().grayReadOnlyCells = true;  // as the other tests expect
}

TEST_F(TreeWindow, CutFoldersLeaveTheTreeWholeAndTheirContentOnTheClipboard) {
    const std::int32_t hall = project.Insert("CFG_AGGRS", {{"AGGR_NAME", "Цех"_cp}});
    std::vector<std::int32_t> folders;
    for (const std::string& name :
         {std::string{"Альфа"_cp}, std::string{"Бета"_cp}, std::string{"Гамма"_cp}, std::string{"Дельта"_cp}}) {
        const std::int32_t folder = project.Insert("CFG_AGGRS", {{"AGGR_NAME", name}, {"PARENT_ID", hall}});
        project.Insert("CFG_AGGRS", {{"AGGR_NAME", name + "-1"}, {"PARENT_ID", folder}});
        project.AddPoint(name + "_P", {{"AGGR_ID", folder}});
        project.Insert("CFG_PROGRAMS", {{"PROGRAM_NAME", name + "_Prg"}, {"AGGR_ID", folder}});
        project.Insert("CFG_SCHEMES", {{"SCHEME_NAME", name + "_Sch"}, {"SCHEME_TYPE", 0}, {"AGGR_ID", folder}});
        folders.push_back(folder);
    }
    TMainForm window{MainFormPaths{}};
    ASSERT_TRUE(ShowWithProject(window));
    TDataTreeView& tree = window.ProjectTreeView(0);
    TVelServerModule& module = *dynamic_cast<TProjectItem&>(*tree.GetSelectedItem()).GetServerModule();
    auto* const cut = dynamic_cast<Action*>(window.FindAction("EditCut1"));
    ASSERT_NE(cut, nullptr);
    using enum TDataTreeFindOption;
    const auto select = [&](const std::vector<TDataTreeFindValue>& path) {
        TTreeNode* at = nullptr;
        for (const TDataTreeFindValue& step : path) {
            const TDataTreeFindParam param = std::holds_alternative<std::int32_t>(step)
                                                 ? TDataTreeFindParam::fpItemType
                                                 : TDataTreeFindParam::fpItemName;
            at = tree.FindNode(at, step, param, {foLoadItems, foDown, foExpand, foSelect});
            if (at == nullptr) return false;
        }
        tree.setFocus();
        ProcessEvents();
        return true;
    };
    int left = static_cast<int>(folders.size());
    const auto cutSelected = [&](const std::string& name) {
        cut->Update();
        ASSERT_TRUE(cut->isEnabled()) << name;
        cut->trigger();
        ProcessEvents();
        FreeReleasedComponents();
        ProcessEvents();
        FieldLines lines;
        ASSERT_TRUE(module.GetClipboardLines(lines)) << name;
        EXPECT_NE(std::ranges::find(lines, "AGGR_NAME=" + name), lines.end()) << name;
        EXPECT_NE(std::ranges::find(lines, "POINT_NAME=" + name + "_P"), lines.end()) << name;
        --left;
        EXPECT_EQ(Lines(project, "SELECT COUNT(*) FROM CFG_AGGRS WHERE PARENT_ID = " + std::to_string(hall)),
                  std::vector<std::string>{std::to_string(left)});
        EXPECT_TRUE(messageBoxes.empty()) << messageBoxes.front().text;
    };
    const std::string hallName = "Цех"_cp;

    // A folder whose lists were never opened, then one whose lists and subfolder are open, then the one now current.
    ASSERT_TRUE(select({item_type::kAggrList, hallName, std::string{"Альфа"_cp}}));
    cutSelected("Альфа"_cp);
    ASSERT_TRUE(select({item_type::kAggrList, hallName, std::string{"Бета"_cp}, std::string{"Бета-1"_cp}}));
    for (const std::int32_t list : {item_type::kPointList, item_type::kProgramList, item_type::kSchemeList}) {
        ASSERT_TRUE(select({item_type::kAggrList, hallName, std::string{"Бета"_cp}, list})) << list;
    }
    ASSERT_TRUE(select({item_type::kAggrList, hallName, std::string{"Бета"_cp}}));
    cutSelected("Бета"_cp);
    TDataTreeItem* const current = tree.GetSelectedItem();
    ASSERT_NE(current, nullptr);
    if (current->ItemType() == item_type::kAggr) cutSelected(current->GetItemName());

    // The same from the grid of the folder that holds them.
    ASSERT_TRUE(select({item_type::kAggrList, hallName}));
    QStackedWidget& explorer = window.ExplorerNotebook();
    TDataDBGridView* grid = nullptr;
    ASSERT_TRUE(ProcessEventsUntil([&] {
        auto* const host = dynamic_cast<ControlHost*>(explorer.currentWidget());
        grid = host != nullptr ? dynamic_cast<TDataDBGridView*>(host->Control()) : nullptr;
        return grid != nullptr && grid->ShownItem() == tree.GetSelectedItem() && grid->DataSet() != nullptr &&
               grid->DataSet()->RecordCount() > 0;
    }));
    TDataTreeItem* folder = nullptr;
    for (TDataTreeItem* const child : tree.GetSelectedItem()->Items()) {
        if (child->ItemType() == item_type::kAggr) folder = child;
    }
    ASSERT_NE(folder, nullptr);
    const std::string last = folder->GetItemName();
    ASSERT_TRUE(grid->SelectItem(folder));
    explorer.currentWidget()->setFocus();
    grid->SetFocus();
    ProcessEvents();
    cutSelected(last);
}

TEST_F(TreeWindow, AContextMenuEndsWithTheEditingCommandsThatItsItemCanTake) {
    const std::int32_t folder = project.Insert("CFG_AGGRS", {{"AGGR_NAME", "Цех"_cp}});
    TMainForm window{MainFormPaths{}};
    ASSERT_TRUE(ShowWithProject(window));
    TDataTreeView& tree = window.ProjectTreeView(0);
    TTreeNode* const folders = SelectKind(tree, item_type::kAggrList);
    ASSERT_NE(folders, nullptr);
    using enum TDataTreeFindOption;
    TTreeNode* const hall = tree.FindNode(folders, folder, TDataTreeFindParam::fpItemId,
                                          {foLoadItems, foDown, foExpand, foSelect, foOnlyChildren});
    ASSERT_NE(hall, nullptr);
    tree.setFocus();
    ProcessEvents();
    const auto entries = [&](TTreeNode* node, bool own) {
        QMenu menu;
        std::function<void()> choice;
        window.FillItemMenu(menu, *TDataTreeView::ItemOf(node), true, own, choice);
        std::vector<std::string> names;
        for (const QAction* action : menu.actions()) {
            if (!action->objectName().isEmpty()) names.push_back(action->objectName().toStdString());
        }
        return names;
    };
    const std::vector<std::string> ofFolder = entries(hall, true);
    for (const char* command : {"EditCut1", "EditCopy1", "EditDelete1", "EditRename1"}) {
        EXPECT_NE(std::ranges::find(ofFolder, command), ofFolder.end()) << command;
    }
    const std::vector<std::string> ofList = entries(folders, false);  // made by the project: not renamed
    EXPECT_EQ(std::ranges::find(ofList, "EditRename1"), ofList.end());
    EXPECT_EQ(std::ranges::find(ofList, "EditDelete1"), ofList.end());
}

// The event lands in a list by its type, whose node stays folded until the user opens it: a command that adds one
// still selects it there.
TEST_F(TreeWindow, AnEventAddedToANodeOrMadeInTheResourcesIsSelectedInItsFoldedList) {
    const std::int32_t node = project.AddNode("Station");
    const std::int32_t alarm =
        project.Insert("CFG_EVENTS", {{"EVENT_NAME", "LEVEL_ALARM"}, {"EVENT_TYPE", 5}, {"NODE_ID", node}});
    BranchServices().browse = [alarm](BrowseKind kind, const ProjectRef&, std::int32_t& id) {
        id = alarm;
        return kind == BrowseKind::Event;
    };
    const ScopeExit restore{[] { BranchServices().browse = nullptr; }};
    TMainForm window{MainFormPaths{}};
    ASSERT_TRUE(ShowWithProject(window));
    TDataTreeView& tree = window.ProjectTreeView(0);
    using enum TDataTreeFindOption;
    const auto run = [&](TTreeNode* node, const std::string& caption, const std::string& entry = {}) {
        const std::vector<TMenuItem> menu = TDataTreeView::ItemOf(node)->GetPopupMenu();
        auto found = std::ranges::find(menu, caption, &TMenuItem::caption);
        ASSERT_NE(found, menu.end()) << caption;
        if (!entry.empty()) {
            const auto sub = std::ranges::find(found->items, entry, &TMenuItem::caption);
            ASSERT_NE(sub, found->items.end()) << entry;
            sub->onClick();
        } else {
            found->onClick();
        }
        ProcessEvents();
    };

    TTreeNode* const nodes = SelectKind(tree, item_type::kNodeList);
    ASSERT_NE(nodes, nullptr);
    TTreeNode* const station = tree.FindNode(nodes, node, TDataTreeFindParam::fpItemId,
                                             {foLoadItems, foDown, foExpand, foSelect, foOnlyChildren});
    ASSERT_NE(station, nullptr);
    TTreeNode* const nodeEvents = tree.FindNode(station, item_type::kEvents, TDataTreeFindParam::fpItemType,
                                                {foLoadItems, foDown, foSelect, foOnlyChildren});
    ASSERT_NE(nodeEvents, nullptr);
    ASSERT_FALSE(nodeEvents->isExpanded());
    run(nodeEvents, "Добавить событие из &ресурсов..."_cp);
    TDataTreeItem* selected = tree.GetSelectedItem();
    ASSERT_NE(selected, nullptr);
    EXPECT_EQ(selected->ItemType(), item_type::kEvent);
    EXPECT_EQ(selected->ItemId(), alarm) << "the event the node already had";
    EXPECT_TRUE(messageBoxes.empty()) << messageBoxes.front().text;

    // Chosen as a click does, which builds nothing below it.
    const TDataTreeItem* const root = TDataTreeView::ItemOf(tree.topLevelItem(0));
    const auto resourcesItem = std::ranges::find(root->Items(), item_type::kAggrList, &TDataTreeItem::ItemType);
    ASSERT_NE(resourcesItem, root->Items().end());
    ASSERT_TRUE(tree.SelectItem(*resourcesItem));
    TTreeNode* const resources = tree.currentItem();
    run(resources, "Создать &событие"_cp, "Дискретное значение"_cp);
    selected = tree.GetSelectedItem();
    ASSERT_NE(selected, nullptr);
    EXPECT_EQ(selected->ItemType(), item_type::kEvent);
    EXPECT_EQ(
        Lines(project, "SELECT EVENT_TYPE FROM CFG_EVENTS WHERE EVENT_ID = " + std::to_string(selected->ItemId())),
        std::vector<std::string>{"4"});
}

TEST_F(TreeWindow, TheFoldersMenuCarriesTheMainWindowsGroupingAndItsChoiceRegroupsTheTree) {
    TMainForm window{MainFormPaths{}};
    ASSERT_TRUE(ShowWithProject(window));
    TDataTreeView& tree = window.ProjectTreeView(0);
    TTreeNode* const folders = SelectKind(tree, item_type::kAggrList);
    ASSERT_NE(folders, nullptr);
    auto* const root = dynamic_cast<TAggrListItem*>(TDataTreeView::ItemOf(folders));
    ASSERT_NE(root, nullptr);
    const std::vector<TMenuItem> menu = root->GetPopupMenu();
    EXPECT_NE(std::ranges::find(menu, std::string{"Показывать опис&ание элементов"_cp}, &TMenuItem::caption),
              menu.end());
    const auto grouping = std::ranges::find(menu, std::string{"&Группировка ресурсов"_cp}, &TMenuItem::caption);
    ASSERT_NE(grouping, menu.end());
    const auto byType = std::ranges::find(grouping->items, std::string{"По &типу ресурса"_cp}, &TMenuItem::caption);
    ASSERT_NE(byType, grouping->items.end());
    EXPECT_FALSE(byType->checked);
    byType->onClick();
    ProcessEvents();
    EXPECT_EQ(ProjectTreeSourceOf(window.Navigator())->GroupMode(), TProjectTreeGroupMode::gmTables);
}

TEST_F(TreeWindow, AMiddleClickOnAFolderBringsTheExplorerTabToTheFront) {
    TMainForm window{MainFormPaths{}};
    ASSERT_TRUE(ShowWithProject(window));
    window.OpenEventLog("127.0.0.1", project.Guid(), project.Name());
    QTabWidget& tabs = *window.findChild<QTabWidget*>("PageControl1");
    ASSERT_EQ(tabs.currentIndex(), 1);
    TDataTreeView& tree = window.ProjectTreeView(0);
    TTreeNode* const folders = SelectKind(tree, item_type::kAggrList);
    ASSERT_NE(folders, nullptr);
    tabs.setCurrentIndex(1);
    const QPoint at = tree.visualItemRect(folders).center();
    QMouseEvent press{QEvent::MouseButtonPress,
                      at,
                      tree.viewport()->mapToGlobal(at),
                      Qt::MiddleButton,
                      Qt::MiddleButton,
                      Qt::NoModifier};
    QApplication::sendEvent(tree.viewport(), &press);
    EXPECT_EQ(tabs.currentIndex(), 0);
}

TEST_F(TreeWindow, FilesDroppedOnAnImageListInTheNavigatorOrItsGridBecomeImagesAndAFailingOneIsSkipped) {
    TMainForm window{MainFormPaths{}};
    ASSERT_TRUE(ShowWithProject(window));
    TDataTreeView& tree = window.ProjectTreeView(0);
    TTreeNode* const libraries = SelectKind(tree, item_type::kLibraries);
    ASSERT_NE(libraries, nullptr);
    TTreeNode* images = nullptr;
    for (int index = 0; index < libraries->childCount(); ++index) {
        auto* const list = dynamic_cast<TMediaListItem*>(TDataTreeView::ItemOf(libraries->child(index)));
        if (list != nullptr && list->MediaType() == 1) images = libraries->child(index);
    }
    ASSERT_NE(images, nullptr);
    const std::filesystem::path folder = std::filesystem::path{testing::TempDir()} / ("drop" + project.Guid());
    std::filesystem::create_directories(folder);
    QImage picture{4, 4, QImage::Format_RGB32};
    picture.fill(Qt::red);
    for (const char* name : {"pump.png", "valve.png"}) {
        ASSERT_TRUE(picture.save(QString::fromStdString((folder / name).string()), "PNG"));
    }
    std::ofstream{folder / "broken.png"} << "no picture";
    const auto names = [&] {
        return Lines(project, "SELECT MEDIA_NAME FROM CFG_MEDIA WHERE MEDIA_TYPE = 1 ORDER BY MEDIA_NAME");
    };

    window.DropFiles({folder / "pump.png", folder / "broken.png"},
                     tree.viewport()->mapToGlobal(tree.visualItemRect(images).center()));
    EXPECT_EQ(names(), std::vector<std::string>{"pump"});

    tree.SelectNode(images);
    ProcessEvents();
    QStackedWidget& explorer = window.ExplorerNotebook();
    ASSERT_TRUE(ProcessEventsUntil([&] {
        auto* const host = dynamic_cast<ControlHost*>(explorer.currentWidget());
        auto* const grid = host != nullptr ? dynamic_cast<TDataDBGridView*>(host->Control()) : nullptr;
        return grid != nullptr && grid->ShownItem() == TDataTreeView::ItemOf(images);
    }));
    window.DropFiles({folder / "valve.png"}, explorer.mapToGlobal(explorer.rect().center()));
    EXPECT_EQ(names(), (std::vector<std::string>{"pump", "valve"}));
    EXPECT_TRUE(messageBoxes.empty());
    std::filesystem::remove_all(folder);
}

// A PCM wave file of the length given: 8 kHz, 8 bits, mono.
void WriteWave(const std::filesystem::path& file, double seconds) {
    const auto samples = static_cast<std::uint32_t>(seconds * 8000);
    const auto le = [](std::uint32_t value, int bytes) {
        std::string text;
        for (int i = 0; i < bytes; ++i) text += static_cast<char>((value >> (8 * i)) & 0xFF);
        return text;
    };
    std::ofstream{file, std::ios::binary} << "RIFF" + le(36 + samples, 4) + "WAVEfmt " + le(16, 4) + le(1, 2) +
                                                 le(1, 2) + le(8000, 4) + le(8000, 4) + le(1, 2) + le(8, 2) + "data" +
                                                 le(samples, 4) + std::string(samples, '\x80');
}

// The sounds table shows each length in whole seconds as the sound store measures it: to the nearest, halves to even.
TEST_F(TreeWindow, TheSoundsTableShowsEachLengthInWholeSeconds) {
    TMainForm window{MainFormPaths{}};
    ASSERT_TRUE(ShowWithProject(window));
    TDataTreeView& tree = window.ProjectTreeView(0);
    TTreeNode* const libraries = SelectKind(tree, item_type::kLibraries);
    ASSERT_NE(libraries, nullptr);
    TTreeNode* sounds = nullptr;
    for (int index = 0; index < libraries->childCount(); ++index) {
        auto* const list = dynamic_cast<TMediaListItem*>(TDataTreeView::ItemOf(libraries->child(index)));
        if (list != nullptr && list->MediaType() == 2) sounds = libraries->child(index);
    }
    ASSERT_NE(sounds, nullptr);
    tree.SelectNode(sounds);
    QStackedWidget& explorer = window.ExplorerNotebook();
    TDataDBGridView* grid = nullptr;
    ASSERT_TRUE(ProcessEventsUntil([&] {
        auto* const host = dynamic_cast<ControlHost*>(explorer.currentWidget());
        grid = host != nullptr ? dynamic_cast<TDataDBGridView*>(host->Control()) : nullptr;
        return explorer.currentIndex() == kMedia2Page && grid != nullptr &&
               grid->ShownItem() == TDataTreeView::ItemOf(sounds) && grid->DataSet() != nullptr;
    }));

    const struct {
        const char* name;
        double seconds;
        const char* shown;
    } cases[] = {{"click", 0.5, "0"}, {"beep", 1.4, "1"}, {"bell", 2.5, "2"}, {"horn", 3.5, "4"}};
    const std::filesystem::path folder = std::filesystem::path{testing::TempDir()} / ("sounds" + project.Guid());
    std::filesystem::create_directories(folder);
    std::vector<std::filesystem::path> files;
    for (const auto& sound : cases)
        WriteWave(files.emplace_back(folder / (std::string{sound.name} + ".wav")), sound.seconds);
    window.DropFiles(files, explorer.mapToGlobal(explorer.rect().center()));
    std::filesystem::remove_all(folder);
    ASSERT_TRUE(ProcessEventsUntil([&] { return grid->DataSet()->RecordCount() == std::ssize(cases); }));
    EXPECT_TRUE(messageBoxes.empty()) << messageBoxes.front().text;

    const int wanted = ColumnOf(FrameTable(GridFrame::Media2), "SOUND_LENGTH");
    int length = -1, name = -1;
    for (int column = 0; column < grid->ColumnCount(); ++column) {
        if (grid->GetColumn(column).Tag() == wanted) length = column;
        if (grid->GetColumn(column).Tag() == ColumnOf(FrameTable(GridFrame::Media2), "MEDIA_NAME")) name = column;
    }
    ASSERT_GE(length, 0);
    ASSERT_GE(name, 0);
    for (const auto& sound : cases) {
        int row = 0;
        while (row < grid->Rows().Count() && grid->GetCellText({name, row}) != sound.name) ++row;
        ASSERT_LT(row, grid->Rows().Count()) << sound.name;
        EXPECT_EQ(grid->GetCellText({length, row}), sound.shown) << sound.name << ", " << sound.seconds << " s";
    }
}

// A cell of the scheme's inspector keeps no history of its own. While it holds typed text, neither "Отменить" nor
// Ctrl+Z takes the typing back or undoes the scheme under it; with the cell open and untouched, both undo the scheme.
TEST_F(TreeWindow, UndoInACellOfTheSchemesInspectorIsTheSchemesByMenuAndKeyAlike) {
    RegisterSchemeClasses();
    RegisterSchemeDesigner();
    project.Insert("CFG_SCHEMES", {{"SCHEME_NAME", std::string{"overview"}}, {"SCHEME_TYPE", 0}});
    TMainForm window{MainFormPaths{}};
    ASSERT_TRUE(ShowWithProject(window));
    TDataTreeView& tree = window.ProjectTreeView(0);
    TTreeNode* const node = SelectKind(tree, item_type::kScheme);
    ASSERT_NE(node, nullptr);
    TDataTreeView::ItemOf(node)->ClickItem();
    ASSERT_TRUE(ProcessEventsUntil([&] { return window.ActiveEditor() != nullptr; }));
    window.SetPanelVisible("InspectorPanel", true);
    TVelObjectInspector* rows = nullptr;
    QTreeWidgetItem* height = nullptr;
    ASSERT_TRUE(ProcessEventsUntil([&] {
        for (auto* const inspector : window.Panel("InspectorPanel")->findChildren<TVelObjectInspector*>()) {
            const QList<QTreeWidgetItem*> found =
                inspector->findItems(ToQt("Высота"_cp), Qt::MatchExactly | Qt::MatchRecursive);
            if (!found.isEmpty()) std::tie(rows, height) = std::pair{inspector, found.front()};
        }
        return height != nullptr;
    }));
    // The height the inspector shows, which follows the scheme.
    const auto shown = [&] { return height->text(1).toInt(); };
    const int before = shown();
    const auto openCell = [&]() -> TCustomTreeEdit* {
        rows->setFocus();
        rows->EditRow(*height);
        ProcessEvents();
        return rows->CurrentEdit() != nullptr ? rows->CurrentEdit()->Edit() : nullptr;
    };
    TCustomTreeEdit* edit = openCell();
    ASSERT_NE(edit, nullptr);
    edit->selectAll();
    TypeText(std::to_string(before + 20));
    PressKey(TKey::Return);
    ProcessEvents();
    ASSERT_EQ(shown(), before + 20) << "one step of the scheme to undo";

    QAction* const undo = window.FindAction("EditUndo1");
    ASSERT_NE(undo, nullptr);
    edit = openCell();
    ASSERT_NE(edit, nullptr);
    ASSERT_EQ(QApplication::focusWidget(), edit);
    TypeText("5");
    const QString typed = edit->text();
    UpdateAllActions();
    EXPECT_FALSE(undo->isEnabled()) << "the typing is not the menu's to take back";
    undo->trigger();
    PressKey(KeyOf('Z'), TShiftState{TShift::ssCtrl});
    ProcessEvents();
    EXPECT_EQ(edit->text(), typed);
    EXPECT_EQ(shown(), before + 20) << "nor is the scheme undone under the typing";

    PressKey(TKey::Escape);
    edit = openCell();
    ASSERT_NE(edit, nullptr);
    UpdateAllActions();
    EXPECT_TRUE(undo->isEnabled()) << "an untouched cell leaves Undo to the scheme";
    PressKey(KeyOf('Z'), TShiftState{TShift::ssCtrl});
    ASSERT_TRUE(ProcessEventsUntil([&] { return shown() == before; })) << "the key undoes it too";
    EXPECT_TRUE(messageBoxes.empty()) << messageBoxes.front().text;
}

// An action's parameter typed into its cell and undone while the cell stays open, by "Отменить" and by Ctrl+Z alike:
// the cell shows the value undone to, and leaving it writes nothing back.
TEST_F(TreeWindow, AnActionParameterUndoneUnderItsOpenCellStaysUndoneByMenuAndKeyAlike) {
    RegisterSchemeClasses();
    RegisterSchemeDesigner();
    project.Insert("CFG_SCHEMES", {{"SCHEME_NAME", std::string{"overview"}}, {"SCHEME_TYPE", 0}});
    TMainForm window{MainFormPaths{}};
    ASSERT_TRUE(ShowWithProject(window));
    TTreeNode* const node = SelectKind(window.ProjectTreeView(0), item_type::kScheme);
    ASSERT_NE(node, nullptr);
    TDataTreeView::ItemOf(node)->ClickItem();
    ASSERT_TRUE(ProcessEventsUntil([&] { return window.ActiveEditor() != nullptr; }));
    window.SetPanelVisible("InspectorPanel", true);
    TfrObjectInspectorScheme* inspector = nullptr;
    TVelDesigner* designer = nullptr;
    ASSERT_TRUE(ProcessEventsUntil([&] {
        for (QWidget* const child : window.Panel("InspectorPanel")->findChildren<QWidget*>()) {
            if (auto* const frame = dynamic_cast<TfrObjectInspectorScheme*>(child)) inspector = frame;
        }
        designer = inspector != nullptr ? dynamic_cast<TVelDesigner*>(inspector->Events().Designer()) : nullptr;
        return designer != nullptr;
    }));
    auto* const button = New<TMsButton>(designer->Root());
    button->SetName("Preset30");
    button->SetParent(designer->Root());
    button->SetOrigRect({10, 10, 90, 40});
    designer->SelectComponent(button);
    inspector->PageControl().setCurrentIndex(1);
    TMsComponentEventInspector& events = inspector->Events();
    ASSERT_TRUE(ProcessEventsUntil([&] { return events.topLevelItemCount() > 0; }));
    events.setCurrentItem(events.topLevelItem(0));
    const std::uint8_t kind = events.CurrentContainer()->eventKind;
    QTimer::singleShot(0, [this] {
        auto* const dialog = dynamic_cast<TfmSendValueDlg*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        dialog->rbDst_Empty().click();
        dialog->cbSrcDataTypes().setCurrentIndex(dialog->cbSrcDataTypes().findText("DINT"));
        dialog->edSrcValue().setText("7");
        answers.push_back(TModalResult::mrYes);
        dialog->btOk().click();
    });
    events.AddAction(TActionType::atSendValue);
    const std::size_t questions = messageBoxes.size();  // the dialog's, about the value that goes nowhere
    const auto value = [&] {
        return dynamic_cast<TVelSendValueExecItem&>(button->GetEventExecutor(kind)->GetAction(0))
            .GetParams()
            .srcValue.AsInt32();
    };
    ASSERT_EQ(value(), 7);
    QTreeWidgetItem* row = nullptr;
    for (QTreeWidgetItem* const found : events.findItems("*", Qt::MatchWildcard | Qt::MatchRecursive)) {
        const TVelPropertyEditor* const editor = events.EditorOf(found);
        if (editor != nullptr && editor->GetPropInfo() != nullptr && editor->GetPropInfo()->Name() == "SrcValue")
            row = found;
    }
    ASSERT_NE(row, nullptr);
    // The keyboard back in the window that the parameter dialog left.
    window.activateWindow();
    ASSERT_TRUE(ProcessEventsUntil([&] { return QApplication::activeWindow() == &window; }));

    QAction* const undo = window.FindAction("EditUndo1");
    ASSERT_NE(undo, nullptr);
    const std::pair<const char*, std::function<void()>> routes[] = {
        {"menu", [&] { undo->trigger(); }},
        {"key", [] { PressKey(KeyOf('Z'), TShiftState{TShift::ssCtrl}); }},
    };
    for (const auto& [route, undoIt] : routes) {
        events.setFocus();
        events.EditRow(*row);
        ProcessEvents();
        ASSERT_NE(events.CurrentEdit(), nullptr) << route;
        TCustomTreeEdit* const edit = events.CurrentEdit()->Edit();
        ASSERT_TRUE(ProcessEventsUntil([&] { return QApplication::focusWidget() == edit; })) << route;
        edit->selectAll();
        TypeText("41");
        PressKey(TKey::Return);
        ASSERT_TRUE(ProcessEventsUntil([&] { return value() == 41; })) << route;
        ASSERT_EQ(events.CurrentEdit() != nullptr ? events.CurrentEdit()->Edit() : nullptr, edit) << route;
        UpdateAllActions();
        ASSERT_TRUE(undo->isEnabled()) << route;
        undoIt();
        ASSERT_TRUE(ProcessEventsUntil([&] { return value() == 7; })) << route;
        EXPECT_EQ(FromQt(edit->text()), "7") << route;
        events.setCurrentItem(events.topLevelItem(0));
        ProcessEvents();
        EXPECT_EQ(value(), 7) << route << ": leaving the cell writes nothing back";
    }
    EXPECT_EQ(messageBoxes.size(), questions) << messageBoxes.back().text;
}

}  // namespace
}  // namespace velmora
