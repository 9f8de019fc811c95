// opcdaio as a task of the work cycle: its input entry copies what the servers sent into the points, its output
// entry queues what changed for the OPC thread to write.
#pragma once

#include <atomic>
#include <optional>

#include "opc/client/opc_io.h"
#include "opc/client/opc_thread.h"
#include "runtime/tasks/frame/task_frame.h"

namespace velmora {

class OpcDaIoTask final : public Task {
public:
    explicit OpcDaIoTask(TaskFrame& frame);
    ~OpcDaIoTask() override;

    void Configure(const Reload& reload) override;
    void Work(int entry) override;
    void Dump() override;

private:
    OpcIo io_;
    std::atomic<bool> sendQueued_ = false;
    std::optional<OpcThread> thread_;  // last, so that it stops first
};

}  // namespace velmora
