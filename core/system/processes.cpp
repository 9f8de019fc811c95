#include "core/system/processes.h"

#include <algorithm>
#include <cerrno>
#include <cmath>

#include "platform/os/cp1251.h"
#include "platform/os/last_error.h"
#include "platform/os/machine.h"
#include "platform/os/ticks.h"

namespace velmora {
namespace {

// A killed process is usually gone in a moment. Callers count on its objects being gone with it.
constexpr std::chrono::seconds kKillPatience{5};

int Terminate(const Process& process) {
    if (!process.Kill() && errno != ESRCH) return FailWithErrno();
    process.WaitForEnd(kKillPatience);
    return 0;
}

}  // namespace

std::string SysGetCompName() {
    return MachineName();
}

std::string SysGetUserName() {
    return AccountName();
}

std::int64_t SysGetTotalMemSize() {
    return ReadMachineMemory().totalKiB;
}

std::int64_t SysGetFreeMemSize() {
    return ReadMachineMemory().availableKiB;
}

int SysCheckPid(int pid) {
    return ProcessIsAlive(pid) ? 1 : 0;
}

int SysCheckTid(int tid) {
    return ThreadIsAlive(tid) ? 1 : 0;
}

int SysCreateProcess(std::string_view commandLine, SysProcessInfo* out) {
    return SysCreateProcess(SplitCommandLine(commandLine), out);
}

int SysCreateProcess(const std::vector<std::string>& words, SysProcessInfo* out) {
    std::vector<std::string> nativeWords(words.size());
    std::ranges::transform(words, nativeWords.begin(), ToUtf8);
    Process process = Process::Spawn(nativeWords);
    if (!process) return FailWithErrno();
    const int id = process.Id();
    if (out != nullptr) *out = {.process = std::move(process), .processId = id, .threadId = id};
    return 0;
}

int SysCloseProcess(SysProcessInfo* info) {
    if (info == nullptr) return FailWith(kErrorInvalidParameter);
    info->process = {};
    return 0;
}

int SysStopProcessId(int pid, int tid, int timeoutMs, int terminate, int /*exitCode*/) {
    const Process process = Process::Open(pid);
    if (tid != 0 && process.RequestStop()) process.WaitForEnd(Deadline::FromTimeout(timeoutMs));
    if (!process.IsRunning()) return 0;
    return terminate != 0 ? Terminate(process) : FailWith(kErrorTimeout);
}

int SysTerminateProcessId(int pid, int /*exitCode*/) {
    const Process process = Process::Open(pid);
    return process ? Terminate(process) : 0;
}

int SysInitClockCounter() {
    return 0;
}

std::uint32_t SysGetClockCounter() {
    return TickCount();
}

double SysStartTimer() {
    return std::chrono::duration<double, std::milli>{std::chrono::steady_clock::now().time_since_epoch()}.count();
}

double SysStopTimer(double start) {
    return std::abs(SysStartTimer() - start);
}

}  // namespace velmora
