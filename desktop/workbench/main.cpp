// workbench: the engineers' program. The executable itself has no windows: it runs the unattended backup of its
// command line, or works out the start-up values and loads its windows from a library.
#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "desktop/workbench/jobs/command_line_backup.h"
#include "desktop/workbench/startup_values.h"
#include "platform/os/cp1251.h"
#include "platform/os/folders.h"

namespace {

// The windows' library, loaded only when a window is to be shown; null after the reason went into `reason`.
void* LoadWindows(std::string& reason) {
    const std::filesystem::path library = velmora::InstallationFolder() / "lib" / velmora::kWorkbenchWindowsLibrary;
    // Qt leaves threads and handlers behind, so the library stays mapped.
    void* const module = dlopen(library.c_str(), RTLD_NOW | RTLD_NODELETE);
    if (module == nullptr) {
        const char* const error = dlerror();
        reason = error != nullptr ? error : library.string();
    }
    return module;
}

bool DisplayNamed() {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
        const char* const value = std::getenv(name);
        if (value != nullptr && *value != '\0') return true;
    }
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace velmora;
    // A backup run with a display shows its pages; without one, or without the windows, it runs as well.
    const BackupWindow window = [argc, argv](const CommandLineBackup& options, int stopFd) -> std::optional<bool> {
        std::string reason;
        void* const module = DisplayNamed() ? LoadWindows(reason) : nullptr;
        auto* const run =
            module != nullptr ? reinterpret_cast<RunBackupWindow*>(dlsym(module, kBackupWindowEntry)) : nullptr;
        const int result = run != nullptr ? run(argc, argv, &options, stopFd) : kNoBackupWindow;
        if (result == kNoBackupWindow) return std::nullopt;
        return result == kBackupWindowDone;
    };
    if (const std::optional<int> exitCode = RunCommandLineBackup(argc, argv, window)) return *exitCode;
    const WorkbenchStartupValues values = MakeStartupValues();
    SetStartupValues(values);

    std::string reason;
    void* const module = LoadWindows(reason);
    auto* const run =
        module != nullptr ? reinterpret_cast<RunWorkbenchWindows*>(dlsym(module, kWorkbenchWindowsEntry)) : nullptr;
    if (run == nullptr) {
        if (module != nullptr) {
            const char* const error = dlerror();
            reason = error != nullptr ? error : kWorkbenchWindowsEntry;
        }
        const std::string text =
            "Не удается запустить приложение из-за следующей ошибки:\r\r"_cp + FromUtf8(reason) +
            ".\r\rВозможно, программа установлена некорректно или повреждена. Переустановите Велмора-САУ с помощью "
            "программы установки и попытайтесь снова."_cp;
        std::fprintf(stderr, "workbench: %s\n", ToUtf8(text).c_str());
        return 1;
    }
    return run(argc, argv, &values);
}
