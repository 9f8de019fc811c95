#include "desktop/companions/projecthubsvc_tray/service_tray.h"

#include <QApplication>
#include <QDateTime>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPainter>
#include <QPushButton>
#include <QSocketNotifier>
#include <QTabWidget>
#include <QVBoxLayout>
#include <filesystem>
#include <optional>

#include "desktop/common/forms/menu_merge.h"
#include "desktop/common/messages/message_boxes.h"
#include "platform/base/file_names.h"
#include "platform/base/system_info.h"
#include "platform/controls/services/exception_guard.h"
#include "platform/os/cp1251.h"
#include "platform/os/process.h"
#include "platform/ui/application.h"
#include "platform/ui/qt_values.h"

namespace velmora {
namespace {

constexpr int kRefreshMilliseconds = 1000;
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
    : TExtendedDlgForm{parent}, status_{std::move(status)}, connections_{new ConnectionList} {
    const QString title = QApplication::applicationDisplayName();
    setWindowTitle(ToQt("Свойства: "_cp) + title);
    auto* const pages = new QTabWidget;
    auto* const general = new QWidget;
    pages->addTab(general, ToQt("Общие"_cp));
    pages->addTab(connections_, ToQt("Подключения"_cp));

    auto* const icon = new QLabel;
    icon->setPixmap(QApplication::windowIcon().pixmap(32, 32));
    auto* const head = new QHBoxLayout;
    head->addWidget(icon);
    head->addWidget(new QLabel{title}, 1);
    auto* const form = new QFormLayout;
    constexpr const char16_t* kCaptions[kRowCount] = {u"Размещение:",   u"Версия:",      u"Сервер:",
                                                      u"Перезапусков:", u"Подключений:", u"Удал. доступ:"};
    for (int i = 0; i < kRowCount; ++i) {
        values_[i] = new QLabel;
        form->addRow(QString::fromUtf16(kCaptions[i]), values_[i]);
    }
    const std::string file = ProgramFile();
    const std::string folder = ExtractParentPath(file);
    values_[kPlace]->setText("<a href=\"folder\">" + ToQt(ShortenPath(folder, kShortPlace)).toHtmlEscaped() + "</a>");
    values_[kPlace]->setToolTip(ToQt(file));
    connect(values_[kPlace], &QLabel::linkActivated, this, [folder] { OpenInDesktop(ToUtf8(folder)); });
    values_[kVersion]->setText(ToQt(GetFileVersionString({}, "FileVersion")));
    auto* const generalLayout = new QVBoxLayout{general};
    generalLayout->addLayout(head);
    generalLayout->addSpacing(8);
    generalLayout->addLayout(form);
    generalLayout->addStretch();

    connections_->setHeaderLabels({ToQt("IP-адрес"_cp), ToQt("Порт"_cp), ToQt("Дата подключения"_cp)});
    connections_->setRootIsDecorated(false);
    connections_->header()->resizeSection(0, 100);
    connections_->header()->resizeSection(1, 100);
    connections_->header()->resizeSection(2, 150);

    auto* const close = new QPushButton{ToQt("Закрыть"_cp)};
    close->setDefault(true);
    SetCancelButton(close);
    connect(close, &QPushButton::clicked, this, [this] { SetModalResult(TModalResult::mrCancel); });
    auto* const buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(close);
    auto* const layout = new QVBoxLayout{this};
    layout->addWidget(pages, 1);
    layout->addLayout(buttons);
    resize(440, 300);
    timer_.setInterval(kRefreshMilliseconds);
    connect(&timer_, &QTimer::timeout, this, [this] { Guarded([this] { Refresh(); }); });
}

void TServicePropsForm::showEvent(QShowEvent* event) {
    TExtendedDlgForm::showEvent(event);
    Refresh();
    timer_.start();
}

void TServicePropsForm::Refresh() {
    const TrayStatus status = status_();
    values_[kServer]->setText(ToQt(status.serverRunning ? "Работает"_cp : "Остановлен"_cp));
    values_[kRestarts]->setText(QString::number(status.restarts));
    values_[kRemote]->setText(ToQt(status.remoteAccess ? "Разрешен"_cp : "Запрещен"_cp));
    static_cast<ConnectionList*>(connections_)->serverRunning = status.serverRunning;
    connections_->clear();
    for (const TrayClient& client : status.clients) {
        const QDateTime when = QDateTime::fromSecsSinceEpoch(
            std::chrono::duration_cast<std::chrono::seconds>(client.connected.time_since_epoch()).count());
        new QTreeWidgetItem{connections_,
                            {QString::fromStdString(client.address), QString::number(client.port),
                             when.toString("dd.MM.yyyy hh:mm:ss")}};
    }
    values_[kClients]->setText(QString::number(status.clients.size()));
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
    tray_.OnPopup = [this](bool& allow) {
        if (busy_ == 0) return;
        allow = false;
        if (QWidget* const open = QApplication::activeModalWidget()) open->activateWindow();
    };
    about_.Product = "Служба сервера проектов Велмора-САУ"_cp;
    about_.Version = GetFileVersionString({}, "FileVersion");
    about_.Copyright = GetFileVersionString({}, "LegalCopyright");
}

template <class Dialog>
void TServiceTray::OneAtATime(Dialog dialog) {
    if (busy_ > 0) {
        if (QWidget* const open = QApplication::activeModalWidget()) {
            open->raise();
            open->activateWindow();
        }
        return;
    }
    ++busy_;
    struct Release {
        int& busy;
        ~Release() { --busy; }
    } release{busy_};
    dialog();
}

void TServiceTray::ShowAbout() {
    OneAtATime([this] { about_.Execute(); });
}

void TServiceTray::ShowProperties() {
    OneAtATime([this] {
        TServicePropsForm form{host_.status};
        props_ = &form;
        form.ShowModal();
        props_ = nullptr;
    });
}

bool TServiceTray::AskToStop() {
    bool stop = false;
    OneAtATime([&] {
        stop = ConfirmWarningMsg(
            "ВНИМАНИЕ! Остановка службы приведет к остановке сервера проектов Велмора-САУ и сделает невозможным "
            "редактирование и загрузку конфигурации из проектов, хранящихся на этом компьютере.\r\rОстановить "
            "службу сервера проектов Велмора-САУ?"_cp);
    });
    return stop;
}

int RunServiceTray(int argc, char** argv, const TrayModeHost* host) {
    try {
        Application application{argc, argv, "Служба сервера проектов"_cp};
        application.setQuitOnLastWindowClosed(false);
        const std::string title = std::string{"Служба сервера проектов"_cp} + " " + "Велмора-САУ"_cp;
        SetApplicationTitle(title);
        QApplication::setApplicationDisplayName(ToQt(title));
        QApplication::setWindowIcon(ServerIcon());
        TServiceTray tray{*host};
        tray.Icon().SetHint(title);
        tray.Icon().SetVisible(true);
        tray.OnStop = [] { QCoreApplication::quit(); };
        // A stop asked from outside needs no question.
        std::optional<QSocketNotifier> stopRequest;
        if (host->stopRequest >= 0) {
            stopRequest.emplace(host->stopRequest, QSocketNotifier::Read);
            QObject::connect(&*stopRequest, &QSocketNotifier::activated, [] { QCoreApplication::quit(); });
        }
        Application::exec();
        return 0;
    } catch (const std::exception& error) {
        ShowErrorMsg(error.what());
        return 1;
    }
}

}  // namespace velmora
