#include "desktop/workbench/jobs/archive_import.h"

#include <algorithm>
#include <array>

#include "core/log/log.h"
#include "core/time/date_time.h"
#include "desktop/companions/archiveloader/loading/data_file_loader.h"
#include "desktop/workbench/server/workbench_routines.h"
#include "platform/base/date_time.h"
#include "platform/base/exception.h"
#include "platform/base/exception_handler.h"
#include "platform/base/file_names.h"
#include "platform/base/format.h"
#include "platform/base/system_info.h"
#include "platform/controls/services/main_thread.h"
#include "platform/os/cp1251.h"
#include "platform/os/folders.h"

namespace velmora {
namespace {

constexpr int kDeepestSearch = 10;  // the chosen folder itself is the first level
constexpr std::size_t kLongestKeptMessage = 255;
constexpr std::array<std::string_view, 3> kDataExtensions = {".cur", ".pnt", ".evt"};

namespace fs = std::filesystem;

// The share of the bar of each kind of file, in the order they are loaded: current values, points, events.
struct KindStep {
    const DataFileKind* kind;
    int span;
    int base;
};
constexpr std::array<KindStep, 3> kKindSteps = {
    {{&kCurrentFile, 10, 10}, {&kPointFile, 40, 20}, {&kEventFile, 40, 60}}};

std::optional<fs::path> FindBelow(const fs::path& folder, const std::string& guid, int depth) {
    if (folder.filename() == guid) return folder;
    if (depth >= kDeepestSearch) return std::nullopt;
    std::error_code error;
    for (fs::directory_iterator entry{folder, error}, end; !error && entry != end; entry.increment(error)) {
        std::error_code ignored;
        if (!entry->is_directory(ignored)) continue;
        if (auto found = FindBelow(entry->path(), guid, depth + 1)) return found;
    }
    return std::nullopt;
}

std::optional<fs::path> FindAbove(const std::string& text, const std::string& guid) {
    if (!text.empty() && text.back() == '/') return std::nullopt;
    for (fs::path folder{text}; !folder.empty(); folder = folder.parent_path()) {
        if (folder.filename() == guid) return folder;
        if (folder == folder.root_path() || folder.parent_path() == folder) break;
    }
    return std::nullopt;
}

// Where a node's archive writer leaves its files: data/archive below the node's folder, else archive.
fs::path DataFolderOf(const fs::path& nodeFolder) {
    std::error_code error;
    const fs::path data = nodeFolder / "data" / "archive";
    return fs::is_directory(data, error) ? data : nodeFolder / "archive";
}

int CountDataFiles(const fs::path& folder) {
    int count = 0;
    std::error_code error;
    for (fs::directory_iterator entry{folder, error}, end; !error && entry != end; entry.increment(error)) {
        std::error_code ignored;
        if (!entry->is_regular_file(ignored)) continue;
        const std::string extension = entry->path().extension().string();
        if (std::ranges::find(kDataExtensions, extension) != kDataExtensions.end()) ++count;
    }
    return count;
}

std::string TrimmedMessage(std::string_view text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.remove_suffix(1);
    return std::string{text.substr(0, kLongestKeptMessage)};
}

// Puts the run's log devices and level in place and the previous ones back at the end. The level matters because
// the output pane lowers the process's own for the virtual machine.
class ImportLog {
public:
    ImportLog(const std::string& file, LogTextCallback keep) {
        previousFormat_ = LogSetFormat(LogFormat::TextOnly);
        previousLevel_ = LogSetLevel(kLogMaxLevel);  // as when the library starts: every line
        std::shared_ptr<LogDevice> device;
        if (LogCreateDevice(LogDeviceType::File, file, device) == 0) {
            LogReplaceDevice(LogTarget::Primary, device, &primary_);
        }
        std::shared_ptr<LogDevice> callback;
        if (LogCreateDevice(LogDeviceType::TextCallback, std::move(keep), callback) == 0) {
            LogReplaceDevice(LogTarget::Secondary, callback, &secondary_);
        }
    }
    ~ImportLog() {
        std::shared_ptr<LogDevice> ours;
        LogReplaceDevice(LogTarget::Secondary, secondary_, &ours);
        LogCloseDevice(ours);
        LogReplaceDevice(LogTarget::Primary, primary_, &ours);
        LogCloseDevice(ours);
        LogSetFormat(previousFormat_);
        LogSetLevel(previousLevel_);
    }
    ImportLog(const ImportLog&) = delete;
    ImportLog& operator=(const ImportLog&) = delete;

private:
    std::shared_ptr<LogDevice> primary_, secondary_;
    LogFormat previousFormat_;
    int previousLevel_ = kLogMaxLevel;
};

}  // namespace

int FindProjectArchiveData(const std::string& projectGuid, const std::string& folder, std::vector<fs::path>* folders) {
    const std::string text = ToUtf8(folder);
    std::error_code error;
    if (text.empty() || !fs::is_directory(text, error)) throw Exception{"Папка не найдена или доступ запрещен"_cp};
    const std::string guid = ToUtf8(projectGuid);
    std::string withoutDelimiter = text;
    while (withoutDelimiter.size() > 1 && withoutDelimiter.back() == '/') withoutDelimiter.pop_back();
    std::optional<fs::path> project = FindBelow(withoutDelimiter, guid, 1);
    if (!project) project = FindAbove(text, guid);
    if (!project) throw Exception{"Архивные данные проекта в папке не найдены"_cp};
    if (folders != nullptr) folders->clear();
    int total = 0;
    for (fs::directory_iterator entry{*project, error}, end; !error && entry != end; entry.increment(error)) {
        std::error_code ignored;
        if (!entry->is_directory(ignored) || !entry->path().filename().string().starts_with("node.")) continue;
        const fs::path data = DataFolderOf(entry->path());
        const int count = CountDataFiles(data);
        if (count > 0 && folders != nullptr) folders->push_back(data);
        total += count;
    }
    return total;
}

TArchiveImportJob::TArchiveImportJob(ArchiveImportInputs inputs) : Inputs{std::move(inputs)} {}

TArchiveImportJob::~TArchiveImportJob() {
    StopWorker();
}

const JobTexts& TArchiveImportJob::Texts() const {
    static const JobTexts texts{
        .caption = "Загрузка архивных данных"_cp,
        .failureFormat = "Не удается загрузить данные в архив:\r\r%s."_cp,
        .cancelQuestion = "Вы действительно хотите прервать загрузку данных в архив?"_cp,
        .cancelling = "Отмена загрузки данных..."_cp,
        .connectionLost = {},
        .logPrefix = "imp",
    };
    return texts;
}

int TArchiveImportJob::ScanFolder(std::string& text) {
    found_ = 0;
    if (Inputs.dataFolder.empty()) {
        text = "Для выбора папки нажмите кнопку \"Обзор\""_cp;
        return 0;
    }
    try {
        found_ = FindProjectArchiveData(Inputs.projectGuid, Inputs.dataFolder);
        text = "Файлов для загрузки: "_cp + std::to_string(found_);
    } catch (const std::exception& error) {
        text = error.what();
    }
    return found_;
}

bool TArchiveImportJob::Prepare(TJobController& wizard) {
    wizard_ = &wizard;
    if (found_ == 0) {
        wizard.Message({.text = "Выберите диск или папку с архивными данными."_cp, .icon = TMessageIcon::Warning});
        return false;
    }
    if (!logFile_.empty() && !logShown_) {
        std::error_code ignored;
        fs::remove(ToUtf8(logFile_), ignored);
    }
    const fs::path log = CreateTempFileName(TemporaryFolder(), "imp");
    if (log.empty()) {
        wizard.Message({.text = Format(Texts().failureFormat, GetLastErrorText()), .icon = TMessageIcon::Error});
        return false;
    }
    logFile_ = FromUtf8(log.string());
    logShown_ = false;
    return true;
}

std::int32_t TArchiveImportJob::Start(std::string& logFile) {
    logFile = logFile_;
    {
        const std::lock_guard lock{mutex_};
        lastState_ = DB_PROGRESS_STILL_ACTIVE;
        lastError_.clear();
    }
    worker_ = std::jthread{[this](const std::stop_token& stop) { Run(stop); }};
    return 1;  // a run is going on
}

void TArchiveImportJob::Report(const std::stop_token& stop, VELDBPROGRESS state, int percent, const std::string& text) {
    {
        const std::lock_guard lock{mutex_};
        lastState_ = state;
    }
    TJobController* const wizard = wizard_;
    Synchronize(
        [&] { wizard->Deliver({.msg = CM_PROGRESS_STATE, .wParam = state, .lParam = percent, .sParam = text}); }, stop);
}

void TArchiveImportJob::WriteHeader() const {
    const auto line = [](const std::string& text) { LogPrintf(kLogStart, "%s\n", text); };
    const ArchiveTarget& archive = Inputs.archive;
    line("/*");
    line(" * Велмора-САУ 4.0"_cp);
    line(" * " + GetFileVersionString({}, "LegalCopyright"));
    line(" *");
    line(" * Archive import log");
    line(" *");
    line(" * Server Name: " + Inputs.serverName);
    line(" * Project Name: " + Inputs.projectName);
    line(" * Project GUID: " + Inputs.projectGuid);
    line(" * Node Name: " + archive.nodeName);
    line(" * Node IP-address: " + archive.nodeAddress);
    line(" * Archive Name: " + archive.archiveName);
    line(" * Archive GUID: " + archive.archiveGuid);
    line(" * Driver Name: " + archive.driverName);
    line(" * Database Name: " + archive.databaseName);
    line(" *");
    line(" * Generator: " + FromUtf8(RunningProgram().filename().string()));
    line(" * Version: " + GetFileVersionString({}, "FileVersion"));
    line(" *");
    line(" * Date: " + FormatDateTime("dd/mm/yyyy hh:nn:ss \"(UTC)\"", DtGetUtcTime(), GetWorkbenchFormatSettings()));
    line(" *");
    line(" */");
    line("");
}

void TArchiveImportJob::Run(const std::stop_token& stop) {
    const ImportLog log{ToUtf8(logFile_), [this](int level, std::string_view text) {
                            // From the errors' level on, since a file that cannot be opened is told of at the
                            // debugging one: the last line kept is always the failure's own.
                            if (level >= kLogError) {
                                const std::lock_guard lock{mutex_};
                                lastError_ = TrimmedMessage(text);
                            }
                            return 0;
                        }};
    try {
        WriteHeader();
        TVelArchiveDataModule archive;
        archive.SetServerHost(Inputs.archive.nodeAddress);
        archive.ProjectGUID = Inputs.projectGuid;
        archive.ArchiveName = Inputs.archive.archiveName;
        archive.ArchiveGUID = Inputs.archive.archiveGuid;
        archive.DriverName = Inputs.archive.driverName;
        archive.DatabaseName = Inputs.archive.databaseName;
        archive.Params = Inputs.archive.params;

        Report(stop, DB_PROGRESS_STILL_ACTIVE, 0, "Сканирование папки..."_cp);
        std::vector<fs::path> folders;
        FindProjectArchiveData(Inputs.projectGuid, Inputs.dataFolder, &folders);
        Report(stop, DB_PROGRESS_STILL_ACTIVE, 10, "Загрузка данных..."_cp);
        bool failed = false;
        for (const fs::path& folder : folders) {
            if (stop.stop_requested()) break;
            LogPrintf(kLogStart, "Загрузка данных из папки %s\n"_cp, FromUtf8(folder.string()));
            DataFileLoader loader{archive, folder};
            loader.CountStoppedBatch = false;
            for (const KindStep& step : kKindSteps) {
                loader.AfterFile = [&, step](std::size_t done, std::size_t total) {
                    const int percent = static_cast<int>(done * 100 / total) * step.span / 100 + step.base;
                    Report(stop, DB_PROGRESS_STILL_ACTIVE, percent, "Загрузка данных..."_cp);
                    return !KeepFiles.load();
                };
                if (!loader.LoadArchiveFiles(*step.kind)) {
                    failed = true;
                    break;
                }
            }
            if (failed) break;
            LogPrintf(kLogStart, "\n");
        }
        std::string lastError;
        {
            const std::lock_guard lock{mutex_};
            lastError = lastError_;
        }
        if (failed) {
            Report(stop, DB_PROGRESS_EXCEPTION, 0, lastError);
        } else {
            Report(stop, stop.stop_requested() ? DB_PROGRESS_CANCELED : DB_PROGRESS_COMPLETE, 100, {});
        }
    } catch (const std::exception& error) {
        LogPrintf(kLogStart, "%s\n", std::string{error.what()});
        Report(stop, DB_PROGRESS_EXCEPTION, 0, error.what());
    }
}

std::int32_t TArchiveImportJob::InProgress() {
    const std::lock_guard lock{mutex_};
    return lastState_ == DB_PROGRESS_COMPLETE ? DB_PROGRESS_COMPLETE : lastState_;
}

void TArchiveImportJob::Cancel(std::int32_t /*cancelId*/) {
    StopWorker();
}

void TArchiveImportJob::StopWorker() {
    if (!worker_.joinable()) return;
    worker_.request_stop();
    worker_.join();
}

bool TArchiveImportJob::LogExists(const std::string& logFile) {
    std::error_code error;
    return worker_.joinable() && fs::exists(ToUtf8(logFile), error);
}

std::string TArchiveImportJob::FetchLog(const std::string& logFile, const std::string& /*temporaryFolder*/,
                                        const std::string& /*prefix*/) {
    logShown_ = true;
    return ToUtf8(logFile);
}

void TArchiveImportJob::Close() {
    StopWorker();
    if (!logFile_.empty() && !logShown_) {
        std::error_code ignored;
        fs::remove(ToUtf8(logFile_), ignored);
    }
}

}  // namespace velmora
