// The one long job that a connection may run, and the thread that runs it. The client's thread starts, polls and
// cancels it; its outcome reaches the client only as CM_PROGRESS_STATE.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>

namespace velmora {

class TVelConnectionThread;

inline constexpr std::int32_t kAnyJob = 0;

class JobSlot {
public:
    // Gives the number that cancels the job. Throws EVelConnection while another one runs.
    std::int32_t StartJob(std::unique_ptr<TVelConnectionThread> job);
    // Cancels the job if it has this number, and waits for its end. Gives the number of the job that ran, or 0.
    std::int32_t ReleaseJob(std::int32_t cancelId);
    // DB_PROGRESS_STILL_ACTIVE or 0.
    std::int32_t InProgress() const;

private:
    void Execute(std::stop_token cancel, std::unique_ptr<TVelConnectionThread> job);
    std::int32_t RunningJob() const;

    mutable std::mutex mutex_;
    std::int32_t runningJob_ = 0;
    std::jthread thread_;
};

}  // namespace velmora
