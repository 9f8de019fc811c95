// The one long job that a connection may run, and the threads that run the jobs. The client's thread starts, polls and
// cancels a job through its connection's slot; its outcome reaches the client only as CM_PROGRESS_STATE. The threads
// belong to the server, not to the connection: a cancelled backup or restore is answered at once, while the database
// server's service, which cannot be stopped, is read to its end on the job's thread, and the server waits for every
// such thread before it ends.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <stop_token>
#include <string>
#include <string_view>
#include <thread>

#include "server/projecthub/clients/client_registry.h"

namespace velmora {

inline constexpr std::int32_t kAnyJob = 0;

// One job's course, shared by the slot that started it and the thread that runs it.
class JobRun {
public:
    // A job that `endsAtCancel` is told so at once when cancelled: all that it does after that is wait for the database
    // server and delete its own files. Any other is waited for.
    JobRun(std::int32_t id, const ClientRegistry& clients, std::int32_t clientId, std::string database,
           bool endsAtCancel);

    std::int32_t Id() const { return id_; }
    const std::string& Database() const { return database_; }
    std::stop_token StopToken() const { return stop_.get_token(); }

    // Tells the client, unless it has already heard how the job ended.
    void Notify(const Notification& notification);
    // The job passes the point from which a cancel no longer stops it, such as the replacement of a database. False
    // when a cancel came first.
    bool Commit();
    // The job's thread has done everything; the outcome goes to the client unless a cancel was answered.
    void End(const Notification& outcome);

    // Whether the client may still await an outcome.
    bool Active() const;
    // Whether the client was told of the cancel and the job still runs.
    bool Left() const;
    bool Ended() const;
    // Stops the job. One that ends at a cancel is answered at once; any other is waited for, as is one past its
    // commit, which ends as it was going to: its client has heard the outcome by the time this returns.
    void Cancel();
    // Only asks the job to stop, as the server ends. One past its commit is not stopped: it ends as it was going to.
    void Stop();

private:
    enum class Stage { Running, Committed, Answered, Ended };

    const std::int32_t id_;
    const ClientRegistry& clients_;
    const std::int32_t clientId_;
    const std::string database_;
    const bool endsAtCancel_;
    std::stop_source stop_;
    mutable std::mutex mutex_;  // holds the stage, and orders the notifications to the client
    std::condition_variable ended_;
    Stage stage_ = Stage::Running;
};

// What a slot starts: the job's thread gives the outcome once everything of the job is gone.
struct JobWork {
    const ClientRegistry& clients;
    std::int32_t clientId = 0;
    std::string database{};
    bool endsAtCancel = false;
    std::function<Notification(JobRun&)> run;
};

// The threads of every job of the server. It outlives the connections, and is destroyed before the database engine
// is shut down: it stops each job still running then, and waits for it.
class JobThreads {
public:
    JobThreads() = default;
    JobThreads(const JobThreads&) = delete;
    JobThreads& operator=(const JobThreads&) = delete;
    ~JobThreads();

    void Start(std::shared_ptr<JobRun> run, std::function<Notification(JobRun&)> work);
    // Waits until no job on the database is left running after its cancel was answered. False at `stop`, and as the
    // server ends, when the left jobs are no longer listed but may still run.
    bool AwaitLeft(std::string_view database, std::stop_token stop);

private:
    struct Entry {
        std::shared_ptr<JobRun> run;
        std::jthread thread;
    };

    std::mutex mutex_;
    std::condition_variable_any ended_;
    std::list<Entry> entries_;
    bool ending_ = false;
};

class JobSlot {
public:
    JobSlot() = default;
    JobSlot(const JobSlot&) = delete;
    JobSlot& operator=(const JobSlot&) = delete;
    ~JobSlot() { ReleaseJob(kAnyJob); }

    // Gives the number that cancels the job. Throws EVelConnection while another one runs.
    std::int32_t StartJob(JobThreads& threads, JobWork work);
    // Cancels the job if it has this number: one that ends at a cancel is answered at once, any other is waited for.
    // Gives the number of the job that ran, or 0.
    std::int32_t ReleaseJob(std::int32_t cancelId);
    // DB_PROGRESS_STILL_ACTIVE or 0.
    std::int32_t InProgress() const;

private:
    std::shared_ptr<JobRun> Current() const;

    mutable std::mutex mutex_;
    std::shared_ptr<JobRun> run_;
};

}  // namespace velmora
