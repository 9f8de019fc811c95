// Whole files, files opened "without sharing", and replacement that a crash or power cut cannot leave half done.
// A failure gives false or an empty result and leaves its reason in errno.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/os/wait.h"

namespace velmora {

enum class FileAccess {
    Read,
    Update,     // read and write a file that must exist
    Keep,       // read and write; created when missing
    Append,     // created when missing
    Overwrite,  // created or emptied
    CreateNew,  // fails with EEXIST when the name is taken
};

enum class FileLock { Shared, Exclusive };

VELMORA_API Descriptor OpenFile(const std::filesystem::path& path, FileAccess access);

// Opens and locks; EBUSY when somebody else holds the file. Overwrite empties the file only once it is locked.
VELMORA_API Descriptor OpenLockedFile(const std::filesystem::path& path, FileAccess access,
                                      FileLock lock = FileLock::Exclusive, Deadline deadline = kNoWait);

// The lock lasts until the descriptor is closed. EBUSY when the deadline passes.
VELMORA_API bool LockFile(int fd, FileLock lock, Deadline deadline = kNoWait);

VELMORA_API std::optional<std::string> ReadToEnd(int fd);
VELMORA_API std::optional<std::string> ReadWholeFile(const std::filesystem::path& path);

VELMORA_API bool WriteToFile(int fd, std::span<const std::byte> content);
VELMORA_API bool WriteToFile(int fd, std::string_view content);

// Creates the folder and its missing parents; true when it exists afterwards.
VELMORA_API bool EnsureFolder(const std::filesystem::path& folder);

// A new folder in `parent`, private to the user, named by the prefix and random characters.
VELMORA_API std::optional<std::filesystem::path> CreateUniqueFolder(const std::filesystem::path& parent,
                                                                    std::string_view prefix);

// The next content of a file, written beside it as a file with no name, which a writer that is killed leaves
// nowhere. Without Commit the target stays as it was.
class VELMORA_API FileReplacement {
public:
    // With the permissions of the file that it replaces, unless given.
    explicit FileReplacement(const std::filesystem::path& target, std::optional<mode_t> mode = std::nullopt);
    FileReplacement(const FileReplacement&) = delete;
    FileReplacement& operator=(const FileReplacement&) = delete;
    ~FileReplacement();

    explicit operator bool() const { return static_cast<bool>(file_); }
    int Fd() const { return file_.Fd(); }

    // Flushes the content and renames it over the target. The target keeps its name throughout; with `previous`, the
    // file that it was stays under that name, in place of any file there.
    bool Commit(const std::filesystem::path& previous = {});

private:
    std::filesystem::path target_;
    std::filesystem::path draft_;  // the name of the content while it has one
    Descriptor file_;
};

VELMORA_API bool ReplaceFile(const std::filesystem::path& path, std::span<const std::byte> content);
VELMORA_API bool ReplaceFile(const std::filesystem::path& path, std::string_view content);

}  // namespace velmora
