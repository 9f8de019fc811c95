// A child process of a test, with its output captured and its input in the test's hands.
// It is killed with the object, together with whatever it has started in its process group, and so it is when the
// test is killed (group_guard.h). One that cannot start throws.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/os/io/stream.h"
#include "platform/os/process.h"
#include "tests/support/wait_until.h"

namespace velmora {

struct ChildOptions {
    std::filesystem::path workingFolder{};
    std::vector<std::string> environment{};  // "NAME=value"
};

// A program that runs with this home (its VELMORA_HOME), such as a server started on demand; 0 while none does.
int ProgramOfHome(std::string_view program, const std::filesystem::path& home);

// Holds another process stopped until Continue, and at the latest when the object goes, so that a failed assertion
// leaves nothing stopped behind it. It is held once every thread has stopped: until then one of them may go on for a
// while after the signal, such as one that reads a request and answers it, which a loaded machine makes likely.
class HeldProcess {
public:
    explicit HeldProcess(int id);
    ~HeldProcess() { (void)Continue(); }
    HeldProcess(const HeldProcess&) = delete;
    HeldProcess& operator=(const HeldProcess&) = delete;

    explicit operator bool() const { return held_; }
    // False when it was not held, or has ended meanwhile.
    [[nodiscard]] bool Continue();

private:
    Process process_;
    bool stopSent_ = false;
    bool held_ = false;
};

// Stops one thread of another process, as a hang of that thread would, while its other threads go on; until Release.
class HeldThread {
public:
    explicit HeldThread(int id);
    ~HeldThread() { Release(); }
    HeldThread(const HeldThread&) = delete;
    HeldThread& operator=(const HeldThread&) = delete;

    explicit operator bool() const { return held_; }
    // The system lets no process trace another here (a ptrace scope, a container's filter): a test that needs to hold
    // a thread cannot be made on this machine.
    bool Refused() const { return refused_; }
    void Release();

private:
    int id_;
    bool seized_ = false;
    bool held_ = false;
    bool refused_ = false;
};

class ChildProcess {
public:
    static constexpr int kStillRunning = -1;

    // A bare program name is looked for among the built programs, then on PATH.
    explicit ChildProcess(const std::vector<std::string>& words, const ChildOptions& options = {});

    // Runs `body` in a copy of this process, and exits with its result. The copy has only the calling thread, and it
    // holds whatever named objects and descriptors the test holds at this moment.
    static ChildProcess Fork(const std::function<int()>& body);

    ChildProcess(ChildProcess&&) noexcept = default;
    ~ChildProcess();

    int Id() const { return process_.Id(); }
    bool IsRunning() const { return process_.IsRunning(); }

    // Everything written so far.
    std::string Output() const;
    std::string Errors() const;
    [[nodiscard]] bool WaitForOutput(std::string_view text, Deadline deadline = kPatience) const;  // on either stream

    void WriteInput(std::string_view text) const;
    void CloseInput() { input_.Close(); }

    void Signal(int signal) const { process_.Signal(signal); }

    // These give the exit code, kSignalExitBase plus the signal that ended it, or kStillRunning.
    int Wait(Deadline deadline = kPatience) const;
    int Stop() const;  // SIGTERM
    int Kill() const;  // SIGKILL

private:
    ChildProcess();
    Descriptor OpenInput();

    Stream input_;
    Descriptor output_;
    Descriptor errors_;
    Process process_;
};

struct ProgramResult {
    int exitCode = ChildProcess::kStillRunning;
    std::string output;
    std::string errors;
};

// Runs a program to its end.
ProgramResult RunProgram(const std::vector<std::string>& words, std::string_view input = {},
                         const ChildOptions& options = {});

}  // namespace velmora
