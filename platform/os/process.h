// Starting, watching and ending processes. No shell is ever involved, and a process is held by descriptor, so a
// signal cannot reach a stranger that has inherited its ID. Words are UTF-8, as the system wants them.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/os/wait.h"

namespace velmora {

// Words are separated by white space. A double quote switches quoting on and off and is removed; nothing escapes.
VELMORA_API std::vector<std::string> SplitCommandLine(std::string_view line);

struct SpawnOptions {
    std::filesystem::path workingFolder{};   // empty: ours
    std::vector<std::string> environment{};  // "NAME=value", set on top of ours
    int input = kNoDescriptor;               // the standard streams; ours when not given
    int output = kNoDescriptor;
    int errors = kNoDescriptor;
    bool ownSession = false;  // out of reach of our terminal's Ctrl-C and hang-up
};

// A process that a signal ended has this exit code plus the signal's number.
inline constexpr int kSignalExitBase = 128;

// Dropping the object leaves the process running; a child is reaped whenever it ends.
class VELMORA_API Process {
public:
    // A program named without a folder is looked for in ProgramsFolder, then on PATH. The child inherits only the
    // standard streams, and starts with no signal blocked or ignored. The result is empty on failure.
    static Process Spawn(const std::vector<std::string>& words, const SpawnOptions& options = {});
    static Process Open(int pid);

    Process() = default;
    Process(Process&& other) noexcept = default;
    Process& operator=(Process other) noexcept;
    ~Process();

    explicit operator bool() const { return static_cast<bool>(descriptor_); }
    int Id() const { return descriptor_ ? id_ : 0; }
    int Fd() const { return descriptor_.Fd(); }  // readable once the process has ended

    bool IsRunning() const;
    bool WaitForEnd(Deadline deadline) const;
    std::optional<int> ExitCode() const;  // of a child of ours that has ended

    bool Signal(int signal) const;
    bool RequestStop() const;
    bool Kill() const;

private:
    int id_ = 0;
    Descriptor descriptor_;
    bool spawned_ = false;
};

// A zombie counts as ended. IDs below 1 name nothing.
VELMORA_API bool ProcessIsAlive(int pid);
VELMORA_API bool ThreadIsAlive(int tid);

VELMORA_API int CurrentProcessId();
VELMORA_API int CurrentThreadId();

enum class ThreadPriority { Lowest, BelowNormal, Normal, AboveNormal, Highest, TimeCritical };

// For the calling thread, and best effort: raising it needs a privilege.
VELMORA_API bool SetThreadPriority(ThreadPriority priority);

// Shows a file, folder or URL in the user's preferred application.
VELMORA_API bool OpenInDesktop(const std::string& target);

}  // namespace velmora
