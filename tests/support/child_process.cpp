#include "tests/support/child_process.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/ptrace.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <utility>

#include "platform/os/files.h"
#include "tests/support/group_guard.h"
#include "tests/support/must.h"

namespace velmora {
namespace {

// A file, not a pipe: the child never blocks on output that the test does not read.
Descriptor NewCapture() {
    Descriptor capture = Must(Descriptor{::memfd_create("output", MFD_CLOEXEC)}, "memfd_create");
    ::fcntl(capture.Fd(), F_SETFL, O_APPEND);
    return capture;
}

std::string Captured(const Descriptor& capture) {
    return *Must(ReadWholeFile("/proc/self/fd/" + std::to_string(capture.Fd())), "read a child's output");
}

// An exception must not unwind into the copy of the test that forked us.
[[noreturn]] void RunAndExit(const std::function<int()>& body) noexcept {
    const int exitCode = body();
    std::fflush(nullptr);
    ::_exit(exitCode);
}

}  // namespace

int ProgramOfHome(std::string_view program, const std::filesystem::path& home) {
    const std::string wanted = "VELMORA_HOME=" + home.string();
    for (const auto& entry : std::filesystem::directory_iterator{"/proc"}) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::error_code error;
        if (std::filesystem::read_symlink(entry.path() / "exe", error).filename() != program) continue;
        std::ifstream environment{entry.path() / "environ"};
        for (std::string variable; std::getline(environment, variable, '\0');) {
            if (variable == wanted) return std::stoi(name);
        }
    }
    return 0;
}

HeldThread::HeldThread(int id) : id_{id} {
    seized_ = ::ptrace(PTRACE_SEIZE, id_, nullptr, nullptr) == 0;
    refused_ = !seized_ && (errno == EPERM || errno == ENOSYS);
    held_ = seized_ && ::ptrace(PTRACE_INTERRUPT, id_, nullptr, nullptr) == 0 && ::waitpid(id_, nullptr, __WALL) == id_;
}

void HeldThread::Release() {
    if (std::exchange(seized_, false)) ::ptrace(PTRACE_DETACH, id_, nullptr, nullptr);
    held_ = false;
}

HeldProcess::HeldProcess(int id) : process_{Process::Open(id)} {
    stopSent_ = process_ && process_.Signal(SIGSTOP);
    if (!stopSent_) return;
    const std::filesystem::path threads = "/proc/" + std::to_string(id) + "/task";
    // A process that has ended takes the signal as well, and its threads show it as ended, not stopped.
    const auto stoppedOrEnded = [&] {
        if (!process_.IsRunning()) return true;
        std::error_code error;
        for (const auto& thread : std::filesystem::directory_iterator{threads, error}) {
            // The state follows the name, which is in parentheses and may itself hold any of them.
            const std::string stat = ReadWholeFile(thread.path() / "stat").value_or("");
            const std::size_t name = stat.rfind(')');
            const char state = name != std::string::npos && name + 2 < stat.size() ? stat[name + 2] : '?';
            if (std::string_view{"TtZX"}.find(state) == std::string_view::npos) return false;
        }
        return !error;
    };
    held_ = WaitUntil(stoppedOrEnded) && process_.IsRunning();
}

bool HeldProcess::Continue() {
    held_ = false;
    return std::exchange(stopSent_, false) && process_.Signal(SIGCONT) && process_.IsRunning();
}

ChildProcess::ChildProcess() : output_{NewCapture()}, errors_{NewCapture()} {}

ChildProcess::ChildProcess(const std::vector<std::string>& words, const ChildOptions& options) : ChildProcess{} {
    const Descriptor input = OpenInput();
    const SpawnOptions spawn{
        .workingFolder = options.workingFolder,
        .environment = options.environment,
        .input = input.Fd(),
        .output = output_.Fd(),
        .errors = errors_.Fd(),
        .ownSession = true,
    };
    process_ = Must(Process::Spawn(words, spawn), "start " + words.at(0));
    GuardGroup(Id());
}

ChildProcess ChildProcess::Fork(const std::function<int()>& body) {
    ChildProcess child;
    const Descriptor input = child.OpenInput();
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    Must(pid >= 0, "fork");
    if (pid == 0) {
        ::setsid();
        child.CloseInput();
        ::dup2(input.Fd(), STDIN_FILENO);
        ::dup2(child.output_.Fd(), STDOUT_FILENO);
        ::dup2(child.errors_.Fd(), STDERR_FILENO);
        RunAndExit(body);
    }
    child.process_ = Must(Process::Open(pid), "watch a child");
    GuardGroup(pid);
    return child;
}

ChildProcess::~ChildProcess() {
    if (!process_) return;
    // The child is not reaped yet, so its ID cannot have passed to another group.
    ::killpg(Id(), SIGKILL);
    Kill();
    ::waitpid(Id(), nullptr, WNOHANG);
    ReleaseGroup(Id());
}

// Keeps the writing end and returns the child's.
Descriptor ChildProcess::OpenInput() {
    int ends[2] = {};
    Must(::pipe2(ends, O_CLOEXEC) == 0, "pipe");
    ::fcntl(ends[1], F_SETFL, O_NONBLOCK);
    input_ = Stream{Descriptor{ends[1]}};
    return Descriptor{ends[0]};
}

std::string ChildProcess::Output() const {
    return Captured(output_);
}

std::string ChildProcess::Errors() const {
    return Captured(errors_);
}

bool ChildProcess::WaitForOutput(std::string_view text, Deadline deadline) const {
    const auto seen = [&] {
        return Output().find(text) != std::string::npos || Errors().find(text) != std::string::npos;
    };
    return WaitUntil([&] { return seen() || !IsRunning(); }, deadline) && seen();
}

void ChildProcess::WriteInput(std::string_view text) const {
    input_.WriteAll(std::as_bytes(std::span{text}), {.deadline = kPatience});
}

int ChildProcess::Wait(Deadline deadline) const {
    process_.WaitForEnd(deadline);
    return process_.ExitCode().value_or(kStillRunning);
}

int ChildProcess::Stop() const {
    process_.RequestStop();
    return Wait();
}

int ChildProcess::Kill() const {
    process_.Kill();
    return Wait();
}

ProgramResult RunProgram(const std::vector<std::string>& words, std::string_view input, const ChildOptions& options) {
    ChildProcess child{words, options};
    child.WriteInput(input);
    child.CloseInput();
    return {.exitCode = child.Wait(), .output = child.Output(), .errors = child.Errors()};
}

}  // namespace velmora
