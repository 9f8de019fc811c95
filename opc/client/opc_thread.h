// The thread that talks to the OPC servers. Work handed to it and the servers' callbacks run on it in order; after
// every wake-up, at least twice a second and as soon as the upkeep asks to be run again, it looks after the servers.
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>

#include "platform/remote/callback_queue.h"

namespace velmora {

class OpcThread {
public:
    // `upkeep` returns how soon it is to run again.
    explicit OpcThread(std::function<std::chrono::milliseconds()> upkeep);
    ~OpcThread();  // stops and joins; work still queued is dropped
    OpcThread(const OpcThread&) = delete;
    OpcThread& operator=(const OpcThread&) = delete;

    // Where the servers' callbacks go, and work for the thread.
    const std::shared_ptr<CallbackQueue>& Queue() const { return queue_; }
    void Post(std::function<void()> work) { queue_->Post(std::move(work)); }
    // Runs `work` on the thread and returns once it is done, or at once when the thread has ended.
    void Run(const std::function<void()>& work);
    int StopFd() const { return stop_.Fd(); }

private:
    void Loop();

    std::function<std::chrono::milliseconds()> upkeep_;
    std::shared_ptr<CallbackQueue> queue_ = std::make_shared<CallbackQueue>();
    LocalEvent stop_;
    std::atomic<bool> ended_ = false;
    std::thread thread_;
};

}  // namespace velmora
