// The expected figures come from a separate, literal transcription of the methods' formulas.

#include <cmath>

#include "runtime/plcvm/lib/functions/libraries.h"
#include "runtime/plcvm/lib/tests/test_machine.h"

namespace velmora::test {
namespace {

using Host = VmHostFunctionId;

constexpr double kTolerance = 1e-9;
constexpr std::size_t kExtendedOutputs = 19;
enum { kComputed, kOutsideMethod, kInvalid };

struct Result {
    int code;
    std::vector<double> values;
};

Result Compute(Host id, const Values& inputs, std::size_t outputs) {
    const CallOutcome outcome = CallFunction(Underlying(id), inputs, outputs);
    EXPECT_EQ(Error{outcome.state.lastError}, Error::None);
    Result result{outcome.outputs[0].Get<int>(), {}};
    for (std::size_t i = 1; i < outputs; ++i) {
        const VmCell& cell = outcome.outputs[i];
        result.values.push_back(i == kExtendedOutputs - 1 ? cell.Get<int>() : cell.Get<double>());
    }
    return result;
}

auto Near(double expected) {
    return testing::DoubleNear(expected, std::abs(expected) * kTolerance);
}

Values StreamWith(double drop, const Values& meter) {
    Values inputs{280.0, 1.2, 0.68, 0.01, 0.002, 0.97, drop};
    inputs.insert(inputs.end(), meter.begin(), meter.end());
    return inputs;
}

Result Stolz(Host id, double drop, double pipe, double roughness, double bore, double years) {
    return Compute(id, StreamWith(drop, {pipe, 1.2e-5, roughness, bore, 1.6e-5, 0.04, years}), 6);
}

Values IsoInputs(int device, double drop, double pipe, double roughness, double bore, int maxPasses = 0) {
    return StreamWith(
        drop, {pipe, 11.1, 7.7, -3.4, false, roughness, device, bore, 16.2, 6.5, 0.0, 0.04, true, 1.0, maxPasses});
}

TEST(Gas, Compressibility) {
    struct Case {
        Host id;
        Values gas;
        double factor;  // 0 for invalid input
    };
    const Case cases[] = {
        {Host::GasKNx19, {270.0, 2.001, 0.6799, 0.008858, 0.000668}, 0.9520626824918783},
        {Host::GasKNx19, {290.0, 2.5, 0.56, 0.02, 0.03}, 0.972087752965158},
        {Host::GasKNx19, {250.0, 2.5, 0.9, 0.02, 0.03}, 0},
        {Host::GasKNx19, {290.0001, 2.0, 0.68, 0.01, 0.0}, 0},
        {Host::GasKGerg91, {330.0, 7.503, 0.6799, 0.008858, 0.000668}, 0.9243921355826628},
        {Host::GasKGerg91, {250.0, 2.5, 0.9, 0.02, 0.03}, 0.8559184910381281},
        {Host::GasKGerg91, {280.0, 2.0, 0.68, 0.5, 0.5}, 0},
        {Host::GasKGerg91, {280.0, kNaN, 0.68, 0.01, 0.0}, 0},
    };
    for (const Case& row : cases) {
        const Result result = Compute(row.id, row.gas, 2);
        EXPECT_EQ(result.code, row.factor != 0 ? kComputed : kInvalid) << &row - cases;
        EXPECT_THAT(result.values[0], Near(row.factor));
    }
}

TEST(Gas, FlowByTheOlderOrificeEquation) {
    struct Case {
        Result result;
        int code;
        double standardFlow;
    };
    const Case cases[] = {
        {Stolz(Host::GasFlowrateDa, 0.02, 200, 0.01, 100, 2), kComputed, 15231.230545275019},
        {Stolz(Host::GasFlowrateDf, 0.002, 100, 0.2, 60, 0), kComputed, 1829.339274565733},
        {Stolz(Host::GasFlowrateDt, 0.02, 300, 0.5, 200, 2), kComputed, 68016.68337663978},
        {Stolz(Host::GasFlowrateDa, 1e-7, 100, 0.01, 50, 0), kOutsideMethod, 9.345220365560591},
        {Stolz(Host::GasFlowrateDa, 0, 100, 0.2, 60, 0), kOutsideMethod, 0},
    };
    for (const Case& row : cases) {
        EXPECT_EQ(row.result.code, row.code);
        EXPECT_THAT(row.result.values, testing::ElementsAre(Near(8.692279433), Near(10.64801317), Near(1.3093548994),
                                                            Near(row.standardFlow), Near(row.standardFlow * 0.68)));
    }
    const Result tooWide = Stolz(Host::GasFlowrateDa, 0.02, 200, 0.01, 160, 2);
    EXPECT_EQ(tooWide.code, kInvalid);
    EXPECT_THAT(tooWide.values, testing::Each(0.0));
}

TEST(Gas, FlowThroughEveryDeviceInSmoothAndRoughPipes) {
    struct Case {
        Values inputs;
        int code;
        double standardFlow;
    };
    const Case cases[] = {
        {IsoInputs(1, 0.02, 200, 0.01, 100), kComputed, 15232.297982154463},
        {IsoInputs(1, 0.02, 200, 0.01, 100, 1), kComputed, 15241.30836201462},
        {IsoInputs(1, 0.1, 400, 0.3, 240), kComputed, 200823.49785880346},
        {IsoInputs(1, 2e-5, 100, 0.5, 60), kComputed, 186.85400655672998},
        {IsoInputs(1, 2e-7, 100, 0.5, 60), kOutsideMethod, 19.61311858298338},
        {IsoInputs(3, 0.1, 400, 0.0001, 280), kComputed, 289741.97267038625},
        {IsoInputs(3, 0.25, 1000, 0.00001, 600), kComputed, 1888957.401916379},
        {IsoInputs(4, 0.02, 200, 0.1, 110), kComputed, 29943.052512453127},
        {IsoInputs(5, 0.02, 200, 0.1, 110), kOutsideMethod, 30585.57743388821},
        {IsoInputs(6, 0.002, 200, 0.01, 110), kComputed, 9557.263743838277},
        {IsoInputs(6, 0.1, 200, 0.01, 110), kOutsideMethod, 63955.0544730758},
        {IsoInputs(7, 0.02, 200, 0.01, 100), kInvalid, 0},
        {IsoInputs(1, 0.31, 200, 0.01, 100), kInvalid, 0},
    };
    for (const Case& row : cases) {
        const Result result = Compute(Host::GasFlowrate, row.inputs, 4);
        EXPECT_EQ(result.code, row.code) << &row - cases;
        EXPECT_THAT(result.values[0], Near(row.standardFlow));
    }
}

TEST(Gas, TheExtendedFlowShowsItsWorking) {
    const double expected[] = {669.61118504,  52.383912567, 455.33560583,  8.692279433,  10.64801317,  1.3093548994,
                               11.152585463,  59.99120061,  16.244525,     35.992309842, 0.5999598187, 1.0718447838,
                               0.60936129965, 1.0102801127, 0.99949102221, 1.0108704199, 252105.95093, 3};
    const Result result = Compute(Host::GasFlowrateExt, IsoInputs(2, 0.002, 60, 0.1, 36), kExtendedOutputs);
    EXPECT_EQ(result.code, kComputed);
    for (std::size_t i = 0; i < std::size(expected); ++i) EXPECT_THAT(result.values[i], Near(expected[i])) << i;
}

TEST(Gas, NoPressureDropMeansNoFlow) {
    constexpr int kExpansibility = 14;
    for (int device = 1; device <= 6; ++device) {
        const Result result = Compute(Host::GasFlowrateExt, IsoInputs(device, 0, 200, 0.1, 110), kExtendedOutputs);
        EXPECT_EQ(result.code, kOutsideMethod);
        EXPECT_EQ(result.values[0], 0);
        EXPECT_EQ(result.values[kExpansibility], 1);
        EXPECT_THAT(result.values, testing::Each(testing::Truly([](double value) { return std::isfinite(value); })));
    }
}

// Each pass of the iteration counts as 16 commands against the limit of the run: three passes behind 22 pushes fit
// into a limit of 71 with the return, and not into 69.
TEST(Gas, TheFlowIterationCountsAgainstTheCommandLimit) {
    const Values inputs = IsoInputs(2, 0.002, 60, 0.1, 36);
    const auto run = [&](std::int32_t limit) {
        return CallFunction(Underlying(Host::GasFlowrate), inputs, 4,
                            [limit](BoundMachine& machine) { VmSetCommandLimit(machine, limit); })
            .state;
    };
    EXPECT_EQ(Error{run(71).lastError}, Error::None);
    const VmStateBlock stopped = run(69);
    EXPECT_EQ(Error{stopped.lastError}, Error::CommandLimit);
    EXPECT_EQ(+stopped.errorAddress, 22);
}

TEST(Gas, TheExportedFunctionsNeedNoMachineAndCheckTheirCounts) {
    VmCell cells[] = {
        VmCell::Of(270.0), VmCell::Of(2.001), VmCell::Of(0.6799), VmCell::Of(0.008858), VmCell::Of(0.000668), {}, {}};
    EXPECT_EQ(GasK_GERG91(true, 0, cells, 0, 5, 2, nullptr), VmCallResult::Done);
    EXPECT_NEAR(cells[6].Get<double>(), 0.9521, 0.00005);
    EXPECT_EQ(GasK_NX19(true, 0, cells, 1, 5, 2, nullptr), VmCallResult::WrongCounts);
    EXPECT_EQ(GasFlowrate(false, 6105, {}, 0, 22, 19, nullptr), VmCallResult::WrongCounts);
    EXPECT_EQ(GasFlowrate(false, 6106, {}, 0, 22, 19, nullptr), VmCallResult::Done);
}

}  // namespace
}  // namespace velmora::test
