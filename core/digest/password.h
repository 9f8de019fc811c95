// The stored form of users' passwords: "$2$salt$hash" for the slow key derivation (scrypt) that every new password
// gets, "$1$salt$hash" for the single MD5 over password and salt of older projects, which is still checked.
// A stored text of any other form is a password kept in clear. To check: `PasswdCheck(typed, StrToPasswd(stored))`.
#pragma once

#include <string>
#include <string_view>

#include "platform/os/export.h"

namespace velmora {

inline constexpr int kPasswdClear = 0;
inline constexpr int kPasswdSaltedMd5 = 1;
inline constexpr int kPasswdScrypt = 2;

struct PasswdRecord {
    int algorithm = kPasswdClear;
    std::string salt{};  // at most 11 characters
    std::string hash{};  // at most 36; the password itself for a clear one
};

VELMORA_API PasswdRecord PasswdInit(int algorithm, std::string_view password, std::string_view salt);
VELMORA_API bool PasswdCheck(std::string_view password, const PasswdRecord& record);
VELMORA_API std::string PasswdToStr(const PasswdRecord& record);
VELMORA_API PasswdRecord StrToPasswd(std::string_view text);

// Eight random characters.
VELMORA_API std::string NewSalt();
// The stored form of the password by the slow derivation, with a new salt of eleven characters: 47 characters.
VELMORA_API std::string NewPasswd(std::string_view password);

// What a server keeps of a password that passed `PasswdCheck` against the stored text, so that the same password
// against the same stored text passes again without the slow derivation: a digest of both keyed by a secret that this
// process draws once, of which nothing leads back to the password. Empty when the digest cannot be made.
VELMORA_API std::string PasswdProof(std::string_view password, std::string_view stored);

}  // namespace velmora
