#include "server/projecthub/jobs/job_slot.h"

#include <atomic>
#include <functional>

#include "server/projecthub/connection/connection.h"
#include "server/projecthub/hub.h"
#include "server/projecthub/jobs/database_job.h"

namespace velmora {
namespace {

std::atomic<std::int32_t> lastJobId = 0;

}  // namespace

std::int32_t JobSlot::StartJob(std::unique_ptr<TVelConnectionThread> job) {
    const std::lock_guard lock{mutex_};
    if (runningJob_ != 0) throw EVelConnection{"Выполняется другая асинхронная операция с базой данных"_cp};
    thread_ = std::jthread{std::bind_front(&JobSlot::Execute, this), std::move(job)};
    return runningJob_ = ++lastJobId;
}

std::int32_t JobSlot::ReleaseJob(std::int32_t cancelId) {
    const std::int32_t running = RunningJob();
    if (cancelId == kAnyJob || cancelId == running) thread_ = {};
    return running;
}

std::int32_t JobSlot::InProgress() const {
    return RunningJob() == 0 ? 0 : DB_PROGRESS_STILL_ACTIVE;
}

void JobSlot::Execute(std::stop_token cancel, std::unique_ptr<TVelConnectionThread> job) {
    const ClientRegistry& clients = job->Server().clients;
    const Notification outcome = job->Execute(std::move(cancel));
    job.reset();

    // One step: a client that has heard the outcome finds the slot free, and one that finds it free has the outcome.
    const std::lock_guard lock{mutex_};
    clients.Notify(outcome.senderId, outcome);
    runningJob_ = 0;
}

std::int32_t JobSlot::RunningJob() const {
    const std::lock_guard lock{mutex_};
    return runningJob_;
}

}  // namespace velmora
