// A server module on a fresh project of the real project server, and the means to read back what it wrote.
#pragma once

#include "desktop/workbench/server/server_module.h"
#include "platform/base/strings.h"
#include "platform/firebird/engine.h"
#include "platform/os/cp1251.h"
#include "server/projecthub/testing/hub_client.h"
#include "tests/support/child_process.h"
#include "tests/support/project/test_project.h"

namespace velmora {

class ModuleTest : public testing::Test {
protected:
    ModuleTest() {
        module.SetServerName("");
        module.SetProjectGUID(project.Guid());
        module.Callback().OnChange = [this, own = module.Callback().OnChange](auto& sender,
                                                                              const ChangeNotice& notice) {
            own(sender, notice);
            codes.push_back(notice.changeCode);
        };
    }

    // What isql-fb prints for a query of the project's database, straight from the file.
    std::string Isql(const std::string& sql) {
        PrepareEngine();
        const ProgramResult tool = RunProgram({"isql-fb", "-user", "VELMORA4", project.DatabaseName()}, sql + ";\n");
        EXPECT_EQ(tool.errors, "");
        std::string output = tool.output;
        std::ranges::replace(output, '\n', ' ');
        return CollapseChar(output, ' ');
    }

    ProjectBuilder project{FreshProject()};
    TVelServerModule module;
    std::vector<int> codes;
};

// The project server started by the test itself rather than on demand, so that the test can kill it by its own ID.
class OwnServer {
protected:
    std::optional<ChildProcess> server{StartHub()};
};

// Bases are built in order: the server is up before the project is made on it.
class ModuleOnOwnServer : protected OwnServer, public ModuleTest {};

}  // namespace velmora
