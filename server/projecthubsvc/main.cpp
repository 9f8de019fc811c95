// projecthubsvc: with no switch it is the service, in the foreground until SIGTERM; the switches manage its unit.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <span>

#include "platform/base/format.h"
#include "platform/os/cp1251.h"
#include "platform/os/stop_signals.h"
#include "server/projecthubsvc/service_host.h"
#include "server/projecthubsvc/systemd_unit.h"
#include "server/projecthubsvc/tray_host.h"

namespace velmora {
namespace {

struct Operation {
    void (*perform)();
    std::string_view failureText;
};

void RunService() {
    TServiceHost{{.stop = WatchStopSignals()}}.Run();
}

constexpr Operation kRun{RunService, "Ошибка запуска службы.\r%s."_cp};
constexpr Operation kInstall{[] { InstallService(FindServiceAccount()); },
                             "Ошибка установки службы сервера проектов Велмора-САУ.\r%s."_cp};
constexpr Operation kUninstall{UninstallService, "Ошибка удаления службы сервера проектов Велмора-САУ.\r%s."_cp};
constexpr Operation kStart{StartService, "Ошибка запуска службы сервера проектов Велмора-САУ.\r%s."_cp};
constexpr Operation kStop{StopService, "Ошибка остановки службы сервера проектов Велмора-САУ.\r%s."_cp};

constexpr bool kSilently = true;

bool Try(const Operation& operation, bool silent) {
    try {
        operation.perform();
        return true;
    } catch (const std::exception& error) {
        std::string text = Format(operation.failureText, error.what());
        WriteServiceEvent(ServiceEvent::ControlError, text);
        std::ranges::replace(text, '\r', '\n');
        if (!silent) std::fprintf(stderr, "%s\n", ToUtf8(text).c_str());
        return false;
    }
}

// In upper case, without their "-" or "/".
std::set<std::string> Switches(std::span<char*> arguments) {
    std::set<std::string> switches;
    for (const std::string_view argument : arguments) {
        if (argument.starts_with('-') || argument.starts_with('/')) switches.insert(ToUpperAscii(argument.substr(1)));
    }
    return switches;
}

bool Uninstall(bool stopFirst, bool silent) {
    const bool stopped = !stopFirst || Try(kStop, kSilently);
    return Try(kUninstall, silent) && stopped;
}

bool Install(bool thenStart, bool silent) {
    return Try(kInstall, silent) && (!thenStart || Try(kStart, kSilently));
}

bool Run(const std::set<std::string>& switches) {
    const bool silent = switches.contains("SILENT");
    if (switches.contains("REGSERVER")) return Install(/*thenStart=*/true, !kSilently);
    if (switches.contains("UNREGSERVER")) return Uninstall(/*stopFirst=*/true, kSilently);
    if (switches.contains("INSTALL")) return Install(switches.contains("START"), silent);
    if (switches.contains("UNINSTALL")) return Uninstall(switches.contains("STOP"), silent);
    if (switches.contains("START")) return Try(kStart, silent);
    if (switches.contains("STOP")) return Try(kStop, silent);
    return Try(kRun, silent);
}

}  // namespace
}  // namespace velmora

int main(int argc, char** argv) {
    const std::set<std::string> switches = velmora::Switches({argv + 1, argv + argc});
    if (switches.contains("A")) return velmora::RunInTray(argc, argv) ? EXIT_SUCCESS : EXIT_FAILURE;
    return velmora::Run(switches) ? EXIT_SUCCESS : EXIT_FAILURE;
}
