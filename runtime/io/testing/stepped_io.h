// A real I/O task or data server on a SteppedNode: the test describes devices and points in `config`, and gives the
// task one turn at a time. The task logs at level 7.
#pragma once

#include <functional>
#include <string>

#include "runtime/tasks/testing/stepped_node.h"
#include "tests/support/node/node_config.h"

namespace velmora {

struct IoProgram {
    std::string name;
    int inputId = 0;   // or a server's only one
    int outputId = 0;  // 0 for none
};

class SteppedIo {
public:
    explicit SteppedIo(IoProgram program, int rowCapacity = 100);

    NodeConfig config;

    // Both put the points and devices of `config` into the tables, and return when the task has taken them.
    ChildProcess& Start();
    void Reload();

    void InputTurn() { node_.Work(program_.inputId); }
    void OutputTurn() { node_.Work(program_.outputId); }
    void Cycle();
    [[nodiscard]] bool CycleUntil(const std::function<bool()>& condition);

    PointRuntime& Point(const PointRecord& point) { return node_.Point(point.pointNo); }
    double Value(const PointRecord& point) { return Point(point).value; }
    PointStatusWord Faults(const PointRecord& point) { return Point(point).status & kIoFaults; }

    // What the task has journaled since the last call of either.
    std::string TakeJournal();
    std::string Dump();

    SteppedNode& Node() { return node_; }

private:
    void CopyRows();

    IoProgram program_;
    SteppedNode node_;
    std::size_t journalTaken_ = 0;
};

}  // namespace velmora
