// autostartgui: the list of project nodes that this computer starts at login, as a program of its own.
#include <QScreen>
#include <QSocketNotifier>

#include "core/shm/app_instance.h"
#include "desktop/common/application/desktop_application.h"
#include "desktop/common/browse/startup_dialog.h"
#include "desktop/companions/common/tray_icon.h"
#include "platform/os/cp1251.h"
#include "platform/ui/actions.h"

int main(int argc, char** argv) {
    using namespace velmora;
    DesktopApplication application{argc, argv, "Автоматический запуск узлов"_cp};
    QApplication::setWindowIcon(RuntimeIcon());
    IpcEventRecord activation{};
    // A second start only brings the running window to the front.
    if (AppInitInstance(0, "autostartgui", &activation) != 1) return 0;
    {
        TStartupDialog dialog;
        SetMainForm(&dialog);
        if (const QScreen* const screen = QGuiApplication::primaryScreen()) {
            dialog.move(screen->availableGeometry().center() - dialog.rect().center());
        }
        QSocketNotifier secondStart{IpcEventDescriptor(activation), QSocketNotifier::Read};
        QObject::connect(&secondStart, &QSocketNotifier::activated, &dialog, [&] {
            IpcWaitEvent(activation, 0);
            dialog.setWindowState(dialog.windowState() & ~Qt::WindowMinimized);
            dialog.raise();
            dialog.activateWindow();
        });
        dialog.ShowModal();
        SetMainForm(nullptr);
    }
    AppDoneInstance();
    return 0;
}
