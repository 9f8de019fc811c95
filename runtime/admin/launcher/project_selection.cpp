#include "runtime/admin/launcher/project_selection.h"

#include <dlfcn.h>

#include <memory>

#include "core/log/log.h"
#include "platform/os/cp1251.h"
#include "platform/os/folders.h"

namespace velmora {
namespace {

constexpr int kErrorLibraryNotFound = 126;
constexpr int kErrorEntryPointNotFound = 127;

using Library = std::unique_ptr<void, decltype([](void* library) { dlclose(library); })>;

void ReportLoadFailure(int code) {
    const char* const reason = dlerror();
    LogPrintf(kLogFatal, "Ошибка загрузки библиотеки %s. Код ошибки %d. %s.\n"_cp, kSelectionLibrary, code,
              FromUtf8(reason ? reason : ""));
}

template <class Function>
bool Bind(const Library& library, const char* name, Function*& function) {
    function = reinterpret_cast<Function*>(dlsym(library.get(), name));
    if (!function) ReportLoadFailure(kErrorEntryPointNotFound);
    return function != nullptr;
}

}  // namespace

std::optional<StartupProject> AskForProject() {
    // The window toolkit leaves handlers and threads behind, so its code stays mapped after the release.
    const std::filesystem::path path = InstallationFolder() / "lib" / kSelectionLibrary;
    const Library library{dlopen(path.c_str(), RTLD_NOW | RTLD_NODELETE)};
    if (!library) {
        ReportLoadFailure(kErrorLibraryNotFound);
        return std::nullopt;
    }

    decltype(&DllInitialize) initialize = nullptr;
    decltype(&DllFinalize) finalize = nullptr;
    decltype(&DllSetLogContext) setLogContext = nullptr;
    decltype(&SelectProject) select = nullptr;
    const bool bound = Bind(library, "DllInitialize", initialize) && Bind(library, "DllFinalize", finalize) &&
                       Bind(library, "DllSetLogContext", setLogContext) && Bind(library, "SelectProject", select);
    if (!bound) return std::nullopt;

    const Library program{dlopen(nullptr, RTLD_NOW)};
    initialize(program.get());
    setLogContext(LogGetContext());
    StartupProject project;
    const bool chosen = select(&project) > 0;
    finalize();
    return chosen ? std::optional{project} : std::nullopt;
}

}  // namespace velmora
