#include "desktop/companions/projecthubagent/agent.h"

#include <unistd.h>
#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QSocketNotifier>
#include <QTabWidget>
#include <QTimer>

#include <cstdio>
#include <fstream>
#include <thread>

#include "core/install/folders.h"
#include "desktop/common/application/desktop_application.h"
#include "desktop/common/dialogs/about_dialog.h"
#include "desktop/common/forms/menu_merge.h"
#include "desktop/common/messages/message_boxes.h"
#include "desktop/workbench/dialogs/session_dialogs.h"
#include "desktop/workbench/server/server_module.h"
#include "platform/base/exception_handler.h"
#include "platform/base/file_names.h"
#include "platform/base/format.h"
#include "platform/base/ini_file.h"
#include "platform/base/strings.h"
#include "platform/base/system_info.h"
#include "platform/controls/services/exception_guard.h"
#include "platform/os/cp1251.h"
#include "platform/os/folders.h"
#include "platform/os/process.h"
#include "platform/remote/errors.h"
#include "platform/ui/display_check.h"
#include "platform/ui/qt_values.h"
#include "server/interfaces/constants.h"
#include "server/interfaces/socket_settings.h"

namespace velmora {
namespace {

constexpr int kConnectedMessage = 101;
constexpr int kClientsDisconnected = 2, kClientNameSet = 3;  // WParam of CM_CLIENTS_CHANGE
constexpr int kOwnCallbackAdded = 2;                         // WParam of the module's connected notice
constexpr int kShortPlace = 40;
constexpr std::chrono::milliseconds kStopWait{500};
constexpr std::chrono::milliseconds kRequestTime{2000};
constexpr std::string_view kShow = "show", kStop = "stop";
constexpr const char* kAutostartEntry = "projecthubagent.desktop";

std::string AgentTitle() {
    return std::string{"Агент сервера проектов"_cp} + " " + "Велмора-САУ"_cp;
}

std::filesystem::path AutostartEntry() {
    return AutostartFolder() / kAutostartEntry;
}

// A word of an autostart entry's Exec line as the desktop entry specification asks: quoted, with a backslash before
// each character that is special inside quotes, every backslash then doubled as in any string value of the entry, and
// "%" doubled so that it is no field code.
std::string QuotedExecWord(const std::string& word) {
    std::string quoted = "\"";
    for (const char c : word) {
        if (c == '"' || c == '`' || c == '$') {
            quoted += "\\\\";
        } else if (c == '\\') {
            quoted += "\\\\\\";
        } else if (c == '%') {
            quoted += '%';
        }
        quoted += c;
    }
    return quoted + '"';
}

// The server's temporary folder as its settings name it, else the system's.
std::filesystem::path ServerTempFolder() {
    TIniFile ini{ProjectHubIniPath()};
    const std::string folder = ini.ReadString("Options", "TempDir", "");
    return folder.empty() ? VelGetSpecialDir(SpecialDir::Temp) : std::filesystem::path{ToUtf8(folder)};
}

void OpenFolder(const std::filesystem::path& folder) {
    if (!OpenInDesktop(folder.string())) ShowErrorMsg(FromUtf8(std::strerror(errno)));
}

bool ShiftHeld() {
    return (QApplication::queryKeyboardModifiers() & Qt::ShiftModifier) != 0;
}

}  // namespace

std::string AgentHint(std::int32_t state) {
    std::string name = state == VEL_SERVER_STOPPED   ? std::string{"Остановлен"_cp}
                       : state == VEL_SERVER_RUNNING ? std::string{"Работает"_cp}
                                                     : std::to_string(state);
    return std::string{"Сервер проектов"_cp} + " " + "Велмора-САУ"_cp + ": " + name;
}

bool AgentRefreshes(const TVelCallbackMessage& message) {
    switch (message.msg) {
        case CM_CLIENTS_CHANGE: return message.wParam == kClientsDisconnected || message.wParam == kClientNameSet;
        case CM_PROJECTS_CHANGE:
        case CM_DATABASE_OPEN:
        case CM_DATABASE_CLOSE:
        case CM_DATABASE_LOGIN:
        case kModuleDisconnectedCode: return true;
        case kConnectedMessage: return message.wParam != kOwnCallbackAdded;
        default: return false;
    }
}

std::filesystem::path AgentSocketPath() {
    return UserDataFolder() / "projecthub_agent.socket";
}

ListeningSocket ListenAsTheAgent(std::error_code* error) {
    std::error_code folder;
    std::filesystem::create_directories(AgentSocketPath().parent_path(), folder);
    ListeningSocket listener = ListeningSocket::ListenLocal(AgentSocketPath(), std::filesystem::perms{0600});
    if (!listener && error != nullptr) *error = folder ? folder : std::error_code{errno, std::generic_category()};
    return listener;
}

AgentSwitch ParseAgentSwitch(std::string_view word) {
    if (word.size() < 2 || (word[0] != '-' && word[0] != '/')) return AgentSwitch::None;
    const std::string name = ToLowerAscii(word.substr(1));
    if (name == kStop) return AgentSwitch::Stop;
    if (name == "regserver" || name == "unregserver") return AgentSwitch::Register;
    return AgentSwitch::None;
}

void ReportAgentError(const std::exception& error) {
    if (dynamic_cast<const ESocketConnectionError*>(&error) == nullptr) ShowUnexpectedErrorMsg(error.what());
}

std::string AutostartEntryText(const std::filesystem::path& program) {
    return "[Desktop Entry]\nType=Application\nName=Velmora 4.0 Agent\nExec=" + QuotedExecWord(program.string()) + "\n";
}

struct TAgentRequests::Client {
    StreamSocket socket;
    QSocketNotifier* readable = nullptr;
    QTimer* silence = nullptr;
};

TAgentRequests::TAgentRequests(ListeningSocket listener, std::function<void(std::string_view)> onRequest)
    : listener_{std::move(listener)}, onRequest_{std::move(onRequest)} {
    accepting_ = std::make_unique<QSocketNotifier>(listener_.Fd(), QSocketNotifier::Read);
    QObject::connect(accepting_.get(), &QSocketNotifier::activated, [this] { Accept(); });
}

TAgentRequests::~TAgentRequests() {
    while (!clients_.empty()) Drop(*clients_.front());
}

void TAgentRequests::Accept() {
    StreamSocket socket;
    if (listener_.Accept(socket, {.deadline = kNoWait}) != IoStatus::Ok) return;
    Client& client = *clients_.emplace_back(std::make_unique<Client>());
    client.socket = std::move(socket);
    client.readable = new QSocketNotifier(client.socket.Fd(), QSocketNotifier::Read);
    QObject::connect(client.readable, &QSocketNotifier::activated, [this, &client] { Read(client); });
    client.silence = new QTimer;
    client.silence->setSingleShot(true);
    QObject::connect(client.silence, &QTimer::timeout, [this, &client] { Drop(client); });
    client.silence->start(kRequestTime);
}

void TAgentRequests::Read(Client& client) {
    std::array<std::byte, 16> request{};
    const IoResult read = client.socket.ReadSome(request, {.deadline = kNoWait});
    const std::string text{reinterpret_cast<const char*>(request.data()), read.count};
    Drop(client);
    onRequest_(text);
}

// Called from the client's own signals too: its notifier and timer go once control is back in the event loop.
void TAgentRequests::Drop(Client& client) {
    client.readable->setEnabled(false);
    client.readable->deleteLater();
    client.silence->stop();
    client.silence->deleteLater();
    clients_.remove_if([&](const std::unique_ptr<Client>& each) { return each.get() == &client; });
}

bool TellRunningAgent(std::string_view request) {
    StreamSocket socket;
    if (socket.ConnectLocal(AgentSocketPath(), {.deadline = kRequestTime}) != IoStatus::Ok) return false;
    return socket.WriteAll(std::as_bytes(std::span{request}), {.deadline = kRequestTime}).Ok();
}

TProjectHubAgent::TProjectHubAgent(ListeningSocket instance, std::chrono::milliseconds tick)
    : module_{std::make_unique<TVelServerModule>()} {
    // The server of this computer: installed here whatever the workbench's settings say.
    module_->Services.localServerInstalled = true;
    module_->Services.announceShutdown = false;
    module_->Services.leaveOnShutdown = false;  // OnMessage answers it, by the transport
    module_->SetServerName("127.0.0.1");
    module_->ClientName = Format("127.0.0.1\\agent.%d", static_cast<int>(::getpid()));
    link_.OnCallback = [this](TVelServerCallback&, const TVelCallbackMessage& message) { OnMessage(message); };
    module_->Callback().AddLink(link_);

    tray_.SetIcon(ServerIcon());
    BuildMenu();
    tray_.SetPopupMenu(&menu_);
    tray_.OnDblClick = [this] { Guarded([this] { ShowProperties(); }); };
    tray_.OnPopup = [this](bool& allow) { PrepareMenu(allow); };
    SetState(VEL_SERVER_STOPPED);
    tray_.SetVisible(true);

    if (instance) {
        requests_ = std::make_unique<TAgentRequests>(std::move(instance),
                                                     [this](std::string_view request) { OnRequest(request); });
    }
    timer_.setInterval(static_cast<int>(tick.count()));
    QObject::connect(&timer_, &QTimer::timeout, [this] { Guarded([this] { Tick(); }); });
    timer_.start();
    Tick();
}

TProjectHubAgent::~TProjectHubAgent() {
    timer_.stop();
    link_.Detach();
    RunIgnoringExceptions([this] { module_->Disconnect(false); });
}

void TProjectHubAgent::BuildMenu() {
    menu_.addAction(ToQt("&О программе..."_cp), [this] {
        Guarded([this] {
            oneDialog_.Run([] {
                TAboutDialog about;
                about.Product = AgentTitle();
                about.Version = GetFileVersionString({}, "FileVersion");
                about.Copyright = GetFileVersionString({}, "LegalCopyright");
                about.Execute();
            });
        });
    });
    menu_.addSeparator();
    startAtLogon_ = menu_.addAction(ToQt("&Запускать Агента при входе в систему"_cp),
                                    [this] { Guarded([this] { ToggleStartAtLogon(); }); });
    startAtLogon_->setCheckable(true);
    menu_.addSeparator();
    QAction* const properties =
        menu_.addAction(ToQt("Сво&йства"_cp), [this] { Guarded([this] { ShowProperties(); }); });
    SetDefaultItem(menu_, *properties);
    log_ = menu_.addAction(ToQt("&Журнал"_cp), [this] { Guarded([this] { ShowLog(); }); });
    folderSeparator_ = menu_.addSeparator();
    const auto folder = [this](const std::string& caption, std::function<std::filesystem::path()> where) {
        folderItems_.push_back(menu_.addAction(ToQt(caption), [where] { Guarded([&] { OpenFolder(where()); }); }));
    };
    folderItems_.push_back(menu_.addAction(ToQt("&Командная строка"_cp), [] {
        Guarded([] {
            // A terminal in the installation's programs folder, by argument vector.
            const std::filesystem::path bin = VelGetSpecialDir(SpecialDir::Bin);
            if (!Process::Spawn({"x-terminal-emulator"}, {.workingFolder = bin, .ownSession = true})) {
                ShowErrorMsg(FromUtf8(std::strerror(errno)));
            }
        });
    }));
    folder("&Папка установки"_cp, [] { return VelGetSpecialDir(SpecialDir::Install); });
    folder("Папка &данных"_cp, [] { return VelGetSpecialDir(SpecialDir::Common); });
    folder("&Временная папка"_cp, [] { return ServerTempFolder(); });
    menu_.addSeparator();
    menu_.addAction(ToQt("В&ыход"_cp), [] { QCoreApplication::quit(); });
}

void TProjectHubAgent::PrepareMenu(bool& allow) {
    if (oneDialog_.Busy()) {
        allow = false;
        oneDialog_.Run([] {});  // brings the open window forward
        return;
    }
    startAtLogon_->setChecked(StartsAtLogon());
    log_->setEnabled(module_->IsConnected());
    const bool shift = ShiftHeld();
    folderSeparator_->setVisible(shift);
    for (QAction* item : folderItems_) item->setVisible(shift);
}

void TProjectHubAgent::Tick() {
    try {
        module_->ConnectServer();
        module_->GetAppServer()->GetState();
        SetState(VEL_SERVER_RUNNING);
    } catch (const std::exception&) {
        RunIgnoringExceptions([this] { module_->Disconnect(false); });
        SetState(VEL_SERVER_STOPPED);
    }
}

void TProjectHubAgent::OnMessage(const TVelCallbackMessage& message) {
    if (message.msg == CM_SHUTDOWN_REQUEST) {
        // The server is going: its socket connection goes first, and the next tick finds out how it went. The local
        // access of this computer ends with the server itself, and is kept until then.
        if (!module_->UsesLocalSocket()) RunIgnoringExceptions([this] { module_->Disconnect(false); });
    } else if (message.msg == kConnectedMessage) {
        SetState(VEL_SERVER_RUNNING);
    } else if (message.msg == kModuleDisconnectedCode) {
        SetState(VEL_SERVER_STOPPED);
    }
}

void TProjectHubAgent::SetState(std::int32_t state) {
    tray_.SetHint(AgentHint(state));
}

void TProjectHubAgent::ShowProperties() {
    oneDialog_.Run([this] {
        if (!module_->IsConnected()) Tick();
        TServerPropsForm form{*module_, "Мой компьютер"_cp};
        std::string location;
        try {
            location = module_->GetAppServer()->GetLocation();
        } catch (const std::exception&) {
        }
        auto* const general = form.Pages().widget(0);
        if (auto* const grid = dynamic_cast<QGridLayout*>(general->layout())) {
            const int row = grid->rowCount() - 1;  // before the stretch
            grid->setRowStretch(row, 0);
            auto* const place = new QLabel;
            const std::string folder = ExtractParentPath(location);
            place->setText("<a href=\"folder\">" + ToQt(ShortenPath(folder, kShortPlace)).toHtmlEscaped() + "</a>");
            place->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
            place->setToolTip(ToQt(location));
            QObject::connect(place, &QLabel::linkActivated, [folder] {
                QApplication::setOverrideCursor(Qt::WaitCursor);
                OpenInDesktop(ToUtf8(folder));
                QApplication::restoreOverrideCursor();
            });
            grid->addWidget(new QLabel{ToQt("Размещение:"_cp)}, row, 0);
            grid->addWidget(place, row, 1);
            grid->setRowStretch(row + 1, 1);
        }
        // The window reads the server again on the changes an agent's user watches, as its F5 key does.
        TVelCallbackLink refresh;
        refresh.OnCallback = [&form](TVelServerCallback&, const TVelCallbackMessage& message) {
            if (AgentRefreshes(message)) form.PostRefresh(true);
        };
        module_->Callback().AddLink(refresh);
        form.ShowModal();
        module_->Callback().RemoveLink(refresh);
    });
}

void TProjectHubAgent::ShowLog() {
    try {
        const std::string file = module_->GetAppServer()->GetLogFileName();
        if (!OpenInDesktop(ToUtf8(file))) throw Exception{FromUtf8(std::strerror(errno))};
    } catch (const std::exception& error) {
        RunIgnoringExceptions([this] { module_->Disconnect(false); });
        const std::string text = error.what();
        ShowBusy([&] { ShowErrorMsg(text); });
    }
}

void TProjectHubAgent::ShowBusy(const std::function<void()>& box) {
    oneDialog_.Run(box);
}

bool TProjectHubAgent::StartsAtLogon() {
    std::ifstream entry{AutostartEntry()};
    return entry && entry.peek() != std::ifstream::traits_type::eof();
}

void TProjectHubAgent::ToggleStartAtLogon() {
    std::error_code error;
    bool done = false;
    if (StartsAtLogon()) {
        done = std::filesystem::remove(AutostartEntry(), error) && !error;
    } else {
        std::filesystem::create_directories(AutostartFolder(), error);
        std::ofstream entry{AutostartEntry()};
        entry << AutostartEntryText(RunningProgram());
        done = static_cast<bool>(entry);
    }
    if (!done) {
        ShowBusy([] {
            ShowErrorMsg(
                "Вы не имеете достаточных привилегий для изменения режима автоматического запуска программы. "
                "Обратитесь к системному администратору."_cp);
        });
    }
}

void TProjectHubAgent::OnRequest(std::string_view text) {
    if (text == kStop) {
        QCoreApplication::quit();
        return;
    }
    // A start that only looks whether an agent listens sends nothing; any other start brings this one forward.
    if (text.empty()) return;
    // Another start, or a second one: the agent that runs comes forward.
    if (QWidget* const window = QApplication::activeModalWidget()) {
        window->raise();
        window->activateWindow();
    }
}

int RunProjectHubAgent(int argc, char** argv) {
    const AgentSwitch option = ParseAgentSwitch(argc > 1 ? argv[1] : "");
    // Callbacks travel as references here: there is nothing to register.
    if (option == AgentSwitch::Register) return 0;
    if (option == AgentSwitch::Stop) {
        TellRunningAgent(kStop);
        std::this_thread::sleep_for(kStopWait);
        return 0;
    }
    std::error_code failure;
    ListeningSocket instance = ListenAsTheAgent(&failure);
    if (!instance) {
        if (TellRunningAgent(kShow)) return 0;
        // Nobody answers: the socket could not be made, which no other agent explains.
        std::fprintf(stderr, "%s\n",
                     ToUtf8(AgentTitle() + ": "_cp +
                            Format("не удается открыть сокет %s: %s"_cp, FromUtf8(AgentSocketPath().string()),
                                   FromUtf8(failure.message())))
                         .c_str());
        return 1;
    }
    if (!DisplayAnswers()) {
        std::fprintf(stderr, "%s\n",
                     ToUtf8(AgentTitle() + ": "_cp + "нет дисплея для значка в области уведомлений"_cp).c_str());
        return 1;
    }
    try {
        DesktopApplication application{argc, argv, AgentTitle()};
        application.setQuitOnLastWindowClosed(false);
        SetApplicationTitle(AgentTitle());
        QApplication::setWindowIcon(ServerIcon());
        std::chrono::milliseconds tick = kAgentTick;
        if (const char* period = std::getenv("VELMORA_AGENT_TICK_MS"))
            tick = std::chrono::milliseconds{std::atoi(period)};
        TProjectHubAgent agent{std::move(instance), tick > std::chrono::milliseconds{0} ? tick : kAgentTick};
        SetExceptionHook([&agent](const std::exception& error) { agent.ShowBusy([&] { ReportAgentError(error); }); });
        return Application::exec();
    } catch (const std::exception& error) {
        ShowErrorFmt("Неожиданная ошибка программы:\r\r%s"_cp, std::string{error.what()});
        return 1;
    }
}

}  // namespace velmora
