// Loads arbitrary bytes as a program image, and runs whatever is accepted, verified or not: freely and in steps.

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "core/log/log.h"
#include "core/records/point.h"
#include "core/records/segment_header.h"
#include "runtime/plcvm/lib/image/disassembler.h"
#include "runtime/plcvm/lib/machine/machine.h"

namespace velmora {
namespace {

constexpr int kPoints = 8;
constexpr int kCommandLimit = 500;
constexpr int kSteps = 20;

// A fuzzed SET_SYSTEM_TIME must never reach the machine's clock, not even as root.
void GiveUpSettingTheClock() {
    __user_cap_header_struct header{.version = _LINUX_CAPABILITY_VERSION_3};
    __user_cap_data_struct capabilities[_LINUX_CAPABILITY_U32S_3]{};
    if (syscall(SYS_capget, &header, capabilities) != 0) std::abort();
    capabilities[CAP_TO_INDEX(CAP_SYS_TIME)].effective &= ~CAP_TO_MASK(CAP_SYS_TIME);
    if (syscall(SYS_capset, &header, capabilities) != 0) std::abort();
}

void Exercise(BoundMachine& machine) {
    std::vector<PointRecord> configs(kPoints);
    std::vector<PointRuntime> values(kPoints);
    for (int i = 1; i < kPoints; ++i) configs[i] = {.pointNo = i, .pointId = i, .daType = TBasicType{i}};
    SegmentHeader header;
    VmSetPointTables(machine, configs, values);
    VmSetSegmentHeader(machine, &header);

    VmInitHostTypes(machine);
    VmInitVarLinks(machine);
    VmInitTimers(machine);
    VmVerifyCode(machine);
    VmVerifyVars(machine);
    VmVerifyArrays(machine);
    for (int run = 0; run < 2; ++run) {
        header.cycleStamp += 100;
        VmResetMachine(machine);
        VmSetCommandLimit(machine, kCommandLimit);
        VmRunProgram(machine);
        VmUpdateVarLinks(machine);
    }
    VmResetMachine(machine);
    for (int step = 0; step < kSteps; ++step) VmRunProgram(machine, VmRunMode::SingleStep);
    for (const VmCommand& command : VmGetCode(machine)) VmCmdToStr(command);
}

}  // namespace
}  // namespace velmora

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace velmora;
    GiveUpSettingTheClock();
    LogSetLevel(kLogError);
    LogSetDevice(LogDeviceType::Inert);
    // The blob area keeps images only 4-aligned, so doubles in them are not 8-aligned.
    constexpr std::size_t kMisalignment = 4;
    std::vector<std::uint64_t> storage(size / sizeof(std::uint64_t) + 2);
    const std::span<std::byte> image{reinterpret_cast<std::byte*>(storage.data()) + kMisalignment, size};
    std::ranges::copy(std::as_bytes(std::span{data, size}), image.begin());
    BoundMachinePtr machine;
    if (VmInitMachine(image, machine) == 0) Exercise(*machine);
    return 0;
}
