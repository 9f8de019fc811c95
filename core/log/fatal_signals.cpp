// The last message of a crashing process. Nothing that logs is safe in a signal handler, so the attempt is given a
// short time, after which the process dies by its signal all the same.
#include <dlfcn.h>
#include <ucontext.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <chrono>
#include <csignal>
#include <ctime>

#include "core/log/context.h"
#include "core/log/log.h"
#include "platform/os/files.h"

namespace velmora {
namespace {

constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
constexpr std::chrono::milliseconds kLockPatience{500};
constexpr std::time_t kSecondsToLog = 3;
constexpr std::size_t kHandlerStackSize = 64 * 1024;

std::atomic<int> filterLevel = kLogError;
std::atomic<int> firstSignal = 0;

// The timer sends the signal again, which by now has its default action.
void DieSoonBy(int signal) {
    sigevent event{};
    event.sigev_notify = SIGEV_SIGNAL;
    event.sigev_signo = signal;
    const itimerspec delay{.it_value = {.tv_sec = kSecondsToLog}};
    timer_t timer{};
    if (timer_create(CLOCK_MONOTONIC, &event, &timer) == 0) timer_settime(timer, 0, &delay, nullptr);
}

void OnFatalSignal(int signal, siginfo_t* /*info*/, void* context) {
    int none = 0;
    if (firstSignal.compare_exchange_strong(none, signal)) {
        DieSoonBy(signal);
        const greg_t instruction = static_cast<ucontext_t*>(context)->uc_mcontext.gregs[REG_RIP];
        const ExceptionInfo info{.signal = signal, .address = reinterpret_cast<const void*>(instruction)};
        LogException(filterLevel, &info);
    }
    std::raise(firstSignal);
}

// Lets the calling thread report the overflow of its own stack.
void ProvideHandlerStack() {
    static std::array<std::byte, kHandlerStackSize> memory;
    static std::atomic_flag taken;
    stack_t stack{};
    sigaltstack(nullptr, &stack);
    if (stack.ss_flags != SS_DISABLE || taken.test_and_set()) return;
    stack = {.ss_sp = memory.data(), .ss_size = memory.size()};
    sigaltstack(&stack, nullptr);
}

}  // namespace

std::string_view ModuleAt(const void* address) {
    Dl_info module{};
    const bool found = dladdr(address, &module) != 0 && module.dli_fname;
    const std::string_view path = found ? module.dli_fname : program_invocation_name;
    return path.substr(path.rfind('/') + 1);
}

int LogException(int level, const ExceptionInfo* info) {
    if (!info || !LogEnabled(level)) return 0;
    std::array<char, 512> buffer;
    const std::size_t length = PrintfInto(buffer, "Exception %08X at address %p in module %s",
                                          PrintfArguments(info->signal, info->address, ModuleAt(info->address)));
    const std::string_view text{buffer.data(), std::min(length, buffer.size())};

    const std::unique_lock lock{LogGetContext()->mutex, kLockPatience};
    if (lock) return LogPrint(level, text);
    return WriteToFile(STDERR_FILENO, text) && WriteToFile(STDERR_FILENO, "\n") ? 1 : -1;
}

void LogInstallExceptionFilter(int level) {
    filterLevel = level;
    LogGetContext();  // Created now, not in the handler.
    ProvideHandlerStack();

    struct sigaction action {};
    action.sa_sigaction = OnFatalSignal;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_NODEFER | SA_RESETHAND;
    for (const int signal : kFatalSignals) sigaction(signal, &action, nullptr);
}

}  // namespace velmora
