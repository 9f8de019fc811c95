// A server module on a fresh project of the real project server, and the means to read back what it wrote.
#pragma once

#include "desktop/workbench/server/server_module.h"
#include "platform/base/strings.h"
#include "platform/firebird/engine.h"
#include "platform/os/cp1251.h"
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

}  // namespace velmora
