// workbench: the engineers' program. The executable itself has no windows: it runs the unattended backup of its
// command line, or works out the start-up values and loads its windows from a library.
#include <dlfcn.h>

#include <cstdio>
#include <optional>
#include <string>

#include "desktop/workbench/jobs/command_line_backup.h"
#include "desktop/workbench/startup_values.h"
#include "platform/os/cp1251.h"
#include "platform/os/folders.h"

int main(int argc, char** argv) {
    using namespace velmora;
    if (const std::optional<int> exitCode = RunCommandLineBackup(argc, argv)) return *exitCode;
    const WorkbenchStartupValues values = MakeStartupValues();
    SetStartupValues(values);

    const std::filesystem::path library = InstallationFolder() / "lib" / kWorkbenchWindowsLibrary;
    // Qt leaves threads and handlers behind, so the library stays mapped.
    void* const module = dlopen(library.c_str(), RTLD_NOW | RTLD_NODELETE);
    auto* const run =
        module != nullptr ? reinterpret_cast<RunWorkbenchWindows*>(dlsym(module, kWorkbenchWindowsEntry)) : nullptr;
    if (run == nullptr) {
        const char* const reason = dlerror();
        const std::string text =
            "Не удается запустить приложение из-за следующей ошибки:\r\r"_cp +
            FromUtf8(reason != nullptr ? reason : library.c_str()) +
            ".\r\rВозможно, программа установлена некорректно или повреждена. Переустановите Велмора-САУ с помощью "
            "программы установки и попытайтесь снова."_cp;
        std::fprintf(stderr, "workbench: %s\n", ToUtf8(text).c_str());
        return 1;
    }
    return run(argc, argv, &values);
}
