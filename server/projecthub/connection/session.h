// Who works on which database. The database object owns a client's session, and copies it to each connection that
// it borrows and to each job that it starts.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "server/interfaces/constants.h"

namespace velmora {

// Bits of UserRights::mask1.
inline constexpr std::int32_t kGrantManageProject = 1;  // row limits, update, backup and restore
inline constexpr std::int32_t kGrantEditConfiguration = 2;
inline constexpr std::int32_t kGrantEditArchives = 4;
inline constexpr std::int32_t kGrantAdministrator = 0x40000000;  // passes every check

struct UserRights {
    std::int32_t mask1 = 0;
    std::int32_t mask2 = 0;  // permission groups, matched against GRANT_MASK of a protected row
    std::int32_t level = 0;
};

struct DatabaseIdentity {
    std::string guid{};
    std::int32_t type = DB_TYPE_TEMPORARY;
};

struct DatabaseAddress {
    std::string driverName{};
    std::string databaseName{};
    std::string params{};  // comma text; may hold a password
};

// Where a client comes from, as its connection tells.
struct ClientOrigin {
    std::string address{};  // 127.0.0.1 for a client on this computer
    bool remote = false;    // of another computer, or of a user of this one who may not use the server's local socket
};

// A login on a project, which also counts on the archives of that project once the client has opened one.
struct ProjectLogin {
    std::string databaseName{};
    UserRights rights{};
};

struct ClientSession {
    // What follows the last "\" or ":" of the name.
    std::string ShortUserName() const { return userName.substr(userName.find_last_of("\\:") + 1); }
    // Whom the journal names: the user who logged in, else the client's address.
    const std::string& JournalName() const { return userName.empty() ? clientAddress : userName; }

    std::int32_t clientId = 0;
    std::string clientAddress{};  // 127.0.0.1 for a client on this computer
    bool remote = false;          // see ClientOrigin
    DatabaseIdentity identity{};  // as the client names it: no check may trust it
    DatabaseAddress address{};
    // The name, as the client gave it, with which it logged in on the database at `address`; empty without a login.
    // Nothing else that a client says makes it, since other clients and the journal read it as who is at work.
    std::string userName{};
    UserRights rights{};          // earned by that login
    std::string passwordProof{};  // PasswdProof of the password of that login and the user's stored text
    ProjectLogin projectLogin{};  // the last login on a listed project, until Logout
    std::int32_t configId = 0;
};

// Refuses unless the session's user holds the rights; 0 in an argument demands nothing. Throws ENoLogException.
void CheckGrants(const ClientSession& session, std::int32_t grantMask1, std::int32_t grantMask2 = 0,
                 std::int32_t grantLevel = 0);
// The refusal of CheckGrants, for a call that no right opens to this session.
[[noreturn]] void RefuseGrants(const ClientSession& session);
// Refuses a session that has not logged in on its project, as CheckGrants refuses a missing right.
void CheckLoggedIn(const ClientSession& session);

}  // namespace velmora
