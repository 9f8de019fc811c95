#include <security/pam_appl.h>

#include <cstring>

#include "core/install/folders.h"
#include "core/time/date_time.h"
#include "platform/os/cp1251.h"
#include "platform/os/random.h"
#include "tools/utilities/webpanel/console.h"

namespace velmora::webpanel {
namespace {

constexpr double kSecondsPerDay = 86400;

std::string NewSessionId() {
    std::array<std::byte, 16> bytes{};
    FillRandom(bytes);
    std::string sid;
    for (const std::byte b : bytes) {
        constexpr std::string_view kDigits = "0123456789abcdef";
        sid += kDigits[std::to_integer<int>(b) >> 4];
        sid += kDigits[std::to_integer<int>(b) & 15];
    }
    return sid;
}

struct Credentials {
    std::string user;
    std::string password;
};

int Converse(int count, const pam_message** messages, pam_response** responses, void* data) {
    const auto& credentials = *static_cast<const Credentials*>(data);
    auto* answers = static_cast<pam_response*>(std::calloc(count, sizeof(pam_response)));
    if (answers == nullptr) return PAM_BUF_ERR;
    for (int i = 0; i < count; ++i) {
        const int style = messages[i]->msg_style;
        if (style == PAM_PROMPT_ECHO_OFF) answers[i].resp = ::strdup(credentials.password.c_str());
        if (style == PAM_PROMPT_ECHO_ON) answers[i].resp = ::strdup(credentials.user.c_str());
    }
    *responses = answers;
    return PAM_SUCCESS;
}

}  // namespace

std::string Sessions::Create(std::string_view user) {
    std::string sid = NewSessionId();
    const std::scoped_lock lock{mutex_};
    ring_ = (ring_ + 1) % kSessionCount;
    slots_[ring_] = {std::string{user.substr(0, 63)}, sid, DtGetUtcTime()};
    return sid;
}

std::optional<std::string> Sessions::Check(std::string_view sid) {
    if (sid.empty()) return std::nullopt;
    const double now = DtGetUtcTime();
    const std::scoped_lock lock{mutex_};
    for (WebSession& session : slots_) {
        if (session.sid == sid && (now - session.lastAccess) * kSecondsPerDay < kSessionSeconds) {
            session.lastAccess = now;
            return session.user;
        }
    }
    return std::nullopt;
}

void Sessions::Age(std::string_view sid, double seconds) {
    const std::scoped_lock lock{mutex_};
    for (WebSession& session : slots_) {
        if (session.sid == sid) session.lastAccess -= seconds / kSecondsPerDay;
    }
}

void SetDefaultFolders(WebPanelState& state) {
    state.pagesRoot = VelGetSpecialDir(SpecialDir::Etc) / "wwwconf";
    state.settingsFile = VelGetSpecialDir(SpecialDir::CommonEtc) / "webpanel.cfg";
}

bool CheckCredentials(const std::filesystem::path& settingsFile, std::string_view user, std::string_view password) {
    const std::filesystem::path folder = settingsFile.parent_path() / "pam.d";
    std::error_code error;
    // Without our own policy PAM would take the one named "other".
    if (!std::filesystem::is_regular_file(folder / kProgram, error)) return false;
    Credentials credentials{ToUtf8(user), ToUtf8(password)};
    const pam_conv conversation{Converse, &credentials};
    pam_handle_t* handle = nullptr;
    if (pam_start_confdir(std::string{kProgram}.c_str(), credentials.user.c_str(), &conversation, folder.c_str(),
                          &handle) != PAM_SUCCESS) {
        return false;
    }
    int result = pam_authenticate(handle, PAM_DISALLOW_NULL_AUTHTOK);
    if (result == PAM_SUCCESS) result = pam_acct_mgmt(handle, PAM_DISALLOW_NULL_AUTHTOK);
    pam_end(handle, result);
    return result == PAM_SUCCESS;
}

}  // namespace velmora::webpanel
