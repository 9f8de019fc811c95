// The station as a task of its runtime. The task frame runs on a thread of its own and waits for the task events;
// every wake-up is handed to the main thread, which does all the work, and the frame thread waits for it. When the
// main thread ends first, the call is cancelled, so that joining the frame thread cannot deadlock.
#pragma once

#include <functional>
#include <stop_token>

#include "runtime/tasks/frame/task_frame.h"

namespace velmora {

// Runs the work on the main thread and waits; at once where there is no main thread. An exception is journalled
// and goes no further; the result is false then.
bool OnMainThread(const std::function<void()>& work);
// Makes OnMainThread give up; for the main thread before it joins the frame thread.
void CancelMainThreadCalls();

// The program-wide objects, made before the runtime is joined and freed after the main loop has returned.
void CreateStationObjects();
void FreeStationObjects();
// Saves the desktop, logs the user off, leaves the queues and ends the main loop.
void LeaveRuntime();

class OperatorStationTask : public Task {
public:
    explicit OperatorStationTask(const TaskFrame& frame);
    ~OperatorStationTask() override;

    bool Registered() override;
    void BeforeConfigure() override;
    void Configure(const Reload& reload) override;
    void Work(int entry) override;
    void Dump() override;
    void OnUserEvent(TaskEvt event) override;
    void Woken() override;

private:
    const TaskFrame& frame_;
};

}  // namespace velmora
