#include "core/records/segment_header.h"
#include "runtime/plcvm/lib/tests/test_machine.h"

namespace velmora::test {
namespace {

using Std = VmStdBlockId;

constexpr bool F = false;
constexpr bool T = true;

// One call of a block, `after` milliseconds later than the one before.
struct Step {
    double after;
    Values inputs;
    Values outputs;
};

// Calls an instance as compiled code does, on a segment of its own. Time is moved by hand, so that it is exact.
void ExpectSteps(VmCallType library, std::int32_t id, const Values& variables, const std::vector<Step>& steps) {
    const auto inputs = static_cast<std::uint8_t>(steps[0].inputs.size());
    const auto outputs = static_cast<std::uint8_t>(steps[0].outputs.size());
    ImageBuilder builder;
    const int segment = builder.AddSegment();
    for (int i = 0; i < inputs + outputs; ++i) builder.Variable(0.0);
    for (const Value& variable : variables) builder.Add({}, CellOf(variable));
    builder.Enter(segment);
    builder.Call(VmCallClass::Segment, library, id, {ImageBuilder::kFirstVariable, inputs, outputs});
    builder.Emit(Op::Jmp, Const(-1));  // ends the run at once
    const TestMachine machine{builder};
    SegmentHeader header{.cycleStamp = 5000};
    VmSetSegmentHeader(*machine, &header);

    const std::span<VmCell> cells = VmGetSegmentCells(*machine, segment).subspan(ImageBuilder::kFirstVariable);
    for (const Step& step : steps) {
        SCOPED_TRACE(testing::Message{} << "block " << id << ", step " << &step - steps.data());
        header.cycleStamp += step.after;
        for (VmCell& cell : cells) {
            if (cell.TimerRunning()) cell.Set(cell.Get<double>() + step.after);
        }
        for (int i = 0; i < inputs; ++i) cells[i] = CellOf(step.inputs[i]);
        ASSERT_EQ(machine.Run(), 3);
        for (int i = 0; i < outputs; ++i) ExpectCell(cells[inputs + i], step.outputs[i]);
    }
}

void ExpectSteps(Std block, const Values& variables, const std::vector<Step>& steps) {
    ExpectSteps(VmCallType::Standard, Underlying(block), variables, steps);
}

TEST(Blocks, BistablesDifferInWhichInputWins) {
    ExpectSteps(Std::Sr, {}, {{0, {F, F}, {F}}, {0, {T, T}, {T}}, {0, {F, F}, {T}}, {0, {F, T}, {F}}});
    ExpectSteps(Std::Rs, {}, {{0, {T, F}, {T}}, {0, {F, F}, {T}}, {0, {T, T}, {F}}, {0, {F, F}, {F}}});
}

TEST(Blocks, TriggersFireForOneCall) {
    ExpectSteps(Std::RTrig, {F}, {{0, {F}, {F}}, {0, {T}, {T}}, {0, {T}, {F}}, {0, {F}, {F}}, {0, {T}, {T}}});
    ExpectSteps(Std::FTrig, {T}, {{0, {F}, {T}}, {0, {F}, {F}}, {0, {T}, {F}}, {0, {F}, {T}}});
}

template <class N>
void ExpectCounters(Std up, Std down, Std both) {
    const N minusOne = -1, zero = 0, one = 1, two = 2;
    ExpectSteps(up, {two, F},
                {{0, {T, F, two}, {F, one}},
                 {0, {T, F, two}, {F, one}},
                 {0, {F, F, two}, {F, one}},
                 {0, {T, F, two}, {T, two}},
                 {0, {F, F, two}, {T, two}},
                 {0, {T, F, two}, {T, two}},
                 {0, {F, T, two}, {F, zero}}});
    ExpectSteps(down, {minusOne, F},
                {{0, {T, F, two}, {T, minusOne}},
                 {0, {F, F, two}, {T, minusOne}},
                 {0, {T, F, two}, {T, minusOne}},
                 {0, {F, T, two}, {F, two}},
                 {0, {T, F, two}, {F, one}}});
    ExpectSteps(both, {two, minusOne, F, F},
                {{0, {T, T, F, F, one}, {F, T, zero}},
                 {0, {F, F, F, T, one}, {T, F, one}},
                 {0, {T, F, F, F, one}, {T, F, two}},
                 {0, {T, T, F, F, one}, {T, F, one}},
                 {0, {F, F, T, T, one}, {F, T, zero}}});
}

TEST(Blocks, CountersCountEdgesWithinTheirBounds) {
    ExpectCounters<I>(Std::CtuInt, Std::CtdInt, Std::CtudInt);
    ExpectCounters<int>(Std::CtuDint, Std::CtdDint, Std::CtudDint);
}

TEST(Blocks, APulseRunsItsFullLengthAndIsNotRetriggered) {
    ExpectSteps(Std::Tp, {0.0, 0.0, F},
                {{40, {T, 100.0}, {T, 0.0}},
                 {40, {F, 100.0}, {T, 40.0}},
                 {40, {T, 100.0}, {T, 80.0}},
                 {40, {T, 100.0}, {F, 120.0}},
                 {40, {T, 100.0}, {F, 120.0}},
                 {40, {F, 100.0}, {F, 0.0}},
                 {40, {T, 100.0}, {T, 0.0}}});
}

TEST(Blocks, AnOnDelayStartsOverWhenItsInputDrops) {
    ExpectSteps(Std::Ton, {0.0, 0.0, F},
                {{50, {T, 100.0}, {F, 0.0}},
                 {50, {T, 100.0}, {F, 50.0}},
                 {50, {F, 100.0}, {F, 0.0}},
                 {50, {T, 100.0}, {F, 0.0}},
                 {100, {T, 100.0}, {T, 100.0}},
                 {50, {T, 100.0}, {T, 100.0}},
                 {50, {F, 0.0}, {F, 0.0}},
                 {50, {T, 0.0}, {T, 0.0}}});
}

TEST(Blocks, AnOffDelayStaysOffUntilItsInputHasBeenOn) {
    ExpectSteps(Std::Tof, {0.0, 0.0, T},
                {{60, {F, 100.0}, {F, 0.0}},
                 {60, {F, 100.0}, {F, 0.0}},
                 {60, {T, 100.0}, {T, 0.0}},
                 {60, {F, 100.0}, {T, 0.0}},
                 {60, {F, 100.0}, {T, 60.0}},
                 {60, {F, 100.0}, {F, 120.0}},
                 {60, {F, 100.0}, {F, 120.0}},
                 {60, {T, 100.0}, {T, 0.0}}});
}

TEST(Blocks, PidWorksOnceACycle) {
    const auto inputs = [](double measured, double kp = 2) { return Values{measured, 10.0, kp, 0.5, 0.25}; };
    ExpectSteps(VmCallType::Host, Underlying(VmHostFunctionId::Pid), {0.0, 0.0, 0.0},
                {{500, inputs(6), {1, 0.0}},
                 {500, inputs(8), {0, 4 + 0.5 - 1}},
                 {0, inputs(8), {3, 0.0}},
                 {500, inputs(8, -1), {2, 0.0}},
                 {500, inputs(8), {0, 4 + 1.5}}});
}

TEST(Blocks, Pid2KeepsItsLimitsAndLeavesManualModeWithoutABump) {
    struct Setting {
        double measured = 8, setPoint = 10, max = 100, x0 = 50;
        bool reverse = false, manual = false, onMeasured = false;
    };
    const auto inputs = [](Setting s) {
        return Values{s.measured, s.setPoint, 2.0, 1.0, 4.0, 0.0, s.max, s.reverse, s.manual, s.x0, s.onMeasured};
    };
    ExpectSteps(VmCallType::Host, Underlying(VmHostFunctionId::Pid2), {0.0, 0.0, 0.0, 0.0, F},
                {{1000, inputs({.x0 = 150}), {1, 150.0}},
                 {1000, inputs({}), {0, 100.0}},
                 {1000, inputs({.reverse = true}), {0, -4 + 98.0}},
                 {0, inputs({}), {3, 50.0}},
                 {1000, inputs({.max = -1}), {2, 50.0}},
                 {1000, inputs({.x0 = 30, .manual = true}), {0, 30.0}},
                 {1000, inputs({.x0 = 30}), {1, 30.0}},
                 {1000, inputs({.setPoint = 12}), {0, 8 + 34 + 8.0}},
                 {1000, inputs({.measured = 9, .setPoint = 109, .max = 0, .onMeasured = true}), {0, 200 + 134 - 4.0}}});
}

TEST(Blocks, PidRefusesASegmentWithACellTooMany) {
    ImageBuilder builder;
    builder.Enter(builder.AddSegment());
    for (int i = 0; i < 11; ++i) builder.Variable(0.0);
    builder.Call(VmCallClass::Segment, VmCallType::Host, Underlying(VmHostFunctionId::Pid),
                 {ImageBuilder::kFirstVariable, 5, 2});
    const TestMachine machine{builder};
    machine.Run();
    EXPECT_EQ(machine.LastError(), Error::CallFailed);
}

}  // namespace
}  // namespace velmora::test
