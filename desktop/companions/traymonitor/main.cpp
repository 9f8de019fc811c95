// traymonitor: the notification-area icon of a running runtime.
#include <thread>

#include "desktop/common/application/desktop_application.h"
#include "desktop/companions/traymonitor/tray_monitor.h"
#include "platform/base/system_info.h"
#include "platform/os/cp1251.h"
#include "platform/ui/display_check.h"

namespace velmora {
namespace {

constexpr int kTrayMonitorTaskId = 58;

}  // namespace
}  // namespace velmora

int main(int argc, char** argv) {
    using namespace velmora;
    const std::string version = GetFileVersionString({}, "FileVersion");
    const std::string usage =
        "Команда: traymonitor -A номер [-g уровень] [-t номер]\n"
        "Параметры:\n"
        "  -A номер   ИД администратора среды исполнения.\n"
        "  -g уровень Начальный уровень отладки. По умолчанию 6.\n"
        "  -t номер   ИД задачи. По умолчанию 58.\n"_cp;
    // The usage box names the program, then its version and under it the copyright line.
    const std::string usageVersion = version + "\n" + GetFileVersionString({}, "LegalCopyright");
    const TaskProfile profile{
        .name = "traymonitor",
        .title = "Значок области уведомлений для среды исполнения Велмора-САУ"_cp,
        .version = version,
        .entries = {{.taskId = kTrayMonitorTaskId}},
        .events = TaskEvtMask(TaskEvt::Cfg, TaskEvt::Work, TaskEvt::Stop, TaskEvt::LogSet),
        .stopsLast = true,
        .wording = {.indexedTraces = TaskEvtMask(TaskEvt::Cfg, TaskEvt::Work, TaskEvt::Stop),
                    .logLevel = "Уровень отладки"_cp,
                    .startNoun = "Задача "_cp,
                    .usageVersion = usageVersion,
                    .usage = usage,
                    .messages = &kRussianMessages},
    };
    TaskFrame frame{profile};
    if (!DisplayAnswers()) {
        return frame.Run(argc, argv, [&] { return std::make_unique<TrayMonitor>(frame, nullptr); });
    }

    int qtArgc = 1;
    char* qtArgv[] = {argv[0], nullptr};
    DesktopApplication application{qtArgc, qtArgv, "Значок области уведомлений"_cp};
    application.setQuitOnLastWindowClosed(false);
    TrayWindow window{frame, version};
    int exitCode = 0;
    std::thread events{[&] {
        exitCode = frame.Run(argc, argv, [&] { return std::make_unique<TrayMonitor>(frame, &window); });
        QMetaObject::invokeMethod(
            &application, [] { QCoreApplication::quit(); }, Qt::QueuedConnection);
    }};
    Application::exec();
    events.join();
    return exitCode;
}
