#include "runtime/link/sync/resume_file.h"

#include <gmock/gmock.h>

#include <fstream>

#include "tests/support/sandbox.h"

namespace velmora {
namespace {

// A line that cannot be read is skipped, and a peer that is new takes a line of its own: no other peer's mark is
// written over, and each is recalled after a restart.
TEST(ResumeFile, KeepsEachPeersMarkOnItsOwnLineAlsoPastALineThatCannotBeRead) {
    const ScratchFolder scratch;
    const std::filesystem::path path = scratch / "resume";
    {
        ResumeFile file{path};
        file.Keep("10.0.0.1", {100, 7});
        file.Keep("10.0.0.2", {200, 8});
    }
    {
        // The first line torn by a crash.
        std::fstream torn{path, std::ios::in | std::ios::out | std::ios::binary};
        torn << std::string(99, 'x');
    }
    {
        ResumeFile file{path};
        file.Keep("10.0.0.3", {300, 9});
        file.Keep("10.0.0.2", {200, 10});
    }
    ResumeFile restarted{path};
    const auto packetOf = [&](std::string_view host) { return restarted.Recall(host).value_or(ResumeMark{}).packetNo; };
    EXPECT_EQ(packetOf("10.0.0.2"), 10);
    EXPECT_EQ(packetOf("10.0.0.3"), 9);
    EXPECT_EQ(restarted.Recall("10.0.0.3").value_or(ResumeMark{}).startTime, 300);
}

}  // namespace
}  // namespace velmora
