#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <string>

#include "platform/os/folders.h"
#include "tests/support/child_process.h"
#include "tests/support/sandbox.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;

constexpr std::chrono::seconds kAllowance{2};

// The processes of a session that have not ended; zombies only wait for a parent to collect them.
int LiveMembers(int session) {
    int members = 0;
    for (const fs::directory_entry& entry : fs::directory_iterator{"/proc"}) {
        std::ifstream file{entry.path() / "stat"};
        std::string stat;
        if (!std::getline(file, stat)) continue;
        std::istringstream fields{stat.substr(stat.rfind(')') + 1)};
        char state = 0;
        int parent = 0;
        int group = 0;
        int itsSession = 0;
        if (fields >> state >> parent >> group >> itsSession && state != 'Z' && itsSession == session) ++members;
    }
    return members;
}

struct Owner {
    const char* name;
    std::vector<std::string> arguments;
};

class KilledOwner : public testing::TestWithParam<Owner> {};

// The node's processes form a session of the administrator's; the owner, its copies and its guard one of the owner's.
TEST_P(KilledOwner, LeavesNoProcessOfItsNodeWithinTwoSeconds) {
    std::vector<std::string> words = {InstallationFolder() / "tests" / "node_holder"};
    words.insert(words.end(), GetParam().arguments.begin(), GetParam().arguments.end());
    if (words.size() > 1) SKIP_UNLESS_ISOLATED();
    // A killed supervisor leaves its home, so that lies in this test's.
    const ScratchFolder temporary;
    std::optional<ChildProcess> owner;
    {
        // A program started from inside a sandbox otherwise stays in that one, and has no supervisor of its own.
        const ScopedVariable fresh{"VELMORA_SANDBOX", std::nullopt};
        owner.emplace(words, ChildOptions{.environment = {"TMPDIR=" + temporary.Path().string()}});
    }
    ASSERT_TRUE(owner->WaitForOutput("\n")) << owner->Errors();
    const int administrator = std::stoi(owner->Output());
    ASSERT_GE(LiveMembers(administrator), 3) << "the administrator, the loader and the journal task";

    owner->Kill();
    const Deadline allowance{kAllowance};
    EXPECT_TRUE(WaitUntil([&] { return LiveMembers(administrator) + LiveMembers(owner->Id()) == 0; }, allowance))
        << LiveMembers(administrator) << " of the node and " << LiveMembers(owner->Id()) << " of its owner are left";
}

INSTANTIATE_TEST_SUITE_P(Owners, KilledOwner,
                         testing::Values(Owner{"Benchmark", {}}, Owner{"TestProgram", {"--sandbox"}}),
                         [](const testing::TestParamInfo<Owner>& owner) { return owner.param.name; });

}  // namespace
}  // namespace velmora
