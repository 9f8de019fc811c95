#include "platform/firebird/engine.h"

#include <ibase.h>
#include <unistd.h>

#include <cstdlib>
#include <mutex>

#include "platform/os/folders.h"

namespace velmora {
namespace {

bool MakeWritableFolder(const std::filesystem::path& folder) {
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);
    return access(folder.c_str(), W_OK) == 0;
}

// A user who may not write to the machine's run folder shares the engine with their own processes only.
std::filesystem::path MakeLockFolder() {
    const std::filesystem::path shared = RunFolder() / "firebird";
    if (MakeWritableFolder(shared)) return shared;

    const std::filesystem::path own = UserDataFolder() / "firebird";
    MakeWritableFolder(own);
    return own;
}

int RefuseShutDownBySignal(const int reason, const int /*mask*/, void* /*arg*/) {
    constexpr int kAgree = 0;
    constexpr int kRefuse = 1;
    return reason == fb_shutrsn_signal ? kRefuse : kAgree;
}

}  // namespace

std::filesystem::path EngineRootFolder() {
    return InstallationFolder() / "lib" / "firebird";
}

std::filesystem::path EngineLockFolder() {
    static const std::filesystem::path folder = MakeLockFolder();
    return folder;
}

void PrepareEngine() {
    static std::once_flag once;
    std::call_once(once, [] {
        setenv("FIREBIRD", EngineRootFolder().c_str(), 1);
        setenv("FIREBIRD_LOCK", EngineLockFolder().c_str(), 1);
    });
}

void LeaveStopSignalsToProgram() {
    ISC_STATUS_ARRAY status{};
    fb_shutdown_callback(status, RefuseShutDownBySignal, fb_shut_confirmation, nullptr);
}

void ShutDownEngine() {
    constexpr unsigned int kPatienceMs = 10'000;
    fb_shutdown(kPatienceMs, fb_shutrsn_app_stopped);
}

}  // namespace velmora
