#include "desktop/companions/archiveloader/loading/data_file_loader.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>

#include "core/errors/errors.h"
#include "core/files/directory.h"
#include "core/log/log.h"
#include "core/time/date_time.h"
#include "core/time/time_zone.h"
#include "platform/base/collation.h"
#include "platform/base/date_time.h"
#include "platform/base/exception_handler.h"
#include "platform/base/scope_exit.h"
#include "platform/base/strings.h"
#include "platform/os/ticks.h"

namespace velmora {
namespace {

constexpr std::string_view kOldestServer = "4.0.8.396";
constexpr std::string_view kOldestArchive = "4.0.1";
constexpr std::int32_t kNoFlags = 0;

VELFILETYPE FileTypeOf(const DataFileKind& kind) {
    if (&kind == &kPointFile) return FILE_TYPE_POINTS;
    return &kind == &kCurrentFile ? FILE_TYPE_CURRENT : FILE_TYPE_EVENTS;
}

// The length of a record, which tells the server the layout.
std::int32_t FileVersionOf(const Descriptor& file) {
    constexpr std::size_t kLongestRecord = 4096;
    std::array<char, kLongestRecord> head;
    const auto count = static_cast<std::size_t>(std::max<ssize_t>(::pread(file.Fd(), head.data(), head.size(), 0), 0));
    const std::size_t lineEnd = std::string_view{head.data(), count}.find('\r');
    return lineEnd == std::string_view::npos ? 0 : static_cast<std::int32_t>(lineEnd + kLineBreak.size());
}

std::string ErrnoPhrase() {
    SetErrorFromErrno();
    return StrPrintf("Код ошибки %d. %s"_cp, _wingeterrno(), LastErrorText());
}

void ReportRefusal(const std::string& name, std::string_view reason) {
    LogPrintf(kLogError, "Ошибка загрузки файла \"%s\" в архив. %s\n"_cp, name, ReplaceLineBreaks(reason));
}

}  // namespace

bool DataFileLoader::LoadArchiveFiles(const DataFileKind& kind) {
    const std::string title = StrPrintf("%s (*.%s)", kind.name, kind.extension);
    LogPrintf(kLogDebug, "Старт загрузки файлов %s\n"_cp, title);
    try {
        const std::vector<std::string> names = ListFiles(kind);
        const std::size_t count = names.empty() ? 0 : LoadBatch(names, FileTypeOf(kind));
        const bool whole = count == names.size();
        if (whole || CountStoppedBatch) {
            LogPrintf(kLogDebug, "Загружено %d из %d файлов %s\n"_cp, count, names.size(), title);
        }
        return whole;
    } catch (const std::exception& error) {
        LogPrintf(kLogError, "Ошибка загрузки файлов %s. %s\n"_cp, title, ReplaceLineBreaks(error.what()));
        return false;
    }
}

std::vector<std::string> DataFileLoader::ListFiles(const DataFileKind& kind) const {
    const std::string suffix = StrPrintf(".%s", kind.extension);
    const DirectoryListing listing = opendir(folder_).value_or(DirectoryListing{});
    std::vector<std::string> names;
    for (const std::string& name : listing.names) {
        std::error_code gone;
        if (name.ends_with(suffix) && is_regular_file(folder_ / name, gone)) names.push_back(FromUtf8(name));
    }
    std::ranges::sort(names, [](const std::string& a, const std::string& b) { return CompareText(a, b) < 0; });
    return names;
}

std::size_t DataFileLoader::LoadBatch(const std::vector<std::string>& names, VELFILETYPE type) {
    archive_.OpenArchive(kOldestArchive, kOldestServer);
    const ScopeExit leave{[this] {
        archive_.CloseArchive();
        archive_.Disconnect();
    }};
    const std::shared_ptr<IVelDatabase> database = archive_.GetDatabase();
    database->Connect();
    const ScopeExit disconnect{[&] { RunIgnoringExceptions([&] { database->Disconnect(/*force=*/true); }); }};

    database->BeginLoad(kNoFlags);
    done_ = 0;
    total_ = names.size();
    const auto firstLeft = std::ranges::find_if_not(names, [&](const std::string& name) {
        return (!BeforeFile || BeforeFile(name)) && LoadArchiveFile(name, type);
    });
    database->EndLoad(kNoFlags);
    return static_cast<std::size_t>(firstLeft - names.begin());
}

// False when the file stays for the next batch.
bool DataFileLoader::LoadArchiveFile(const std::string& name, VELFILETYPE type) {
    if (const std::optional<std::string> suffix = KeptAfterLoading(name)) {
        // Its records are in: it is only put out of the way again.
        const bool remove = FileDone();
        if (!suffix->empty()) {
            if (SetAside(name, *suffix)) loadedButKept_.erase(name);
        } else if (remove) {
            Delete(name);
        }
        return true;
    }
    const Descriptor file = TakeDataFile(PathOf(name));
    if (!file) {
        LogPrintf(kLogDebug, "Ошибка открытия файла \"%s\". %s\n"_cp, name, ErrnoPhrase());
        return false;
    }
    try {
        Submit(file, name, type);
        return true;
    } catch (const std::exception& error) {
        ReportRefusal(name, error.what());
        return false;
    }
}

void DataFileLoader::Submit(const Descriptor& file, const std::string& name, VELFILETYPE type) {
    const std::uint32_t start = TickCount();
    const std::int32_t version = FileVersionOf(file);
    LogPrintf(kLogDebug, "Загружается файл \"%s\", версия %d\n"_cp, name, version);

    const std::string serverFile = archive_.UploadFile(file, "arc");
    const ScopeExit removeUpload{[&] { archive_.DeleteServerFile(serverFile); }};
    std::string refusal;
    std::int32_t skipped = 0;
    const std::int32_t records = archive_.GetDatabase()->LoadFile(serverFile, type, version, refusal, skipped);
    if (records < 0) {
        ReportRefusal(name, refusal);
        SetAside(name, ".err");
        FileDone();
        return;
    }

    const std::uint32_t elapsed = TicksSince(start);
    LogPrintf(kLogRuntime, "Файл \"%s\" загружен, время %d мс, записей %d, пропущено %d, скорость %.0f зап/сек\n"_cp,
              name, elapsed, records, skipped, double{kMsPerSecond} * records / std::max(elapsed, 1U));
    if (skipped != 0) {
        if (!SetAside(name, ".bad")) KeepAsLoaded(name, ".bad");
        FileDone();
        return;
    }
    if (FileDone()) Delete(name);
}

bool DataFileLoader::FileDone() {
    ++done_;
    return AfterFile ? AfterFile(done_, total_) : DeleteLoaded;
}

void DataFileLoader::Delete(const std::string& name) {
    if (::unlink(PathOf(name).c_str()) == 0) {
        loadedButKept_.erase(name);
        LogPrintf(kLogDebug, "Файл \"%s\" удален\n"_cp, name);
        return;
    }
    LogPrintf(kLogError, "Ошибка удаления файла \"%s\". %s.\n"_cp, name, ErrnoPhrase());
    if (SetAside(name, ".del")) {
        loadedButKept_.erase(name);
    } else {
        KeepAsLoaded(name, {});
    }
}

void DataFileLoader::KeepAsLoaded(const std::string& name, std::string_view suffix) {
    struct stat status {};
    if (::stat(PathOf(name).c_str(), &status) == 0) {
        loadedButKept_[name] = {status.st_dev, status.st_ino, status.st_size, status.st_mtim, std::string{suffix}};
    }
}

std::optional<std::string> DataFileLoader::KeptAfterLoading(const std::string& name) {
    const auto kept = loadedButKept_.find(name);
    if (kept == loadedButKept_.end()) return std::nullopt;
    struct stat status {};
    const KeptFile& file = kept->second;
    if (::stat(PathOf(name).c_str(), &status) == 0 && status.st_dev == file.device && status.st_ino == file.inode &&
        status.st_size == file.size && status.st_mtim.tv_sec == file.written.tv_sec &&
        status.st_mtim.tv_nsec == file.written.tv_nsec) {
        return file.suffix;
    }
    loadedButKept_.erase(kept);  // another file under the same name
    return std::nullopt;
}

// 00001234.pnt becomes 20211228085852123_00001234_pnt.err, which no batch looks for.
bool DataFileLoader::SetAside(const std::string& name, std::string_view suffix) const {
    const std::string stamped = StrPrintf("%s_%s", FormatDateTime("yyyymmddhhnnsszzz", DtGetLocalTime()), name);
    const std::string newName = ReplaceChars(stamped, "\\/[]:|<>+=;,?*\".", '_').append(suffix);
    if (std::rename(PathOf(name).c_str(), PathOf(newName).c_str()) == 0) {
        LogPrintf(kLogDebug, "Файл \"%s\" переименован \"%s\"\n"_cp, name, newName);
        return true;
    }
    const std::string reason = ErrnoPhrase();
    LogPrintf(kLogError, "Ошибка переименования файла \"%s\" в \"%s\". %s.\n"_cp, PathOf(name), newName, reason);
    return false;
}

}  // namespace velmora
