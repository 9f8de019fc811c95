// The virtual machine against Lua 5.4 on three algorithms, and the cost of loading and saving linked variables.
// Both sides compute a checksum, so that they are known to have done the same work.

#include <ctime>
#include <limits>
#include <sstream>
#include <stdexcept>

#include "bench/support/report.h"
#include "core/log/log.h"
#include "core/records/point.h"
#include "runtime/plcvm/lib/machine/machine.h"
#include "runtime/plcvm/testing/image_builder.h"
#include "tests/support/child_process.h"

namespace velmora::test {
namespace {

using namespace std::chrono_literals;
using bench::Seconds;
using Op = VmOpcode;

constexpr int kRuns = 9;
constexpr int kRounds = 2'000'000;
constexpr int kArrayLength = 1024;
constexpr int kLinkedVariables = 10'000;

// The first two variables of every program.
const Operand kChecksum = Global(ImageBuilder::kFirstVariable);
const Operand kRound = Global(ImageBuilder::kFirstVariable + 1);

void EndLoop(ImageBuilder& code, int body) {
    code.Emit(Op::AddDint, kRound, Const(1), kRound);
    code.Emit(Op::CmpDint, kRound, Const(kRounds));
    code.Emit(Op::JmpLe, Const(body));
    code.Emit(Op::Ret);
}

// A first-order filter on a sawtooth.
void Arithmetic(ImageBuilder& code) {
    const Operand tooth = code.Variable(0);
    const Operand term = code.Variable(0.0);
    const int body = code.Here();
    code.Emit(Op::ModDint, kRound, Const(100), tooth);
    code.Emit(Op::DintToLreal, tooth, {}, term);
    code.Emit(Op::MulLreal, term, Const(1.5), term);
    code.Emit(Op::AddLreal, term, Const(4.0), term);
    code.Emit(Op::MulLreal, kChecksum, Const(0.75), kChecksum);
    code.Emit(Op::AddLreal, kChecksum, term, kChecksum);
    EndLoop(code, body);
}

constexpr const char* kLuaArithmetic = "for i = 1, rounds do sum = sum * 0.75 + (i % 100 * 1.5 + 4.0) end";

// Accumulates in a ring buffer.
void Arrays(ImageBuilder& code) {
    const Operand ring = code.Array(TBasicType::Lreal, kArrayLength);
    const Operand index = code.Variable(0);
    const Operand element = code.Variable(0.0);
    const int body = code.Here();
    code.Emit(Op::AndDint, kRound, Const(kArrayLength - 1), index);
    code.Emit(Op::Aget, ring, index, element);
    code.Emit(Op::AddLreal, element, Const(1.0), element);
    code.Emit(Op::Aput, index, element, ring);
    code.Emit(Op::AddLreal, kChecksum, element, kChecksum);
    EndLoop(code, body);
}

constexpr const char* kLuaArrays = R"(
    local ring = {}
    for i = 1, 1024 do ring[i] = 0.0 end
    for i = 1, rounds do
        local index = (i & 1023) + 1
        local element = ring[index] + 1.0
        ring[index] = element
        sum = sum + element
    end)";

// An integrator block, called with its input and output on the param stack.
void BlockCalls(ImageBuilder& code) {
    const Operand output = code.Variable(0.0);
    const int instance = code.AddSegment();
    const Operand input = code.Variable(0.0);
    const Operand total = code.Variable(0.0);
    const int block = code.Here() + 1;
    const int body = block + 5;
    code.Emit(Op::Jmp, Const(body));
    code.Emit(Op::PopVars, input, Const(1));
    code.Emit(Op::MulLreal, input, Const(0.5), input);
    code.Emit(Op::AddLreal, total, input, total);
    code.Emit(Op::PushVars, total, Const(1));
    code.Emit(Op::Ret);

    code.Emit(Op::PushConst, Const(3.0));
    code.Enter(instance);
    code.Call(VmCallClass::Segment, VmCallType::Block, block);
    code.Emit(Op::PopVars, output, Const(1));
    code.Emit(Op::AddLreal, kChecksum, output, kChecksum);
    EndLoop(code, body);
}

constexpr const char* kLuaBlockCalls = R"(
    local function integrator(self, input)
        self.input = input * 0.5
        self.total = self.total + self.input
        return self.total
    end
    local instance = {input = 0.0, total = 0.0}
    for i = 1, rounds do sum = sum + integrator(instance, 3.0) end)";

