#include "tools/utilities/archivecopier/history_copier.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <charconv>

#include "core/errors/errors.h"
#include "core/files/directory.h"
#include "core/log/log.h"
#include "platform/os/files.h"
#include "runtime/link/archive/file_kinds.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;

constexpr int kDepthLimit = 8;
constexpr std::size_t kBlockSize = 4096;

struct HistoryFile {
    std::string_view extension;
    unsigned long long number = 0;
    std::string name;

    friend auto operator<=>(const HistoryFile&, const HistoryFile&) = default;
};

// "00000017.pnt"
std::optional<HistoryFile> AsHistoryFile(const std::string& name) {
    unsigned long long number = 0;
    const auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), number);
    if (error != std::errc{} || *end != '.') return std::nullopt;
    for (const DataFileKind* kind : {&kCurrentFile, &kPointFile, &kEventFile}) {
        if (name.ends_with(StrPrintf(".%s", kind->extension))) return HistoryFile{kind->extension, number, name};
    }
    return std::nullopt;
}

std::vector<HistoryFile> SortedHistoryFiles(const std::vector<std::string>& names) {
    std::vector<HistoryFile> files;
    for (const std::string& name : names) {
        if (const std::optional<HistoryFile> file = AsHistoryFile(name)) files.push_back(*file);
    }
    std::ranges::sort(files);
    return files;
}

std::string ErrnoPhrase() {
    SetErrorFromErrno();
    return StrPrintf("Error %d. %s", _wingeterrno(), LastErrorText());
}

bool Complain(std::string_view action, const fs::path& path) {
    const std::string reason = ErrnoPhrase();
    LogPrintf(kLogError, "archivecopier: unable to %s %s. %s\n", action, path, reason);
    return false;
}

// The copy is written under this name, which no taker of data files picks up, and gets its own name only when it is
// whole: a copier that dies half-way leaves nothing that looks finished.
fs::path PartName(const fs::path& destination) {
    return fs::path{destination} += ".part";
}

Descriptor CreateCopy(const fs::path& part) {
    ::unlink(part.c_str());  // left by a copier that died
    return OpenLockedFile(part, FileAccess::CreateNew);
}

// The copy and its name are on the disk before the source may go.
bool Publish(const Descriptor& copy, const fs::path& part, const fs::path& destination) {
    if (::fsync(copy.Fd()) != 0 || ::rename(part.c_str(), destination.c_str()) != 0) {
        return Complain("write file", destination);
    }
    if (const Descriptor folder = OpenFile(destination.parent_path(), FileAccess::Read)) ::fsync(folder.Fd());
    return true;
}

bool CopyContent(const Descriptor& from, const fs::path& source, const Descriptor& to, const fs::path& destination) {
    std::array<char, kBlockSize> block;
    while (const ssize_t count = ::read(from.Fd(), block.data(), block.size())) {
        if (count < 0 && errno == EINTR) continue;
        if (count < 0) return Complain("read file", source);
        const std::string_view part{block.data(), static_cast<std::size_t>(count)};
        if (!WriteToFile(to.Fd(), part)) return Complain("write file", destination);
    }
    return true;
}

}  // namespace

bool HistoryCopier::Walk(const fs::path& source, const fs::path& destination, int depth) {
    if (depth >= kDepthLimit) return true;
    const std::optional<DirectoryListing> listing = opendir(source);
    if (!listing) return Complain("open directory", source);

    std::vector<std::string> files;
    for (const std::string& name : listing->names) {
        if (name == "." || name == "..") continue;
        std::error_code ignored;
        const fs::file_status status = fs::status(source / name, ignored);
        if (fs::is_regular_file(status)) files.push_back(name);
        if (fs::is_directory(status) && !Walk(source / name, destination / name, depth + 1)) return false;
    }
    return files.empty() || MoveFiles(files, source, destination);
}

bool HistoryCopier::MoveFiles(const std::vector<std::string>& names, const fs::path& source,
                              const fs::path& destination) {
    const std::vector<HistoryFile> files = SortedHistoryFiles(names);
    if (files.empty()) {
        LogPrintf(kLogInfo, "archivecopier: source directory %s has no history files\n", source);
        return true;
    }
    LogPrintf(kLogInfo, "archivecopier: processing directory %s\n", source);
    if (!EnsureFolder(destination)) return Complain("create directory", destination);
    LogPrintf(kLogInfo, "archivecopier: created directory %s\n", destination);
    counts_.found += static_cast<int>(files.size());

    std::string_view heldUpKind;
    for (const HistoryFile& file : files) {
        if (file.extension == heldUpKind) {
            LogPrintf(kLogInfo, "archivecopier: file %s skipped\n", fs::path{file.name});
            continue;
        }
        const Outcome outcome = Move(source / file.name, destination / file.name);
        if (outcome == Outcome::Moved) ++counts_.moved;
        if (outcome == Outcome::Failed) ++counts_.failed;
        if (outcome != Outcome::Moved) heldUpKind = file.extension;
    }
    return true;
}

HistoryCopier::Outcome HistoryCopier::Move(const fs::path& source, const fs::path& destination) const {
    const Descriptor from = TakeDataFile(source);
    if (!from) {
        const std::string reason = ErrnoPhrase();
        LogPrintf(kLogInfo, "archivecopier: file %s is not ready yet. %s\n", source, reason);
        return Outcome::NotReady;
    }
    // A destination that is the source itself would be deleted twice over.
    const bool ontoItself = IsSameFile(from, destination);
    if (ontoItself) errno = EEXIST;
    const fs::path part = PartName(destination);
    const Descriptor to = ontoItself ? Descriptor{} : CreateCopy(part);
    if (!to) {
        Complain("open file", destination);
        return Outcome::Failed;
    }
    if (!CopyContent(from, source, to, destination) || !Publish(to, part, destination)) {
        ::unlink(part.c_str());
        return Outcome::Failed;
    }
    if (!keepSources_ && ::unlink(source.c_str()) != 0) {
        Complain("remove file", source);
        ::unlink(destination.c_str());
        return Outcome::Failed;
    }
    LogPrintf(kLogInfo, "archivecopier: moved file %s\n", source.filename());
    return Outcome::Moved;
}

}  // namespace velmora
