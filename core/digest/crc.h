// The CRC-16 of Modbus and the CRC-32 of IEEE 802.3, which guard records, frames and files.
// An update continues from a finished CRC.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string_view>

#include "platform/os/export.h"

namespace velmora {

VELMORA_API std::uint16_t Crc16Update(std::uint16_t crc, std::span<const std::byte> data);
VELMORA_API std::uint16_t Crc16(std::span<const std::byte> data);
VELMORA_API std::uint16_t Crc16String(std::string_view text);

VELMORA_API std::uint32_t Crc32Update(std::uint32_t crc, std::span<const std::byte> data);
VELMORA_API std::uint32_t Crc32(std::span<const std::byte> data);
VELMORA_API std::uint32_t Crc32String(std::string_view text);
// 0 for a file that cannot be read.
VELMORA_API std::uint32_t Crc32File(const std::filesystem::path& path);

}  // namespace velmora
