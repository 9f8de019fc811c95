// nodesync: exchanges point values with the project's other nodes, and writes them into archive data files.
#include "runtime/link/nodesync/point_sync.h"

int main(int argc, char** argv) {
    using namespace velmora;
    constexpr int kClientTaskId = 55;
    constexpr int kServerTaskId = 56;
    const TaskProfile profile =
        SyncTaskProfile("nodesync", "4.0.27.20", kClientTaskId, kServerTaskId, TableFlags::Points);
    return RunTask<PointSync>(profile, argc, argv);
}
