#include "drivers/field/file/folder_line.h"

#include <fcntl.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>

#include "core/errors/errors.h"
#include "core/format/formats.h"
#include "core/time/date_time.h"
#include "platform/os/last_error.h"

namespace velmora::file {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kVersion = "4.0.16.6";
constexpr double kSecondsPerDay = 86400;
constexpr double kUnixEpoch = 25569;  // 1970-01-01 in days since 1899-12-30

double DateTimeOf(const struct statx_timestamp& stamp) {
    return kUnixEpoch + (static_cast<double>(stamp.tv_sec) + stamp.tv_nsec / 1e9) / kSecondsPerDay;
}

// The creation (birth) time where the file system keeps one, else the modification time.
std::optional<double> FileTime(const fs::path& path, FileTimeSource source) {
    struct statx info {};
    if (::statx(AT_FDCWD, path.c_str(), 0, STATX_MTIME | STATX_BTIME, &info) != 0) return std::nullopt;
    if (source == FileTimeSource::Creation && (info.stx_mask & STATX_BTIME)) return DateTimeOf(info.stx_btime);
    return DateTimeOf(info.stx_mtime);
}

std::optional<double> NameTime(const fs::path& path, const FileLineOptions& options) {
    FmtLocaleInfo settings = FmtGetLocaleInfo();
    settings.decimalSeparator = '.';
    settings.dateSeparator = options.dateSeparator;
    settings.timeSeparator = options.timeSeparator;
    settings.dateTimeSeparator = options.timeSpace;
    settings.shortDatePicture.assign(options.dateFormat, ::strnlen(options.dateFormat, sizeof options.dateFormat));
    // The reader takes only a blank, or a date separator, between the date and the time.
    std::string name = path.stem().string();
    if (options.timeSpace != options.dateSeparator) {
        if (const std::size_t space = name.find(options.timeSpace); space != std::string::npos) name[space] = ' ';
    }
    int error = 0;
    const double time = DtStrToDateTimeEx(name, &error, settings);
    if (error != 0) return std::nullopt;
    return time;
}

}  // namespace

FolderLine::FolderLine(int index, std::string_view path, const FileLineOptions& options)
    : index_{index}, path_{path}, log_{StrPrintf("DIR%d", index)}, options_{options} {
    worker_.Start(
        log_, {"file", kVersion}, [this] { Run(); }, [] {});
}

void FolderLine::Stop() {
    stopping_ = true;
    worker_.Stop();
}

int FolderLine::State(int* queued) const {
    {
        const std::scoped_lock lock{mutex_};
        if (queued != nullptr) *queued = static_cast<int>(queue_.size());
    }
    return worker_.LineState(folderOpen_);
}

int FolderLine::Take(std::vector<CsvTable>& tables, int wanted) {
    if (State(nullptr) != 1) return -1;
    const std::scoped_lock lock{mutex_};
    while (wanted-- > 0 && !queue_.empty()) {
        tables.push_back(std::move(queue_.front()));
        queue_.pop_front();
    }
    return 0;
}

void FolderLine::Run() {
    Deadline next = kNoWait;
    while (worker_.Idle(next)) {
        if (worker_.TakeWake()) log_.Debug("Forcing input");
        if (!Scan()) return;
        next = std::chrono::milliseconds{std::max(options_.Get().scanDelay, 1)};
    }
}

