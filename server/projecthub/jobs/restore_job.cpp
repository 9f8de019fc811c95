// The job that replaces a database by the content of a backup package. The new database is built beside the old one,
// which is untouched until one rename puts the new one in its place.
#include <sys/stat.h>
#include <unistd.h>

#include <mutex>
#include <stop_token>

#include "platform/base/file_names.h"
#include "platform/base/guid.h"
#include "platform/os/files.h"
#include "server/projecthub/connection/connection.h"
#include "server/projecthub/connection/database_name.h"
#include "server/projecthub/connection/drivers.h"
#include "server/projecthub/connection/system_tables.h"
#include "server/projecthub/hub.h"
#include "server/projecthub/jobs/backup_package.h"
#include "server/projecthub/jobs/service_job.h"
#include "server/projecthub/setup/server_log.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;

constexpr std::uint64_t kLargestDescription = 1 << 20;

[[noreturn]] void ThrowNotABackup() {
    throw EVelConnectionIB{
        Format("Файл не является резервной копией %s или формат не поддерживается"_cp, kProductName)};
}

[[noreturn]] void ThrowIncompatible() {
    throw EVelConnectionIB{
        "База данных из файла резервной копии не совместима с базой данных, выбранной для восстановления"_cp};
}

ZipEntry RequireEntry(const TZipReader& reader, std::string_view name) {
    std::optional<ZipEntry> entry = reader.Find(name);
    if (!entry) entry = reader.Find(OemToAnsi(name));
    if (!entry) ThrowNotABackup();
    return *entry;
}

// The engine holds a lock on every file that it has attached.
Descriptor LockDatabaseFile(const fs::path& file) {
    Descriptor lock = OpenLockedFile(file, FileAccess::Read);
    if (lock || errno == ENOENT) return lock;
    throw EVelConnectionIB{Format("Ошибка блокировки файла базы данных.\r\n%s"_cp, SystemErrorLines())};
}

// The database locked against its users while the restore may still replace it. A cancel frees it at once: the
// cancelled restore never replaces it, and the service that cannot be stopped runs out into the job's own file.
class DatabaseHold {
public:
    DatabaseHold(Descriptor lock, const std::stop_token& cancel)
        : lock_{std::move(lock)}, releasedAtCancel_{cancel, Releaser{this}} {}

    void Release() {
        const std::lock_guard guard{mutex_};
        lock_.Close();
    }

private:
    struct Releaser {
        DatabaseHold* hold;
        void operator()() const { hold->Release(); }
    };

    std::mutex mutex_;
    Descriptor lock_;
    std::stop_callback<Releaser> releasedAtCancel_;  // last: it may run as it is made
};

bool Flush(const fs::path& fileOrFolder) {
    const Descriptor file = OpenFile(fileOrFolder, FileAccess::Read);
    return file && fsync(file.Fd()) == 0;
}

class TVelRestoreThreadIB final : public TVelServiceThreadIB {
public:
    TVelRestoreThreadIB(const TVelConnectionIB& connection, std::string comment, fs::path packageFile)
        : TVelServiceThreadIB{connection,
                              {.className = "TVelRestoreThreadIB",
                               .logPrefix = "rst",
                               .logTitle = "Database restore log"},
                              std::move(comment)},
          packageFile_{std::move(packageFile)} {}

private:
    void Run() override {
        if (!IsLocalDatabase(options_.database)) {
            throw EVelConnectionIB{
                "Восстановление баз данных, расположенных вне сервера проектов, не поддерживается"_cp};
        }
        EnsureDatabaseFolder();
        const fs::path file = weakly_canonical(absolute(DatabaseFile(options_.database)));
        AwaitLeftJobs();
        hub_.pool.CloseIdle(options_.database);
        // Held throughout, so that nobody makes a change that the replacement would silently drop.
        DatabaseHold hold{LockDatabaseFile(file), CancelToken()};
        RemoveAbandonedRestores(file);

        const fs::path restored = WorkFile(file);
        RunService(Unpack(), restored);
        TakeOverIdentity(restored);
        if (!Commit()) Abort();
        Replace(file, restored);
        hold.Release();

        ProgressTo(kDone);
        LogSuccess("Database restored successfully", "Database restored successfuly");
    }

    std::string_view FailurePrefix() const override {
        if (Position() >= kZipShare) return "Ошибка службы восстановления.\r\n"_cp;
        return Position() > 0 ? "Ошибка распаковки файла резервной копии.\r\n"_cp : "";
    }

    // Gives the backup files.
    std::vector<std::string> Unpack() {
        Progress(0, "Распаковка файла резервной копии..."_cp);
        Log("zip: opening file " + PathText(packageFile_));
        const TZipReader reader{packageFile_};
        ReadDescription(reader);

        std::uint64_t totalBytes = 0;
        for (const std::string& name : package_.backupFiles) totalBytes += RequireEntry(reader, name).compressedSize;
        const ZipProgress progress = PackingProgress(totalBytes);
        std::vector<std::string> files;
        for (const std::string& name : package_.backupFiles) {
            Trace("Extracting backup file \"%s\"", name);
            files.push_back(PathText(Extract(reader, RequireEntry(reader, name), progress)));
        }
        Log("zip: backup GUID " + package_.backupGuid);
        Log("zip: closing file");
        Log("");
        return files;
    }

