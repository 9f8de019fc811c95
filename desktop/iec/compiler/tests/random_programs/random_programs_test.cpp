#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "desktop/iec/compiler/tests/random_programs/generator.h"
#include "desktop/iec/compiler/tests/random_programs/source_text.h"
#include "desktop/iec/compiler/tests/random_programs/walker.h"
#include "tests/support/iec/program_builder.h"
#include "tests/support/iec/running_program.h"

namespace velmora::test::random_programs {
namespace {

constexpr unsigned kQuickSample = 100;
constexpr int kCycles = 3;

unsigned Setting(const char* name, unsigned otherwise) {
    const char* const text = std::getenv(name);
    return text != nullptr ? std::stoul(text) : otherwise;
}

double ValueOf(const VmCell& cell, Type type) {
    switch (type) {
        case Type::Bool: return cell.Get<bool>();
        case Type::Int: return cell.Get<std::int16_t>();
        case Type::Dint:
        case Type::Color: return cell.Get<std::int32_t>();
        case Type::Real: return cell.Get<float>();
        default: return cell.Get<double>();
    }
}

// A variable that nothing reads need not be in the image.
testing::AssertionResult Agrees(const RunningProgram& machine, const Variable& variable,
                                const std::vector<double>& expected) {
    if (!machine.Has(variable.name)) {
        return testing::AssertionResult{!variable.CanWritePoint()} << variable.name << " was removed";
    }
    const std::span cells =
        variable.rank > 0 ? machine.Elements(variable.name) : std::span{&machine.Cell(variable.name), 1};
    for (std::size_t index = 0; index < expected.size(); ++index) {
        const double actual = ValueOf(cells[index], variable.type);
        if (actual == expected[index] || (std::isnan(actual) && std::isnan(expected[index]))) continue;
        return testing::AssertionFailure()
               << variable.name << '[' << index << "] is " << actual << ", not " << expected[index];
    }
    return testing::AssertionSuccess();
}

testing::AssertionResult RunsAsItsTreeDoes(const Program& program, TCompilerParams params) try {
    ProgramBuilder builder;
    builder.Program().CompilerParams = params;
    Declare(program, builder);
    RunningProgram machine{builder.Compile()};
    Frame globals{program.Main()};
    for (int cycle = 1; cycle <= kCycles; ++cycle) {
        machine.Run();
        RunCycle(program, globals);
        for (const Variable& variable : program.Main().variables) {
            testing::AssertionResult result = Agrees(machine, variable, globals.values.at(&variable));
            if (!result) return result << " after cycle " << cycle;
        }
    }
    return testing::AssertionSuccess();
} catch (const std::exception& error) {
    return testing::AssertionFailure() << error.what();
}

void CheckSample(TCompilerParams params) {
    const unsigned first = Setting("VELMORA_RANDOM_SEED", 1);
    for (unsigned seed = first; seed < first + Setting("VELMORA_RANDOM_PROGRAMS", kQuickSample); ++seed) {
        const Program program = GenerateProgram(seed);
        EXPECT_TRUE(RunsAsItsTreeDoes(program, params)) << "seed " << seed << Listing(program);
    }
}

TEST(RandomPrograms, ComputeWhatTheirTreesDoWithoutFolding) {
    CheckSample(kWithoutFolding);
}

TEST(RandomPrograms, ComputeWhatTheirTreesDoWithTheDefaultOptions) {
    CheckSample(kDefaultCompilerParams);
}

TEST(RandomPrograms, ComputeWhatTheirTreesDoWithEveryOptimization) {
    CheckSample(kAllOptimizations);
}

}  // namespace
}  // namespace velmora::test::random_programs
