#include "server/accounts/accounts.h"

#include "core/install/folders.h"
#include "platform/os/files.h"

namespace velmora {

TMemIniFile LoadSecretIni(std::string_view fileName) {
    std::optional<std::string> text = ReadWholeFile(VelGetSpecialDir(SpecialDir::CommonEtc) / fileName);
    if (!text) text = ReadWholeFile(VelGetSpecialDir(SpecialDir::Install) / "etc" / fileName);
    return TMemIniFile{text.value_or("")};
}

AccountPasswords ReadAccountPasswords() {
    const TMemIniFile ini = LoadSecretIni("accounts.ini");
    return {.database = ini.ReadString("Database", "Password"),
            .initialAdministrator = ini.ReadString("InitialPasswords", "Administrator"),
            .initialGuest = ini.ReadString("InitialPasswords", "Guest")};
}

}  // namespace velmora
