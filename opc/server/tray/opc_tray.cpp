#include "opc/server/tray/opc_tray.h"

#include <QApplication>
#include <QPainter>
#include <QPixmap>
#include <QSocketNotifier>
#include <optional>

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
constexpr int kIconSizes[] = {16, 22, 24, 32, 48, 64};

std::string ProgramFile() {
    return FromUtf8(RunningProgram().string());
}

}  // namespace

QIcon OpcServerIcon() {
    QIcon icon;
    for (const int size : kIconSizes) {
        QPixmap picture{size, size};
        picture.fill(Qt::transparent);
        QPainter painter{&picture};
        painter.setRenderHint(QPainter::Antialiasing);
        const double s = size;
        const QColor background{0xC0, 0x6A, 0x10};
        painter.setPen(QPen{background.darker(140), 1});
        painter.setBrush(background);
        painter.drawRoundedRect(QRectF{0.5, 0.5, s - 1, s - 1}, s / 5, s / 5);
        // Three points joined to one: the plant's points served to clients.
        painter.setPen(QPen{Qt::white, std::max(1.0, s / 14)});
        const QPointF hub{s * 0.7, s * 0.5};
        const QPointF leaves[] = {{s * 0.28, s * 0.26}, {s * 0.28, s * 0.5}, {s * 0.28, s * 0.74}};
        for (const QPointF& leaf : leaves) painter.drawLine(leaf, hub);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::white);
        for (const QPointF& leaf : leaves) painter.drawEllipse(leaf, s * 0.09, s * 0.09);
        painter.drawEllipse(hub, s * 0.13, s * 0.13);
        icon.addPixmap(picture);
    }
    return icon;
}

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
        const std::string title = "Сервер данных OPC Data Access"_cp;
        DesktopApplication application{argc, argv, title};
        application.setQuitOnLastWindowClosed(false);
        const std::string fullTitle = title + " " + "Велмора-САУ"_cp;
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
        std::optional<QSocketNotifier> stopRequest;
        if (host->stopRequest >= 0) {
            stopRequest.emplace(host->stopRequest, QSocketNotifier::Read);
            QObject::connect(&*stopRequest, &QSocketNotifier::activated, [] { QCoreApplication::quit(); });
        }
        Application::exec();
        return 0;
    } catch (const std::exception& error) {
        if (host->logFailure) host->logFailure(error.what());
        return 1;
    }
}

}  // namespace velmora
