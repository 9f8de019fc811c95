// The process's log: a level filter and two output devices. Texts are CP1251 and bring their own "\n".
// Any thread may call anything here; devices and callbacks run under the context's (recursive) lock.
#pragma once

#include <memory>
#include <span>
#include <string_view>

#include "core/log/device.h"
#include "core/text/printf.h"
#include "platform/os/export.h"

namespace velmora {

// A message is written when its level is at most the context's. Any number is a level; these have names.
enum LogLevel : int {
    kLogStart = 1,
    kLogUsage = 2,
    kLogFatal = 3,
    kLogError = 4,
    kLogWarning = 5,
    kLogRuntime = 6,
    kLogInfo = 7,
    kLogDataError = 8,
    kLogDebug = 10,
    kLogTrace = 12,
    kLogDump = 15,
};
inline constexpr int kLogMaxLevel = 32;

enum class LogTarget : int { Both = 0, Primary = 1, Secondary = 2 };

struct LogContext;

// Counts references, of which the library holds one from its load (level 100, text only, the console).
VELMORA_API int LogInit(int level, LogFormat format);
VELMORA_API int LogDone();

VELMORA_API LogContext* LogGetContext() noexcept;
// Null selects the default context. Returns the one that was current.
VELMORA_API LogContext* LogSetContext(LogContext* context);

VELMORA_API int LogGetLevel() noexcept;
// Clamps to 0..kLogMaxLevel. Both setters return the previous value.
VELMORA_API int LogSetLevel(int level);
VELMORA_API LogFormat LogSetFormat(LogFormat format);
VELMORA_API int LogSetTimeFormat(std::string_view picture);

inline bool LogEnabled(int level) noexcept {
    return level <= LogGetLevel();
}

VELMORA_API int LogLock(LogContext*& locked);
VELMORA_API int LogUnlock(LogContext* locked);

// Locks the current context for a scope, which keeps other threads' messages from coming between several prints.
class LogGuard {
public:
    LogGuard() { LogLock(context_); }
    ~LogGuard() { LogUnlock(context_); }
    LogGuard(const LogGuard&) = delete;
    LogGuard& operator=(const LogGuard&) = delete;

    LogContext* operator->() const { return context_; }

private:
    LogContext* context_ = nullptr;
};

// Replace the primary and the secondary device: `LogSetDevice(LogDeviceType::AdminJournal, adminId)`.
VELMORA_API int LogSetDevice(LogDeviceType type, const LogDeviceArgument& argument = {});
VELMORA_API int LogSetDevice2(LogDeviceType type, const LogDeviceArgument& argument = {});
// Installs a ready device and hands the previous one, still open, to `old`.
VELMORA_API int LogReplaceDevice(LogTarget which, std::shared_ptr<LogDevice> device, std::shared_ptr<LogDevice>* old);

// The keyboard and output of the primary device.
VELMORA_API int LogKbHit();
VELMORA_API int LogGetCh();
VELMORA_API int LogPutCh(int character);
VELMORA_API int LogFflush();

// The prints return the result of the last device used, or 0 when the level drops the message.
VELMORA_API int LogPrint(int level, std::string_view text);
VELMORA_API int LogPrintTo(LogTarget target, int level, std::string_view text);
VELMORA_API int LogPrintList(int level, std::string_view format, std::span<const PrintfArgument> arguments);

// Formats as StrPrintf does, but only when the level lets the message through; cuts it at 1023 characters.
template <class... Args>
int LogPrintf(int level, PrintfFormat<Args...> format, const Args&... args) {
    return LogEnabled(level) ? LogPrintList(level, format.Text(), PrintfArguments(args...)) : 0;
}

struct ExceptionInfo {
    int signal = 0;
    const void* address = nullptr;  // of the faulting instruction
};

// The file name, without folders, of the program or library that holds the address.
VELMORA_API std::string_view ModuleAt(const void* address);
// Logs a fatal signal with the module that it struck.
VELMORA_API int LogException(int level, const ExceptionInfo* info);
// From now on a fatal signal is logged by LogException, and the process then dies by that signal.
VELMORA_API void LogInstallExceptionFilter(int level = kLogError);

}  // namespace velmora
