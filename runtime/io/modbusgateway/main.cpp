// modbusgateway: lets Modbus TCP clients reach the RTU units on one serial port. It runs by itself, once a machine.
#include <cstdlib>

#include "core/errors/errors.h"
#include "core/files/files.h"
#include "core/install/folders.h"
#include "core/shm/app_instance.h"
#include "platform/os/stop_signals.h"
#include "platform/os/wait.h"
#include "runtime/io/modbusgateway/gateway.h"
#include "runtime/tasks/frame/error_box.h"

namespace velmora {
namespace {

constexpr std::string_view kName = "modbusgateway";
constexpr std::string_view kVersion = "4.0.27.1";
constexpr int kWholeMachine = 0;

// False when the gateway could not start.
bool Serve(const std::filesystem::path& settingsFile) {
    const std::optional<modbus::GatewaySettings> settings = modbus::GwReadConfig(settingsFile);
    if (!settings) {
        LogPrintf(kLogFatal, "Gateway initialization error. Error code %d. %s.\n", _wingeterrno(), LastErrorText());
        return false;
    }
    LogInstallExceptionFilter();
    const int stopSignal = WatchStopSignals();
    if (AppInitInstance(kWholeMachine, kName) != 1) return false;

    LogSetLevel(settings->logLevel);
    modbus::Gateway gateway;
    if (!gateway.GwOpenLines(*settings)) return false;
    LogSetDevice2(LogDeviceType::None);

    if (WaitAny({stopSignal}, kForever) == kWaitFailed) {
        SetErrorFromErrno();
        LogPrintf(kLogFatal, "Unexpected main() loop error. Error code %d. %s\n", _wingeterrno(), LastErrorText());
    }
    return true;
}

}  // namespace
}  // namespace velmora

int main() {
    using namespace velmora;
    const std::filesystem::path folder = VelGetSpecialDir(SpecialDir::CommonData) / kName;
    SysMakeDirectory(folder);
    LogInit(kLogRuntime, LogFormat::TimeAndText);
    LogSetDevice(LogDeviceType::File, (folder / "modbusgateway.log").string());
    LogSetDevice2(LogDeviceType::TextCallback, StandardErrorBox(kName));

    LogPrintf(kLogStart, "Task %s started, version %s\n", kName, kVersion);
    const bool started = Serve(folder / "modbusgateway.conf");
    LogPrintf(kLogStart, "Task %s stopped%s\n", kName, started ? "" : " by fatal error");
    AppDoneInstance();
    LogDone();
    return started ? EXIT_SUCCESS : EXIT_FAILURE;
}
