#include "server/dbsetup/server_setup.h"

#include <cstdlib>
#include <thread>

#include "platform/base/format.h"
#include "platform/base/guid.h"
#include "platform/base/strings.h"
#include "platform/base/system_info.h"
#include "platform/firebird/statement.h"
#include "platform/os/cp1251.h"
#include "platform/os/files.h"
#include "platform/os/last_error.h"
#include "platform/os/process.h"
#include "server/accounts/accounts.h"

namespace velmora {
namespace {

using namespace std::chrono_literals;

constexpr std::string_view kProduct = "Велмора-САУ"_cp;
constexpr char kServerSection[] = "Server";
constexpr auto kServerPatience = 30s;
constexpr auto kInstallerPatience = 180s;
constexpr auto kRestartPatience = 120s;
constexpr auto kStartUpPause = 2s;
constexpr int kStartUpTries = 5;

// A call of the database's client library cannot be interrupted, so the only way out of one is to end the process.
class Watchdog {
public:
    explicit Watchdog(const SetupLog& log) : thread_{[this, &log] { Watch(log); }} {}
    ~Watchdog() { stop_.Set(); }

private:
    void Watch(const SetupLog& log) const {
        if (!Pause({kServerPatience, stop_.Fd()})) return;
        log.Write(SetupEvent::TimedOut, Format("Аварийное завершение программы %s по таймауту (%d сек)."_cp, "dbsetup",
                                               kServerPatience.count()));
        std::_Exit(EXIT_FAILURE);
    }

