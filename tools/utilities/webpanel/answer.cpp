#include <cstring>

#include "core/log/log.h"
#include "platform/os/cp1251.h"
#include "tools/utilities/webpanel/pages.h"
#include "tools/utilities/webpanel/text_fill.h"

namespace velmora::webpanel {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kTemplatePages[] = {
    "config.htm",  "firmware.htm", "history.htm", "index.htm",         "info.htm",          "lan.htm",
    "locale.htm",  "menu.htm",     "menuw.htm",   "ntp.htm",           "passwd.htm",        "kmbus.htm",
    "kmbus0b.htm", "project.htm",  "reboot.htm",  "forceupdate.htm",   "runtime.htm",       "settings.htm",
    "status.htm",  "time.htm",     "wifi.htm",    "modbusgateway.htm", "factory_preset.htm"};

bool Has(std::string_view text, std::string_view word) {
    return text.find(word) != std::string_view::npos;
}

std::string Stars(std::string_view sid) {
    return std::string(sid.size(), '*');
}

int Redirect(HttpRequest& request, std::string_view target) {
    std::snprintf(request.location, sizeof request.location, "%.*s", int(target.size()), target.data());
    return kHttpRedirect;
}

std::string_view MethodWord(int method) {
    switch (method) {
        case kHttpGet: return "GET";
        case kHttpPost: return "POST";
        case kHttpFile: return "FILE";
        default: return "?";
    }
}

// The received part of the body, which the declared length may exceed.
std::string_view ContentOf(const HttpRequest& request) {
    if (request.content == nullptr || request.contentLength <= 0) return {};
    return {request.content, ::strnlen(request.content, std::size_t(request.contentLength))};
}

// The address part of the connection's name, which is the address, "/" and the connection's number.
std::string AddressOf(const std::string& client) {
    return client.substr(0, client.rfind('/'));
}

// Failed logons from one address wait their turns one after the other, and a user name that keeps failing is locked.
bool CheckLogon(Exchange& e, const std::string& user, const std::string& password) {
    const std::string address = AddressOf(e.client);
    LoginThrottle::Attempt attempt = e.state.logons.Begin(address, user);
    if (attempt.Locked()) {
        LogPrintf(kLogError, "%s: User \"%s\" is locked, logon refused\n", e.client, user);
        return false;
    }
    if (CheckCredentials(e.state.settingsFile, user, password)) {
        attempt.Succeeded();
        return true;
    }
    if (attempt.Failed()) {
        const LoginLimits& limits = e.state.logons.Limits();
        LogPrintf(kLogError, "%s: User \"%s\" is locked for %d min after %d failed logons in a row\n", e.client, user,
                  static_cast<int>(limits.lockTime.count()), limits.lockFailures);
    }
    return false;
}

int Logon(Exchange& e, std::string_view raw, std::string_view form) {
    std::string user;
    bool accepted = false;
    if (form.size() >= 7 && Has(form, "bSubmit")) {
        user = FieldOf(form, "szUser", 63);
        // The password is decoded alone, so that its "&", blanks and quotes stay as typed.
        std::string undecoded = raw.find("szPassword=") == 0 ? std::string{raw} : std::string{};
        if (const std::size_t at = raw.find("&szPassword="); at != std::string_view::npos) {
            undecoded = std::string{raw.substr(at + 1)};
        }
        undecoded = undecoded.substr(0, undecoded.find('&'));
        const std::string password =
            UrlDecode(undecoded.substr(std::min<std::size_t>(undecoded.size(), 11))).substr(0, 511);
        accepted = CheckLogon(e, user, password);
    }
    if (!accepted) {
        LogPrintf(kLogError, "%s: Authentication failure, user \"%s\"\n", e.client, user);
        e.sid.clear();
        e.prefix.clear();
        return ReplyPage(e, "ok.htm", "Неверное имя пользователя или пароль."_cp);
    }
    LogPrintf(kLogRuntime, "%s: User \"%s\" is logged in\n", e.client, user);
    const std::string sid = e.state.sessions.Create(user);
    LogPrintf(kLogDebug, "%s: SID %s registered, user \"%s\"\n", e.client, Stars(sid), user);
    if (e.request.cookieLength > 0) {
        // The session's cookie goes back only to this console's own pages, never with a request that another site
        // makes the browser send, and no script of a page can read it.
        std::snprintf(e.request.cookie, sizeof e.request.cookie, "%s; SameSite=Strict; HttpOnly", sid.c_str());
        Redirect(e.request, "index.htm");
        return kHttpRedirectWithCookie;
    }
    return Redirect(e.request, "index.htm?sid=" + sid);
}

bool CheckSession(Exchange& e, std::string_view how) {
    if (const std::optional<std::string> user = e.state.sessions.Check(e.sid)) {
        e.user = *user;
        LogPrintf(kLogDebug, "%s: SID %s is valid, user \"%s\"\n", e.client, Stars(e.sid), e.user);
        return true;
    }
    LogPrintf(kLogDebug, "%s: SID %s is unknown or expired\n", e.client, Stars(e.sid));
    LogPrintf(kLogDebug, "%s: Redirecting to logon page (%s)\n", e.client, how);
    return false;
}

int Get(Exchange& e, std::string_view path) {
    HttpRequest& request = e.request;
    if (Has(path, "logon.htm")) return TemplatePage(e, request.location);
    struct Static {
        std::string_view extension;
        const char* type;
    };
    constexpr Static kStatic[] = {{".png", "image/png"},
                                  {".jpg", "image/jpeg"},
                                  {".css", "text/css"},
                                  {".ico", "image/x-icon"},
                                  {".woff", "text/html"}};
    for (const Static& file : kStatic) {
        if (Has(path, file.extension)) {
            for (const Static& type : kStatic) {
                if (Has(path, type.extension)) {
                    std::strcpy(request.contentType, type.type);
                    break;
                }
            }
            return kHttpSendFile;
        }
    }
    if (!CheckSession(e, "GET")) return Redirect(request, "logon.htm");
    if (e.prefix.empty()) e.sid.clear();
    std::strcpy(request.contentType, "text/html");
    for (const std::string_view page : kTemplatePages) {
        if (Has(path, page)) return TemplatePage(e, request.location);
    }
    if (Has(path, "log.htm")) return JournalPage(e);
    if (Has(path, "vcom.htm")) return VcomPage(e);
    if (Has(path, "ok.htm") || Has(path, "okboot.htm")) return Redirect(request, "index.htm" + e.prefix + e.sid);
    return kHttpSendFile;
}

int Post(Exchange& e, std::string_view path) {
    HttpRequest& request = e.request;
    const std::string_view raw = ContentOf(request);
    if (request.contentLength < 1) return kHttpNotFound;
    std::strcpy(request.contentType, "text/html");
    std::string form = UrlDecode(raw);
    for (char& c : form) {
        if (c == '&') c = '\n';
    }
    if (Has(path, "logon.htm")) return Logon(e, raw, form);
    if (!CheckSession(e, "POST")) return Redirect(request, "logon.htm");
    return PostForm(e, path, form);
}

}  // namespace

