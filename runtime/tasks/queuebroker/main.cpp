// queuebroker: turns the changes of each work cycle into the packets of the POINTS and EVENTS queues.
#include "runtime/tasks/queuebroker/queue_broker.h"

int main(int argc, char** argv) {
    using namespace velmora;
    const TaskProfile profile{
        .name = "queuebroker",
        .title = "Velmora-4 Runtime Data Queues Manager.",
        .version = "4.0.27.27",
        .entries = {{.taskId = 2}},
        .requiredTables = TableFlags::Points | TableFlags::StatusBits | TableFlags::Events,
    };
    return RunTask<QueueBroker>(profile, argc, argv);
}
