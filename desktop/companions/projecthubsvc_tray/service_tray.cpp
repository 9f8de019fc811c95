#include "desktop/companions/projecthubsvc_tray/service_tray.h"

#include <QApplication>
#include <QDateTime>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPainter>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <filesystem>

#include "desktop/common/application/desktop_application.h"
#include "desktop/common/forms/menu_merge.h"
#include "desktop/common/messages/message_boxes.h"
#include "platform/base/file_names.h"
#include "platform/base/system_info.h"
#include "platform/controls/services/exception_guard.h"
#include "platform/os/cp1251.h"
#include "platform/os/process.h"
#include "platform/ui/qt_values.h"

namespace velmora {
namespace {

constexpr int kShortPlace = 40;

std::string ProgramFile() {
    std::error_code error;
    return FromUtf8(std::filesystem::read_symlink("/proc/self/exe", error).string());
}

// An empty list says why it is empty, in grey below its header.
class ConnectionList : public QTreeWidget {
public:
    bool serverRunning = false;

protected:
    void paintEvent(QPaintEvent* event) override {
        QTreeWidget::paintEvent(event);
        if (topLevelItemCount() > 0) return;
        QPainter painter{viewport()};
        painter.setPen(palette().color(QPalette::Disabled, QPalette::Text));
        painter.drawText(viewport()->rect().adjusted(4, 4, 0, 0), Qt::AlignLeft | Qt::AlignTop,
                         ToQt(serverRunning ? "Нет подключений"_cp : "Сервер проектов остановлен"_cp));
    }
};

}  // namespace

TServicePropsForm::TServicePropsForm(std::function<TrayStatus()> status, QWidget* parent)
    : TCompanionPropsForm{ToQt(ApplicationTitle()),
                          {u"Размещение:", u"Версия:", u"Сервер:", u"Перезапусков:", u"Подключений:", u"Удал. доступ:"},
                          parent},
      status_{std::move(status)},
      connections_{new ConnectionList} {
    Pages().addTab(connections_, ToQt("Подключения"_cp));
    const std::string file = ProgramFile();
    const std::string folder = ExtractParentPath(file);
    Value(kPlace).setText("<a href=\"folder\">" + ToQt(ShortenPath(folder, kShortPlace)).toHtmlEscaped() + "</a>");
    Value(kPlace).setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    Value(kPlace).setToolTip(ToQt(file));
    connect(&Value(kPlace), &QLabel::linkActivated, this, [folder] { OpenInDesktop(ToUtf8(folder)); });
    Value(kVersion).setText(ToQt(GetFileVersionString({}, "FileVersion")));
    connections_->setHeaderLabels({ToQt("IP-адрес"_cp), ToQt("Порт"_cp), ToQt("Дата подключения"_cp)});
    connections_->setRootIsDecorated(false);
    connections_->header()->resizeSection(0, 100);
    connections_->header()->resizeSection(1, 100);
    connections_->header()->resizeSection(2, 150);
}

void TServicePropsForm::Refresh() {
    const TrayStatus status = status_();
    Value(kServer).setText(ToQt(status.serverRunning ? "Работает"_cp : "Остановлен"_cp));
    if (status.restarts) Value(kRestarts).setText(QString::number(*status.restarts));
    Value(kRemote).setText(ToQt(status.remoteAccess ? "Разрешен"_cp : "Запрещен"_cp));
    static_cast<ConnectionList*>(connections_)->serverRunning = status.serverRunning;
    connections_->clear();
    for (const TrayClient& client : status.clients) {
        const QDateTime when = QDateTime::fromSecsSinceEpoch(
            std::chrono::duration_cast<std::chrono::seconds>(client.connected.time_since_epoch()).count());
        new QTreeWidgetItem{connections_,
                            {QString::fromStdString(client.address), QString::number(client.port),
                             when.toString("dd.MM.yyyy hh:mm:ss")}};
    }
    Value(kClients).setText(QString::number(status.clients.size()));
    connections_->viewport()->update();
}

TServiceTray::TServiceTray(const TrayModeHost& host) : host_{host} {
    tray_.SetIcon(ServerIcon());
    QAction* const about = menu_.addAction(ToQt("&О программе..."_cp), [this] { Guarded([this] { ShowAbout(); }); });
    (void)about;
    menu_.addSeparator();
    QAction* const properties =
        menu_.addAction(ToQt("Сво&йства"_cp), [this] { Guarded([this] { ShowProperties(); }); });
    SetDefaultItem(menu_, *properties);
    menu_.addSeparator();
    menu_.addAction(ToQt("В&ыход"_cp), [this] {
        Guarded([this] {
            if (AskToStop() && OnStop) OnStop();
        });
    });
    tray_.SetPopupMenu(&menu_);
    tray_.OnDblClick = [this] { ShowProperties(); };
    about_.Product = "Служба сервера проектов Велмора-САУ"_cp;
    about_.Version = GetFileVersionString({}, "FileVersion");
    about_.Copyright = GetFileVersionString({}, "LegalCopyright");
}

void TServiceTray::ShowAbout() {
    oneDialog_.Run([this] { about_.Execute(); });
}

void TServiceTray::ShowProperties() {
    oneDialog_.Run([this] {
        if (host_.check) host_.check();
        TServicePropsForm form{host_.status};
        props_ = &form;
        form.ShowModal();
        props_ = nullptr;
    });
}

bool TServiceTray::AskToStop() {
    bool stop = false;
    oneDialog_.Run([&] {
        stop = ConfirmWarningMsg(
            "ВНИМАНИЕ! Остановка службы приведет к остановке сервера проектов Велмора-САУ и сделает невозможным "
            "редактирование и загрузку конфигурации из проектов, хранящихся на этом компьютере.\r\rОстановить "
            "службу сервера проектов Велмора-САУ?"_cp);
    });
    return stop;
}

int RunServiceTray(int argc, char** argv, const TrayModeHost* host) {
    try {
        DesktopApplication application{argc, argv, "Служба сервера проектов"_cp};
        application.setQuitOnLastWindowClosed(false);
        const std::string title = std::string{"Служба сервера проектов"_cp} + " " + "Велмора-САУ"_cp;
        SetApplicationTitle(title);
        QApplication::setWindowIcon(ServerIcon());
        TServiceTray tray{*host};
        tray.Icon().SetHint(title);
        tray.Icon().SetVisible(true);
        tray.OnStop = [] { QCoreApplication::quit(); };
        // A stop asked from outside needs no question.
        const std::unique_ptr<QObject> stopRequest = QuitWhenReadable(host->stopRequest);
        Application::exec();
        return 0;
    } catch (const std::exception& error) {
        ShowErrorMsg(error.what());
        return 1;
    }
}

}  // namespace velmora
