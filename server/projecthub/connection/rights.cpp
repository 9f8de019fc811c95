// Login, and the checks that guard a project against users without the right.
#include <limits>

#include "core/digest/password.h"
#include "platform/firebird/statement.h"
#include "server/projecthub/connection/connection.h"
#include "server/projecthub/hub.h"
#include "server/sql/day_tables.h"

namespace velmora {
namespace {

constexpr std::string_view kAdministratorName = "Администратор"_cp;
constexpr std::int32_t kAdministratorType = 0;

[[noreturn]] void RefuseLogin() {
    throw ENoLogException{"Неверное имя пользователя или пароль"_cp};
}

// `proof` is what the session keeps of the password that passed last; it becomes that of this one.
UserRights RightsOfUser(const SqlStatement& user, std::string_view password, std::string& proof) {
    const std::string stored = user.Value("PASSWD").AsText();
    std::string typed = PasswdProof(password, stored);
    // A client logs in again before each change it stores; the slow derivation is paid once a password.
    const bool proven = !typed.empty() && typed == proof;
    if (!proven && !PasswdCheck(password, StrToPasswd(stored))) RefuseLogin();
    proof = std::move(typed);
    if (user.Value("F_DISABLED").AsInteger() != 0) {
        throw ENoLogException{
            Format("Учетная запись пользователя \"%s\" отключена"_cp, user.Value("USER_NAME").AsText())};
    }
    const bool administrator = user.Value("USER_TYPE").AsInteger() == kAdministratorType;
    return {.mask1 = user.Value("GRANT_MASK_1").AsInteger() | (administrator ? kGrantAdministrator : 0),
            .mask2 = user.Value("GRANT_MASK_2").AsInteger(),
            .level = user.Value("GRANT_LEVEL").AsInteger()};
}

// A project from before there were users knows only its administrator, who has no password.
UserRights RightsWithoutUserTable(std::string_view name) {
    constexpr std::int32_t kAll = std::numeric_limits<std::int32_t>::max();
    if (!EqualsNoCase(name, kAdministratorName)) RefuseLogin();
    return {.mask1 = kAll, .mask2 = kAll, .level = kAll};
}

UserRights Authenticate(SqlTransaction& transaction, std::string_view name, std::string_view password,
                        std::string& proof) {
    if (!RelationExists(transaction, "CFG_USERS")) {
        proof.clear();
        return RightsWithoutUserTable(name);
    }
    SqlStatement users{transaction, "SELECT * FROM PROC_USERS_A(1)"};
    users.Execute();
    while (users.Fetch()) {
        if (users.Value("USER_NAME").AsText() == name) return RightsOfUser(users, password, proof);
    }
    RefuseLogin();
}

bool SharesABit(std::int32_t demanded, std::int32_t held) {
    return demanded == 0 || (demanded & held) != 0;
}

}  // namespace

void TVelConnectionIB::Login(const std::string& userName, std::string_view password) {
    Trace("TVelConnectionIB.Login( [in]UserName=\"%s\", [in]Password=\"************\" )", session_.userName);
    ClientSession next = session_;
    next.userName = userName;
    next.rights = Authenticate(transaction_, next.ShortUserName(), password, next.passwordProof);

    if (userName != session_.userName) {
        ServerLogFmt("<%d> Зарегистрирован пользователь \"%s\""_cp, session_.clientId, userName);
    }
    session_ = next;
    Trace("TVelConnectionIB.Login( [out]GrantMask1=0x%0.8X, [out]GrantMask2=0x%0.8X, [out]GrantLevel=0x%0.8X )",
          next.rights.mask1, next.rights.mask2, next.rights.level);
}

DatabaseIdentity TVelConnectionIB::Identity() const {
    if (stored_.type != DB_TYPE_TEMPORARY) return stored_;
    // A client that spoils the parameters can keep the database from being opened, but not from being listed.
    // What it calls its binding makes nothing a project or an archive.
    const auto listed = hub_.databases.FindByDatabaseName(session_.address.databaseName);
    return listed ? listed->identity : DatabaseIdentity{};
}

void CheckGrants(const ClientSession& session, std::int32_t grantMask1, std::int32_t grantMask2,
                 std::int32_t grantLevel) {
    const UserRights& held = session.rights;
    if ((held.mask1 & kGrantAdministrator) != 0) return;
    if (SharesABit(grantMask1, held.mask1) && SharesABit(grantMask2, held.mask2) && held.level >= grantLevel) return;
    RefuseGrants(session);
}

void RefuseGrants(const ClientSession& session) {
    throw ENoLogException{
        Format("У пользователя \"%s\" недостаточно прав для выполнения данной операции"_cp, session.ShortUserName())};
}

void CheckLoggedIn(const ClientSession& session) {
    if (session.userName.empty()) RefuseGrants(session);
}

void TVelConnectionIB::CheckUserGrants(std::int32_t grantMask1, std::int32_t grantMask2,
                                       std::int32_t grantLevel) const {
    Trace("TVelConnectionIB.CheckUserGrants( [in]GrantMask1=0x%0.8X, [in]GrantMask2=0x%0.8X, [in]GrantLevel=%d )",
          grantMask1, grantMask2, grantLevel);
    if (IsProject()) CheckGrants(session_, grantMask1, grantMask2, grantLevel);
}

}  // namespace velmora
