// The configuration loader as a system task: it owns the command queue and serves LOAD and SAVE, one at a time.
// Everything here runs on the main thread.
#pragma once

#include <optional>

#include "core/queues/message_queue.h"
#include "core/records/cfg_command.h"
#include "runtime/admin/loader/load_worker.h"
#include "runtime/tasks/frame/task_frame.h"

namespace velmora {

class LoaderTask final : public Task {
public:
    LoaderTask(TaskFrame& frame, const ConfTimeouts& timeouts);
    ~LoaderTask() override;

    bool Open() override;

private:
    struct Request {
        CfgCommand command;
        MqSlot sender;
    };

    bool CreateQueue();
    bool CreateWorker();
    void TakeCommand();
    void OnLoad(const Request& request);
    void OnSave(const Request& request);
    void OnUnknown(const Request& request);
    void FinishLoad();
    void Reply(Request request, CfgResult result, std::string_view text);
    void TraceEvent(std::string_view event) const;

    TaskFrame& frame_;
    LoadedConfiguration configuration_;
    MqQueue queue_;
    std::optional<Request> pendingLoad_;
    std::optional<LoadWorker> worker_;
};

}  // namespace velmora
