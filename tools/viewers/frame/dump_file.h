// Copies a piece of shared memory into a file that the user has named.
// A new file is created read-only, so that a second dump does not replace it by accident.
#pragma once

#include <filesystem>

#include "platform/os/bytes.h"

namespace velmora {

enum class DumpReaders { Owner, Everybody };

// Ends the tool when the file cannot be created or written.
void WriteDumpFile(const std::filesystem::path& path, ByteView content, DumpReaders readers);

}  // namespace velmora
