// Reads and writes ZIP archives of one disk, with stored or deflated entries and Zip64 sizes, from file to file in
// blocks. Names are CP1251 here and CP866 in the archive. Failures throw EZipError and leave no partial file.
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/exception.h"
#include "platform/os/descriptor.h"

namespace velmora {

class EZipError : public Exception {
public:
    using Exception::Exception;
};

// Told of every block: how much of the entry's input it has consumed. What it throws ends the work.
using ZipProgress = std::function<void(std::uint64_t blockBytes)>;

struct ZipEntry {
    std::string name;
    std::uint16_t method = 0;
    std::uint32_t crc = 0;
    std::uint64_t compressedSize = 0;
    std::uint64_t size = 0;
    std::uint64_t dataOffset = 0;
};

class TZipReader {
public:
    // Refuses an archive with a name that is absolute or leads upwards.
    explicit TZipReader(const std::filesystem::path& archive);

    const std::vector<ZipEntry>& Entries() const { return entries_; }
    std::optional<ZipEntry> Find(std::string_view name) const;
    const std::string& Comment() const { return comment_; }

    // Creates missing folders, but no file for an empty entry.
    void Extract(const ZipEntry& entry, const std::filesystem::path& destination,
                 const ZipProgress& progress = {}) const;

    int Count() const { return static_cast<int>(entries_.size()); }
    // The first entry of exactly this name; -1 when there is none.
    int IndexOf(std::string_view name) const;
    // Into the destination file; into the folder with the entry's name when the destination ends with "/"; into the
    // current folder when it is empty. An index out of range throws; so does any failure, but an abort by `Aborted`
    // returns quietly. Either way no partial file is left.
    void Extract(int index, const std::filesystem::path& destination) const;

    // Tested before every block of an extraction by index; may be set from another thread.
    mutable std::atomic<bool> Aborted = false;
    // Of an extraction by index: the entry, the bytes of its input consumed and their total.
    std::function<void(int index, std::uint64_t done, std::uint64_t total)> OnProgress;
    // Told of an extraction by index before it begins: the entry and the file it goes to.
    std::function<void(int index, const std::filesystem::path& target)> OnExtractFile;

private:
    Descriptor file_;
    std::vector<ZipEntry> entries_;
    std::string comment_;
};

struct ZipSource {
    std::filesystem::path file;
    std::string name;  // of the entry
};

class TZipWriter {
public:
    explicit TZipWriter(std::filesystem::path root) : root_{std::move(root)} {}

    // The file must lie under the root. Its entry is its path from there, with `name` in place of its own if given.
    void Add(const std::filesystem::path& file, std::string_view name = {});
    // Writes the entries in the order of their names.
    void Save(const std::filesystem::path& archive) const;

    std::string Comment;
    std::function<void(const ZipSource&)> OnFile;
    ZipProgress OnProgress;

private:
    std::filesystem::path root_;
    std::vector<ZipSource> sources_;
};

// Letters only; any other character beyond ASCII becomes "?".
std::string AnsiToOem(std::string_view text);
std::string OemToAnsi(std::string_view text);

}  // namespace velmora