struct Measurement {
    Seconds time;
    double checksum = 0;
    int commands = 0;
};

BoundMachinePtr Load(std::span<std::byte> image) {
    BoundMachinePtr machine;
    if (VmInitMachine(image, machine) != 0 || VmVerifyCode(*machine) != 0) throw std::logic_error{"bad image"};
    VmSetCommandLimit(*machine, std::numeric_limits<std::int32_t>::max());
    return machine;
}

int RunOnce(BoundMachine& machine) {
    VmResetMachine(machine);
    return VmRunProgram(machine);
}

// Both sides are timed in processor time, without their start-up.
Measurement MeasureMachine(const ImageBuilder& code) {
    std::vector<std::byte> image = code.Build();
    const BoundMachinePtr machine = Load(image);
    const std::clock_t start = std::clock();
    const int commands = RunOnce(*machine);
    const Seconds time{static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC};
    return {time, VmGetSegmentCells(*machine, kVmGlobalSegment)[kChecksum.Address().index].Get<double>(), commands};
}

Measurement MeasureLua(const char* algorithm) {
    const std::string script = StrPrintf(
        "local rounds, sum, start = %d, 0.0, os.clock()\n%s\nprint(os.clock() - start, string.format('%%.17g', sum))",
        kRounds, algorithm);
    double seconds = 0;
    double checksum = 0;
    std::istringstream{RunProgram({"lua5.4", "-e", script}).output} >> seconds >> checksum;
    return {Seconds{seconds}, checksum};
}

// The two take turns, so that a change of the computer's load falls on both.
void Compare(bench::Report& report, const std::string& name, void (*write)(ImageBuilder&), const char* lua) {
    ImageBuilder code;
    code.Variable(0.0);
    code.Variable(1);
    write(code);

    std::vector<Seconds> machineTimes;
    std::vector<Seconds> luaTimes;
    int commands = 0;
    for (int run = 0; run < kRuns; ++run) {
        const Measurement machine = MeasureMachine(code);
        const Measurement baseline = MeasureLua(lua);
        if (machine.checksum != baseline.checksum) throw std::logic_error{name + ": the checksums differ"};
        machineTimes.push_back(machine.time);
        luaTimes.push_back(baseline.time);
        commands = machine.commands;
    }
    const Seconds time = bench::Percentile(machineTimes, 0.5);
    report.AtMost(name + ", a command", time / commands, 2ns);
    report.Ratio(name, time, "lua5.4", bench::Percentile(luaTimes, 0.5), 1);
}

// Every variable is both loaded and saved.
Seconds MeasureLinks() {
    std::vector<PointRecord> configs(kLinkedVariables + 1);
    std::vector<PointRuntime> values(configs.size());
    ImageBuilder code;
    for (int point = 1; point <= kLinkedVariables; ++point) {
        const TBasicType type{1 + point % Underlying(TBasicType::Real)};
        configs[point] = {.pointNo = point, .pointId = point, .daType = type};
        code.Add(
            {.type = static_cast<std::uint16_t>(type),
             .classAndDirection = Underlying(TTypeClass::tcBasic) | VmVarDescriptor::kInput | VmVarDescriptor::kOutput,
             .pointField = POINT_FIELD_VALUE,
             .pointId = point},
            {});
    }
    code.Emit(Op::LoadPoints, Const(kVmGlobalSegment));
    code.Emit(Op::SavePoints, Const(kVmGlobalSegment));
    code.Emit(Op::Ret);

    std::vector<std::byte> image = code.Build();
    const BoundMachinePtr machine = Load(image);
    VmSetPointTables(*machine, configs, values);
    VmInitVarLinks(*machine);
    constexpr int kCycles = 201;
    return bench::MedianTime(kCycles, [&] { RunOnce(*machine); });
}

}  // namespace
}  // namespace velmora::test

int main() {
    using namespace velmora;
    using namespace velmora::test;
    LogSetLevel(kLogWarning);
    bench::Report report;
    Compare(report, "arithmetic", Arithmetic, kLuaArithmetic);
    Compare(report, "arrays", Arrays, kLuaArrays);
    Compare(report, "block calls", BlockCalls, kLuaBlockCalls);
    report.AtMost("load and save 10,000 linked variables", MeasureLinks(), 300us);
    return report.ExitCode();
}
