// The project server agent: an icon whose tooltip tells whether the project server of this computer works, checked
// every tick over one client connection that is opened again after a failure; the server's properties, its log and
// its folders from the icon's menu. One agent runs per user; a second start brings the first forward, and -stop ends
// it, both over a local socket of the user's.
#pragma once

#include <QMenu>
#include <QSocketNotifier>
#include <QTimer>
#include <chrono>
#include <filesystem>
#include <functional>
#include <list>
#include <memory>
#include <string>
#include <system_error>

#include "desktop/common/client/server_callback.h"
#include "desktop/companions/common/companion_dialogs.h"
#include "desktop/companions/common/tray_icon.h"
#include "platform/os/io/socket.h"

namespace velmora {

class TVelServerModule;

inline constexpr std::chrono::milliseconds kAgentTick{20000};

// The tooltip for a server state: 0 stopped, 1 working, any other its number.
std::string AgentHint(std::int32_t state);

// Whether the open properties window reads the server again, connection and all, on this message.
bool AgentRefreshes(const TVelCallbackMessage& message);

// The local socket through which agents of one user meet.
std::filesystem::path AgentSocketPath();
// The listener of the one agent of the user; empty when another agent runs or the socket cannot be made, and then
// `error` tells why.
ListeningSocket ListenAsTheAgent(std::error_code* error = nullptr);
// Tells a running agent to come forward ("show") or to end ("stop"); false when none listens.
bool TellRunningAgent(std::string_view request);

// The program's switches: "stop", "regserver" and "unregserver", after "-" or "/", in any case.
enum class AgentSwitch { None, Stop, Register };
AgentSwitch ParseAgentSwitch(std::string_view word);

// What reaches the program's own handler: a lost connection is dropped, anything else shown as unexpected.
void ReportAgentError(const std::exception& error);

// The autostart entry that starts the program at login; its Exec line holds the program's name quoted and escaped.
std::string AutostartEntryText(const std::filesystem::path& program);

// The requests of later starts. Each client's word is read once it has come, so that a client that connects and says
// nothing holds up neither the icon nor the clients after it; one that stays silent for 2 s is dropped.
class TAgentRequests {
public:
    TAgentRequests(ListeningSocket listener, std::function<void(std::string_view request)> onRequest);
    ~TAgentRequests();
    TAgentRequests(const TAgentRequests&) = delete;
    TAgentRequests& operator=(const TAgentRequests&) = delete;

private:
    struct Client;
    void Accept();
    void Read(Client& client);
    void Drop(Client& client);

    ListeningSocket listener_;
    std::function<void(std::string_view)> onRequest_;
    std::unique_ptr<QSocketNotifier> accepting_;
    std::list<std::unique_ptr<Client>> clients_;
};

class TProjectHubAgent {
public:
    TProjectHubAgent(ListeningSocket instance, std::chrono::milliseconds tick = kAgentTick);
    ~TProjectHubAgent();
    TProjectHubAgent(const TProjectHubAgent&) = delete;
    TProjectHubAgent& operator=(const TProjectHubAgent&) = delete;

    TTrayIcon2& Icon() { return tray_; }
    QMenu& Menu() { return menu_; }
    TVelServerModule& Module() { return *module_; }
    // One check of the server, as every tick makes it.
    void Tick();
    void ShowProperties();
    void ShowLog();
    // The menu's start-up item: the autostart entry of the user's desktop.
    static bool StartsAtLogon();
    void ToggleStartAtLogon();
    // A message box of the program, during which the menu does not open.
    void ShowBusy(const std::function<void()>& box);

private:
    void BuildMenu();
    void OnMessage(const TVelCallbackMessage& message);
    void SetState(std::int32_t state);
    void OnRequest(std::string_view request);
    void PrepareMenu(bool& allow);

    std::unique_ptr<TVelServerModule> module_;
    TTrayIcon2 tray_;
    QMenu menu_;
    QAction* startAtLogon_ = nullptr;
    QAction* log_ = nullptr;
    QAction* folderSeparator_ = nullptr;
    std::vector<QAction*> folderItems_;
    TOneDialogAtATime oneDialog_{tray_};
    TVelCallbackLink link_;
    QTimer timer_;
    std::unique_ptr<TAgentRequests> requests_;
};

// The program: its switches, the single instance and the event loop; the exit code.
int RunProjectHubAgent(int argc, char** argv);

}  // namespace velmora
