#include "runtime/link/archive/archive_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <limits>

#include "core/errors/errors.h"
#include "core/files/directory.h"
#include "core/format/formats.h"
#include "core/log/log.h"
#include "core/shm/task_signals.h"
#include "core/time/date_time.h"
#include "platform/os/files.h"
#include "platform/os/ticks.h"

namespace velmora {
namespace {

constexpr std::size_t kLargestWrite = 256 * 1024;
constexpr int kHighestNumber =
    std::numeric_limits<int>::max() / 2;  // of a name that was found; leaves room to count on

std::string_view ReasonText(CloseReason reason) {
    switch (reason) {
        case CloseReason::ProgramStop: return "program stop";
        case CloseReason::Request: return "USR1 event";
        case CloseReason::ConfigUpdate: return "config update";
        case CloseReason::NewDay: return "new day";
        case CloseReason::TimeExpired: return "time expired";
        case CloseReason::SizeExpired: return "size expired";
    }
    return "unknown";
}

int LeadingNumber(std::string_view name) {
    int number = 0;
    std::from_chars(name.begin(), name.end(), number);
    return std::clamp(number, 0, kHighestNumber);
}

}  // namespace

ArchiveFile::ArchiveFile(const TablePointers& tables, const DataFileKind& kind, std::size_t recordSize,
                         Placement placement)
    : tables_{tables},
      kind_{kind},
      recordSize_{recordSize},
      placement_{placement},
      folder_{ArchiveFolderOf(*tables.root)} {}

std::optional<CloseReason> ArchiveFile::Expiry() const {
    if (!IsOpen()) return std::nullopt;
    if (limits_.minutes > 0 && AgeInMinutes() >= limits_.minutes) return CloseReason::TimeExpired;
    if (limits_.records > 0 && records_ >= limits_.records) return CloseReason::SizeExpired;
    return std::nullopt;
}

bool ArchiveFile::Open(std::span<const char> content) {
    EnsureFolder(folder_);
    const std::vector<int> numbers = ListNumbers();
    const int next = (numbers.empty() ? 0 : numbers.back()) + 1;
    if (std::exchange(number_, next) != next) lastError_ = 0;
    if (limits_.files > 0) DeleteBeyondLimit(numbers);

    if (!Create() || !Fill(content)) {
        Report("open");
        return false;
    }
    openedAt_ = TickCount();
    LogPrintf(kLogDebug, "Opened %s data file \"%s\"\n", kind_.name, FileName(number_));
    return true;
}

// Ascending.
std::vector<int> ArchiveFile::ListNumbers() const {
    std::vector<int> numbers;
    const std::string suffix = StrPrintf(".%s", kind_.extension);
    const DirectoryListing listing = opendir(folder_).value_or(DirectoryListing{});
    for (const std::string& name : listing.names) {
        if (name.ends_with(suffix)) numbers.push_back(LeadingNumber(name));
    }
    std::ranges::sort(numbers);
    return numbers;
}

void ArchiveFile::DeleteBeyondLimit(const std::vector<int>& numbers) {
    const int oldestKept = number_ - limits_.files;
    for (const int number : numbers) {
        if (number < firstUnchecked_ || number >= oldestKept || ::unlink(PathOf(number).c_str()) != 0) continue;
        LogPrintf(kLogWarning, "%s data file \"%s\" is deleted due to file number limit (%d), data lost\n", kind_.name,
                  FileName(number), limits_.files);
    }
    firstUnchecked_ = oldestKept;
}

// The file is locked before it gets a name that the loader looks for, or the loader could take it while it is empty.
bool ArchiveFile::Create() {
    const std::filesystem::path draft = folder_ / StrPrintf("%s.draft", kind_.extension);
    Descriptor file = OpenLockedFile(draft, FileAccess::Overwrite);
    if (!file) return false;
    while (::renameat2(AT_FDCWD, draft.c_str(), AT_FDCWD, PathOf(number_).c_str(), RENAME_NOREPLACE) != 0) {
        if (errno != EEXIST) return false;
        ++number_;
    }
    file_ = std::move(file);
    return true;
}

bool ArchiveFile::Fill(std::span<const char> content) {
    records_ = static_cast<int>(content.size() / recordSize_);
    if (WriteToFile(file_.Fd(), std::as_bytes(content))) return true;
    const int error = errno;
    ::unlink(PathOf(number_).c_str());
    file_.Close();
    errno = error;
    return false;
}

void ArchiveFile::Write(int position, std::span<const char> record) {
    const bool adjoins = position == pendingPosition_ + static_cast<int>(pending_.size() / recordSize_);
    if (!adjoins) Flush();
    if (pending_.empty()) pendingPosition_ = position;
    pending_.insert(pending_.end(), record.begin(), record.end());
    records_ = std::max(records_, position + 1);
    if (pending_.size() >= kLargestWrite) Flush();
}

void ArchiveFile::Flush() {
    const std::size_t written = WritePending();
    const bool complete = written == pending_.size();
    pending_.clear();
    if (complete) return;

    if (placement_ == Placement::ByNumber) {
        Report("write", "archive");
    } else {
        Report("write");
        // A part of a record would shift every later one. If the cut fails too, the next record overwrites it.
        records_ = pendingPosition_ + static_cast<int>(written / recordSize_);
        std::ignore = ::ftruncate(file_.Fd(), static_cast<off_t>(records_ * recordSize_));
    }
}

// How many bytes the file took; when not all, errno says why.
std::size_t ArchiveFile::WritePending() const {
    std::size_t written = 0;
    while (written < pending_.size()) {
        const auto offset = static_cast<off_t>(pendingPosition_ * recordSize_ + written);
        const ssize_t count = ::pwrite(file_.Fd(), pending_.data() + written, pending_.size() - written, offset);
        if (count < 0 && errno == EINTR) continue;
        if (count == 0) errno = ENOSPC;
        if (count <= 0) break;
        written += static_cast<std::size_t>(count);
    }
    return written;
}

void ArchiveFile::Close(CloseReason reason) {
    if (!IsOpen()) return;
    Flush();
    file_.Close();
    lastError_ = 0;
    LogPrintf(kLogDebug, "Closed %s data file \"%s\" (%s)\n", kind_.name, FileName(number_), ReasonText(reason));
    LogPrintf(kLogRuntime, "%s data file \"%s\" is ready for archive\n", kind_.name, FileName(number_));

    if (reason == CloseReason::ProgramStop) return;
    const int loader = ShmFindTask(tables_.tasks, kArchiveLoaderTaskId);
    if (loader >= 0) ShmSendTaskSignal(tables_.taskRuntime, loader, kind_.handOver);
}

// A failure comes again with every record, so only its first report is an error.
void ArchiveFile::Report(std::string_view action, std::string_view noun) {
    SetErrorFromErrno();
    const int code = _wingeterrno();
    const int level = std::exchange(lastError_, code) == code ? kLogDebug : kLogError;
    LogPrintf(level, "Unable to %s %s %s file \"%s\". Error code %d. %s\n", action, kind_.name, noun, PathOf(number_),
              code, _winstrerr(code));
}

void ArchiveFile::Dump() const {
    const int records = IsOpen() ? records_ : 0;
    LogPrintf(kLogRuntime, "Archive: %s, state %s\n", FileName(number_), IsOpen() ? "OPENED" : "CLOSED");
    LogPrintf(kLogRuntime, "  Options: ArchiveTime=%d, ArchiveRecs=%d, ArchiveFiles=%d\n", limits_.minutes,
              limits_.records, limits_.files);
    LogPrintf(kLogRuntime, "  FileName: %s\n", number_ != 0 ? PathOf(number_) : std::filesystem::path{});
    LogPrintf(kLogRuntime, "  Status: Age %d min, Records %d, Size %d bytes\n", IsOpen() ? AgeInMinutes() : 0, records,
              records * recordSize_);
    LogPrintf(kLogRuntime, "  Status: LastError %d, LastRecord %s\n", lastError_,
              FmtDateTimeToStr("ddddd tt.zzz", lastRecordTime_));
}

std::string ArchiveFile::FileName(int number) const {
    return StrPrintf("%08d.%s", number, kind_.extension);
}

int ArchiveFile::AgeInMinutes() const {
    return static_cast<int>(TicksSince(openedAt_) / kMsPerMinute);
}

}  // namespace velmora
