#include "core/log/log.h"

#include <algorithm>
#include <array>
#include <utility>

#include "core/errors/errors.h"
#include "core/files/paths.h"
#include "core/log/console_device.h"
#include "core/log/context.h"
#include "core/time/date_time.h"
#include "platform/os/cp1251.h"
#include "platform/os/folders.h"

namespace velmora {
namespace {

constexpr int kLevelAtLoad = 100;
constexpr std::size_t kMaxMessageLength = 1023;

struct DefaultContext : LogContext {
    DefaultContext() {
        level = kLevelAtLoad;
        Open();
    }

    void Open() {
        timePicture = kLogDefaultTimePicture;
        task = FromUtf8(StrExtractFileName(RunningProgram(), false));
        primary = std::make_shared<ConsoleDevice>();
        secondary = std::make_shared<LogDevice>();
    }

    void Close() {
        primary = std::make_shared<LogDevice>();
        secondary = std::make_shared<LogDevice>();
    }

    int references = 1;  // the library's own
};

// Never destroyed: other threads and static destructors may log while the process exits, and no device buffers.
DefaultContext& TheDefaultContext() {
    static DefaultContext& context = *new DefaultContext;
    return context;
}

// Null until the first call, which puts the default context here so that a dropped message costs a single load.
std::atomic<LogContext*> installedContext = nullptr;

LogContext* InstallDefaultContext() {
    LogContext* none = nullptr;
    LogContext* const fallback = &TheDefaultContext();
    return installedContext.compare_exchange_strong(none, fallback) ? fallback : none;
}

[[gnu::always_inline]] inline LogContext* CurrentContext() noexcept {
    LogContext* installed = installedContext.load(std::memory_order_acquire);
    return installed ? installed : InstallDefaultContext();
}

// Waiting for a key must not keep other threads from logging, so the device is used outside the lock.
std::shared_ptr<LogDevice> PrimaryDevice() {
    const LogGuard context;
    return context->primary;
}

// Holds the device, which a callback may replace while it prints.
int PrintOn(const std::shared_ptr<LogDevice> device, const LogMessage& message) {
    return device->Print(message);
}

int SetDevice(LogTarget which, LogDeviceType type, const LogDeviceArgument& argument) {
    std::shared_ptr<LogDevice> device;
    if (LogCreateDevice(type, argument, device) != 0) return -1;
    return LogReplaceDevice(which, std::move(device), nullptr);
}

}  // namespace

int LogInit(int level, LogFormat format) {
    DefaultContext& context = TheDefaultContext();
    const std::scoped_lock lock{context.mutex};
    if (context.references++ == 0) context.Open();
    context.level = level;
    context.format = format;
    return 0;
}

int LogDone() {
    DefaultContext& context = TheDefaultContext();
    const std::scoped_lock lock{context.mutex};
    if (context.references > 0 && --context.references == 0) context.Close();
    return 0;
}

LogContext* LogGetContext() noexcept {
    return CurrentContext();
}

LogContext* LogSetContext(LogContext* context) {
    const LogGuard locked;
    LogContext* previous = LogGetContext();
    installedContext = context ? context : &TheDefaultContext();
    return previous;
}

int LogGetLevel() noexcept {
    return CurrentContext()->level.load(std::memory_order_relaxed);
}

int LogSetLevel(int level) {
    const LogGuard context;
    return context->level.exchange(std::clamp(level, 0, kLogMaxLevel));
}

LogFormat LogSetFormat(LogFormat format) {
    const LogGuard context;
    return std::exchange(context->format, format);
}

int LogSetTimeFormat(std::string_view picture) {
    const LogGuard context;
    context->timePicture = picture;
    return 0;
}

int LogLock(LogContext*& locked) {
    while (true) {
        locked = LogGetContext();
        locked->mutex.lock();
        if (locked == LogGetContext()) return 0;
        locked->mutex.unlock();  // It was replaced while we waited.
    }
}

int LogUnlock(LogContext* locked) {
    if (!locked) return Fail(kEINVAL);
    locked->mutex.unlock();
    return 0;
}

int LogSetDevice(LogDeviceType type, const LogDeviceArgument& argument) {
    return SetDevice(LogTarget::Primary, type, argument);
}

int LogSetDevice2(LogDeviceType type, const LogDeviceArgument& argument) {
    return SetDevice(LogTarget::Secondary, type, argument);
}

int LogReplaceDevice(LogTarget which, std::shared_ptr<LogDevice> device, std::shared_ptr<LogDevice>* old) {
    if (!device || (which != LogTarget::Primary && which != LogTarget::Secondary)) return Fail(kEINVAL);
    {
        const LogGuard context;
        device.swap(which == LogTarget::Primary ? context->primary : context->secondary);
    }
    if (old) *old = std::move(device);
    return 0;
}

int LogKbHit() {
    return PrimaryDevice()->KeyPressed();
}

int LogGetCh() {
    return PrimaryDevice()->GetChar();
}

int LogPutCh(int character) {
    const LogGuard guard;
    return PrimaryDevice()->PutChar(character);
}

int LogFflush() {
    const LogGuard guard;
    return PrimaryDevice()->Flush();
}

int LogPrint(int level, std::string_view text) {
    return LogPrintTo(LogTarget::Both, level, text);
}

int LogPrintTo(LogTarget target, int level, std::string_view text) {
    if (target < LogTarget::Both || target > LogTarget::Secondary) return Fail(kEINVAL);
    if (!LogEnabled(level)) return 0;

    const double time = DtGetUtcTime();
    const LogGuard context;
    const LogMessage message{.time = time,
                             .level = level,
                             .format = context->format,
                             .timePicture = context->timePicture,
                             .task = context->task,
                             .text = text};
    int result = 0;
    if (target != LogTarget::Primary) result = PrintOn(context->secondary, message);
    if (target != LogTarget::Secondary) result = PrintOn(context->primary, message);
    return result;
}

int LogPrintList(int level, std::string_view format, std::span<const PrintfArgument> arguments) {
    if (!LogEnabled(level)) return 0;
    std::array<char, kMaxMessageLength> text;
    const std::size_t length = PrintfInto(text, format, arguments);
    return LogPrint(level, {text.data(), std::min(length, text.size())});
}

}  // namespace velmora
