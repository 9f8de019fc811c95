#include "core/digest/crc.h"

#include <array>

#include "core/files/files.h"
#include "platform/os/bytes.h"

namespace velmora {
namespace {

constexpr std::uint16_t kCrc16Polynomial = 0xA001;
constexpr std::uint16_t kCrc16Start = 0xFFFF;
constexpr std::uint32_t kCrc32Polynomial = 0xEDB88320;

template <class Word>
consteval std::array<Word, 256> ReflectedTable(Word polynomial) {
    std::array<Word, 256> table{};
    for (unsigned byte = 0; byte < table.size(); ++byte) {
        Word crc = byte;
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (crc & 1 ? polynomial : 0);
        table[byte] = crc;
    }
    return table;
}

template <auto Polynomial>
auto Update(decltype(Polynomial) crc, ByteView data) {
    static constexpr auto kTable = ReflectedTable(Polynomial);
    for (const std::byte byte : data) crc = (crc >> 8) ^ kTable[(crc ^ std::to_integer<unsigned>(byte)) & 0xFF];
    return crc;
}

// Table k gives the CRC of a byte followed by k zero bytes, so that eight bytes take one step.
consteval std::array<std::array<std::uint32_t, 256>, 8> Crc32Slices() {
    std::array<std::array<std::uint32_t, 256>, 8> slices{};
    slices[0] = ReflectedTable(kCrc32Polynomial);
    for (std::size_t k = 1; k < slices.size(); ++k) {
        for (std::size_t byte = 0; byte < 256; ++byte) {
            const std::uint32_t before = slices[k - 1][byte];
            slices[k][byte] = (before >> 8) ^ slices[0][before & 0xFF];
        }
    }
    return slices;
}

std::uint32_t LittleEndian32(const std::byte* bytes) {
    return std::to_integer<std::uint32_t>(bytes[0]) | std::to_integer<std::uint32_t>(bytes[1]) << 8 |
           std::to_integer<std::uint32_t>(bytes[2]) << 16 | std::to_integer<std::uint32_t>(bytes[3]) << 24;
}

std::uint32_t UpdateCrc32(std::uint32_t crc, ByteView data) {
    static constexpr auto kSlices = Crc32Slices();
    const std::byte* next = data.data();
    std::size_t left = data.size();
    for (; left >= 8; left -= 8, next += 8) {
        const std::uint32_t low = LittleEndian32(next) ^ crc, high = LittleEndian32(next + 4);
        crc = kSlices[7][low & 0xFF] ^ kSlices[6][(low >> 8) & 0xFF] ^ kSlices[5][(low >> 16) & 0xFF] ^
              kSlices[4][low >> 24] ^ kSlices[3][high & 0xFF] ^ kSlices[2][(high >> 8) & 0xFF] ^
              kSlices[1][(high >> 16) & 0xFF] ^ kSlices[0][high >> 24];
    }
    return Update<kCrc32Polynomial>(crc, ByteView{next, left});
}

}  // namespace

std::uint16_t Crc16Update(std::uint16_t crc, ByteView data) {
    return Update<kCrc16Polynomial>(crc, data);
}

std::uint16_t Crc16(ByteView data) {
    return Crc16Update(kCrc16Start, data);
}

std::uint16_t Crc16String(std::string_view text) {
    return Crc16(AsBytes(text));
}

std::uint32_t Crc32Update(std::uint32_t crc, ByteView data) {
    return ~UpdateCrc32(~crc, data);
}

std::uint32_t Crc32(ByteView data) {
    return Crc32Update(0, data);
}

std::uint32_t Crc32String(std::string_view text) {
    return Crc32(AsBytes(text));
}

std::uint32_t Crc32File(const std::filesystem::path& path) {
    std::uint32_t crc = 0;
    const int result = SysReadFileBlocks(path, [&](std::string_view block) { crc = Crc32Update(crc, AsBytes(block)); });
    return result == 0 ? crc : 0;
}

}  // namespace velmora
