#include "core/digest/password.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <array>
#include <charconv>
#include <cstddef>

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

// The costs of the derivation, fixed by its algorithm number: 16 MiB and some 50 ms a check, which a node or a
// station pays once a logon, and a guesser for every guess. Its 24 bytes are 32 characters of base64 in the text.
constexpr std::uint64_t kScryptCost = 1 << 14;
constexpr std::uint64_t kScryptBlockSize = 8;
constexpr std::uint64_t kScryptParallelism = 1;
constexpr std::size_t kScryptBytes = 24;

PasswdRecord ClearPassword(std::string_view text) {
    return {.hash = std::string{text.substr(0, kMaxStoredHash)}};
}

bool IsHashed(int algorithm) {
    return algorithm == kPasswdSaltedMd5 || algorithm == kPasswdScrypt;
}

// Empty when the library cannot have the memory, which no stored hash is.
std::string Scrypt(std::string_view password, std::string_view salt) {
    std::array<unsigned char, kScryptBytes> key{};
    if (EVP_PBE_scrypt(password.data(), password.size(), reinterpret_cast<const unsigned char*>(salt.data()),
                       salt.size(), kScryptCost, kScryptBlockSize, kScryptParallelism, 0, key.data(),
                       key.size()) != 1) {
        return {};
    }
    std::array<char, kScryptBytes / 3 * 4 + 1> text{};
    EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data()), key.data(), key.size());
    OPENSSL_cleanse(key.data(), key.size());
    return text.data();
}

std::string HashOf(int algorithm, std::string_view password, std::string_view salt) {
    switch (algorithm) {
        case kPasswdSaltedMd5: return MD5ToStr(MD5String(std::string{password} + std::string{salt}));
        case kPasswdScrypt: return Scrypt(password, salt);
        default: return std::string{password.substr(0, kMaxHash)};
    }
}

}  // namespace

PasswdRecord PasswdInit(int algorithm, std::string_view password, std::string_view salt) {
    PasswdRecord record{.algorithm = algorithm, .salt = std::string{salt.substr(0, kMaxSalt)}};
    record.hash = HashOf(algorithm, password, record.salt);
    return record;
}

bool PasswdCheck(std::string_view password, const PasswdRecord& record) {
    const std::string stored = record.hash.substr(0, kMaxHash);
    const std::string typed = HashOf(record.algorithm, password, record.salt.substr(0, kMaxSalt));
    if (IsHashed(record.algorithm) && typed.empty()) return false;
    return typed.size() == stored.size() && CRYPTO_memcmp(typed.data(), stored.data(), typed.size()) == 0;
}

std::string PasswdToStr(const PasswdRecord& record) {
    if (!IsHashed(record.algorithm)) return record.hash.substr(0, kMaxStoredHash);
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
    return PasswdToStr(PasswdInit(kPasswdScrypt, password, RandomText(kSaltAlphabet, kMaxSalt)));
}

std::string PasswdProof(std::string_view password, std::string_view stored) {
    static const std::array<std::byte, 32> key = [] {
        std::array<std::byte, 32> bytes{};
        FillRandom(bytes);
        return bytes;
    }();
    // The stored text first, with its length, so that no other split of the same bytes gives the same digest.
    std::string message = std::to_string(stored.size()) + ':';
    message.append(stored).append(password);
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
    unsigned int size = 0;
    const bool made =
        HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()),
             reinterpret_cast<const unsigned char*>(message.data()), message.size(), digest.data(), &size) != nullptr;
    OPENSSL_cleanse(message.data(), message.size());
    if (!made) return {};
    return std::string{reinterpret_cast<const char*>(digest.data()), size};
}

}  // namespace velmora
