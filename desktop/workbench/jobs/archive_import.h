// The import of archive data files carried from a node on a removable medium: the project's folder is looked for
// under or above the chosen folder, and a worker thread hands the files of each node's archive folder to the archive
// database on the archive's node, as the archive loader of a runtime does. The thread takes the place of a server
// job: its reports reach the controller on the main thread as progress messages.
#pragma once

#include <atomic>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "desktop/workbench/jobs/archive_database.h"

namespace velmora {

// The number of data files of the project found under or above the folder; the data folders that hold any go to
// `folders` when it is given. Throws with the text the wizard shows about the folder.
int FindProjectArchiveData(const std::string& projectGuid, const std::string& folder,
                           std::vector<std::filesystem::path>* folders = nullptr);

struct ArchiveImportInputs {
    std::string serverName;
    std::string projectGuid;
    std::string projectName;
    ArchiveTarget archive;
    std::string dataFolder;
};

class TArchiveImportJob : public IServiceJob {
public:
    explicit TArchiveImportJob(ArchiveImportInputs inputs);
    ~TArchiveImportJob() override;

    ArchiveImportInputs Inputs;
    std::atomic<bool> KeepFiles = false;  // read by the worker while it runs

    // The scan of the chosen folder; the text is what the wizard shows about it. The number of files, 0 after a
    // failure.
    int ScanFolder(std::string& text);
    const std::string& LogFileName() const { return logFile_; }
    // The log was opened for the user, who may want to keep it.
    void SetLogShown() { logShown_ = true; }

    const JobTexts& Texts() const override;
    ProgressRule Rule() const override { return ProgressRule::Straight; }
    bool Prepare(TJobController& wizard) override;
    TVelServerModule* Module() override { return nullptr; }
    std::int32_t Start(std::string& logFile) override;
    void Close() override;

    void CheckAlive() override {}
    std::int32_t InProgress() override;
    void Cancel(std::int32_t cancelId) override;
    bool OutcomeFollowsCancel() const override { return false; }
    bool LogExists(const std::string& logFile) override;
    std::string FetchLog(const std::string& logFile, const std::string& temporaryFolder,
                         const std::string& prefix) override;

private:
    void Run(const std::stop_token& stop);
    void WriteHeader() const;
    bool LoadFolder(const std::filesystem::path& folder, const std::stop_token& stop);
    void Report(const std::stop_token& stop, VELDBPROGRESS state, int percent, const std::string& text);
    void StopWorker();

    TJobController* wizard_ = nullptr;
    int found_ = 0;
    std::string logFile_;
    bool logShown_ = false;
    std::mutex mutex_;  // guards the last report and the last error between the worker and the main thread
    VELDBPROGRESS lastState_ = DB_PROGRESS_STILL_ACTIVE;
    std::string lastError_;  // the last message of the log at error level, for the failure shown
    std::jthread worker_;
};

}  // namespace velmora
