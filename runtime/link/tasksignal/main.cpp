// tasksignal: exchanges event states with the project's other nodes, and writes them into archive data files.
#include "runtime/link/tasksignal/event_sync.h"

int main(int argc, char** argv) {
    using namespace velmora;
    constexpr int kClientTaskId = 86;
    constexpr int kServerTaskId = 87;
    const TaskProfile profile =
        SyncTaskProfile("tasksignal", "4.0.27.3", kClientTaskId, kServerTaskId, TableFlags::Events);
    return RunTask<EventSync>(profile, argc, argv);
}
