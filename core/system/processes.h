// The runtime's view of the machine: names, memory, starting and stopping processes, ticks and the stopwatch.
// Texts are CP1251. Unless said otherwise a failure gives -1 and sets the error code.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/os/process.h"

namespace velmora {

VELMORA_API std::string SysGetCompName();
VELMORA_API std::string SysGetUserName();

// Physical memory and swap together, in KiB.
VELMORA_API std::int64_t SysGetTotalMemSize();
VELMORA_API std::int64_t SysGetFreeMemSize();

// 1 when it exists and has not ended, else 0.
VELMORA_API int SysCheckPid(int pid);
VELMORA_API int SysCheckTid(int tid);

struct SysProcessInfo {
    Process process;
    std::int32_t processId = 0;
    std::int32_t threadId = 0;  // of the main thread
};

// Without `out` the process is left to itself.
VELMORA_API int SysCreateProcess(std::string_view commandLine, SysProcessInfo* out);
VELMORA_API int SysCreateProcess(const std::vector<std::string>& words, SysProcessInfo* out);
VELMORA_API int SysCloseProcess(SysProcessInfo* info);

// With a thread ID, asks the process to stop and waits for it (a negative time-out without limit). One that still
// runs is killed if `terminate` is set, and is a time-out if not. A killed process cannot be given an exit code.
VELMORA_API int SysStopProcessId(int pid, int tid, int timeoutMs, int terminate, int exitCode);
VELMORA_API int SysTerminateProcessId(int pid, int exitCode);

VELMORA_API int SysInitClockCounter();
VELMORA_API std::uint32_t SysGetClockCounter();

// The stopwatch, in milliseconds.
VELMORA_API double SysStartTimer();
VELMORA_API double SysStopTimer(double start);

}  // namespace velmora
