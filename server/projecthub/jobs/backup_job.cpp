// The job that turns a database into a backup package in the temporary folder.
#include <unistd.h>

#include "core/time/date_time.h"
#include "platform/base/date_time.h"
#include "platform/base/file_names.h"
#include "platform/os/files.h"
#include "server/projecthub/connection/connection.h"
#include "server/projecthub/connection/database_name.h"
#include "server/projecthub/hub.h"
#include "server/projecthub/jobs/backup_package.h"
#include "server/projecthub/jobs/service_job.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;

// The first line of what the database server says of itself, for the package's description.
std::string ServerVersionOf(SqlConnection& database) {
    try {
        return database.ServerVersion();
    } catch (const Exception& error) {
        throw EVelConnection{Format("Ошибка определения версии сервера баз данных.\r%s"_cp, error.what())};
    }
}

class TVelBackupThreadIB final : public TVelServiceThreadIB {
public:
    TVelBackupThreadIB(const TVelConnectionIB& connection, std::string comment)
        : TVelServiceThreadIB{
              connection,
              {.className = "TVelBackupThreadIB", .logPrefix = "bkp", .logTitle = "Database backup log"},
              std::move(comment)} {}

    ~TVelBackupThreadIB() override {
        if (!packed_) unlink(packageFile_.c_str());
    }

    const fs::path& PackageFile() const { return packageFile_; }

private:
    void Run() override {
        RequireLocalDatabase();
        AwaitLeftJobs();
        Progress(0, "Резервное копирование базы данных..."_cp);
        const BackupPackage package = Describe();
        // Before the service runs, so that the backup holds this row too.
        Report(package, "%s выполнил резервное копирование базы данных. Комментарий: %s"_cp, comment_);
        try {
            Pack(package, RunService(package));
        } catch (const Exception& error) {
            Report(package, "%s отменил резервное копирование базы данных. Причина: %s"_cp, error.Message());
            throw;
        }
        LogSuccess("Database backuped successfully", "Database backup successfuly");
    }

    std::string_view FailurePrefix() const override {
        if (Position() > kServiceShare) return "Ошибка сжатия файла разервной копии.\r\n"_cp;
        return Position() > 0 ? "Ошибка службы резервного копирования.\r\n"_cp : "";
    }

    void RequireLocalDatabase() const {
        if (IsLocalDatabase(options_.database)) return;
        throw EVelConnectionIB{
            Format("База данных находится вне сервера проектов, на котором она зарегистрирована. "
                   "Резервное копирование таких баз данных не поддерживается.\r\n\r\n"
                   "Для создания резервной копии этой базы данных используйте сервер проектов \"%s\""_cp,
                   Service().server)};
    }

    BackupPackage Describe() const {
        const fs::path file = DatabaseFile(options_.database);
        const double now = DtGetUtcTime();
        SqlConnection database{options_};
        return {.backupGuid = jobGuid_,
                .backupFiles = {PathText(file.stem()) + FormatDateTime("_yyyy_mm_dd_hhnn", now) + ".fbk"},
                .identity = session_.identity,
                .address = {session_.address.driverName, options_.database, session_.address.params},
                .externalFolder = session_.identity.type == DB_TYPE_ARCHIVE ? PathText(file.parent_path()) : "",
                .time = now,
                .userName = session_.JournalName(),
                .comment = comment_,
                .projectName = hub_.databases.ProjectNameOf(session_.identity.guid),
                .serverVersion = ServerVersionOf(database),
                .info = database.Info()};
    }

    void Report(const BackupPackage& package, std::string_view pattern, std::string_view detail) const {
        JobReportEvent(options_, ECAT_DB_BACKUP, Format(pattern, session_.JournalName(), detail),
                       PackageJournalData(package));
    }

    fs::path RunService(const BackupPackage& package) {
        fs::path backupFile = TempWorkFile(package.backupFiles.front());
        Trace("Backup database to \"%s\"", PathText(backupFile));
        if (!BackUpDatabase(Service(), ExtractLocalPath(options_.database), PathText(backupFile), ServiceProgress())) {
            Abort();
        }
        ProgressTo(kServiceShare);
        return backupFile;
    }

    fs::path TextFile(std::string_view name, std::string_view text) {
        fs::path file = TempWorkFile(name);
        const Descriptor output = OpenFile(file, FileAccess::CreateNew);
        if (output && WriteToFile(output.Fd(), text)) return file;
        throw EVelConnectionIB{Format("Ошибка создания файла \"%s\".\r\n%s"_cp, PathText(file), SystemErrorLines())};
    }

    void Pack(const BackupPackage& package, const fs::path& backupFile) {
        Progress(kServiceShare, "Сжатие файла резервной копии..."_cp);
        TZipWriter writer{hub_.settings.tempFolder};
        writer.Comment = PackageNotice(package.identity.type);
        std::uint64_t totalBytes = 0;
        const auto add = [&](const fs::path& file, std::string_view name) {
            writer.Add(file, name);
            totalBytes += GetFileSize64(file);
        };
        add(TextFile(kPackageDescriptionName, FormatPackageDescription(package)), kPackageDescriptionName);
        add(TextFile("readme.txt", writer.Comment), kPackageNoticeName);
        add(backupFile, package.backupFiles.front());

        writer.OnProgress = PackingProgress(totalBytes);
        writer.OnFile = [this](const ZipSource& source) {
            Trace("Compressing file \"%s\"", PathText(source.file));
            Log(Format("zip: compressing file %s into %s", PathText(source.file), source.name));
        };
        Log("zip: creating file " + PathText(packageFile_));
        Log("zip: backup GUID " + jobGuid_);
        writer.Save(packageFile_);
        if (!Commit()) Abort();  // the package of a cancelled backup is never handed out
        packed_ = true;
        // From here on the package is its client's, which takes it along when it goes, also before it has come for it.
        hub_.tempFiles.Adopt(session_.clientId, packageFile_);
        Log("zip: closing file");
        Log("");
    }

    const fs::path packageFile_ = NewTempFile("zip");
    bool packed_ = false;
};

}  // namespace

StartedJob StartBackup(TVelConnectionIB& connection, const std::string& comment) {
    auto job = std::make_unique<TVelBackupThreadIB>(connection, comment);
    const std::string packageFile = PathText(job->PackageFile().filename());
    StartedJob started = StartJob(connection, std::move(job));
    started.packageFile = packageFile;
    return started;
}

}  // namespace velmora
