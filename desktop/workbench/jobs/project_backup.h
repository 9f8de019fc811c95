// The backup of a project: the server writes a package, which is downloaded into the chosen file and then deleted
// on the server.
#pragma once

#include <string>

#include "desktop/workbench/jobs/job_controller.h"

namespace velmora {

// The user and password of an unattended run; the interactive wizard logs in through the module's own prompt.
struct UnattendedLogin {
    std::string userName;  // empty: the built-in administrator
    std::string password;
};

struct ProjectBackupInputs {
    std::string serverName;
    std::string projectGuid;
    std::string projectName;  // empty when unattended, until FetchProjectName
    std::string backupFile;
    bool confirmOverwrite = false;  // ask before replacing an existing file
    std::string comment;
    UnattendedLogin login;  // unattended only
    std::string outputDir;  // of the command line, else empty
};

class TProjectBackupJob : public IServiceJob {
public:
    explicit TProjectBackupJob(ProjectBackupInputs inputs, TVelServerModule* module = nullptr);

    ProjectBackupInputs Inputs;

    // The default name of the file: in the backup folder, after the project, with the time.
    std::string DefaultFileName() const;
    // Unattended: the project's name from the server, before the start; false after a message.
    bool FetchProjectName(TJobController& wizard);
    const std::string& BackupFileName() const { return fileName_; }
    const std::string& ServerFile() const { return zipFile_; }  // the package on the server

    const JobTexts& Texts() const override;
    ProgressRule Rule() const override { return ProgressRule::ProjectBackup; }
    bool Prepare(TJobController& wizard) override;
    TVelServerModule* Module() override { return module_; }
    std::int32_t Start(std::string& logFile) override;
    bool Finish(TJobController& wizard) override;
    void Release() override;
    void Close() override;

private:
    TVelServerModule* module_;
    std::string fileName_;
    std::string zipFile_;
    std::string logFile_;
};

// The steps that every job wizard shares; each is false after it has said why through the controller.
// Connects to the server of a job.
bool ConnectForJob(TJobController& wizard, TVelServerModule& module, std::string_view minimumVersion);
// Opens and connects the module's project.
bool OpenProjectForJob(TJobController& wizard, TVelServerModule& module, const std::string& projectName);
// Makes the command line's user, or the built-in administrator, the one that the module logs in as.
void UseUnattendedLogin(TVelServerModule& module, const UnattendedLogin& login);
// Interactive, through the module's prompt; unattended, as the command line's user or the built-in administrator, and
// a failed or refused login is one message and no prompt. The user must hold the grant of the mask, if any.
bool LoginForJob(TJobController& wizard, TVelServerModule& module, const UnattendedLogin& login,
                 std::int32_t requiredGrantMask);
// Checks the name of a backup file and, interactive, asks about its folder and an existing file; gives the full name.
bool CheckBackupFile(TJobController& wizard, const std::string& typedName, bool confirmOverwrite,
                     std::string& fileName);
// Makes the file's folder and tries writing there.
bool MakeBackupFolder(TJobController& wizard, const std::string& fileName);
// Sends a backup package to the server for a restore, the bar moving by the rule; gives its name there. A failure
// throws EJobStartFailure with the message to show.
std::string UploadPackage(TJobController& wizard, TVelServerModule& module, ProgressRule rule,
                          const std::string& packageFile);
// Downloads the package, for the owner only, into the file's place once it is whole; the older file is kept as its
// backup. A stop of the program in the download ends the wizard as cancelled.
bool SaveBackupPackage(TJobController& wizard, TVelServerModule& module, ProgressRule rule,
                       const std::string& serverFile, const std::string& fileName);
// Unattended: a project's name from its server, before the start.
bool FetchProjectName(TJobController& wizard, const std::string& serverName, const std::string& projectGuid,
                      std::string& projectName);
// The server as the wizards show it: "Мой компьютер" for this computer.
std::string HostDisplayName(const std::string& server);
// Unattended runs remember the folder of their last backup.
void RememberBackupFolder(const std::string& fileName);

}  // namespace velmora
