// The web console: the state of the process, its sessions, the logon and the answer procedure that the HTTP
// driver calls for every request.
#pragma once

#include <array>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>

#include "drivers/field/http/http.h"
#include "platform/base/login_throttle.h"

namespace velmora::webpanel {

inline constexpr std::string_view kProgram = "webpanel";
inline constexpr std::string_view kVersion = "4.0.27.24";
inline constexpr std::string_view kPlatform = "Linux x86-64";
inline constexpr int kSessionCount = 10;
inline constexpr double kSessionSeconds = 600;

struct WebSession {
    std::string user;
    std::string sid;  // empty in a free slot
    double lastAccess = 0;
};

class Sessions {
public:
    // A new session for the user; it takes the next slot of the ring and drops whoever held it.
    std::string Create(std::string_view user);
    // The user of a session used less than 600 s ago, which is renewed.
    std::optional<std::string> Check(std::string_view sid);
    // For tests: the session's last access moves back by that many seconds.
    void Age(std::string_view sid, double seconds);

private:
    std::mutex mutex_;
    int ring_ = 0;
    std::array<WebSession, kSessionCount> slots_;
};

struct WebPanelState {
    int flags = 1;
    int line = -1;
    std::string host = "0.0.0.0";
    TcpServerLineOptions options{.port = 80, .writeTimeout = 1000, .keepAliveTimeout = 120000};
    std::string platform{kPlatform};
    std::filesystem::path pagesRoot;
    std::string pagesDir = "minimal";
    std::filesystem::path settingsFile;
    std::mutex journalLock;
    Sessions sessions;
    LoginThrottle logons;  // by the client's address and the user name
};

// Where the pages and the settings are by default.
void SetDefaultFolders(WebPanelState& state);

// The credential check of the platform: the PAM policy "webpanel" in pam.d beside the settings file. Without
// that file every logon is refused. Name and password are CP1251.
bool CheckCredentials(const std::filesystem::path& settingsFile, std::string_view user, std::string_view password);

// The driver's answer procedure; `user` is the WebPanelState.
std::int32_t AnswerRequest(std::int32_t line, std::int32_t client, std::int32_t size, HttpRequest* request, void* user);

// The page's file: from the pages directory, or from the nearest parent directory that has it.
std::filesystem::path ResolvePage(const WebPanelState& state, std::string_view path);

}  // namespace velmora::webpanel
