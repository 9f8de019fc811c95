// The jobs that run the server's SQL scripts: creating a database and updating its version.
#include "core/digest/digests.h"
#include "core/digest/password.h"
#include "platform/base/system_info.h"
#include "server/accounts/accounts.h"
#include "server/projecthub/connection/connection.h"
#include "server/projecthub/connection/database_name.h"
#include "server/projecthub/connection/system_tables.h"
#include "server/projecthub/hub.h"
#include "server/projecthub/jobs/database_job.h"
#include "server/projecthub/jobs/jobs.h"
#include "server/sql/script_job.h"

namespace velmora {
namespace {

// Clients send the digest of a password, so that is what gets salted.
std::string StoredPassword(std::string_view password) {
    return NewPasswd(MD5ToStr(MD5String(password)));
}

class TVelScriptThreadIB : public TVelConnectionThread {
protected:
    using TVelConnectionThread::TVelConnectionThread;

    VELDBTYPE Type() const { return static_cast<VELDBTYPE>(session_.identity.type); }

    ScriptValues Values() const {
        const AccountPasswords passwords = ReadAccountPasswords();
        return {.connection = options_,
                .databaseGuid = session_.identity.guid,
                .serverName = GetComputerNameStr(),
                .userName = session_.JournalName(),
                .adminPassword = StoredPassword(passwords.initialAdministrator),
                .guestPassword = StoredPassword(passwords.initialGuest)};
    }

    ScriptJobEvents Events(std::string_view purpose) {
        return {.scriptStarts = [=, this](auto script) { Trace("Executing %s script \"%s\"", purpose, script); },
                .log = [this](std::string_view line) { Log(line); },
                .progress = [this](int percent) { Progress(percent); },
                .cancelled = [this] { return Cancelled(); }};
    }
};

class TVelCreateThreadIB final : public TVelScriptThreadIB {
public:
    TVelCreateThreadIB(const TVelConnectionIB& connection, std::string adminPassword)
        : TVelScriptThreadIB{connection,
                             {.className = "TVelCreateThreadIB",
                              .logPrefix = "cre",
                              .logTitle = "Database create log"}},
          adminPassword_{std::move(adminPassword)} {}

private:
    void Run() override {
        if (IsLocalDatabase(options_.database)) EnsureDatabaseFolder();
        Progress(0, "Создание базы данных..."_cp);
        hub_.pool.CloseIdle(options_.database);

        ScriptValues values = Values();
        values.adminPassword = adminPassword_;
        if (!CreateDatabase(Type(), values, Events("create"))) Abort();
        Committed();  // the new database stays
        ProgressTo(kDone);
        LogSuccess("Database created successfully", "Database created successfuly");
    }

    std::string_view FailurePrefix() const override { return "Ошибка создания базы данных.\r\n"_cp; }

    const std::string adminPassword_;
};

class TVelUpdateThreadIB final : public TVelScriptThreadIB {
public:
    TVelUpdateThreadIB(const TVelConnectionIB& connection, std::string toVersion)
        : TVelScriptThreadIB{connection,
                             {.className = "TVelUpdateThreadIB",
                              .logPrefix = "cre",
                              .logTitle = "Database update log"}},
          toVersion_{std::move(toVersion)} {}

private:
    void Run() override {
        Progress(0, "Обновление версии базы данных..."_cp);
        hub_.pool.CloseIdle(options_.database);  // their prepared statements would keep tables from being altered

        const std::vector<UpdateStep> chain = UpdateChain(Type(), CurrentVersion(), toVersion_);
        if (!UpdateDatabase(chain, Values(), Events("update"))) Abort();
        if (!chain.empty()) Committed();  // the database is at its new version
        ProgressTo(kDone);
        if (chain.empty()) return LogSuccess("No database update required", "No database update required");
        const std::string& version = chain.back().toVersion;
        LogSuccess("Database updated successfully, new version is " + version,
                   "Database updated successfuly, new version " + version);
    }

    std::string CurrentVersion() const {
        SqlConnection database{options_};
        SqlTransaction transaction{database, TransactionMode::ReadOnly};
        return ReadVersion(transaction, kSchemaVersionKey);
    }

    std::string_view FailurePrefix() const override { return "Ошибка обновления версии базы данных.\r\n"_cp; }

    const std::string toVersion_;
};

}  // namespace

StartedJob StartCreation(TVelConnectionIB& connection, const std::string& adminPassword) {
    const std::int32_t type = connection.Session().identity.type;
    if (type != DB_TYPE_PROJECT && type != DB_TYPE_ARCHIVE) {
        throw EVelConnectionIB{Format("Базы данных типа %d не поддерживаются"_cp, type)};
    }
    return StartJob(connection, std::make_unique<TVelCreateThreadIB>(connection, adminPassword));
}

StartedJob StartUpdate(TVelConnectionIB& connection, const std::string& toVersion) {
    return StartJob(connection, std::make_unique<TVelUpdateThreadIB>(connection, toVersion));
}

}  // namespace velmora
