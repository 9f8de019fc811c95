#include "opc/server/tray/opc_tray.h"

#include <QApplication>

#include "desktop/common/application/desktop_application.h"
#include "desktop/common/forms/menu_merge.h"
#include "desktop/common/messages/message_boxes.h"
#include "platform/base/exception_handler.h"
#include "platform/base/file_names.h"
#include "platform/base/format.h"
#include "platform/base/system_info.h"
#include "platform/controls/services/exception_guard.h"
#include "platform/os/cp1251.h"
#include "platform/os/folders.h"
#include "platform/os/process.h"
#include "platform/ui/display_check.h"
#include "platform/ui/qt_values.h"

namespace velmora {
namespace {

constexpr int kShortPlace = 40;

std::string ServerTitle() {
    return "Сервер данных OPC Data Access"_cp;
}

std::string FullTitle() {
    return ServerTitle() + " " + "Велмора-САУ"_cp;
}

std::string ProgramFile() {
    return FromUtf8(RunningProgram().string());
}

}  // namespace

TOpcPropsForm::TOpcPropsForm(std::function<std::size_t()> connections, QWidget* parent)
    : TCompanionPropsForm{ToQt(ApplicationTitle()),
                          {u"Размещение:", u"Версия:", u"Состояние:", u"Подключений:"},
                          parent,
                          u"OK"},
      connections_{std::move(connections)} {
    const std::string file = ProgramFile();
    const std::string folder = ExtractParentPath(file);
    Value(kPlace).setText("<a href=\"folder\">" + ToQt(ShortenPath(folder, kShortPlace)).toHtmlEscaped() + "</a>");
    Value(kPlace).setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    Value(kPlace).setToolTip(ToQt(file));
    connect(&Value(kPlace), &QLabel::linkActivated, this, [folder] { OpenInDesktop(ToUtf8(folder)); });
    Value(kVersion).setText(ToQt(GetFileVersionString({}, "FileVersion")));
    Value(kState).setText(ToQt("Работает"_cp));
}

void TOpcPropsForm::Refresh() {
    Value(kConnections).setText(QString::number(connections_ ? connections_() : 0));
}

TOpcServerTray::TOpcServerTray(const OpcTrayHost& host) : host_{host} {
    tray_.SetIcon(OpcServerIcon());
    const auto add = [this](std::string_view caption, std::function<void()> run) {
        return menu_.addAction(ToQt(caption), [run = std::move(run)] { Guarded(run); });
    };
    add("&О программе..."_cp, [this] { ShowAbout(); });
    menu_.addSeparator();
    QAction* const properties = add("Сво&йства"_cp, [this] { ShowProperties(); });
    SetDefaultItem(menu_, *properties);
    add("&Журнал"_cp, [this] { OpenJournal(); });
    menu_.addSeparator();
    add("О&становить"_cp, [this] {
        if (AskToStop() && OnStop) OnStop();
    });
    tray_.SetPopupMenu(&menu_);
    tray_.OnDblClick = [this] { Guarded([this] { ShowProperties(); }); };
    Spawn = [](const std::vector<std::string>& words) {
        // The desktop tells of no failure here, and none is reported.
        Process::Spawn(words, {.ownSession = true});
    };
    about_.Product = ApplicationTitle();
    about_.Version = GetFileVersionString({}, "FileVersion");
    about_.Copyright = GetFileVersionString({}, "LegalCopyright");
}

void TOpcServerTray::ShowAbout() {
    oneDialog_.Run([this] { about_.Execute(); });
}

void TOpcServerTray::ShowProperties() {
    oneDialog_.Run([this] {
        TOpcPropsForm form{host_.connections};
        props_ = &form;
        form.ShowModal();
        props_ = nullptr;
    });
}

void TOpcServerTray::OpenJournal() {
    oneDialog_.Run([this] {
        const std::filesystem::path file = host_.logFile ? host_.logFile() : std::filesystem::path{};
        if (!file.empty()) Spawn({"xdg-open", file.string()});
    });
}

bool TOpcServerTray::AskToStop() {
    bool stop = false;  // also while another dialog is open, which comes to the front instead
    oneDialog_.Run([&] {
        const std::size_t clients = host_.connections ? host_.connections() : 0;
        stop = clients == 0 ||
               ConfirmWarningMsg(Format("К серверу подключено клиентов: %u. Их соединения с сервером будут "
                                        "разорваны.\r\rОстановить сервер?"_cp,
                                        static_cast<unsigned>(clients)));
    });
    return stop;
}

int RunOpcServerTray(int argc, char** argv, const OpcTrayHost* host) {
    if (!DisplayAnswers()) return 1;
    try {
        DesktopApplication application{argc, argv, ServerTitle()};
        application.setQuitOnLastWindowClosed(false);
        const std::string fullTitle = FullTitle();
        SetApplicationTitle(fullTitle);
        QApplication::setWindowIcon(OpcServerIcon());
        // The server shows no failure of its windows: it writes them to its log.
        SetExceptionHook([host](const std::exception& error) {
            if (host->logFailure) host->logFailure(error.what());
        });
        TOpcServerTray tray{*host};
        tray.Icon().SetHint(fullTitle);
        tray.Icon().SetVisible(true);
        tray.OnStop = [] { QCoreApplication::quit(); };
        const std::unique_ptr<QObject> stopRequest = QuitWhenReadable(host->stopRequest);
        Application::exec();
        return 0;
    } catch (const std::exception& error) {
        if (host->logFailure) host->logFailure(error.what());
        return 1;
    }
}

int ShowOpcServerFailure(int argc, char** argv, const char* text) {
    if (!DisplayAnswers()) return 1;
    try {
        DesktopApplication application{argc, argv, ServerTitle()};
        SetApplicationTitle(FullTitle());
        QApplication::setWindowIcon(OpcServerIcon());
        ShowErrorMsgCaption(text, FullTitle(), false);
        return 0;
    } catch (const std::exception&) {
        return 1;
    }
}

}  // namespace velmora
