// The project tree in the workbench's window: the navigator shows it, and the tree's commands follow its focus.
#include <gtest/gtest.h>

#include "desktop/common/client/tests/running_service.h"
#include "desktop/common/datatree/views/tree_view.h"
#include "desktop/workbench/server/server_module.h"
#include "desktop/workbench/shell/main_form.h"
#include "desktop/workbench/startup_values.h"
#include "desktop/workbench/tree/actions/tree_plugin.h"
#include "desktop/workbench/tree/source/project_item.h"
#include "platform/ui/actions.h"
#include "platform/ui/testing/ui_test_bed.h"
#include "tests/support/project/test_project.h"

namespace velmora {
namespace {

class TreeWindow : public testing::Test, public UiTestBed {
protected:
    TreeWindow() {
        SetStartupValues({.localServerInstalled = true});
        RegisterProjectTree();
    }
    ~TreeWindow() override { ServerModuleList().DisconnectServer({}, false); }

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

}  // namespace
}  // namespace velmora
