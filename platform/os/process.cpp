#include "platform/os/process.h"

#include <pthread.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <thread>

#include "platform/os/files.h"
#include "platform/os/folders.h"
#include "platform/os/system_call.h"

namespace velmora {
namespace {

// What the child is given between its birth and its program.
class SpawnPlan {
public:
    explicit SpawnPlan(const SpawnOptions& options) {
        PlanFiles(options);
        PlanSignals(options.ownSession);
    }
    SpawnPlan(const SpawnPlan&) = delete;
    SpawnPlan& operator=(const SpawnPlan&) = delete;
    ~SpawnPlan() {
        ::posix_spawn_file_actions_destroy(&files_);
        ::posix_spawnattr_destroy(&attributes_);
    }

    // The child's ID, or -1.
    int Start(const std::string& program, const std::vector<char*>& words, const std::vector<char*>& variables) const {
        pid_t pid = 0;
        const int error = ::posix_spawnp(&pid, program.c_str(), &files_, &attributes_, words.data(), variables.data());
        return error == 0 ? pid : FailBecause(error, -1);
    }

private:
    void PlanFiles(const SpawnOptions& options) {
        ::posix_spawn_file_actions_init(&files_);
        Redirect(options.input, STDIN_FILENO);
        Redirect(options.output, STDOUT_FILENO);
        Redirect(options.errors, STDERR_FILENO);
        // Libraries open descriptors too, and not all of them ask for close-on-exec.
        ::posix_spawn_file_actions_addclosefrom_np(&files_, STDERR_FILENO + 1);
        if (!options.workingFolder.empty()) {
            ::posix_spawn_file_actions_addchdir_np(&files_, options.workingFolder.c_str());
        }
    }

    void Redirect(int fd, int stream) {
        if (fd != kNoDescriptor) ::posix_spawn_file_actions_adddup2(&files_, fd, stream);
    }

    void PlanSignals(bool ownSession) {
        ::posix_spawnattr_init(&attributes_);
        sigset_t signals;
        ::sigemptyset(&signals);
        ::posix_spawnattr_setsigmask(&attributes_, &signals);
        ::sigfillset(&signals);
        ::posix_spawnattr_setsigdefault(&attributes_, &signals);
        const int flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | (ownSession ? POSIX_SPAWN_SETSID : 0);
        ::posix_spawnattr_setflags(&attributes_, static_cast<short>(flags));
    }

