// operatorview: the operator station, a task of its runtime that shows the node's schemes.
#include <QGuiApplication>
#include <QSessionManager>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "core/shm/segment.h"
#include "desktop/common/application/desktop_application.h"
#include "desktop/mimic/controls/control_classes.h"
#include "desktop/mimic/indicators/indicator_classes.h"
#include "desktop/mimic/ranges/range_classes.h"
#include "desktop/mimic/registry/scheme_classes.h"
#include "desktop/mimic/scheme/run_mode.h"
#include "desktop/mimic/shapes/shape_classes.h"
#include "desktop/mimic/sound_output/qt_sound_player.h"
#include "desktop/mimic/tanks/tank_classes.h"
#include "desktop/mimic/views/dialogs/view_dialogs.h"
#include "desktop/mimic/views/view_classes.h"
#include "desktop/operatorview/config_load.h"
#include "desktop/operatorview/journal.h"
#include "desktop/operatorview/start_report.h"
#include "desktop/operatorview/station.h"
#include "desktop/operatorview/station_task.h"
#include "desktop/operatorview/user_dialogs.h"
#include "platform/base/exception_handler.h"
#include "platform/base/strings.h"
#include "platform/base/system_info.h"
#include "platform/os/cp1251.h"
#include "platform/os/stop_signals.h"
#include "platform/ui/display_check.h"

namespace velmora {
namespace {

// The administrator of `-A`, when one runs: the line of a station without a display goes to its journal too.
void ReportNoDisplay(int argc, char** argv) {
    const char* const text = "Нет дисплея для окон мнемосхем: задача завершена"_cp;
    std::fprintf(stderr, "%s: %s\n", kStationTaskName.data(), ToUtf8(text).c_str());
    for (int i = 1; i < argc; ++i) {
        const char* argument = nullptr;
        if (std::strcmp(argv[i], "-A") == 0 && i + 1 < argc) argument = argv[i + 1];
        if (std::strncmp(argv[i], "-A", 2) == 0 && argv[i][2] != '\0') argument = argv[i] + 2;
        if (argument == nullptr) continue;
        const int admId = std::atoi(argument);
        if (admId > 0 && ShmIsAdmExists(admId)) JournalToAdministrator(admId, kJournalFatal, std::string{text} + "\n");
    }
}

TaskProfile StationProfile(const std::string& version, const std::string& usageVersion, const std::string& usage,
                           const std::string& title) {
    return TaskProfile{
        .name = kStationTaskName,
        .title = title,
        .version = version,
        .entries = {{.taskId = kStationTaskId}},
        .events =
            TaskEvtMask(TaskEvt::Cfg, TaskEvt::Work, TaskEvt::Stop, TaskEvt::Usr1, TaskEvt::LogSet, TaskEvt::LogCfg),
        .requiredTables = kRequiredTables,
        .stopsLast = true,  // the cycle of a wake-up that also holds STOP still runs
        .wording = {.indexedTraces =
                        TaskEvtMask(TaskEvt::Cfg, TaskEvt::Work, TaskEvt::Stop, TaskEvt::Usr1, TaskEvt::LogCfg),
                    .logLevel = "Уровень отладки"_cp,
                    .startNoun = "Задача "_cp,
                    .usageVersion = usageVersion,
                    .usage = usage,
                    .messages = &kRussianMessages},
    };
}

// Whether a person can see the program's windows: the platforms for tests and servers show none.
bool HasScreen() {
    const QString platform = QGuiApplication::platformName();
    return platform != "offscreen" && platform != "minimal";
}

void RegisterElementClasses() {
    RegisterSchemeClasses();
    RegisterShapeClasses();
    RegisterControlClasses();
    RegisterIndicatorClasses();
    RegisterTankClasses();
    RegisterRangeClasses();
    RegisterViewClasses();
}

}  // namespace
}  // namespace velmora

int main(int argc, char** argv) {
    using namespace velmora;
    const std::string version = GetFileVersionString({}, "FileVersion", "4.0.27");
    const std::string usage =
        "Команда: operatorview -A номер [-g уровень] [-t номер]\n"
        "Параметры:\n"
        "  -A номер   ИД администратора среды исполнения.\n"
        "  -g уровень Начальный уровень отладки. По умолчанию 6.\n"
        "  -t номер   ИД задачи. По умолчанию 33.\n"_cp;
    const std::string title = "Мнемосхемы для среды исполнения Велмора-САУ"_cp;
    // The usage's version line, and under it a line that tells what the program is for.
    const std::string usageVersion = version + "\n" + "Окна мнемосхем узла для операторов"_cp;
    TaskProfile profile = StationProfile(version, usageVersion, usage, title);

    // Placement and staying on top need X11; a platform that needs no display (offscreen) is taken as it is.
    if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "xcb", 0);
    if (!DisplayAnswers()) {
        ReportNoDisplay(argc, argv);
        return EXIT_FAILURE;
    }

    // Without a session bus the accessibility bridge would start one, forking a process that may never return.
    if (std::getenv("DBUS_SESSION_BUS_ADDRESS") == nullptr)
        setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent", 0);

    int qtArgc = 1;
    char* qtArgv[] = {argv[0], nullptr};
    DesktopApplication application{qtArgc, qtArgv, "Мнемосхемы"_cp};
    application.setQuitOnLastWindowClosed(false);
    // An operator at the screen reads the usage and the start-up errors in boxes; a platform without one keeps
    // them on standard error.
    if (HasScreen()) profile.startReport = StationStartBoxes(UsageText(profile));
    // Nothing goes to the operator: what no caller catches is journalled.
    SetExceptionHook(
        [](const std::exception& error) { Journal(kJournalError, "%s\n", ReplaceLineBreaks(error.what())); });
    // The desktop session's end comes as a request to save; the station lets it end.
    QObject::connect(&application, &QGuiApplication::commitDataRequest, [](QSessionManager&) {
        Journal(kJournalRuntime, "Получен сигнал о завершении сеанса рабочего стола\n"_cp);
    });
    SetSchemeMode(TSchemeMode::Run);
    // Windowed elements draw in the desktop's own style.
    SetThemeMode(1);
    const QtSoundPlayerInstallation sounds;
    RegisterElementClasses();
    InstallUserDialogs();
    InstallViewDialogs();
    CreateStationObjects();

    TaskFrame frame{profile};
    int exitCode = EXIT_SUCCESS;
    std::thread events{[&] {
        exitCode = frame.Run(argc, argv, [&] { return std::make_unique<OperatorStationTask>(frame); });
        QMetaObject::invokeMethod(
            &application, [] { QCoreApplication::quit(); }, Qt::QueuedConnection);
    }};
    Application::exec();
    CancelMainThreadCalls();
    RequestProgramStop();
    events.join();
    FreeStationObjects();
    return exitCode;
}
