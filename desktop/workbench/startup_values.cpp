#include "desktop/workbench/startup_values.h"

#include <system_error>

#include "core/install/folders.h"
#include "platform/os/folders.h"
#include "platform/remote/activation.h"
#include "server/interfaces/constants.h"

namespace velmora {
namespace {

WorkbenchStartupValues& Values() {
    static WorkbenchStartupValues values;
    return values;
}

std::filesystem::path Canonical(const std::filesystem::path& path) {
    std::error_code error;
    std::filesystem::path full = std::filesystem::weakly_canonical(path, error);
    return error ? path : full;
}

}  // namespace

WorkbenchStartupValues MakeStartupValues() {
    WorkbenchStartupValues values;
    values.workbenchExe = Canonical(RunningProgram());
    const std::optional<ClassFile> server = FindClassFile(kAppServerClassId);
    values.projectServerExe = server && !server->program.empty() ? Canonical(server->program) : values.workbenchExe;
    values.projectServerIni = VelGetSpecialDir(SpecialDir::CommonEtc) / "projecthub.ini";
    values.installationDir = VelGetSpecialDir(SpecialDir::Install);
    std::error_code error;
    values.localServerInstalled = std::filesystem::exists(values.installationDir / "bin" / "projecthubsvc", error);
    values.runtimeInstalled = std::filesystem::exists(values.installationDir / "bin" / "velmora", error);
    values.workbenchIni = VelGetSpecialDir(SpecialDir::Etc) / "workbench.ini";
    values.workbenchSettingsDir = VelGetSpecialDir(SpecialDir::LocalSettingsData) / "workbench";
    values.workbenchTempDir = VelGetSpecialDir(SpecialDir::Temp);
    std::filesystem::create_directories(values.workbenchSettingsDir, error);
    std::filesystem::create_directories(values.workbenchTempDir, error);
    return values;
}

void SetStartupValues(const WorkbenchStartupValues& values) {
    Values() = values;
}

const WorkbenchStartupValues& StartupValues() {
    return Values();
}

}  // namespace velmora