bool FolderLine::Scan() {
    const FileLineOptions options = options_.Get();
    log_.Debug("Scan started, file mask \"%s\", time source %d", path_, static_cast<int>(options.timeSource));
    const fs::path whole{path_};
    const fs::path folder = whole.parent_path();
    std::error_code error;
    fs::directory_iterator probe{folder, error};
    if (error) {
        const int code = SystemErrorFromErrno(error.value());
        LogPrintf(code == lastError_ ? kLogDebug : kLogError, "Unable to open directory \"%s\". Error code %d. %s\n",
                  folder.string(), code, SystemErrorText(code));
        lastError_ = code;
        folderOpen_ = false;
        return true;  // a folder that cannot be opened now may come back
    }
    if (!folderOpen_.exchange(true)) LogPrintf(kLogRuntime, "Directory \"%s\" opened successfully\n", folder.string());
    lastError_ = 0;
    std::vector<Entry> entries = List(folder, whole.filename().string(), options);
    // Within a millisecond is the same time; then the order of the listing holds.
    std::ranges::stable_sort(entries, {}, [](const Entry& e) { return std::llround(e.time * kSecondsPerDay * 1000); });
    int processed = 0;
    for (const Entry& entry : entries) {
        if (stopping_) return false;
        {
            const std::scoped_lock lock{mutex_};
            if (queue_.size() >= kFileQueueSize) {
                log_.Print(kLogInfo, "Data buffer overflow (%d packets)", kFileQueueSize);
                break;
            }
        }
        CsvTable table;
        if (CsvReadFile(entry.path.string(), options.delimiter, table) < 0) {
            LogPrintf(kLogError, "Unable to read file \"%s\". Error code %d. %s\n", entry.path.string(), _wingeterrno(),
                      LastErrorText());
            break;
        }
        table->time = entry.time;
        if (!fs::remove(entry.path, error)) {
            const int code = SystemErrorFromErrno(error.value());
            LogPrintf(kLogError, "Unable to delete file \"%s\". Error code %d. %s\n", entry.path.string(), code,
                      SystemErrorText(code));
            break;
        }
        seen_.erase(entry.path);
        log_.Debug("Read file \"%s\", file time %s, cols %d, rows %d", entry.path.string(),
                   FmtDateTimeToStr("ddddd tt", entry.time), table->cols, table->rows);
        const std::scoped_lock lock{mutex_};
        queue_.push_back(std::move(table));
        ++processed;
    }
    log_.Debug("Scan complete, processed %d files", processed);
    return true;
}

std::vector<FolderLine::Entry> FolderLine::List(const fs::path& folder, const std::string& mask,
                                                const FileLineOptions& options) {
    std::vector<Entry> entries;
    std::error_code error;
    std::set<fs::path> present;
    for (const fs::directory_entry& item : fs::directory_iterator{folder, error}) {
        const std::string name = item.path().filename().string();
        if (!item.is_regular_file(error) || ::fnmatch(mask.c_str(), name.c_str(), 0) != 0) continue;
        if (name.ends_with(".err")) continue;
        present.insert(item.path());
        if (!Settled(item.path())) continue;
        std::optional<double> time;
        if (options.timeSource == FileTimeSource::Name) {
            time = NameTime(item.path(), options);
            if (!time) {
                LogPrintf(kLogError, "The name of file \"%s\" does not conform date format \"%s\"\n",
                          item.path().string(), std::string{options.dateFormat});
                const fs::path moved = item.path().string() + ".err";
                fs::remove(moved, error);
                fs::rename(item.path(), moved, error);
                continue;
            }
        } else {
            time = FileTime(item.path(), options.timeSource);
            if (!time) {
                LogPrintf(kLogError, "Unable to get time of file \"%s\". Error code %d. %s\n", item.path().string(),
                          SystemErrorFromErrno(errno), SystemErrorText(SystemErrorFromErrno(errno)));
                continue;
            }
        }
        entries.push_back({item.path(), *time});
    }
    // Files that others took away are forgotten.
    std::erase_if(seen_, [&](const auto& known) { return !present.contains(known.first); });
    return entries;
}

// A read lease is granted only while nobody has the file open for writing. Where leases are refused, a file counts as
// written once its size and time have not changed since the last scan.
bool FolderLine::Settled(const fs::path& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return true;  // the read will tell
    const int leased = ::fcntl(fd, F_SETLEASE, F_RDLCK);
    const int why = errno;
    if (leased == 0) ::fcntl(fd, F_SETLEASE, F_UNLCK);
    ::close(fd);
    if (leased == 0) return true;
    if (why == EAGAIN) return false;
    std::error_code error;
    const auto now = std::make_pair(fs::file_size(path, error), fs::last_write_time(path, error));
    const auto known = seen_.find(path);
    const bool steady = known != seen_.end() && known->second == now;
    seen_[path] = now;
    return steady;
}

}  // namespace velmora::file
