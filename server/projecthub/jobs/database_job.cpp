#include "server/projecthub/jobs/database_job.h"

#include <unistd.h>

#include <algorithm>

#include "core/time/date_time.h"
#include "platform/base/file_names.h"
#include "platform/base/system_info.h"
#include "platform/os/files.h"
#include "server/projecthub/connection/connection.h"
#include "server/projecthub/connection/database_name.h"
#include "server/projecthub/hub.h"
#include "server/projecthub/setup/stamps.h"

namespace velmora {
namespace {

constexpr int kVisibleSteps = 10;
constexpr std::chrono::milliseconds kStepPause{100};
constexpr std::chrono::milliseconds kFinalPause{500};

// The type is the database's own whenever it is open, whatever the client calls it.
ClientSession SessionOf(const TVelConnectionIB& connection) {
    ClientSession session = connection.Session();
    if (connection.Connected()) session.identity.type = connection.Identity().type;
    return session;
}

}  // namespace

TVelConnectionThread::TVelConnectionThread(const TVelConnectionIB& connection, const Kind& kind)
    : hub_{connection.Server()},
      session_{SessionOf(connection)},
      options_{connection.Options()},
      tag_{connection.Tag()},
      className_{kind.className},
      logTitle_{kind.logTitle},
      logFile_{NewTempFile(kind.logPrefix)},
      log_{OpenFile(logFile_, FileAccess::Append)} {
    Trace("%s.Create()", className_);
}

Notification TVelConnectionThread::Execute(JobRun& run) {
    run_ = &run;
    cancel_ = run.StopToken();
    Notification outcome = Outcome();
    Trace("%s.Destroy( Terminated=%d )", className_, Cancelled() ? 1 : 0);
    return outcome;
}

Notification TVelConnectionThread::Outcome() {
    run_->Notify(State(DB_PROGRESS_STILL_ACTIVE));
    try {
        WriteLogHeader();
        Run();
        // A job past its commit ends as complete, whatever cancel came; any other that a cancel reaches in its last
        // steps of progress still ends as cancelled.
        return State(Cancelled() && !committed_ ? DB_PROGRESS_CANCELED : DB_PROGRESS_COMPLETE);
    } catch (const EAbort&) {
        return State(DB_PROGRESS_CANCELED);
    } catch (const std::exception& error) {
        const std::string message = std::string{FailurePrefix()} + error.what();
        Log(message);
        ServerLogFmt("<%d> %s", session_.clientId, message);
        return State(DB_PROGRESS_EXCEPTION, 0, message);
    }
}

void TVelConnectionThread::Progress(int position, std::string_view text) {
    if (std::exchange(position_, position) == position && text.empty()) return;
    run_->Notify(State(DB_PROGRESS_STILL_ACTIVE, position, text));
}

void TVelConnectionThread::ProgressTo(int target) {
    const int step = std::max(1, (target - position_) / kVisibleSteps);
    while (position_ < target && !Cancelled()) {
        Progress(std::min(position_ + step, target));
        std::this_thread::sleep_for(kStepPause);
    }
    if (!Cancelled()) std::this_thread::sleep_for(kFinalPause);
}

void TVelConnectionThread::Log(std::string_view line) const {
    WriteToFile(log_.Fd(), std::string{line} + "\r\n");
}

void TVelConnectionThread::LogSuccess(std::string_view traced, std::string_view plain) const {
    ServerLog(DebugMode() ? tag_ + std::string{traced} : ClientTag(session_.clientId) + std::string{plain});
}

std::filesystem::path TVelConnectionThread::NewTempFile(std::string_view prefix) const {
    const std::filesystem::path& folder = hub_.settings.tempFolder;
    Trace("Force temporary directory \"%s\"", PathText(folder));
    std::filesystem::path file = EnsureFolder(folder) ? CreateTempFileName(folder, prefix) : "";
    if (!file.empty()) return file;
    throw EVelConnectionIB{
        Format("Ошибка создания временной папки \"%s\".\r\n%s"_cp, PathText(folder), SystemErrorLines())};
}

void TVelConnectionThread::EnsureDatabaseFolder() const {
    const std::filesystem::path folder = DatabaseFile(options_.database).parent_path();
    Trace("Force database directory \"%s\"", PathText(folder));
    if (folder.empty() || ForceDirectoriesEx(folder)) return;
    throw EVelConnectionIB{
        Format("Ошибка создания папки базы данных \"%s\".\r\n%s"_cp, PathText(folder), SystemErrorLines())};
}

Notification TVelConnectionThread::State(VELDBPROGRESS state, int position, std::string_view text) const {
    return {session_.clientId, CM_PROGRESS_STATE, state, position, std::string{text}};
}

void TVelConnectionThread::WriteLogHeader() const {
    const DatabaseIdentity& identity = session_.identity;
    const std::string lines[] = {
        Format("%s 4.0", kProductName),
        GetFileVersionString({}, "LegalCopyright"),
        "",
        std::string{logTitle_},
        "",
        "Project Name: " + hub_.databases.ProjectNameOf(identity.guid),
        "Database GUID: " + identity.guid,
        "Database Name: " + options_.database,
        Format("Database Type: %d (%s)", identity.type, DatabaseTypeName(identity.type)),
        "Driver Name: " + session_.address.driverName,
        "",
        Format("Generator: %s", kProgramName),
        "Version: " + GetFileVersionString({}, "FileVersion"),
        "",
        Format("Date: %s (UTC)", FullStamp(DtGetUtcTime())),
        "",
    };
    Log("/*");
    for (const std::string& line : lines) Log(line.empty() ? " *" : " * " + line);
    Log(" */");
    Log("");
}

StartedJob StartJob(TVelConnectionIB& connection, std::unique_ptr<TVelConnectionThread> job) {
    // The log stays for its client, and goes with it.
    const std::filesystem::path log = job->LogFile();
    ClientTempFiles& files = job->Server().tempFiles;
    files.Adopt(job->ClientId(), log);
    try {
        Hub& hub = job->Server();
        JobWork work{.clients = hub.clients,
                     .clientId = job->ClientId(),
                     .database = job->Database(),
                     .endsAtCancel = job->EndsAtCancel(),
                     .run = [job = std::shared_ptr<TVelConnectionThread>{std::move(job)}](JobRun& run) mutable {
                         Notification outcome = job->Execute(run);
                         job.reset();  // its files and its hold on the database go before the client hears the end
                         return outcome;
                     }};
        return {.cancelId = connection.Job().StartJob(hub.jobs, std::move(work)), .logFile = PathText(log.filename())};
    } catch (...) {
        files.Forget(log);
        unlink(log.c_str());
        throw;
    }
}

}  // namespace velmora
