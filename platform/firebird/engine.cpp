#include "platform/firebird/engine.h"

#include <dlfcn.h>
#include <ibase.h>
#include <link.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/firebird/client_call.h"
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

constexpr unsigned int kShutdownPatienceMs = 10'000;

std::vector<std::filesystem::path> EngineModuleFolders() {
    std::vector<std::filesystem::path> folders;
    for (const char* name : {"plugins", "intl"}) {
        std::error_code failed;
        std::filesystem::path folder = std::filesystem::canonical(EngineRootFolder() / name, failed);
        if (!failed) folders.push_back(std::move(folder));
    }
    return folders;
}

int CollectModule(dl_phdr_info* info, std::size_t /*size*/, void* names) {
    if (info->dlpi_name != nullptr && info->dlpi_name[0] != '\0') {
        static_cast<std::vector<std::string>*>(names)->emplace_back(info->dlpi_name);
    }
    return 0;
}

// The modules of the process that lie in the engine's own folders, and the collation library that they load.
struct EngineModules {
    std::vector<std::string> names;
    bool engineLoaded = false;  // one of the engine's own, which attachments to servers alone do not load
};

EngineModules FindEngineModules() {
    std::vector<std::string> loaded;
    dl_iterate_phdr(CollectModule, &loaded);  // no loading inside: the iteration holds the loader's lock
    const std::vector<std::filesystem::path> folders = EngineModuleFolders();
    EngineModules modules;
    for (std::string& name : loaded) {
        std::error_code failed;
        const std::filesystem::path file = std::filesystem::canonical(name, failed);
        if (failed) continue;
        const bool own = std::ranges::find(folders, file.parent_path()) != folders.end();
        if (!own && !file.filename().native().starts_with("libicu")) continue;
        modules.engineLoaded |= own;
        modules.names.push_back(std::move(name));
    }
    return modules;
}

// The engine ends an attachment that another one ended in a thread of its own, which its shutdown does not wait for:
// on a busy machine that thread can still be running when the shutdown unloads the engine's modules, and then it
// crashes the process in code that is no longer there. Kept loaded, they stay in place until the process ends: its
// providers, plugins and character sets, and the collation library. Only once the engine is being ended: the client
// library unloads an engine that has been idle for a while and loads it afresh for the next attachment, and a module
// kept in place then would come back with the state its unloading left, refusing every attachment as shut down.
void KeepEngineModulesLoaded() {
    for (const std::string& name : FindEngineModules().names) {
        if (void* module = dlopen(name.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE)) dlclose(module);
    }
}

std::atomic<bool> engineEnded{false};

void ShutDownEngineAtExit() {
    if (!engineEnded.load()) ShutDownEngine();
}

int CountModulesUnloaded(dl_phdr_info* info, std::size_t /*size*/, void* count) {
    *static_cast<unsigned long long*>(count) = info->dlpi_subs;
    return 1;
}

// How many modules the process has unloaded so far.
unsigned long long ModulesUnloaded() {
    unsigned long long count = 0;
    dl_iterate_phdr(CountModulesUnloaded, &count);
    return count;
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

// Without the engine in the process there is nothing to end but attachments to servers, and their shutdown would hold
// the exit up for 50 ms. The engine's modules register their own handlers at exit when they are loaded, which may be
// at a later attachment than the first, and again when the client library loads afresh an engine that it unloaded
// while idle: the handler that ends the engine is registered after them, once more after modules went away, to run
// before them. It ends the engine only once.
void EndEngineAtExit() {
    static std::mutex mutex;
    static std::optional<unsigned long long> registeredAfter;  // the count of unloaded modules then
    const std::scoped_lock lock{mutex};
    const unsigned long long unloaded = ModulesUnloaded();
    if (registeredAfter == unloaded || !FindEngineModules().engineLoaded) return;
    std::atexit(ShutDownEngineAtExit);
    registeredAfter = unloaded;
}

void ShutDownEngine() {
    KeepEngineModulesLoaded();
    fb_shutdown(kShutdownPatienceMs, fb_shutrsn_app_stopped);
    engineEnded.store(true);
}

}  // namespace velmora
