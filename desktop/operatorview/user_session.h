// Who operates the station: one current user per process, from the USER table, logged on through a dialog (or
// silently as the built-in administrator with an empty password), checked against its hours and its idle time every
// work cycle, and the rights checks every operator command passes first. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/records/project.h"

namespace velmora {

// Right bits of GRANT_MASK_1.
enum class UserRight : std::uint32_t { SendValues = 16, AckEvents = 32, StopRuntime = 64 };

inline constexpr int kSessionHoursOver = -4;
inline constexpr int kSessionIdle = -5;

// The dialogs, replaceable for tests. The logon dialog answers the accepted USER row; the logoff dialog -1 to log
// off, 1 to log on under another name, nothing when cancelled.
struct UserDialogs {
    std::function<std::optional<int>(std::string_view prompt, std::string_view name)> logon;
    std::function<std::optional<int>()> logoff;
};
UserDialogs& SessionDialogs();
// Milliseconds since the session's last input; the user monitor's unless a test says otherwise.
std::function<std::uint32_t()>& SessionIdleTime();

// The built-in record: every right and group, level 0.
void ResetUserSession();
const UserRecord& CurrentUser();
int CurrentUserIndex();
bool UsersDefined();

void LogonUser(int index);
bool EnsureUserLogon(bool quiet);
bool LogoffUser(std::string_view reason = {});
bool ConfirmUserPassword(std::string_view prompt);
bool ChangeUser(bool direct);
std::uint32_t CurrentHourBit();
int CheckUserSession();
bool CheckUserRight(UserRight right);
bool CheckPointAccess(int row);
bool CheckEventAccess(int row);
bool StopRuntime();

// After a configuration load: with no users left, the built-in record comes back.
void UsersReloaded();

// The answers of ShmFindUser as the logon dialog tells them: a journal line and a message box. False when refused.
bool ReportLogonResult(int result, std::string_view userName, std::string_view caption);

}  // namespace velmora
