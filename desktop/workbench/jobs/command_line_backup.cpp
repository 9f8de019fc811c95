#include "desktop/workbench/jobs/command_line_backup.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "core/text/options.h"
#include "desktop/workbench/jobs/archive_backup.h"
#include "desktop/workbench/jobs/project_backup.h"
#include "desktop/workbench/server/server_module.h"
#include "platform/base/exception_handler.h"
#include "platform/base/format.h"
#include "platform/base/number_text.h"
#include "platform/base/system_info.h"
#include "platform/controls/services/event_loop.h"
#include "platform/os/cp1251.h"
#include "platform/os/folders.h"
#include "platform/os/wait.h"

namespace velmora {
namespace {

constexpr std::string_view kOptionString = "b:s:p:a:o:U:P:m-:";
constexpr std::size_t kMaxWords = 16;           // the program's path and 15 words after it; the rest is not read
constexpr std::string_view kSlashUsage = "/?";  // the one option word that does not start with "-"
constexpr const char* kPasswordVariable = "VELMORA_BACKUP_PASSWORD";

std::int32_t ArchiveIdOf(std::string_view text) {
    return TryStrToInt(text).value_or(-1);
}

std::string UsageText() {
    const std::string version = GetFileVersionString(RunningProgram(), "FileVersion");
    const std::string lines[] = {
        "Среда разработки Велмора-САУ"_cp,
        "Версия %s"_cp,
        "",
        "Команда: workbench [-b режим -s сервер -p проект [-a архив] [-o папка] [-U пользователь] [-P пароль] [-m]]"_cp,
        "Параметры:"_cp,
        "  -bp, --backup-project    Резервное копирование проекта."_cp,
        "  -ba, --backup-archive    Резервное копирование архива."_cp,
        "  -s, --server-name=СЕРВЕР Адрес сервера проектов."_cp,
        "  -p, --project-guid=GUID  GUID проекта для копирования."_cp,
        "  -a, --archive-id=ИД      ИД архива для копирования."_cp,
        "  -U, --user-name=ПОЛЬЗОВАТЕЛЬ Имя пользователя."_cp,
        "  -P, --password=ПАРОЛЬ    Пароль."_cp,
        "  -o, --output-dir=ПАПКА   Папка для сохранения резервной копии."_cp,
        "  -m, --minimized          Не показывать диалог во время копирования."_cp,
        "  -?, --help               Вызов справки."_cp,
    };
    std::string text;
    for (const std::string& line : lines) text += line + '\n';
    return ToUtf8(Format(text, version));
}

// The long options: exact names and prefixes, tested in this order, case-sensitively.
void ApplyLongOption(std::string_view option, CommandLineBackup& result) {
    const auto rest = [&](std::string_view prefix) -> std::optional<std::string> {
        if (!option.starts_with(prefix)) return std::nullopt;
        return std::string{option.substr(prefix.size())};
    };
    if (option == "backup-project") {
        result.mode = 'p';
    } else if (option == "backup-archive") {
        result.mode = 'a';
    } else if (auto server = rest("server-name=")) {
        result.serverName = *server;
    } else if (auto guid = rest("project-guid=")) {
        result.projectGuid = *guid;
    } else if (auto id = rest("archive-id=")) {
        result.archiveId = ArchiveIdOf(*id);
    } else if (auto user = rest("user-name=")) {
        result.userName = *user;
    } else if (auto password = rest("password=")) {
        result.password = *password;
    } else if (auto folder = rest("output-dir=")) {
        result.outputDir = *folder;
    } else if (option == "minimized") {
        result.minimized = true;
    } else if (option == "help") {
        result.mode = '?';
        result.usage = true;
    }
}

// Set by the signals that end a program; the run then cancels its job.
LocalEvent* stopEvent = nullptr;

extern "C" void OnStopSignal(int) {
    if (stopEvent != nullptr) stopEvent->Set();
}

class StopSignals {
public:
    StopSignals() {
        stopEvent = &event_;
        struct sigaction action {};
        action.sa_handler = OnStopSignal;
        sigemptyset(&action.sa_mask);
        for (std::size_t i = 0; i < std::size(kSignals); ++i) sigaction(kSignals[i], &action, &previous_[i]);
    }
    ~StopSignals() {
        for (std::size_t i = 0; i < std::size(kSignals); ++i) sigaction(kSignals[i], &previous_[i], nullptr);
        stopEvent = nullptr;
    }
    int Fd() const { return event_.Fd(); }
    bool Stopped() const { return event_.IsSet(); }

private:
    static constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};
    LocalEvent event_;
    struct sigaction previous_[std::size(kSignals)]{};
};

void ReportStopped() {
    ReportUnattendedFailure("Резервное копирование отменено пользователем."_cp);
}

// Runs the started job to its end; a stop request is the answer Yes to the cancel question, and in the download it
// gives up the file. A stop that comes once the file is saved changes nothing: the backup is there.
bool RunUnattended(TJobController& controller, const StopSignals& signals) {
    controller.StopCheck = [&signals] { return signals.Stopped(); };
    if (!signals.Stopped()) controller.Start();
    if (!controller.Ended() && !RunEventLoop([&] { return controller.Ended(); }, signals.Fd())) {
        controller.CancelWithoutQuestion();
    }
    if (controller.Result() == TModalResult::mrOk) return true;
    if (signals.Stopped() && controller.Page() != WizardPage::Failed) ReportStopped();
    return false;
}

UnattendedLogin LoginOf(const CommandLineBackup& options) {
    UnattendedLogin login{.userName = FromUtf8(options.userName)};
    if (options.password) {
        login.password = FromUtf8(*options.password);
    } else if (const char* password = std::getenv(kPasswordVariable)) {
        login.password = FromUtf8(password);
    }
    return login;
}

bool MissingOption(std::string_view what, const CommandLineBackup& options) {
    const std::string head = options.mode == 'p'
                                 ? "Не удалось начать резервное копирование проекта из-за следующей ошибки:\r"_cp
                                 : "Не удалось начать резервное копирование архива из-за следующей ошибки:\r"_cp;
    std::string reason;
    if (options.serverName.empty()) {
        reason = "В параметрах командной строки не указан адрес сервера проектов."_cp;
    } else if (options.projectGuid.empty()) {
        reason = "В параметрах командной строки не указан GUID проекта."_cp;
    } else if (what == "archive" && options.archiveId == -1) {
        reason = "В параметрах командной строки не указан ИД архива."_cp;
    }
    if (reason.empty()) return false;
    ReportUnattendedFailure(head + reason);
    return true;
}

}  // namespace

