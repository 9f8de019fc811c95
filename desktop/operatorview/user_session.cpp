#include "desktop/operatorview/user_session.h"

#include <cstring>

#include "core/digest/digests.h"
#include "core/shm/table_lookups.h"
#include "core/shm/task_signals.h"
#include "core/time/date_time.h"
#include "core/time/time_zone.h"
#include "desktop/companions/runtimeadmin/user_monitor.h"
#include "desktop/operatorview/journal.h"
#include "desktop/operatorview/station.h"
#include "platform/base/format.h"
#include "platform/base/system_info.h"
#include "platform/controls/services/message_box.h"
#include "platform/os/cp1251.h"

namespace velmora {
namespace {

constexpr std::uint32_t kAllRights = 0x7FFFFFFF;
constexpr std::uint32_t kAllHours = 0x7FFFFFF;
constexpr std::int64_t kMillisecondsPerMinute = 60'000;

struct Session {
    UserRecord user;
    int index = 0;
};

Session& Current() {
    static Session session;
    return session;
}

UserRecord BuiltInUser() {
    UserRecord user{};
    user.userName = "Администратор"_cp;
    user.grantMask1 = kAllRights;
    user.grantMask2 = kAllRights;
    user.timeMask = kAllHours;
    return user;
}

std::span<const UserRecord> Users() {
    return Station().Attached() ? std::span<const UserRecord>{Station().Tables().users} : std::span<const UserRecord>{};
}

std::string PasswordDigest(std::string_view password) {
    return MD5ToStr(MD5String(password));
}

void Refuse() {
    ShowMessageBox({.text = Format("Не удается выполнить команду:\r\rУ пользователя \"%s\" недостаточно прав для "
                                   "выполнения данной операции."_cp,
                                   CurrentUser().userName.View()),
                    .icon = TMessageIcon::Error});
}

// The access of a point or an event against the group bits and the level of the current user.
template <class Record>
bool CheckAccess(std::span<Record> table, int row) {
    if (row <= 0 || row >= static_cast<int>(table.size())) return true;
    const Record& record = table[row];
    const UserRecord& user = CurrentUser();
    const bool inGroup = record.grantMask == 0 || (record.grantMask & user.grantMask2) != 0;
    if (inGroup && user.grantLevel >= record.grantLevel) return true;
    Refuse();
    return false;
}

std::optional<int> AskLogon(std::string_view prompt, std::string_view name) {
    const auto& dialog = SessionDialogs().logon;
    return dialog ? dialog(prompt, name) : std::nullopt;
}

}  // namespace

UserDialogs& SessionDialogs() {
    static UserDialogs dialogs;
    return dialogs;
}

std::function<std::uint32_t()>& SessionIdleTime() {
    static std::function<std::uint32_t()> idleTime = GetUserIdleTime;
    return idleTime;
}

void ResetUserSession() {
    Current() = {.user = BuiltInUser(), .index = 0};
}

const UserRecord& CurrentUser() {
    return Current().user;
}

int CurrentUserIndex() {
    return Current().index;
}

bool UsersDefined() {
    const std::span<const UserRecord> users = Users();
    for (std::size_t row = 1; row < users.size(); ++row) {
        if (users[row].userNo != 0) return true;
    }
    return false;
}

void LogonUser(int index) {
    Session& session = Current();
    session.user = Users()[index];
    session.index = index;
    Journal(kJournalRuntime, "%s\\%s вошел в систему\n"_cp, GetComputerNameStr(), session.user.userName.View());
}

bool EnsureUserLogon(bool quiet) {
    if (!UsersDefined() || CurrentUser().userNo != 0) return true;
    Session& session = Current();
    if (!quiet && session.index == 0) {
        const int row = ShmFindUser(Users(), "Администратор"_cp, PasswordDigest({}));
        if (row > 0) LogonUser(row);
    }
    if (session.index > 0) {
        session.user = Users()[session.index];
        return true;
    }
    // The command that asked is not carried out: the operator gives it again once logged on.
    if (const std::optional<int> row = AskLogon({}, {}); row && *row > 0) LogonUser(*row);
    return false;
}

bool LogoffUser(std::string_view reason) {
    Session& session = Current();
    if (session.index == 0) return true;
    Journal(kJournalRuntime, "%s\\%s вышел из системы%s\n"_cp, GetComputerNameStr(), session.user.userName.View(),
            reason);
    session.index = 0;
    session.user = UserRecord{};
    return true;
}

bool ConfirmUserPassword(std::string_view prompt) {
    if (!UsersDefined()) return true;
    const std::string shown{
        prompt.empty() ? "Введите имя пользователя и пароль для подтверждения разрешения на управление."_cp : prompt};
    const std::optional<int> row = AskLogon(shown, CurrentUser().userName.View());
    if (!row || *row <= 0) return false;
    // Nobody logged on: a confirmation is a logon, or the rights it gives would stay for good.
    if (Current().index == 0) {
        LogonUser(*row);
    } else {
        Current().user = Users()[*row];
    }
    return true;
}

bool ChangeUser(bool direct) {
    if (!UsersDefined()) return true;
    int mode = 0;
    if (direct || Current().index == 0) {
        mode = 1;
    } else if (SessionDialogs().logoff) {
        mode = SessionDialogs().logoff().value_or(0);
    }
    if (mode == -1) return LogoffUser();
    if (mode != 1) return false;
    const std::optional<int> row = AskLogon({}, {});
    if (!row || *row <= 0) return false;
    LogoffUser();
    LogonUser(*row);
    return true;
}

std::uint32_t CurrentHourBit() {
    return 1U << DtDecodeDateTime(DtGetLocalTime()).hour;
}

int CheckUserSession() {
    Session& session = Current();
    if (session.index == 0) return 0;
    if ((CurrentHourBit() & session.user.timeMask) == 0) {
        LogoffUser(" (время доступа истекло)"_cp);
        return kSessionHoursOver;
    }
    const int timeout = Station().settings.userIdleTimeout;
    if (static_cast<std::int64_t>(SessionIdleTime()()) > timeout * kMillisecondsPerMinute) {
        LogoffUser(Format(" (бездействие %d минут)"_cp, timeout));
        return kSessionIdle;
    }
    return session.index;
}

bool CheckUserRight(UserRight right) {
    if ((CurrentUser().grantMask1 & static_cast<std::uint32_t>(right)) != 0) return true;
    Refuse();
    return false;
}

bool CheckPointAccess(int row) {
    return CheckAccess(Station().Tables().points, row);
}

bool CheckEventAccess(int row) {
    return CheckAccess(Station().Tables().events, row);
}

bool StopRuntime() {
    if (!EnsureUserLogon(false) || !CheckUserRight(UserRight::StopRuntime)) return false;
    Journal(kJournalRuntime, "%s\\%s инициировал завершение работы среды исполнения\n"_cp, GetComputerNameStr(),
            CurrentUser().userName.View());
    return ShmSendTaskSignal(TaskTable{Station().Tables().root->taskRuntime}, 0, TaskEvt::Stop, 1) >= 0;
}

void UsersReloaded() {
    if (!UsersDefined() && Current().index == 0) Current().user = BuiltInUser();
}

bool ReportLogonResult(int result, std::string_view userName, std::string_view caption) {
    struct Refusal {
        int result;
        const char* journal;
        const char* box;
    };
    static const Refusal kRefusals[] = {
        {kLogonOutsideHours, "Вход пользователя \"%s\" в систему в данное время запрещен"_cp,
         "Ограничения учетной записи \"%s\" запрещают вход в систему в данное время. Повторите попытку позже."_cp},
        {kLogonDisabled, "Учетная запись пользователя \"%s\" отключена"_cp,
         "Вход в систему невозможен, так как учетная запись \"%s\" заблокирована."_cp},
        {kLogonRefused, "Неизвестное имя пользователя или пароль \"%s\""_cp,
         "Вход в систему невозможен. Проверьте правильность имени пользователя и повторите ввод пароля. Пароли "
         "вводятся с учетом регистра. Проверьте, не нажата ли случайно клавиша Caps Lock."_cp},
    };
    if (result > 0) return true;
    for (const Refusal& refusal : kRefusals) {
        if (refusal.result != result) continue;
        Journal(kJournalWarning, RuntimeFormat{std::string{refusal.journal} + "\n"}, userName);
        const std::string box = std::strchr(refusal.box, '%') ? Format(refusal.box, userName) : refusal.box;
        ShowMessageBox({.text = box, .icon = TMessageIcon::Error, .caption = std::string{caption}});
        return false;
    }
    return false;
}

}  // namespace velmora
