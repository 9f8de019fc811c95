// The task that owns the DIRECT queue and is the only one to execute control commands. It takes a command as soon as
// it arrives, from the queue or from a peer, and executes it in its next turn of the work cycle.
#pragma once

#include <atomic>
#include <optional>

#include "core/queues/message_queue.h"
#include "runtime/tasks/controlmgr/command_intake.h"
#include "runtime/tasks/controlmgr/node_lines.h"
#include "runtime/tasks/frame/task_frame.h"

namespace velmora {

class ControlManager : public Task {
public:
    explicit ControlManager(TaskFrame& frame) : frame_{frame} {}
    ~ControlManager() override;

    bool Open() override;
    void Configure(const Reload& reload) override;
    void Work(int entry) override;
    void Dump() override;
    void Woken() override;

private:
    bool Allocate();
    bool CreateQueue();
    void TakeOneCommand();
    bool CycleRuns() const;

    TaskFrame& frame_;
    MqQueue queue_;
    std::unique_ptr<ControlLink> link_ = MakeControlLink();
    std::optional<PendingCommands> pending_;
    std::optional<CommandIntake> intake_;
    std::optional<NodeLines> lines_;
    std::atomic<std::uint32_t> lastWork_ = 0;       // tick of the last work step, 0 before the first
    mutable std::atomic<bool> switchedIn_ = false;  // a switch to a new configuration since the last work step
};

}  // namespace velmora
