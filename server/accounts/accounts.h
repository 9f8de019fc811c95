// The passwords of an installation, which the project server and dbsetup share. They lie in accounts.ini, apart from
// the settings that desktop programs read: the machine's copy if there is one, else the installation's.
#pragma once

#include <string>
#include <string_view>

#include "platform/base/ini_file.h"

namespace velmora {

struct AccountPasswords {
    std::string database;  // of the account under which the project server reaches the database server
    std::string initialAdministrator;
    std::string initialGuest;
};

// Any file that is kept in this way; empty when there is none.
TMemIniFile LoadSecretIni(std::string_view fileName);

// Reads the file anew at every call; without one, all are empty.
AccountPasswords ReadAccountPasswords();

}  // namespace velmora