    fs::path Extract(const TZipReader& reader, const ZipEntry& entry, const ZipProgress& progress) {
        fs::path file = TempWorkFile(entry.name);
        Log(Format("zip: decompressing file %s into %s", entry.name, PathText(file)));
        reader.Extract(entry, file, progress);
        return file;
    }

    void ReadDescription(const TZipReader& reader) {
        const ZipEntry entry = RequireEntry(reader, kPackageDescriptionName);
        if (entry.size > kLargestDescription) ThrowNotABackup();
        package_ = ParsePackageDescription(ReadWholeFile(Extract(reader, entry, {})).value_or(""));

        const bool driverSuits = AreDriversCompatible(package_.address.driverName, session_.address.driverName);
        if (package_.identity.type != session_.identity.type || !driverSuits) ThrowIncompatible();
        if (package_.backupGuid.empty() || package_.backupFiles.empty()) ThrowNotABackup();
    }

    void RunService(const std::vector<std::string>& backupFiles, const fs::path& restored) {
        Log("serv: external files dir " + package_.externalFolder);
        Progress(kZipShare, "Восстановление базы данных..."_cp);
        Log("serv: temp database " + PathText(restored));
        Log("");
        Trace("Restoring database to \"%s\"", PathText(restored));
        if (!RestoreDatabase(Service(), backupFiles, PathText(restored), ServiceProgress())) Abort();
    }

    // Nodes and clients know a database by its GUID, and would reject one with that of the package.
    void TakeOverIdentity(const fs::path& restored) {
        ConnectionOptions database = options_;
        const std::string server = Service().server;
        database.database = server.empty() ? PathText(restored) : server + ':' + PathText(restored);
        const std::string& guid = session_.identity.guid;
        const std::string oldGuid = StoreGuid(database, guid);

        package_.identity = session_.identity;
        package_.address.databaseName = options_.database;
        package_.comment = comment_;
        JobReportEvent(database, ECAT_DB_RESTORE,
                       Format("%s восстановил базу данных. Комментарий: %s"_cp, session_.JournalName(), comment_),
                       PackageJournalData(package_));
        if (oldGuid == guid) return;
        JobReportEvent(database, ECAT_DB_UPDATE, Format("%s изменил GUID базы данных"_cp, session_.JournalName()),
                       "DATABASE_GUID=" + guid);
    }

    // Gives the old one.
    std::string StoreGuid(const ConnectionOptions& database, const std::string& guid) const {
        SqlConnection connection{database};
        SqlTransaction transaction{connection, TransactionMode::ReadWrite};
        std::string old = WriteVersion(transaction, kDatabaseGuidKey, guid);
        const DatabaseIdentity stored = ReadIdentity(transaction);
        if (stored.guid != guid || stored.type != session_.identity.type) ThrowIncompatible();
        transaction.Commit();
        return old;
    }

    void Replace(const fs::path& file, const fs::path& restored) const {
        Trace("Replacing existing database \"%s\"", PathText(file));
        Log("serv: replacing old database with " + PathText(restored));
        Log("");
        if (!Flush(restored) || rename(restored.c_str(), file.c_str()) != 0) {
            throw EVelConnectionIB{Format("Ошибка замены существующей базы данных.\r\n%s"_cp, SystemErrorLines())};
        }
        Flush(file.parent_path());
    }

    const fs::path packageFile_;
    BackupPackage package_;
};

}  // namespace

void RemoveAbandonedRestores(const fs::path& databaseFile) {
    const std::string prefix = databaseFile.filename().native() + '.';
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator{databaseFile.parent_path(), error}) {
        const std::string name = entry.path().filename().native();
        if (!name.starts_with(prefix) || !TryStringToGUID(std::string_view{name}.substr(prefix.size()))) continue;
        struct stat status {};
        if (::lstat(entry.path().c_str(), &status) != 0 || !S_ISREG(status.st_mode) || status.st_uid != ::geteuid()) {
            continue;
        }
        const Descriptor unused = OpenLockedFile(entry.path(), FileAccess::Read);
        if (!unused || ::unlink(entry.path().c_str()) != 0) continue;
        ServerLogFmt("Удален файл незавершенного восстановления базы данных \"%s\""_cp, PathText(entry.path()));
    }
}

StartedJob StartRestore(TVelConnectionIB& connection, const std::string& comment, const fs::path& package) {
    return StartJob(connection, std::make_unique<TVelRestoreThreadIB>(connection, comment, package));
}

}  // namespace velmora
