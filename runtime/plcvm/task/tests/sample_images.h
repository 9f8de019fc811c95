// Small programs for the tests of the task. They name points by number: a point's ID is its number plus kIdBase.
#pragma once

#include "runtime/plcvm/testing/image_builder.h"
#include "tests/support/node/node_config.h"

namespace velmora::test {

using Image = std::vector<std::byte>;

constexpr int kIdBase = NodeConfig::kIdBase;

inline ImageBuilder& Finished(ImageBuilder& builder) {
    builder.Emit(VmOpcode::SavePoints, Const(kVmGlobalSegment));
    builder.Emit(VmOpcode::Ret);
    return builder;
}

// Writes point `from` plus one to point `to`.
inline Image Increment(int from, int to) {
    ImageBuilder builder;
    const Operand input = builder.Input(TBasicType::Dint, kIdBase + from);
    builder.Emit(VmOpcode::LoadPoints, Const(kVmGlobalSegment));
    builder.Emit(VmOpcode::AddDint, input, Const(1), builder.Output(TBasicType::Dint, kIdBase + to));
    return Finished(builder).Build();
}

// A run that finds point 3 set is counted and starts a timer. Every run shows the count on point 1, the timer on 2.
inline Image CounterAndTimer() {
    ImageBuilder builder;
    const Operand count = builder.Output(TBasicType::Dint, kIdBase + 1);
    const Operand elapsed = builder.Output(TBasicType::Lreal, kIdBase + 2);
    const Operand timer = builder.Timer();
    builder.Emit(VmOpcode::LoadPoints, Const(kVmGlobalSegment));
    builder.Emit(VmOpcode::IfNe, builder.Input(TBasicType::Bool, kIdBase + 3), Const(builder.Here() + 3));
    builder.Emit(VmOpcode::AddDint, count, Const(1), count);
    builder.Emit(VmOpcode::TimerStart, timer, {}, elapsed);
    builder.Emit(VmOpcode::TimerValue, timer, {}, elapsed);
    return Finished(builder).Build();
}

inline Image OneCommand(VmOpcode opcode, const Operand& src1 = {}, const Operand& src2 = {}, const Operand& dst = {}) {
    ImageBuilder builder;
    builder.Emit(opcode, src1, src2, dst);
    return Finished(builder).Build();
}

}  // namespace velmora::test
