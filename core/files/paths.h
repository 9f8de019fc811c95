// Joining and splitting paths as plain text; nothing here touches the disk.
// Unlike std::filesystem, the two extension functions take a dot in a folder's name when the file's name has none.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "platform/os/export.h"

namespace velmora {

// The name always lands inside the folder, even when it starts with '/'.
VELMORA_API std::filesystem::path StrMakePath(const std::filesystem::path& folder, const std::filesystem::path& name);
VELMORA_API std::filesystem::path StrExtractFileDir(const std::filesystem::path& path);
VELMORA_API std::string StrExtractFileName(const std::filesystem::path& path, bool withExtension);
VELMORA_API std::string StrExtractFileExt(const std::filesystem::path& path, bool withDot);
// The extension brings its own dot.
VELMORA_API std::filesystem::path StrChangeFileExt(const std::filesystem::path& path, std::string_view extension);

}  // namespace velmora
