#include "server/sql/script_job.h"

#include <unistd.h>

#include <utility>

#include "core/time/date_time.h"
#include "platform/base/format.h"
#include "platform/firebird/sql_text.h"
#include "platform/os/cp1251.h"
#include "platform/os/files.h"
#include "server/sql/device_catalogue.h"

namespace velmora {
namespace {

constexpr std::size_t kWholePercent = 100;

std::string MaskAccount(const std::string& statement, std::string_view term) {
    const bool connects =
        SqlKeywordValue(statement, "CONNECT", term) || SqlKeywordValue(statement, "CREATE DATABASE", term);
    if (!connects) return statement;
    const std::string masked = SqlReplaceKeywordValue(statement, "USER", term, "****************").statement;
    return SqlReplaceKeywordValue(masked, "PASSWORD", term, "********").statement;
}

class ScriptJob {
public:
    struct RunOptions {
        bool tolerateErrors = false;
        bool interruptible = false;
        bool oneTransaction = false;
    };

    ScriptJob(const ScriptValues& values, const ScriptJobEvents& events, const std::vector<std::string>& scripts)
        : events_{events}, macros_{DatabaseMacros(values)} {
        // The first error that counts ends the job, so a statement that still runs has seen none.
        macros_.SetNumber("ScriptErrorCount", 0, ScriptMacros::Case::Any);
        for (const std::string& name : scripts) totalBytes_ += ScriptText(name).size();
    }

    // False when the job was cancelled before the script's last statement.
    bool Run(const std::string& name, RunOptions options) {
        if (events_.scriptStarts) events_.scriptStarts(name);
        SqlConnection connection;
        SqlTransaction transaction{connection};
        TIBXScript script{transaction};
        script.Script = ScriptText(name);
        script.OneTransaction = options.oneTransaction;
        script.OnStatement = [&](std::string& statement) {
            if (options.interruptible && Cancelled()) return script.Terminate();
            PrepareStatement(statement, script.Term());
        };
        script.OnError = [&](int sqlCode, const std::string& message) {
            HandleError(sqlCode, message, options.tolerateErrors);
        };
        script.Execute();
        return !script.Terminated();
    }

    bool Cancelled() const { return events_.cancelled && events_.cancelled(); }

    void LogParagraph(std::string_view text) const {
        Log(text);
        Log("");
    }

private:
    void Log(std::string_view line) const {
        if (events_.log) events_.log(line);
    }

    void PrepareStatement(std::string& statement, const std::string& term) {
        Advance(statement.size());
        macros_.SetNumber("ScriptDateTime", DtGetUtcTime(), ScriptMacros::Case::Any);
        statement = macros_.Expand(statement);
        if (events_.log) LogParagraph(MaskAccount(statement, term) + term);
    }

    void Advance(std::size_t bytes) {
        doneBytes_ += bytes;
        const int percent = static_cast<int>(doneBytes_ * kWholePercent / totalBytes_);
        if (std::exchange(percent_, percent) != percent && events_.progress) events_.progress(percent);
    }

    void HandleError(int sqlCode, const std::string& message, bool tolerated) const {
        std::string text = message;
        if (sqlCode != 0) {
            const std::string codeLine = Format("Statement failed, SQLCODE = %d", sqlCode);
            Log(codeLine);
            text = codeLine + "\r\n" + message;
        }
        if (!tolerated) throw ESQLScript{text.substr(0, text.find_last_not_of("\r\n.") + 1)};
        LogParagraph(message);
    }

    const ScriptJobEvents& events_;
    ScriptMacros macros_;
    std::size_t totalBytes_ = 0;
    std::size_t doneBytes_ = 0;
    int percent_ = 0;
};

// An unfinished database holds nothing to lose, so filling it need not wait for the disk at every page. The engine
// does not flush afterwards, so this is only for a file that we can flush ourselves.
void DeferWrites(const ConnectionOptions& options) {
    if (OpenFile(ToUtf8(options.database), FileAccess::Read)) SetForcedWrites(options, false);
}

void FinishDeferredWrites(const ConnectionOptions& options) {
    const Descriptor file = OpenFile(ToUtf8(options.database), FileAccess::Read);
    if (!file) return;
    SetForcedWrites(options, true);
    if (fsync(file.Fd()) != 0) throw EInOutError{Format("Ошибка записи файла \"%s\""_cp, options.database)};
}

void FillCatalogue(const ConnectionOptions& options) {
    SqlConnection connection{options};
    SqlTransaction transaction{connection, TransactionMode::ReadWrite};
    StoreCatalogue(transaction, BuiltInCatalogue());
    transaction.Commit();
}

// The script after which the database file exists; its last statement makes it.
constexpr std::string_view kCreationScript = "DATABASE_CREATE";

// Errors are ignored: the job's own failure, or its cancel, is what the caller hears.
void DropUnfinished(const ConnectionOptions& options) noexcept {
    try {
        SqlConnection connection{options};
        connection.Drop();
    } catch (const std::exception&) {
    }
}

}  // namespace

bool CreateDatabase(VELDBTYPE type, const ScriptValues& values, const ScriptJobEvents& events) {
    const std::vector<std::string> scripts = CreationScripts(type);
    ScriptJob job{values, events, scripts};
    // Once the script that makes the file has run to its end, the file is this job's own: a job that does not
    // finish takes it away again rather than leave a database that looks whole and is not.
    bool made = false;
    try {
        for (const std::string& name : scripts) {
            if (name == scripts.back()) DeferWrites(values.connection);
            const bool whole = job.Run(name, {.tolerateErrors = name == scripts.front(), .interruptible = true});
            made = made || (whole && name == kCreationScript);
            if (job.Cancelled()) {
                if (made) DropUnfinished(values.connection);
                return false;
            }
        }
        if (type == DB_TYPE_PROJECT) FillCatalogue(values.connection);
        FinishDeferredWrites(values.connection);
    } catch (...) {
        if (made) DropUnfinished(values.connection);
        throw;
    }
    return true;
}

bool UpdateDatabase(const std::vector<UpdateStep>& chain, const ScriptValues& values, const ScriptJobEvents& events) {
    std::vector<std::string> scripts;
    for (const UpdateStep& step : chain) scripts.push_back(step.script);

    ScriptJob job{values, events, scripts};
    // A step, once begun, runs to its commit: a cancel during the last one comes too late to stop anything.
    for (const UpdateStep& step : chain) {
        if (job.Cancelled()) return false;
        job.LogParagraph(Format("/* Обновление до версии %s */"_cp, step.fromVersion + " - " + step.toVersion));
        job.Run(step.script, {.oneTransaction = true});
    }
    return true;
}

}  // namespace velmora
