#include <QSocketNotifier>

#include "desktop/common/application/desktop_application.h"
#include "desktop/viewers/tableprint/tableprint_form.h"
#include "platform/base/ini_file.h"
#include "platform/controls/services/exception_guard.h"
#include "platform/controls/services/message_box.h"
#include "platform/firebird/engine.h"
#include "platform/os/folders.h"
#include "platform/os/stop_signals.h"
#include "platform/ui/actions.h"

int main(int argc, char** argv) {
    using namespace velmora;
    constexpr std::string_view kTitle = "TablePrint";
    // Before any thread: the engine's folders go into the environment.
    PrepareEngine();
    LeaveStopSignalsToProgram();
    int code = 0;
    {
        DesktopApplication application{argc, argv, std::string{kTitle}};
        SetApplicationTitle(std::string{kTitle});
        TablePrintOptions options;
        Guarded([&] { options = ReadTablePrintOptions(TIniFile{EtcFolder() / "tableprint.ini"}.Load()); });
        TTablePrintForm form{std::move(options)};
        SetMainForm(&form);
        QGuiApplication::setDesktopFileName("Quendal.Velmora-4.TablePrint");
        // A stop asked of the program closes the window, which saves the history.
        QSocketNotifier stop{WatchStopSignals(), QSocketNotifier::Read};
        QObject::connect(&stop, &QSocketNotifier::activated, &form, [&stop, &form] {
            stop.setEnabled(false);
            form.close();
        });
        QObject::connect(&application, &QApplication::lastWindowClosed, &application, &QApplication::quit);
        form.show();
        code = Application::exec();
    }
    ShutDownEngine();
    return code;
}