    LocalEvent stop_;
    std::jthread thread_;
};

[[noreturn]] void ThrowSystemError(std::string_view pattern, std::string_view subject) {
    const int code = SystemErrorFromErrno(errno);
    throw Exception{Format(pattern, subject, code, GetErrorText(code))};
}

void RunCommand(const std::vector<std::string>& words, const std::filesystem::path& folder,
                std::chrono::seconds limit) {
    const std::string program = words.empty() ? "" : FromUtf8(words.front());
    const Process process = Process::Spawn(words, {.workingFolder = folder});
    if (!process) ThrowSystemError("Ошибка запуска программы %s.\rКод ошибки %d.\r%s"_cp, program);
    if (!process.WaitForEnd(limit)) {
        throw Exception{Format("Программа %s не завершилась за %d сек"_cp, program, limit.count())};
    }
    const int code = process.ExitCode().value_or(EXIT_FAILURE);
    if (code != 0) throw Exception{Format("Программа %s завершилась с кодом %d"_cp, program, code)};
}

std::string_view ServerKind(std::string_view version) {
    for (const std::string_view kind : {"FIREBIRD", "YAFFIL", "INTERBASE"}) {
        if (ContainsText(version, kind)) return kind;
    }
    return "UNKNOWN";
}

// A new account may not create databases. The right is granted from inside a database, and any one will do.
void AllowCreatingDatabases(const ServiceOptions& administrator) {
    SqlConnection scratch;
    scratch.Create({.database = Format("%s:/tmp/dbsetup%s.fdb", administrator.server, CreateGUIDIdent()),
                    .userName = administrator.userName,
                    .password = administrator.password});
    SqlTransaction transaction{scratch, TransactionMode::ReadWrite};
    ExecuteSql(transaction, Format("GRANT CREATE DATABASE TO USER %s", kDefaultDatabaseUser));
    transaction.Commit();
    scratch.Drop();
}

// Only the commented default is replaced: a size that somebody has chosen stays.
std::string WithLargerCache(std::string text) {
    constexpr std::string_view kDefaultLine = "#DefaultDbCachePages";
    for (std::size_t at = text.find(kDefaultLine); at != std::string::npos; at = text.find(kDefaultLine, at + 1)) {
        if (at > 0 && text[at - 1] != '\n') continue;
        text.replace(at, text.find_first_of("\r\n", at) - at, "DefaultDbCachePages = 8192");
    }
    return text;
}

}  // namespace

ServerSetup::ServerSetup(bool showMessages)
    : ini_{LoadSecretIni("dbsetup.ini")},
      log_{ini_.ReadString("Project", "Product", "Велмора-САУ 4.0"_cp), showMessages},
      administrator_{.server = ini_.ReadString(kServerSection, "Address", "127.0.0.1"),
                     .userName = "sysdba",
                     .password = ini_.ReadString("SYSDBA", "Password")} {}

void ServerSetup::InstallServer() {
    const std::string title = InstallSetting("Title");
    const Failure failure{
        SetupEvent::ServerFailed, Format("Не удается установить сервер баз данных %s"_cp, title),
        Format("Не удается установить сервер баз данных %s.\r\rДля корректной работы программ %s установите сервер "
               "вручную, как это описано в файле Замечания к выпуску (readme) из комплекта поставки %1:s."_cp,
               title, kProduct)};
    Step(failure, [&] {
        if (!RunInstaller("ServerInstall")) return;
        log_.Write(SetupEvent::ServerInstalled, Format("Сервер баз данных %s установлен. Файл инсталлятора: %s."_cp,
                                                       title, InstallSetting("CommandLine")));
        for (int tries = 0; tries < kStartUpTries && !Answers(); ++tries) std::this_thread::sleep_for(kStartUpPause);
        if (UpdateParameters()) Restart();
    });
}

void ServerSetup::InstallClient() {
    const std::string title = InstallSetting("Title");
    const Failure failure{
        SetupEvent::ClientFailed, Format("Не удается установить клиент сервера баз данных %s"_cp, title),
        Format("Не удается установить клиента сервера баз данных %s.\r\rДля корректной работы программ %s установите "
               "клиента вручную, как это описано в файле Замечания к выпуску (readme) из комплекта поставки %1:s."_cp,
               title, kProduct)};
    Step(failure, [&] {
        if (!RunInstaller("ClientInstall")) return;
        log_.Write(SetupEvent::ClientInstalled,
                   Format("Клиент сервера баз данных %s установлен. Файл инсталлятора: %s."_cp, title,
                          InstallSetting("CommandLine")));
    });
}

void ServerSetup::AddAccount() {
    const Failure failure{
        SetupEvent::AccountFailed, Format("Не удается добавить на сервере баз данных учетную запись %s"_cp, kProduct),
        Format("Не удалось добавить на сервере баз данных учетную запись %s.\r\rДля корректной работы программ %0:s "
               "добавьте указанную учетную запись вручную, как это описано в файле Замечания к выпуску (readme) из "
               "комплекта поставки %0:s."_cp,
               kProduct)};
    Step(failure, [&] {
        Discover();
        const Watchdog watchdog{log_};
        const bool existed = DatabaseUserExists(administrator_, kDefaultDatabaseUser);
        if (!existed) AddDatabaseUser(administrator_, kDefaultDatabaseUser, ReadAccountPasswords().database);
        AllowCreatingDatabases(administrator_);
        const std::string_view pattern =
            existed ? "Учетная запись %s уже существует на сервере баз данных %s. Версия сервера: %s."_cp
                    : "Учетная запись %s добавлена на сервере баз данных %s. Версия сервера: %s."_cp;
        log_.Write(SetupEvent::AccountReady, Format(pattern, kProduct, ServerKind(*version_), *version_));
    });
}

bool ServerSetup::UpdateParameters() {
    const Failure failure{
        SetupEvent::ParametersFailed, "Не удается обновить параметры сервера баз данных"_cp,
        Format("Не удалось обновить параметры сервера баз данных.\r\rДля корректной работы программ %s измените "
               "параметры сервера вручную, как это описано в файле Readme из комплекта поставки %0:s."_cp,
               kProduct)};
    bool changed = false;
    Step(failure, [&] {
        Discover();
        const std::string file = ini_.ReadString(kServerSection, "ConfigFile", "/etc/firebird/3.0/firebird.conf");
        const std::optional<std::string> text = ReadWholeFile(ToUtf8(file));
        const std::string updated = WithLargerCache(text.value_or(""));
        changed = text && updated != *text;
        if (!text || (changed && !ReplaceFile(ToUtf8(file), updated))) {
            ThrowSystemError("Ошибка доступа к файлу %s.\rКод ошибки %d.\r%s"_cp, file);
        }
        ReportServer(SetupEvent::ParametersReady,
                     changed ? "Обновлены параметры сервера баз данных %s. Версия сервера: %s."_cp
                             : "Параметры сервера баз данных %s уже обновлены. Версия сервера: %s."_cp);
    });
    return changed;
}

void ServerSetup::Restart() {
    const Failure failure{
        SetupEvent::RestartFailed, "Не удается перезапустить сервер баз данных"_cp,
        Format("Не удалось перезапустить сервер баз данных.\r\rДля корректной работы программ %s запустите сервер "
               "вручную, как это описано в файле Readme из комплекта поставки %0:s."_cp,
               kProduct)};
    Step(failure, [&] {
        const std::string command = ini_.ReadString(kServerSection, "RestartCommand", "systemctl restart firebird3.0");
        RunCommand(SplitCommandLine(ToUtf8(command)), {}, kRestartPatience);
        std::this_thread::sleep_for(kStartUpPause);
        ReportServer(SetupEvent::Restarted, "Перезапущен серер баз данных %s. Версия сервера: %s."_cp);
    });
}

void ServerSetup::Step(const Failure& failure, const std::function<void()>& work) const {
    try {
        work();
    } catch (const EAbort&) {
        throw;  // an inner step has told of its own failure
    } catch (const std::exception& error) {
        log_.Write(failure.event, Format("%s.\r%s.", failure.entry, TrimRightChar(Trim(error.what()), '.')));
        log_.Advise(failure.advice);
        Abort();
    }
}

void ServerSetup::Discover() {
    if (version_) return;
    const Watchdog watchdog{log_};
    version_ = ServiceServerVersion(administrator_);
}

bool ServerSetup::Answers() {
    try {
        Discover();
        return true;
    } catch (const EIBError&) {
        return false;
    }
}

bool ServerSetup::RunInstaller(std::string_view parametersKey) {
    if (Answers()) {
        log_.Write(SetupEvent::AlreadyInstalled,
                   Format("Сервер баз данных уже установлен и работает. Версия сервера: %s."_cp, *version_));
        return false;
    }
    const std::filesystem::path folder = ToUtf8(InstallSetting("Location"));
    std::vector<std::string> words = SplitCommandLine(ToUtf8(InstallSetting(parametersKey)));
    words.insert(words.begin(), folder / ToUtf8(InstallSetting("CommandLine")));
    RunCommand(words, folder, kInstallerPatience);
    return true;
}

void ServerSetup::ReportServer(SetupEvent event, std::string_view pattern) const {
    log_.Write(event, Format(pattern, ServerKind(*version_), *version_));
}

}  // namespace velmora
