// Any bytes as a ZIP archive: it is refused, or every entry is refused or comes out as long as it says.
#include <cassert>

#include "platform/os/files.h"
#include "platform/zip/zip_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace velmora;
    const std::filesystem::path folder = CreateUniqueFolder(std::filesystem::temp_directory_path(), "zip").value();
    WriteToFile(OpenFile(folder / "in", FileAccess::CreateNew).Fd(), std::as_bytes(std::span{data, size}));
    try {
        const TZipReader reader{folder / "in"};
        for (const ZipEntry& entry : reader.Entries()) {
            assert(!entry.name.starts_with('/') && !entry.name.starts_with("../"));
            reader.Extract(entry, folder / "out");
            assert(entry.size == 0 || file_size(folder / "out") == entry.size);
        }
    } catch (const EZipError&) {
    }
    remove_all(folder);
    return 0;
}
