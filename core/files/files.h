// Creating folders, reading whole files and naming temporary ones.
// A failure leaves its code in the last-error slot.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/os/export.h"

namespace velmora {

// Creates every missing folder of the path's first `length` characters (0: all of it).
VELMORA_API int SysMakeDirectory(const std::filesystem::path& path, int length = 0);

// The file's bytes as they are.
VELMORA_API std::optional<std::string> SysReadTextFile(const std::filesystem::path& path);
// Hands the file to `consume` piece by piece; -1 when it cannot be opened or read to its end.
VELMORA_API int SysReadFileBlocks(const std::filesystem::path& path,
                                  const std::function<void(std::string_view block)>& consume);

// Creates the folder and picks a random free name in it, like "abc1f3e9.tmp". Create the file exclusively.
VELMORA_API std::optional<std::filesystem::path> StrCreateTmpFileName(const std::filesystem::path& folder,
                                                                      std::string_view prefix);

}  // namespace velmora
