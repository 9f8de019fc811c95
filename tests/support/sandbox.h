// Every test program runs in a sandbox: a temporary VELMORA_HOME inside new user and network namespaces with only
// loopback up. The shared main enters it, and when the program ends, however it ends, nothing of it is left.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace velmora {

// Call before any thread is started. A program started from inside a sandbox stays in that one.
void EnterSandbox();

// False where the machine refuses namespaces: test programs then run one at a time on the machine's own loopback.
bool SandboxIsIsolated();

// For tests that broadcast, need several hosts or try to set the clock.
#define SKIP_UNLESS_ISOLATED() \
    if (!::velmora::SandboxIsIsolated()) GTEST_SKIP() << "this machine refuses user and network namespaces"

// A fresh folder that is removed with the object.
class ScratchFolder {
public:
    ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    ~ScratchFolder();

    const std::filesystem::path& Path() const { return path_; }
    std::filesystem::path operator/(const std::filesystem::path& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

// Sets an environment variable, or unsets it, for a scope.
class ScopedVariable {
public:
    ScopedVariable(std::string name, const std::optional<std::string>& value);
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;
    ~ScopedVariable();

private:
    std::string name_;
    std::optional<std::string> previous_;
};

// Gives a scope an empty home, with no settings and no named objects. Tests run in one process share the sandbox's.
class ScopedHome {
public:
    ScopedHome();
    ~ScopedHome();

    const std::filesystem::path& Path() const { return folder_.Path(); }

private:
    ScratchFolder folder_;
    ScopedVariable variable_;
};

}  // namespace velmora
