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

// The update ends the user's session and with it the open editor pages: their changes are offered for saving while
// the session still stands, and a cancel there starts nothing.
TEST(ProjectUpdate, ChangedPagesAreOfferedForSavingBeforeTheSessionEnds) {
    ProjectBuilder project{FreshProject()};
    TVelServerModule module;
    module.SetServerName("");
    module.SetProjectGUID(project.Guid());
    module.ConnectServer("4.0.2");
    std::vector<std::string> shown;
    const TMessageBoxHandler previous = SetMessageBoxHandler([&](const TMessageBox& box) {
        shown.push_back(box.text);
        return TModalResult::mrNo;  // the warning before the update is declined
    });
    for (const bool agreed : {false, true}) {
        SCOPED_TRACE(agreed);
        shown.clear();
        std::vector<bool> connectedWhenAsked;
        TProjectUpdateJob job{{.serverName = "",
                               .projectGuid = project.Guid(),
                               .projectName = project.Name(),
                               .closeQuery =
                                   [&] {
                                       connectedWhenAsked.push_back(module.IsConnected());
                                       return agreed;
                                   }},
                              &module};
        TJobController controller{job};
        EXPECT_FALSE(job.Prepare(controller));
        EXPECT_THAT(connectedWhenAsked, testing::ElementsAre(true));
        // Cancelled: no warning, and the session goes on; agreed: the update went as far as its warning.
        EXPECT_EQ(shown.size(), agreed ? 1u : 0u);
        if (!agreed) {
            EXPECT_TRUE(module.IsConnected());
        }
    }
    SetMessageBoxHandler(previous);
}

}  // namespace
}  // namespace velmora
