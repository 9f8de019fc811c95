// Record 0 of a task table, through which other processes reach the administrator: MAIN in the root entry and CYCLE
// in the work segment. Any thread may send to it; only the main thread waits on it.
#pragma once

#include "core/shm/task_signals.h"

namespace velmora {

class OwnRecord {
public:
    explicit OwnRecord(std::string_view name) : name_{name} {}

    bool Register(std::span<TaskRecord> records, TaskTable table, std::uint32_t acceptedEvents);
    void Unregister();
    bool IsRegistered() const { return !table_.empty(); }

    TaskRuntime* operator->() const { return &table_.front(); }

    bool Send(TaskEvt event) const { return ShmSendTaskSignal(table_, 0, event) >= 0; }

    // True when the event was pending. With a name, its arrival is traced.
    bool Receive(TaskEvt event, std::string_view tracedAs = {}) const;

    // Takes over the log level that LOG_SET has announced, if any, and shows it in the other record too.
    void ReceiveLogLevel(const OwnRecord& other) const;

    // A wait that takes the wake-up and leaves events unread must put it back for the main loop.
    int Fd() const { return descriptor_; }
    void TakeWakeUp() const { IpcWaitEvent(event_, 0); }
    void RestoreWakeUp() const { IpcSetEvent(event_); }

private:
    std::string_view name_;
    TaskTable table_;
    IpcEventRecord event_{};
    int descriptor_ = kNoDescriptor;
};

// A STOP to the MAIN record or a stop signal. Whichever wait meets it first ends, and so does every later one.
class StopRequest {
public:
    explicit StopRequest(const OwnRecord& main);

    int SignalFd() const { return signalFd_; }

    // Looks for a new request.
    bool Check();
    bool Seen() const { return seen_; }

private:
    const OwnRecord& main_;
    int signalFd_;
    bool seen_ = false;
};

}  // namespace velmora
