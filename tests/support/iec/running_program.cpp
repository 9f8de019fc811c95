#include "tests/support/iec/running_program.h"

#include <stdexcept>

#include "core/log/log.h"
#include "platform/base/format.h"

namespace velmora::test {
namespace {

// The block of names opens with the number of segments and that of the first one's variables.
constexpr std::size_t kNamesHeadSize = 2 * sizeof(std::uint32_t);
constexpr std::size_t kNameRecordSize = 39;

}  // namespace

RunningProgram::RunningProgram(Bytes image) : image_{std::move(image)} {
    LogSetLevel(kLogError);  // the machine logs every step until its host chooses a level
    const bool sound = VmInitHeader(image_) == 0 && VmInitMachine(image_, machine_) == 0 &&
                       VmVerifyCode(*machine_) == 0 && VmVerifyVars(*machine_) == 0 && VmVerifyArrays(*machine_) == 0;
    if (!sound) throw std::runtime_error{"the virtual machine refuses the image"};
    VmInitTimers(*machine_);
    ReadGlobalNames();
}

void RunningProgram::Run() {
    VmResetMachine(*machine_);
    VmRunProgram(*machine_);
    if (VmGetState(*machine_).stopReason != VmStopReason::ProgramEnd) {
        throw std::runtime_error{Format("the program stopped with error %d", VmGetLastError(*machine_))};
    }
}

VmCell& RunningProgram::Cell(std::string_view name) const {
    const auto found = indexes_.find(name);
    if (found == indexes_.end()) throw std::invalid_argument{Format("the image has no variable %s", name)};
    return VmGetSegmentCells(*machine_, kVmGlobalSegment)[found->second];
}

std::span<VmCell> RunningProgram::Elements(std::string_view array) const {
    return VmGetArrayCells(*machine_, Get<VmAddress>(array).index);
}

void RunningProgram::ReadGlobalNames() {
    const std::size_t block = VmGetHeader(*machine_).debugVarsOffset;
    if (block == 0) throw std::invalid_argument{"the image has no names"};
    const std::string_view text{reinterpret_cast<const char*>(image_.data()), image_.size()};
    for (std::size_t index = 0; index < VmGetSegmentVars(*machine_, kVmGlobalSegment).size(); ++index) {
        const std::size_t record = block + kNamesHeadSize + index * kNameRecordSize;
        indexes_.emplace(text.substr(record + 1, static_cast<unsigned char>(text.at(record))), index);
    }
}

}  // namespace velmora::test
