// The base of the long jobs: their log, their progress and their outcome. A job copies what it needs of its
// connection when it is made, and from then on runs on its own thread with database connections of its own.
#pragma once

#include <filesystem>
#include <stop_token>
#include <string>
#include <string_view>

#include "platform/firebird/connection.h"
#include "platform/os/descriptor.h"
#include "server/projecthub/clients/client_registry.h"
#include "server/projecthub/connection/session.h"
#include "server/projecthub/jobs/job_slot.h"
#include "server/projecthub/jobs/jobs.h"
#include "server/projecthub/setup/server_log.h"

namespace velmora {

struct Hub;
class TVelConnectionIB;

class TVelConnectionThread {
public:
    virtual ~TVelConnectionThread() = default;

    // Runs the job and gives the notification that tells how it ended.
    Notification Execute(JobRun& run);

    Hub& Server() const { return hub_; }
    std::int32_t ClientId() const { return session_.clientId; }
    const std::string& Database() const { return options_.database; }
    // Whether a cancel leaves only the wait for the database server and the deletion of the job's own files, so that
    // the client is told at once that the job has ended.
    virtual bool EndsAtCancel() const { return false; }
    const std::filesystem::path& LogFile() const { return logFile_; }

protected:
    static constexpr int kDone = 100;

    struct Kind {
        std::string_view className;  // names the job in the traces of debug mode
        std::string_view logPrefix;
        std::string_view logTitle;
    };

    TVelConnectionThread(const TVelConnectionIB& connection, const Kind& kind);

    // Throws EAbort when it gives up because it was cancelled.
    virtual void Run() = 0;
    // What opens the message of a failure.
    virtual std::string_view FailurePrefix() const = 0;

    bool Cancelled() const { return cancel_.stop_requested(); }
    const std::stop_token& CancelToken() const { return cancel_; }
    // Before the step that a cancel may no longer undo. False when the job has been cancelled first.
    bool Commit() { return run_->Commit(); }
    // After the step that a cancel may no longer undo, taken whether or not one came during it: the job ends as
    // complete unless it fails, and a cancel from now on waits for it.
    void Committed() {
        static_cast<void>(run_->Commit());
        committed_ = true;
    }
    int Position() const { return position_; }
    // Tells the client, unless neither is news.
    void Progress(int position, std::string_view text = {});
    // Walks there in visible steps.
    void ProgressTo(int target);

    void Log(std::string_view line) const;
    // To the server's log: the first text in debug mode, else the second.
    void LogSuccess(std::string_view traced, std::string_view plain) const;
    template <class... Args>
    void Trace(std::string_view pattern, const Args&... args) const {
        if (DebugMode()) ServerLog(tag_ + Format(pattern, args...));
    }

    // A new empty file in the temporary folder.
    std::filesystem::path NewTempFile(std::string_view prefix) const;
    void EnsureDatabaseFolder() const;

    Hub& hub_;
    const ClientSession session_;
    const ConnectionOptions options_;

private:
    // Runs the job; what it ends as.
    Notification Outcome();
    Notification State(VELDBPROGRESS state, int position = 0, std::string_view text = {}) const;
    void WriteLogHeader() const;

    const std::string tag_;
    const std::string_view className_;
    const std::string_view logTitle_;
    const std::filesystem::path logFile_;
    const Descriptor log_;
    JobRun* run_ = nullptr;
    std::stop_token cancel_;
    bool committed_ = false;
    int position_ = 0;
};

StartedJob StartJob(TVelConnectionIB& connection, std::unique_ptr<TVelConnectionThread> job);

}  // namespace velmora
