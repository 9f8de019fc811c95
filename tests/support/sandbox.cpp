#include "tests/support/sandbox.h"

#include <net/if.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <sstream>

#include "platform/os/files.h"
#include "platform/os/folders.h"
#include "platform/os/io/socket.h"
#include "platform/os/ipc/object_folder.h"
#include "platform/os/process.h"
#include "platform/os/stop_signals.h"
#include "tests/support/must.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;

constexpr char kSandboxVariable[] = "VELMORA_SANDBOX";
constexpr char kIsolated[] = "isolated";
constexpr char kShared[] = "shared";

std::optional<std::string> GetVariable(const std::string& name) {
    const char* value = std::getenv(name.c_str());
    return value != nullptr ? std::optional<std::string>{value} : std::nullopt;
}

void SetVariable(const std::string& name, const std::optional<std::string>& value) {
    if (value) {
        ::setenv(name.c_str(), value->c_str(), 1);
    } else {
        ::unsetenv(name.c_str());
    }
}

void RemoveFolder(const fs::path& folder) {
    std::error_code ignored;
    fs::remove_all(folder, ignored);
}

bool WriteKernelFile(const char* path, const std::string& text) {
    const Descriptor file = OpenFile(path, FileAccess::Update);
    return file && WriteToFile(file.Fd(), text);
}

bool RaiseLoopback() {
    const DatagramSocket socket = DatagramSocket::Bind();
    ifreq request{};
    std::string_view{"lo"}.copy(request.ifr_name, IFNAMSIZ - 1);
    request.ifr_flags = IFF_UP;
    return ::ioctl(socket.Fd(), SIOCSIFFLAGS, &request) == 0;
}

// We are root inside, so that tests can take the standard ports and lay out networks, and ourselves outside.
bool EnterNamespaces() {
    const std::string userMap = "0 " + std::to_string(::geteuid()) + " 1";
    const std::string groupMap = "0 " + std::to_string(::getegid()) + " 1";
    return ::unshare(CLONE_NEWUSER | CLONE_NEWNET) == 0 && WriteKernelFile("/proc/self/setgroups", "deny") &&
           WriteKernelFile("/proc/self/uid_map", userMap) && WriteKernelFile("/proc/self/gid_map", groupMap) &&
           RaiseLoopback();
}

// Tried in a child first, because there is no way back from half-entered namespaces. The child comes from the bare
// system call: the thread sanitizer gives a forked child a thread of its own, and a process of two threads may not
// enter a user namespace.
bool NamespacesAreAllowed() {
    const auto scout = static_cast<pid_t>(::syscall(SYS_clone, SIGCHLD, nullptr, nullptr, nullptr, nullptr));
    if (scout == 0) ::_exit(EnterNamespaces() ? EXIT_SUCCESS : EXIT_FAILURE);
    int status = 0;
    return scout > 0 && ::waitpid(scout, &status, 0) == scout && status == 0;
}

// Best effort: the named objects of every home of the test then vanish with it.
void MountOwnSharedMemory() {
    if (::unshare(CLONE_NEWNS) == 0) ::mount("tmpfs", "/dev/shm", "tmpfs", MS_NOSUID | MS_NODEV, nullptr);
}

void WaitForTurnOnLoopback() {
    const fs::path path = "/tmp/velmora-tests-" + std::to_string(::geteuid()) + ".lock";
    static const Descriptor turn = OpenLockedFile(path, FileAccess::Keep, FileLock::Exclusive, kForever);
}

bool IsBeingDebugged() {
    const std::string status = ReadWholeFile("/proc/self/status").value_or("");
    return status.find("TracerPid:\t0\n") == std::string::npos;
}

// Orphans come to us as their parents die, so this goes on until no child is left.
void KillDescendants() {
    const std::string listPath = "/proc/self/task/" + std::to_string(::getpid()) + "/children";
    while (true) {
        std::istringstream children{ReadWholeFile(listPath).value_or("")};
        int killed = 0;
        for (int pid = 0; children >> pid; ++killed) Process::Open(pid).Kill();
        if (killed == 0) return;
        ::wait(nullptr);
    }
}

// Returns in a child, which runs the tests. The parent stays to clear up after it, even after a crash or time-out.
void ContinueUnderSupervisor(const fs::path& home) {
    ::prctl(PR_SET_CHILD_SUBREAPER, 1);
    const pid_t pid = ::fork();
    Must(pid >= 0, "fork");
    if (pid == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        return;
    }

    const Process tests = Process::Open(pid);
    WaitAny({tests.Fd(), WatchStopSignals()}, kForever);
    const int exitCode = tests.ExitCode().value_or(kSignalExitBase + SIGTERM);
    if (exitCode > kSignalExitBase) std::fprintf(stderr, "The tests ended by signal %d.\n", exitCode - kSignalExitBase);
    KillDescendants();
    RemoveFolder(ObjectFolder());
    RemoveFolder(home);
    ::_exit(exitCode);
}

}  // namespace

void EnterSandbox() {
    if (GetVariable(kSandboxVariable)) return;

    const bool isolated = NamespacesAreAllowed();
    if (isolated) {
        Must(EnterNamespaces(), "enter namespaces");
        MountOwnSharedMemory();
    } else {
        WaitForTurnOnLoopback();
    }
    SetVariable(kSandboxVariable, isolated ? kIsolated : kShared);

    const fs::path home = *Must(CreateUniqueFolder(fs::temp_directory_path(), "velmora-test-"), "create a home");
    SetVariable(kHomeVariable, home);
    if (!IsBeingDebugged()) ContinueUnderSupervisor(home);
}

bool SandboxIsIsolated() {
    return GetVariable(kSandboxVariable) == kIsolated;
}

ScratchFolder::ScratchFolder() : path_{*Must(CreateUniqueFolder(TemporaryFolder(), ""), "create a scratch folder")} {}

ScratchFolder::~ScratchFolder() {
    RemoveFolder(path_);
}

ScopedVariable::ScopedVariable(std::string name, const std::optional<std::string>& value)
    : name_{std::move(name)}, previous_{GetVariable(name_)} {
    SetVariable(name_, value);
}

ScopedVariable::~ScopedVariable() {
    SetVariable(name_, previous_);
}

ScopedHome::ScopedHome() : variable_{kHomeVariable, folder_.Path()} {}

ScopedHome::~ScopedHome() {
    RemoveFolder(ObjectFolder());
}

}  // namespace velmora
