// The project update against the real project server.
#include <gmock/gmock.h>

#include "desktop/workbench/jobs/project_update.h"
#include "desktop/workbench/server/server_module.h"
#include "platform/os/cp1251.h"
#include "tests/support/project/test_project.h"

namespace velmora {
namespace {

TEST(ProjectUpdate, AProjectAtTheNewestVersionIsToldSoOnceAndStartsNoJob) {
    ProjectBuilder project{FreshProject()};
    TVelServerModule module;
    module.SetServerName("");
    module.SetProjectGUID(project.Guid());
    std::vector<std::string> shown;
    const TMessageBoxHandler previous = SetMessageBoxHandler([&](const TMessageBox& box) {
        shown.push_back(box.text);
        return TModalResult::mrOk;
    });
    TProjectUpdateJob job{{.serverName = "", .projectGuid = project.Guid(), .projectName = project.Name()}, &module};
    TJobController controller{job};
    EXPECT_TRUE(job.LoadUpdateList(controller));
    EXPECT_TRUE(job.LoadUpdateList(controller));  // loaded once
    SetMessageBoxHandler(previous);
    EXPECT_TRUE(job.Versions().empty());
    EXPECT_FALSE(job.CurrentVersion().empty());
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_THAT(shown[0], testing::HasSubstr(std::string{"имеет самую последнюю версию"_cp}));
    EXPECT_EQ(controller.Page(), WizardPage::Input);
}

// Looking at the versions and closing the wizard is no reason to end the session the user works in.
TEST(ProjectUpdate, ClosingTheWizardBeforeTheUpdateLeavesTheUsersSessionOpen) {
    ProjectBuilder project{FreshProject()};
    TVelServerModule module;
    module.SetServerName("");
    module.SetProjectGUID(project.Guid());
    module.ConnectServer("4.0.2");
    const TMessageBoxHandler previous = SetMessageBoxHandler([](const TMessageBox&) { return TModalResult::mrOk; });
    {
        TProjectUpdateJob job{{.serverName = "", .projectGuid = project.Guid(), .projectName = project.Name()},
                              &module};
        TJobController controller{job};
        ASSERT_TRUE(job.LoadUpdateList(controller));
    }
    SetMessageBoxHandler(previous);
    EXPECT_TRUE(module.IsConnected());
}

}  // namespace
}  // namespace velmora