CommandLineBackup ParseBackupOptions(std::span<const std::string> words) {
    CommandLineBackup result;
    OptState state;
    words = words.first(std::min(words.size(), kMaxWords));
    for (int option = OptGet(words, kOptionString, state); result.mode != '?';
         option = OptGet(words, kOptionString, state)) {
        if (option == kOptEnd) {
            if (state.index >= words.size() || words[state.index] != kSlashUsage) break;
            ++state.index;
            option = kOptInvalid;
            state.option = '?';
        }
        const std::string& argument = state.argument;
        switch (option) {
            case 'b': result.mode = argument.empty() ? 0 : argument.front(); break;
            case 's': result.serverName = argument; break;
            case 'p': result.projectGuid = argument; break;
            case 'a': result.archiveId = ArchiveIdOf(argument); break;
            case 'o': result.outputDir = argument; break;
            case 'U': result.userName = argument; break;
            case 'P': result.password = argument; break;
            case 'm': result.minimized = true; break;
            case '-': ApplyLongOption(argument, result); break;
            case kOptInvalid:
                if (state.option == '?') {
                    result.mode = '?';
                    result.usage = true;
                }
                break;
            default: break;
        }
    }
    OptFree(state);
    return result;
}

std::unique_ptr<IServiceJob> PrepareUnattendedBackup(const CommandLineBackup& options) {
    const std::string comment = "Автоматическое резервное копирование"_cp;
    if (options.mode == 'a') {
        auto job = std::make_unique<TArchiveBackupJob>(ArchiveBackupInputs{.serverName = FromUtf8(options.serverName),
                                                                           .projectGuid = FromUtf8(options.projectGuid),
                                                                           .archiveId = options.archiveId,
                                                                           .comment = comment,
                                                                           .login = LoginOf(options),
                                                                           .outputDir = FromUtf8(options.outputDir)});
        TJobController messages{*job};
        if (!job->FetchArchive(messages)) return nullptr;
        job->Inputs.backupFile = job->DefaultFileName();
        return job;
    }
    auto job = std::make_unique<TProjectBackupJob>(ProjectBackupInputs{.serverName = FromUtf8(options.serverName),
                                                                       .projectGuid = FromUtf8(options.projectGuid),
                                                                       .comment = comment,
                                                                       .login = LoginOf(options),
                                                                       .outputDir = FromUtf8(options.outputDir)});
    TJobController messages{*job};
    if (!job->FetchProjectName(messages)) return nullptr;
    job->Inputs.backupFile = job->DefaultFileName();
    return job;
}

bool ExecuteBackupUnattended(const CommandLineBackup& options, const BackupWindow& window, const WizardView& view) {
    const StopSignals signals;
    if (window && !options.minimized) {
        if (const std::optional<bool> done = window(options, signals.Fd())) {
            if (!*done && signals.Stopped()) ReportStopped();
            return *done;
        }
    }
    const std::unique_ptr<IServiceJob> job = PrepareUnattendedBackup(options);
    if (!job) return false;
    TJobController controller{*job};
    controller.View = view;
    return RunUnattended(controller, signals);
}

std::optional<int> RunCommandLineBackup(int argc, const char* const* argv, const BackupWindow& window) {
    CommandLineBackup options;
    try {
        options = ParseBackupOptions(OptGetArgv(argc, argv));
        if (options.mode == '?') {
            if (options.usage) std::fputs(UsageText().c_str(), stdout);
            return 0;
        }
        if (options.mode != 'p' && options.mode != 'a') return std::nullopt;
        SetUnattendedRun(true);
        const bool project = options.mode == 'p';
        if (MissingOption(project ? "project" : "archive", options)) return 1;
        return ExecuteBackupUnattended(options, window) ? 0 : 1;
    } catch (const std::exception& error) {
        // A crashed scheduled backup must not report success.
        if (options.mode == 'p' || options.mode == 'a') {
            ReportUnattendedFailure("Неожиданная ошибка резервного копирования.\r"_cp + GetExceptionText(error));
            return 1;
        }
        return std::nullopt;
    }
}

}  // namespace velmora
