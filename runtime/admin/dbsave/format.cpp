#include "runtime/admin/dbsave/format.h"

#include "core/digest/crc.h"
#include "core/text/printf.h"

namespace velmora {

std::uint32_t DbsaveHeadCrc(std::span<const std::byte> head) {
    return Crc32(head.subspan(offsetof(DbsaveSignature, version)));
}

std::string DbsaveBlobFileName(const ConfTableDesc& table, int recordNo) {
    return StrPrintf("db%06d%s", recordNo, table.blobSuffix);
}

}  // namespace velmora
