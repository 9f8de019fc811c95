#include "runtime/plcvm/lib/tests/test_machine.h"

#include <cmath>
#include <stdexcept>

#include "core/log/log.h"

namespace velmora::test {
namespace {

// The library logs every step until its host chooses a level.
const int earlierLogLevel = LogSetLevel(kLogFatal);

}  // namespace

VmCell CellOf(const Value& value) {
    return std::visit([](auto typed) { return VmCell::Of(typed); }, value);
}

void ExpectCell(const VmCell& cell, const Value& expected) {
    if (const auto* real = std::get_if<float>(&expected)) {
        EXPECT_THAT(cell.Get<float>(), testing::NanSensitiveFloatEq(*real));
    } else if (const auto* lreal = std::get_if<double>(&expected)) {
        EXPECT_THAT(cell.Get<double>(), testing::NanSensitiveDoubleEq(*lreal));
    } else {
        std::visit([&]<class T>(T typed) { EXPECT_EQ(cell.Get<T>(), typed); }, expected);
    }
}

TestMachine::TestMachine(const ImageBuilder& builder) : image_{builder.Build()} {
    if (VmInitMachine(image_, machine_) != 0) throw std::logic_error{"the image was refused"};
    VmInitTimers(*machine_);
}

int TestMachine::Run() const {
    VmResetMachine(*machine_);
    return VmRunProgram(*machine_);
}

CallOutcome CallFunction(std::int32_t id, const Values& inputs, std::size_t outputs, const Binder& bind) {
    const bool host = id >= Underlying(VmHostFunctionId::SetProcessMode);
    ImageBuilder builder;
    for (const Value& input : inputs) builder.Emit(Op::PushConst, {VmOperandKind::Immediate, CellOf(input)});
    builder.Call(VmCallClass::Stack, host ? VmCallType::Host : VmCallType::Standard, id,
                 {.inputs = static_cast<std::uint8_t>(inputs.size()), .outputs = static_cast<std::uint8_t>(outputs)});
    builder.Emit(Op::Ret);

    const TestMachine machine{builder};
    if (bind) bind(*machine);
    machine.Run();
    const std::span<VmCell> results = VmGetParamStack(*machine).first(outputs);
    return {{results.begin(), results.end()}, machine.State()};
}

void ExpectCalls(const std::vector<FunctionCase>& cases, const Binder& bind) {
    for (const FunctionCase& row : cases) {
        const std::int32_t id = std::visit([](auto typed) { return Underlying(typed); }, row.id);
        SCOPED_TRACE(testing::Message{} << "row " << &row - cases.data() << ", function " << id);
        const CallOutcome outcome = CallFunction(id, row.inputs, row.outputs.size(), bind);
        EXPECT_EQ(Error{outcome.state.lastError}, row.error);
        for (std::size_t i = 0; i < row.outputs.size(); ++i) ExpectCell(outcome.outputs[i], row.outputs[i]);
    }
}

}  // namespace velmora::test