fs::path ResolvePage(const WebPanelState& state, std::string_view path) {
    // Below the root even when the setting begins with a slash, and the walk up ends there.
    fs::path directory = fs::path{state.pagesDir}.relative_path();
    while (true) {
        const fs::path candidate = state.pagesRoot / directory / path;
        std::error_code error;
        if (fs::exists(candidate, error) || directory.empty()) return candidate;
        directory = directory.parent_path();
    }
}

std::int32_t AnswerRequest(std::int32_t line, std::int32_t client, std::int32_t, HttpRequest* request, void* user) {
    auto& state = *static_cast<WebPanelState*>(user);
    const char* name = HttpGetLineName(line, client);
    Exchange e{state, *request, name ? name : ""};
    std::string path{request->uri ? std::string_view{request->uri, std::size_t(request->uriLength)} : ""};
    const std::string_view content = ContentOf(*request);

    if (LogEnabled(kLogDebug)) {
        LogPrintf(kLogDebug, "%s: Request Method: %d\n", e.client, request->method);
        LogPrintf(kLogDebug, "%s: Request URI Length: %d\n", e.client, request->uriLength);
        LogPrintf(kLogDebug, "%s: Request URI: %s\n", e.client, HideSecrets(path));
        if (request->contentLength > 0)
            LogPrintf(kLogDebug, "%s: Request Content: %s\n", e.client, HideSecrets(content));
    }
    LogPrintf(kLogRuntime, "%s: \"%s %s\"\n", e.client, MethodWord(request->method),
              request->method == kHttpFile ? std::string{request->location} : HideSecrets(path));

    if (path.starts_with('/')) path.erase(0, 1);
    const std::string_view cookie{request->cookie, std::size_t(std::max(0, request->cookieLength))};
    if (!cookie.empty() && Has(cookie, "sid=")) {
        e.sid = ExtractSid(cookie);
        LogPrintf(kLogDebug, "%s: Cookie SID: %s\n", e.client, Stars(e.sid));
        e.prefix.clear();
    }
    if (e.sid.empty() && Has(path, "sid=")) {
        e.sid = ExtractSid(path);
        LogPrintf(kLogDebug, "%s: Request SID: %s\n", e.client, Stars(e.sid));
    }
    if (request->method == kHttpFile) return UploadReturn(e);

    path = path.substr(0, path.find('?'));
    if (path.empty()) {
        LogPrintf(kLogDebug, "%s: Redirecting to logon page (INDEX)\n", e.client);
        return Redirect(*request, "logon.htm");
    }
    if (path.size() + state.pagesRoot.string().size() + state.pagesDir.size() >= 280) {
        LogPrint(kLogDebug, "HTTP request lengt too large\n");
        return kHttpNotFound;
    }
    if (LeavesRoot(path)) return kHttpNotFound;
    std::snprintf(request->location, sizeof request->location, "%s", ResolvePage(state, path).c_str());
    if (e.sid.empty() && content.size() > 4 && Has(content, "sid=")) {
        e.sid = ExtractSid(content);
        LogPrintf(kLogDebug, "%s: Content SID: %s\n", e.client, Stars(e.sid));
    }
    switch (request->method) {
        case kHttpGet: return Get(e, path);
        case kHttpPost: return Post(e, path);
        default: LogPrintf(kLogDebug, "Unknown request URI \"%s\", ignored\n", path); return kHttpNotFound;
    }
}

}  // namespace velmora::webpanel
