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
    return ~Update<kCrc32Polynomial>(~crc, data);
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
