#include "server/accounts/accounts.h"

#include "platform/base/ini_file.h"
#include "platform/os/files.h"
#include "runtime/core/install/folders.h"

namespace velmora {

AccountPasswords ReadAccountPasswords() {
    constexpr char kFileName[] = "accounts.ini";
    std::optional<std::string> text = ReadWholeFile(VelGetSpecialDir(SpecialDir::CommonEtc) / kFileName);
    if (!text) text = ReadWholeFile(VelGetSpecialDir(SpecialDir::Install) / "etc" / kFileName);

    const TMemIniFile ini{text.value_or("")};
    return {.database = ini.ReadString("Database", "Password"),
            .initialAdministrator = ini.ReadString("InitialPasswords", "Administrator"),
            .initialGuest = ini.ReadString("InitialPasswords", "Guest")};
}

}  // namespace velmora
