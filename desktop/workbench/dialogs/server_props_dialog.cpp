// The properties window of a project server: version, state and connections, kept fresh by the server's notices and
// a keep-alive that finds out when the server has gone.
#include <QApplication>
#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QTabWidget>
#include <QVBoxLayout>

#include "desktop/common/messages/message_boxes.h"
#include "desktop/workbench/dialogs/session_dialogs.h"
#include "desktop/workbench/server/server_module.h"
#include "platform/base/ini_file.h"
#include "platform/base/string_list.h"
#include "platform/base/wait_cursor.h"
#include "platform/os/cp1251.h"
#include "platform/ui/application.h"
#include "platform/ui/qt_values.h"
#include "server/interfaces/app_server.h"
#include "server/interfaces/constants.h"
#include "server/interfaces/project_list.h"

namespace velmora {
namespace {

constexpr std::string_view kMinimumServerVersion = "4.0.2";
constexpr std::int32_t kListedDatabases =
    DB_ATTRIBUTE_READONLY | DB_ATTRIBUTE_HIDDEN | DB_ATTRIBUTE_SHARED | DB_ATTRIBUTE_NORMAL;  // 139
constexpr int kKeepAlivePeriod = 20000;                                                       // ms
constexpr int kOwnCallbackAdded = 2;   // WParam of the module's connected notice that changes no client
constexpr int kConnectedNotice = 101;  // the module's own notices
constexpr int kDisconnectedNotice = 102;
constexpr int kClientsAdded = 2, kClientsRemoved = 3;  // WParam of CM_CLIENTS_CHANGE

struct ColumnLook {
    std::string_view caption;
    int width;
};
constexpr ColumnLook kColumns[] = {{"Компьютер"_cp, 100},
                                   {"Приложение"_cp, 100},
                                   {"Проект/Архив"_cp, 200},
                                   {"Пользователь"_cp, 100},
                                   {"Дата подключения"_cp, 150}};

TMemIniFile IniOfCommaText(const std::string& commaText) {
    TStringList lines;
    lines.SetCommaText(commaText);
    return TMemIniFile{lines.Text()};
}

bool IsOwnClient(std::string_view clientName) {
    return clientName.find("127.0.0.1\\agent") != std::string_view::npos ||
           clientName.find("127.0.0.1\\service") != std::string_view::npos;
}

}  // namespace

void TEmptyTextList::paintEvent(QPaintEvent* event) {
    QTreeWidget::paintEvent(event);
    if (topLevelItemCount() > 0) return;
    QPainter painter{viewport()};
    painter.setPen(palette().color(QPalette::Disabled, QPalette::Text));
    painter.drawText(QPoint{4, 5 + painter.fontMetrics().ascent()}, emptyText_);
}

std::string ServerStateName(std::int32_t state) {
    switch (state) {
        case VEL_SERVER_STOPPED: return "Остановлен"_cp;
        case VEL_SERVER_RUNNING: return "Работает"_cp;
        case VEL_SERVER_FAILED: return "Сбой"_cp;
        default: return std::to_string(state);
    }
}

std::vector<ServerClientRow> ServerClientRows(const std::string& clientsInfo, const std::string& projectList) {
    TStringList projects;
    projects.SetCommaText(projectList);
    const TMemIniFile clients = IniOfCommaText(clientsInfo);
    std::vector<ServerClientRow> rows;
    for (const std::string& section : clients.ReadSections()) {
        const std::string clientName = clients.ReadString(section, "ClientName");
        const std::size_t slash = clientName.find('\\');
        if (slash == std::string::npos || IsOwnClient(clientName)) continue;
        std::string program = clientName.substr(slash + 1);
        if (const std::size_t dot = program.rfind('.'); dot != std::string::npos) program.resize(dot);
        std::string project = clients.ReadString(section, "ProjectName");
        if (project.empty()) project = projects.Value(clients.ReadString(section, "ActiveDatabase"));
        rows.push_back({.computer = clientName.substr(0, slash),
                        .program = program,
                        .project = project,
                        .user = clients.ReadString(section, "UserName"),
                        .connectTime = clients.ReadString(section, "ConnectTime")});
    }
    return rows;
}

TServerPropsForm::TServerPropsForm(TVelServerModule& module, const std::string& displayName, QWidget* parent)
    : TExtendedForm{parent},
      module_{module},
      pages_{new QTabWidget},
      version_{new QLabel{ToQt("Неизвестно"_cp)}},
      state_{new QLabel{ToQt(ServerStateName(VEL_SERVER_STOPPED))}},
      connections_{new QLabel{"0"}},
      list_{new TEmptyTextList} {
    setWindowTitle(ToQt("Свойства: "_cp + displayName));
    SetBorderStyle(TFormBorderStyle::bsDialog);
    SetKeyPreview(true);
    auto* const layout = new QVBoxLayout{this};
    auto* const general = new QWidget;
    auto* const grid = new QGridLayout{general};
    grid->addWidget(new QLabel{ToQt("Сервер проектов Велмора-САУ"_cp)}, 0, 0, 1, 2);
    const std::pair<std::string_view, QLabel*> kRows[] = {
        {"Версия:"_cp, version_}, {"Состояние:"_cp, state_}, {"Подключений:"_cp, connections_}};
    int row = 1;
    for (const auto& [caption, value] : kRows) {
        grid->addWidget(new QLabel{ToQt(caption)}, row, 0);
        grid->addWidget(value, row++, 1);
    }
    version_->setObjectName("VersionLabel");
    state_->setObjectName("StateLabel");
    connections_->setObjectName("ConnectionsLabel");
    grid->setRowStretch(row, 1);
    grid->setColumnStretch(1, 1);
    pages_->addTab(general, ToQt("Общие"_cp));

    list_->setObjectName("ConnectionsList");
    list_->setRootIsDecorated(false);
    list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    list_->header()->setSectionsClickable(false);
    QStringList captions;
    for (const ColumnLook& column : kColumns) captions << ToQt(column.caption);
    list_->setHeaderLabels(captions);
    for (int index = 0; index < static_cast<int>(std::size(kColumns)); ++index) {
        list_->setColumnWidth(index, kColumns[index].width);
    }
    pages_->addTab(list_, ToQt("Подключения"_cp));
    layout->addWidget(pages_);
    auto* const close = new QPushButton{ToQt("Закрыть"_cp)};
    auto* const buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(close);
    layout->addLayout(buttons);
    SetCancelButton(close);
    Connect(close, &QPushButton::clicked, this, [this] { SetModalResult(TModalResult::mrCancel); });
    resize(560, 360);
    ShowStopped();

    link_.OnCallback = [this](TVelServerCallback&, const TVelCallbackMessage& message) {
        const bool clients =
            message.msg == CM_CLIENTS_CHANGE && (message.wParam == kClientsAdded || message.wParam == kClientsRemoved);
        if (clients || message.msg == CM_PROJECTS_CHANGE || message.msg == CM_DATABASE_OPEN ||
            message.msg == CM_DATABASE_CLOSE ||
            (message.msg == kConnectedNotice && message.wParam != kOwnCallbackAdded) ||
            message.msg == kDisconnectedNotice) {
            PostRefresh(false);
        }
    };
    module_.Callback().AddLink(link_);
    keepAlive_.setInterval(kKeepAlivePeriod);
    Connect(&keepAlive_, &QTimer::timeout, this, [this] { KeepAlive(); });
    keepAlive_.start();
}

TServerPropsForm::~TServerPropsForm() {
    module_.Callback().RemoveLink(link_);
}

void TServerPropsForm::showEvent(QShowEvent* event) {
    TExtendedForm::showEvent(event);
    pages_->setCurrentIndex(0);
    PostRefresh(false);
}

bool TServerPropsForm::PreviewKey(QKeyEvent& key) {
    if (key.type() == QEvent::KeyPress && key.key() == Qt::Key_F5 && key.modifiers() == Qt::NoModifier) {
        PostRefresh(true);
        return true;
    }
    return TExtendedForm::PreviewKey(key);
}

void TServerPropsForm::PostRefresh(bool reconnect) {
    reconnectPosted_ = reconnectPosted_ || reconnect;
    if (std::exchange(refreshPosted_, true)) return;
    QTimer::singleShot(0, this, [this] {
        refreshPosted_ = false;
        Refresh(std::exchange(reconnectPosted_, false));
    });
}

void TServerPropsForm::CloseConnection() {
    try {
        module_.Disconnect(false);
    } catch (...) {  // already gone
    }
}

void TServerPropsForm::Refresh(bool reconnect) {
    const WaitCursor busy;
    if (reconnect) {
        try {
            module_.ConnectServer(kMinimumServerVersion);
        } catch (...) {
            CloseConnection();
        }
    }
    if (module_.IsConnected()) {
        try {
            const auto server = module_.GetAppServer();
            version_->setText(ToQt(server->GetVersionStr("FileVersion")));
            state_->setText(ToQt(ServerStateName(server->GetState())));
            connections_->setText(QString::number(server->GetClientCount(false)));
            FillList();
            return;
        } catch (...) {
            CloseConnection();
        }
    }
    ShowStopped();
}

void TServerPropsForm::FillList() {
    const auto server = module_.GetAppServer();
    const std::vector<ServerClientRow> rows =
        ServerClientRows(server->GetClientsInfo(), module_.GetProjectListIntf()->GetProjectList(kListedDatabases));
    connections_->setText(QString::number(rows.size()));
    list_->SetEmptyText(ToQt("Нет подключений"_cp));
    list_->setUpdatesEnabled(false);
    while (list_->topLevelItemCount() > static_cast<int>(rows.size())) delete list_->takeTopLevelItem(rows.size());
    for (std::size_t index = 0; index < rows.size(); ++index) {
        QTreeWidgetItem* item = list_->topLevelItem(static_cast<int>(index));
        if (item == nullptr) item = new QTreeWidgetItem{list_};
        const ServerClientRow& row = rows[index];
        const std::string* const cells[] = {&row.computer, &row.program, &row.project, &row.user, &row.connectTime};
        for (int column = 0; column < static_cast<int>(std::size(cells)); ++column) {
            item->setText(column, ToQt(*cells[column]));
        }
    }
    list_->setUpdatesEnabled(true);
}

void TServerPropsForm::ShowStopped() {
    list_->clear();
    connections_->setText("0");
    state_->setText(ToQt(ServerStateName(VEL_SERVER_STOPPED)));
    list_->SetEmptyText(ToQt("Сервер остановлен"_cp));
    list_->viewport()->update();
}

void TServerPropsForm::KeepAlive() {
    const WaitCursor busy;
    try {
        module_.ConnectServer(kMinimumServerVersion);
        module_.GetAppServer()->GetState();
    } catch (...) {
        CloseConnection();
        PostRefresh(false);
    }
}

bool ShowServerProperties(TVelServerModule& module, const std::string& displayName, QWidget* parent) {
    try {
        const WaitCursor busy;
        module.ConnectServer(kMinimumServerVersion);
    } catch (const EAbort&) {
        return false;
    } catch (const std::exception& error) {
        ShowErrorFmt("Не удается отобразить свойства сервера проектов на \"%s\":\r\r%s."_cp, displayName,
                     std::string{error.what()});
        return false;
    }
    TServerPropsForm form{module, displayName, parent};
    return form.ShowModal() == TModalResult::mrOk;
}

}  // namespace velmora
