// The input is a byte of options and then a file of any of the three kinds that the browser reads.
// Every printout of the file is made, with the head's CRC put right so that the checks behind it are reached.
#include <cstdint>
#include <cstdlib>

#include "core/records/dboper_image.h"
#include "runtime/admin/dbsave/format.h"
#include "tools/viewers/localdb/local_database.h"

namespace velmora {
namespace {

std::size_t HeadSize(std::uint32_t label) {
    switch (label) {
        case kDbsaveLabel: return sizeof(DbsaveHead);
        case kDbsaveBlobLabel: return sizeof(DbsaveBlobHeader);
        case kDboperLabel: return sizeof(DboperHeader);
        default: return 0;
    }
}

Bytes Signed(ByteView content) {
    Bytes bytes(content.begin(), content.end());
    if (bytes.size() < sizeof(DbsaveSignature)) return bytes;
    const std::size_t headSize = HeadSize(reinterpret_cast<const DbsaveSignature*>(bytes.data())->label);
    if (headSize != 0 && bytes.size() >= headSize) {
        reinterpret_cast<DbsaveSignature*>(bytes.data())->crc32 = DbsaveHeadCrc(std::span{bytes}.first(headSize));
    }
    return bytes;
}

LocalDbOptions OptionsOf(std::uint8_t choice) {
    LocalDbOptions options;
    options.header = (choice & 0x01) != 0;
    options.map = (choice & 0x02) != 0;
    options.style.raw = (choice & 0x04) != 0;
    options.style.hex = (choice & 0x08) != 0;
    options.utc = (choice & 0x10) != 0;
    if ((choice & 0x20) != 0) options.row = choice >> 6;
    if ((choice & 0x80) != 0) options.tables = 1U << (choice & 0x1F);
    options.file = "fuzz.bin";
    return options;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = LogInit(kLogRuntime, LogFormat::TextOnly) == 0 && LogSetDevice(LogDeviceType::None) == 0;
    if (!quiet || size == 0) return 0;
    const Bytes content = Signed(std::as_bytes(std::span{data + 1, size - 1}));
    try {
        BrowseLocalDatabase(content, OptionsOf(data[0]));
    } catch (const ToolExit&) {
    }
    return 0;
}

}  // namespace velmora
