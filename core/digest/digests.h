// MD5 (RFC 1321) and SHA-1 (FIPS 180-1), in one call or piece by piece, as the crypto library computes them.
// A file that cannot be opened has the digest of no data.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "platform/os/export.h"

namespace velmora {

// The crypto library's running state of one digest: empty until Init, and again after Final.
struct DigestContextFree {
    VELMORA_API void operator()(void* context) const;
};
struct DigestState {
    std::unique_ptr<void, DigestContextFree> context;
};

struct Md5State : DigestState {};
using Md5Digest = std::array<std::byte, 16>;

VELMORA_API Md5State& MD5Init(Md5State& state);
VELMORA_API void MD5Update(Md5State& state, std::span<const std::byte> data);
// Also clears the state.
VELMORA_API Md5Digest MD5Final(Md5State& state);
VELMORA_API Md5Digest MD5(std::span<const std::byte> data);
VELMORA_API Md5Digest MD5String(std::string_view text);
VELMORA_API Md5Digest MD5File(const std::filesystem::path& path);
// 32 lower-case digits.
VELMORA_API std::string MD5ToStr(const Md5Digest& digest);

struct Sha1State : DigestState {};
using Sha1Digest = std::array<std::byte, 20>;

VELMORA_API Sha1State& SHA1Init(Sha1State& state);
VELMORA_API void SHA1Update(Sha1State& state, std::span<const std::byte> data);
// Also clears the state.
VELMORA_API Sha1Digest SHA1Final(Sha1State& state);
VELMORA_API Sha1Digest SHA1(std::span<const std::byte> data);
VELMORA_API Sha1Digest SHA1String(std::string_view text);
VELMORA_API Sha1Digest SHA1File(const std::filesystem::path& path);
// 40 upper-case digits.
VELMORA_API std::string SHA1ToStr(const Sha1Digest& digest);

}  // namespace velmora