    posix_spawn_file_actions_t files_{};
    posix_spawnattr_t attributes_{};
};

std::vector<char*> NullTerminated(const std::vector<std::string>& texts) {
    std::vector<char*> pointers;
    for (const std::string& text : texts) pointers.push_back(const_cast<char*>(text.c_str()));
    pointers.push_back(nullptr);
    return pointers;
}

std::string_view VariableName(std::string_view assignment) {
    return assignment.substr(0, assignment.find('='));
}

std::vector<std::string> EnvironmentWith(const std::vector<std::string>& overrides) {
    std::vector<std::string> variables = overrides;
    for (char** inherited = environ; *inherited != nullptr; ++inherited) {
        const bool overridden = std::ranges::count(overrides, VariableName(*inherited), VariableName) > 0;
        if (!overridden) variables.emplace_back(*inherited);
    }
    return variables;
}

// Our own programs come first: the system has others named log, uptime and watchdog.
std::string LocateProgram(const std::string& name) {
    if (name.find('/') != std::string::npos) return name;
    const std::filesystem::path installed = ProgramsFolder() / name;
    std::error_code error;
    return std::filesystem::is_regular_file(installed, error) ? installed.string() : name;
}

// Nothing while the child runs, and for a process that is not our child.
std::optional<siginfo_t> WaitForChild(int pidfd, int options) {
    siginfo_t end{};
    const int result =
        Uninterrupted([&] { return ::waitid(P_PIDFD, static_cast<id_t>(pidfd), &end, WEXITED | options); });
    if (result != 0 || end.si_pid == 0) return std::nullopt;
    return end;
}

void ReapWhenEnded(Descriptor child) {
    if (WaitForChild(child.Fd(), WNOHANG)) return;
    try {
        std::thread{[child = std::move(child)] { WaitForChild(child.Fd(), 0); }}.detach();
    } catch (const std::system_error&) {
        // Out of threads: the child will stay a zombie until we end, which harms nobody.
    }
}

int Niceness(ThreadPriority priority) {
    switch (priority) {
        case ThreadPriority::Lowest: return 10;
        case ThreadPriority::BelowNormal: return 5;
        case ThreadPriority::Normal: return 0;
        case ThreadPriority::AboveNormal: return -5;
        case ThreadPriority::Highest: return -10;
        case ThreadPriority::TimeCritical: return -20;
    }
    return 0;
}

}  // namespace

std::vector<std::string> SplitCommandLine(std::string_view line) {
    constexpr std::string_view kWhiteSpace = " \t\n\v\f\r";
    std::vector<std::string> words;
    bool inWord = false;
    bool quoted = false;
    for (const char character : line) {
        if (!quoted && kWhiteSpace.find(character) != std::string_view::npos) {
            inWord = false;
            continue;
        }
        if (!std::exchange(inWord, true)) words.emplace_back();
        if (character == '"') {
            quoted = !quoted;
        } else {
            words.back() += character;
        }
    }
    return words;
}

Process Process::Spawn(const std::vector<std::string>& words, const SpawnOptions& options) {
    if (words.empty()) return FailBecause<Process>(EINVAL);
    const std::vector<std::string> variables = EnvironmentWith(options.environment);
    const int pid = SpawnPlan{options}.Start(LocateProgram(words[0]), NullTerminated(words), NullTerminated(variables));
    if (pid < 0) return {};

    Process child = Open(pid);
    if (!child) {
        // A child that we cannot watch must not run on behind a reported failure.
        const ErrnoKeeper keeper;
        ::kill(pid, SIGKILL);
        Uninterrupted([&] { return ::waitpid(pid, nullptr, 0); });
        return {};
    }
    child.spawned_ = true;
    return child;
}

Process Process::Open(int pid) {
    if (pid < 1) return FailBecause<Process>(ESRCH);
    Process process;
    process.id_ = pid;
    process.descriptor_ = Descriptor{static_cast<int>(::syscall(SYS_pidfd_open, pid, 0))};
    return process;
}

Process& Process::operator=(Process other) noexcept {
    std::swap(id_, other.id_);
    std::swap(descriptor_, other.descriptor_);
    std::swap(spawned_, other.spawned_);
    return *this;
}

Process::~Process() {
    const ErrnoKeeper keeper;
    if (descriptor_ && spawned_) ReapWhenEnded(std::move(descriptor_));
}

bool Process::IsRunning() const {
    return !WaitForEnd(kNoWait);
}

bool Process::WaitForEnd(Deadline deadline) const {
    return !descriptor_ || WaitFor(Fd(), {.deadline = deadline}) == IoStatus::Ok;
}

std::optional<int> Process::ExitCode() const {
    const std::optional<siginfo_t> end = WaitForChild(Fd(), WNOHANG | WNOWAIT);
    if (!end) return std::nullopt;
    return end->si_code == CLD_EXITED ? end->si_status : kSignalExitBase + end->si_status;
}

bool Process::Signal(int signal) const {
    return ::syscall(SYS_pidfd_send_signal, Fd(), signal, nullptr, 0) == 0;
}

bool Process::RequestStop() const {
    return Signal(SIGTERM);
}

bool Process::Kill() const {
    return Signal(SIGKILL);
}

bool ProcessIsAlive(int pid) {
    const Process process = Process::Open(pid);
    if (process) return process.IsRunning();
    // Running out of descriptors must not make a live process look dead.
    const bool starved = errno == EMFILE || errno == ENFILE || errno == ENOMEM;
    return starved && (::kill(pid, 0) == 0 || errno == EPERM);
}

bool ThreadIsAlive(int tid) {
    if (tid < 1) return false;
    const std::string status = ReadWholeFile("/proc/" + std::to_string(tid) + "/stat").value_or("");
    // The state follows the program's name, which is in brackets and may hold brackets itself.
    const std::size_t nameEnd = status.rfind(") ");
    if (nameEnd == std::string::npos) return false;
    const char state = status[nameEnd + 2];
    return state != 'Z' && state != 'X';
}

// The C library no longer keeps it, and the task signals ask for it in every turn of the work cycle.
int CurrentProcessId() {
    static std::atomic<int> known{0};
    int pid = known.load(std::memory_order_relaxed);
    if (pid != 0) return pid;
    static const int forgetsInChild = ::pthread_atfork(nullptr, nullptr, [] { known.store(0); });
    static_cast<void>(forgetsInChild);
    pid = ::getpid();
    known.store(pid, std::memory_order_relaxed);
    return pid;
}

int CurrentThreadId() {
    return ::gettid();
}

bool SetThreadPriority(ThreadPriority priority) {
    return ::setpriority(PRIO_PROCESS, static_cast<id_t>(CurrentThreadId()), Niceness(priority)) == 0;
}

bool OpenInDesktop(const std::string& target) {
    // The opener would take a leading dash for an option.
    const std::string argument = target.starts_with('-') ? "./" + target : target;
    return static_cast<bool>(Process::Spawn({"xdg-open", argument}, {.ownSession = true}));
}

}  // namespace velmora
