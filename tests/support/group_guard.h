// Ends the process groups of a test's children when the test ends, however it ends: also when it is killed with
// SIGKILL, which leaves no chance to clear up. A guard process outside the test's own tree holds the other end of a
// pipe from the test; the kernel closes the test's end as the test goes, and the guard then kills every group that
// was still listed. Its first use starts the guard; forked copies of the test drop their inherited end.
#pragma once

#include <sys/types.h>

namespace velmora {

// `group` is the ID of a process that leads a group of its own, such as one started in a session of its own.
void GuardGroup(pid_t group);
// Once the group's leader has been waited for, and before its ID can pass to another process.
void ReleaseGroup(pid_t group);

}  // namespace velmora
