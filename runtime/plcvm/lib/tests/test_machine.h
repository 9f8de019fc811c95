// What the library's tests share: an image loaded into a machine, typed values for tables, and one-call programs.
#pragma once

#include <gmock/gmock.h>

#include <functional>
#include <limits>
#include <variant>
#include <vector>

#include "runtime/plcvm/lib/machine/machine.h"
#include "runtime/plcvm/testing/image_builder.h"

namespace velmora::test {

using Op = VmOpcode;
using Error = VmErrorCode;
using I = std::int16_t;

inline constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
inline constexpr double kInfinity = std::numeric_limits<double>::infinity();
inline constexpr std::int32_t kMinDint = std::numeric_limits<std::int32_t>::min();
inline constexpr std::int32_t kMaxDint = std::numeric_limits<std::int32_t>::max();

using Value = std::variant<bool, std::int16_t, std::int32_t, float, double>;
using Values = std::vector<Value>;

VmCell CellOf(const Value& value);

// Reads the cell as the expected value's type. Reals may differ in their last bits, and NaN equals NaN.
void ExpectCell(const VmCell& cell, const Value& expected);

class TestMachine {
public:
    explicit TestMachine(const ImageBuilder& builder);

    BoundMachine& operator*() const { return *machine_; }
    VmMachine& Registers() const { return VmGetRegisters(*machine_); }
    VmStateBlock& State() const { return VmGetState(*machine_); }
    Error LastError() const { return VmGetLastError(*machine_); }
    VmStopReason StopReason() const { return State().stopReason; }

    // `segment` tells which one a local operand means.
    VmCell& Cell(const Operand& variable, int segment = 0) const {
        return VmGetSegmentCells(*machine_, segment)[variable.Address().index];
    }

    // From the beginning; gives the number of commands.
    int Run() const;

    // Lets the next LOAD_POINTS find that this much more time has passed.
    void LetTimePass(std::uint32_t milliseconds) const { Registers().timerCounter -= milliseconds; }

private:
    std::vector<std::byte> image_;
    BoundMachinePtr machine_;
};

struct CallOutcome {
    std::vector<VmCell> outputs;
    VmStateBlock state;
};

using Binder = std::function<void(BoundMachine&)>;

// Runs a program that calls one function of the standard or the host library on the param stack.
CallOutcome CallFunction(std::int32_t id, const Values& inputs, std::size_t outputs, const Binder& bind = {});

struct FunctionCase {
    std::variant<VmStdFunctionId, VmHostFunctionId> id;
    Values inputs;
    Values outputs;
    Error error = Error::None;
};

void ExpectCalls(const std::vector<FunctionCase>& cases, const Binder& bind = {});

}  // namespace velmora::test
