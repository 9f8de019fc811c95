// Starts a node: the autorun commands of tasks.cfg, then its administrator. Nothing is waited for.
// The processes get a session of their own, so they outlive the terminal that the launcher ran in.
#pragma once

#include <string>
#include <vector>

#include "runtime/admin/common/startup_project.h"

namespace velmora {

// Those of project.cfg. Empty, with the reason logged, when there are none.
std::vector<StartupProject> ReadStartupProjects();

class NodeStarter {
public:
    NodeStarter();  // reads tasks.cfg

    bool Start(const StartupProject& project) const;

private:
    struct Autorun {
        FixedText<32> name;
        FixedText<280> command;
    };

    std::vector<Autorun> autoruns_;
};

}  // namespace velmora
