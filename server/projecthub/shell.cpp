#include "server/projecthub/shell.h"

#include <functional>

#include "platform/base/system_info.h"
#include "platform/firebird/engine.h"
#include "platform/os/folders.h"
#include "platform/os/ipc/named_mutex.h"
#include "platform/os/machine.h"
#include "server/projecthub/clients/app_server.h"
#include "server/projecthub/clients/call_rules.h"
#include "server/projecthub/connection/database_name.h"
#include "server/projecthub/jobs/jobs.h"
#include "server/projecthub/projects/database_list.h"
#include "server/projecthub/setup/server_log.h"

namespace velmora {
namespace {

constexpr std::chrono::seconds kSweepPeriod{1};
constexpr std::chrono::seconds kSettingsPeriod{20};
// For the client that has started us to create its first object.
constexpr std::chrono::seconds kFirstClientWait{60};

// The server goes on with the list it holds; a folder that cannot be made is only logged.
void KeepingList(const std::function<void()>& fileWork) {
    try {
        fileWork();
    } catch (const EVelDatabaseList& error) {
        ServerLog(error.what());
    }
}

}  // namespace

Shell::Shell(HubSettings settings, bool onDemand) : onDemand_{onDemand}, hub_{std::move(settings)} {
    hub_.clients.OnLastClientGone = [this] { lastClientGone_.Set(); };
    objects_.RegisterClass<IVelAppServer>(kAppServerClassId, [this] { return Admit(); });
    objects_.SetCallGate(AdmitCall);
}

void Shell::Run(int stop) {
    LogStart();
    KeepingList([this] { hub_.databases.LoadFromFile(false); });
    RemoveAbandonedRestores();
    const NamedMutex instance = NamedMutex::Create("APP_INSTANCE (vel4_projecthub)");
    const NamedMutexGuard running{instance, kNoWait};

    // The port first: whoever reaches the objects may count on it being open.
    confServer_.StartListening(ReadConfServerPort());
    objects_.Start();
    Serve(stop);
    ShutDown();
}

// A server that was killed in the middle of a restore left the unfinished database beside the one it replaced.
void Shell::RemoveAbandonedRestores() const {
    for (const DatabaseListEntry& entry : hub_.databases.Entries()) {
        const std::string& name = entry.address.databaseName;
        if (!IsLocalDatabase(name)) continue;
        std::error_code error;
        const std::filesystem::path file = std::filesystem::weakly_canonical(absolute(DatabaseFile(name)), error);
        if (!error) velmora::RemoveAbandonedRestores(file);
    }
}

void Shell::LogStart() const {
    const HubSettings& settings = hub_.settings;
    ServerLogFmt("Сервер проектов запущен, версия %s"_cp, GetFileVersionString({}, "FileVersion"));
    ServerLogFmt("Учетная запись сервера: %s"_cp, AccountName());
    ServerLogFmt("Размещение сервера: %s"_cp, PathText(RunningProgram()));
    ServerLogFmt("Файл конфигурации сервера: %s"_cp, PathText(settings.databaseListFile));
    ServerLogFmt("Файл журнала сервера: %s"_cp, PathText(ServerLogFile()));
    ServerLogFmt("Временная папка сервера: %s"_cp, PathText(settings.tempFolder));
    ServerLogFmt("Папка проектов по умолчанию: %s"_cp, PathText(settings.projectsFolder));
}

void Shell::Serve(int stop) {
    constexpr int kStopItem = 0;
    const Deadline firstClientDue{kFirstClientWait};
    Deadline settingsDue{kSettingsPeriod};
    while (WaitAny({stop, lastClientGone_.Fd()}, kSweepPeriod) != kStopItem) {
        const bool mayEnd = lastClientGone_.Take() || firstClientDue.Passed();
        if (onDemand_ && mayEnd && LeaveIfIdle()) return;
        try {
            hub_.pool.SweepIdle();
            if (!settingsDue.Passed()) continue;
            settingsDue = kSettingsPeriod;
            confServer_.StartListening(ReadConfServerPort());
        } catch (const std::exception& error) {
            ServerLogException(error);
        }
    }
}

std::shared_ptr<IVelAppServer> Shell::Admit() {
    const std::lock_guard lock{admission_};
    if (leftIdle_) throw Exception{kShutdownNotice};
    return std::make_shared<TAppServer>(hub_, ClientOrigin{ServedClientAddress(), !ServedClientIsLocalUser()});
}

// Gives up all that a successor needs before anybody is refused, so that the client's second try starts one.
bool Shell::LeaveIfIdle() {
    const std::lock_guard lock{admission_};
    if (!hub_.clients.List().empty()) return false;
    leftIdle_ = true;
    confServer_.Close();
    EndDatabases();
    KeepingList([this] { hub_.databases.SaveToFile(); });
    objects_.StopListening();
    return true;
}

// The engine ends every attachment at once, those that other threads still use too. Detached one by one after a
// restore, the last of them can stall in the engine for good; the handles that the pool then frees are dead.
void Shell::EndDatabases() {
    ShutDownEngine();
    hub_.pool.ReleaseAll();
}

void Shell::ShutDown() {
    ServerLog("Получен запрос на завершение работы сервера"_cp);
    hub_.clients.Notify(kAllClients, {.msg = CM_SHUTDOWN_REQUEST, .sParam = kShutdownNotice});
    EndDatabases();

    confServer_.Close();
    objects_.Stop();
    if (!leftIdle_) KeepingList([this] { hub_.databases.SaveToFile(); });  // else the file may be a successor's by now
    ServerLog("Сервер проектов остановлен"_cp);
}

}  // namespace velmora
