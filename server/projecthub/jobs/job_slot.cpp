#include "server/projecthub/jobs/job_slot.h"

#include <algorithm>
#include <atomic>

#include "server/projecthub/connection/connection.h"
#include "server/projecthub/connection/database_name.h"

namespace velmora {
namespace {

std::atomic<std::int32_t> lastJobId = 0;

}  // namespace

JobRun::JobRun(std::int32_t id, const ClientRegistry& clients, std::int32_t clientId, std::string database,
               bool endsAtCancel)
    : id_{id}, clients_{clients}, clientId_{clientId}, database_{std::move(database)}, endsAtCancel_{endsAtCancel} {}

void JobRun::Notify(const Notification& notification) {
    const std::lock_guard lock{mutex_};
    if (stage_ == Stage::Running || stage_ == Stage::Committed) clients_.Notify(clientId_, notification);
}

bool JobRun::Commit() {
    const std::lock_guard lock{mutex_};
    if (stop_.stop_requested()) return false;
    stage_ = Stage::Committed;
    return true;
}

void JobRun::End(const Notification& outcome) {
    // One step: a client that has heard the outcome finds the job inactive, and one that finds it so has the outcome.
    const std::lock_guard lock{mutex_};
    if (stage_ != Stage::Answered) clients_.Notify(clientId_, outcome);
    stage_ = Stage::Ended;
    ended_.notify_all();
}

bool JobRun::Active() const {
    const std::lock_guard lock{mutex_};
    return stage_ == Stage::Running || stage_ == Stage::Committed;
}

bool JobRun::Left() const {
    const std::lock_guard lock{mutex_};
    return stage_ == Stage::Answered;
}

bool JobRun::Ended() const {
    const std::lock_guard lock{mutex_};
    return stage_ == Stage::Ended;
}

void JobRun::Cancel() {
    std::unique_lock lock{mutex_};
    switch (stage_) {
        case Stage::Running:
            stop_.request_stop();
            if (endsAtCancel_) {
                stage_ = Stage::Answered;
                clients_.Notify(clientId_, {clientId_, CM_PROGRESS_STATE, DB_PROGRESS_CANCELED});
                return;
            }
            break;
        case Stage::Committed:
            // Past the point where it could stop: it ends as it was going to, and soon, and the client is to hear how.
            break;
        case Stage::Answered:
        case Stage::Ended: return;
    }
    ended_.wait(lock, [this] { return stage_ == Stage::Ended; });
}

void JobRun::Stop() {
    // Under the lock, so that a job is stopped either before its commit, which then fails, or not at all.
    const std::lock_guard lock{mutex_};
    if (stage_ != Stage::Committed) stop_.request_stop();
}

JobThreads::~JobThreads() {
    std::list<Entry> entries;
    {
        const std::lock_guard lock{mutex_};
        ending_ = true;
        entries.swap(entries_);
    }
    ended_.notify_all();
    for (Entry& entry : entries) entry.run->Stop();
    for (Entry& entry : entries) entry.thread.join();
}

void JobThreads::Start(std::shared_ptr<JobRun> run, std::function<Notification(JobRun&)> work) {
    std::list<Entry> finished;  // joined once the lock is released, since each takes it as it ends
    const std::lock_guard lock{mutex_};
    for (auto entry = entries_.begin(); entry != entries_.end();) {
        const auto next = std::next(entry);
        if (entry->run->Ended()) finished.splice(finished.end(), entries_, entry);
        entry = next;
    }
    Entry& entry = entries_.emplace_back(Entry{.run = run});
    try {
        entry.thread = std::jthread{[this, run, work = std::move(work)] {
            run->End(work(*run));
            const std::lock_guard lock{mutex_};
            ended_.notify_all();
        }};
    } catch (...) {
        entries_.pop_back();
        throw;
    }
}

bool JobThreads::AwaitLeft(std::string_view database, std::stop_token stop) {
    std::unique_lock lock{mutex_};
    const bool clear = ended_.wait(lock, stop, [&] {
        return ending_ || std::ranges::none_of(entries_, [&](const Entry& entry) {
                   return entry.run->Left() && SameDatabase(entry.run->Database(), database);
               });
    });
    return clear && !ending_;
}

std::int32_t JobSlot::StartJob(JobThreads& threads, JobWork work) {
    const std::lock_guard lock{mutex_};
    if (run_ && run_->Active()) throw EVelConnection{"Выполняется другая асинхронная операция с базой данных"_cp};
    auto run =
        std::make_shared<JobRun>(++lastJobId, work.clients, work.clientId, std::move(work.database), work.endsAtCancel);
    threads.Start(run, std::move(work.run));
    run_ = std::move(run);
    return run_->Id();
}

std::int32_t JobSlot::ReleaseJob(std::int32_t cancelId) {
    const std::shared_ptr<JobRun> run = Current();
    if (!run || !run->Active()) return 0;
    if (cancelId != kAnyJob && cancelId != run->Id()) return run->Id();
    // The slot is released for the next client only once nothing can change what this one hears.
    run->Cancel();
    const std::lock_guard lock{mutex_};
    if (run_ == run && !run->Active()) run_.reset();
    return run->Id();
}

std::int32_t JobSlot::InProgress() const {
    const std::shared_ptr<JobRun> run = Current();
    return run && run->Active() ? DB_PROGRESS_STILL_ACTIVE : 0;
}

std::shared_ptr<JobRun> JobSlot::Current() const {
    const std::lock_guard lock{mutex_};
    return run_;
}

}  // namespace velmora
