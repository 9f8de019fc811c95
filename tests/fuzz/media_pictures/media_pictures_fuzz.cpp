// A file of the MEDIA table, as the operator station reads it for a scheme's picture: the first byte chooses the
// row's extension and whether its size and CRC match the file, the rest is the file.
#include <cstdint>
#include <string_view>
#include <vector>

#include "core/digest/crc.h"
#include "core/shm/blob_area.h"
#include "desktop/operatorview/media/image_store.h"
#include "platform/ui/testing/ui_test_bed.h"

using namespace velmora;

namespace {

constexpr std::string_view kExtensions[] = {"bmp", "jpg", "jpeg", "gif", "png", "ico", "wmf", "emf"};
constexpr int kRows = 4;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    StartTestApplication();
    const std::uint8_t choice = data[0];
    const ByteView file = std::as_bytes(std::span{data + 1, size - 1});
    const std::size_t areaSize = file.size() + 4096;
    std::vector<std::byte> memory(areaSize);
    auto* const area = reinterpret_cast<BmArea*>(memory.data());
    BmInit(area, static_cast<int>(areaSize), kRows);
    std::vector<MediaRecord> rows(kRows);
    MediaRecord& row = rows[1];
    row.mediaNo = 1;
    row.mediaId = 7;
    row.idno = 1;
    row.fileExt = kExtensions[choice % std::size(kExtensions)];
    row.fileSize = static_cast<std::int32_t>(file.size()) + ((choice & 0x80) != 0 ? 1 : 0);
    row.fileCrc32 = Crc32(file) ^ ((choice & 0x40) != 0 ? 1u : 0u);
    if (!file.empty()) BmInsert(area, 1, file);
    TablePointers tables;
    tables.media = rows;
    tables.mediaBlobs = area;

    Owned<TMsImageStore> store{New<TMsImageStore>(nullptr)};
    store->SetJournal([](int, std::string_view) {});
    store->ConfigurationLoaded(&tables);
    store->GetImage(7);
    store->GetPicture(7, 90, true, true, false);
    return 0;
}
