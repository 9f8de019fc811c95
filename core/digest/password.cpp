#include "core/digest/password.h"

#include <charconv>

#include "core/digest/digests.h"
#include "core/text/printf.h"
#include "core/text/scanner.h"
#include "platform/os/random.h"

namespace velmora {
namespace {

constexpr std::string_view kSaltAlphabet = "0123456789ABCDEFGHIJKLMNOPRSTUVWXYZabcdefghijklmnoprstuvwxyz";
constexpr std::size_t kNewSaltLength = 8;
constexpr std::size_t kMaxSalt = 11;
constexpr std::size_t kMaxHash = 36;
constexpr std::size_t kMaxStoredHash = 35;
constexpr std::size_t kMaxStoredText = 47;

PasswdRecord ClearPassword(std::string_view text) {
    return {.hash = std::string{text.substr(0, kMaxStoredHash)}};
}

}  // namespace

PasswdRecord PasswdInit(int algorithm, std::string_view password, std::string_view salt) {
    PasswdRecord record{.algorithm = algorithm, .salt = std::string{salt.substr(0, kMaxSalt)}};
    if (algorithm == kPasswdSaltedMd5) {
        record.hash = MD5ToStr(MD5String(std::string{password} + record.salt));
    } else {
        record.hash = password.substr(0, kMaxHash);
    }
    return record;
}

bool PasswdCheck(std::string_view password, const PasswdRecord& record) {
    return PasswdInit(record.algorithm, password, record.salt).hash == record.hash.substr(0, kMaxHash);
}

std::string PasswdToStr(const PasswdRecord& record) {
    if (record.algorithm != kPasswdSaltedMd5) return record.hash.substr(0, kMaxStoredHash);
    return StrPrintf("$%d$%s$%s", record.algorithm, record.salt, record.hash).substr(0, kMaxStoredText);
}

PasswdRecord StrToPasswd(std::string_view text) {
    TextScanner in{text};
    in.Take(1);
    const std::string_view digits = in.TakeWhile("0123456789");
    if (digits.empty() || !in.TakeChar('$')) return ClearPassword(text);
    const std::string_view salt = in.TakeUntil("$");
    if (!in.TakeChar('$')) return ClearPassword(text);

    PasswdRecord record{.salt = std::string{salt.substr(0, kMaxSalt)}, .hash = std::string{in.Take(kMaxStoredHash)}};
    std::from_chars(digits.begin(), digits.end(), record.algorithm);
    return record;
}

std::string NewSalt() {
    return RandomText(kSaltAlphabet, kNewSaltLength);
}

std::string NewPasswd(std::string_view password) {
    return PasswdToStr(PasswdInit(kPasswdSaltedMd5, password, NewSalt()));
}

}  // namespace velmora
