// The gas computations as host functions: which cell is which quantity.

#include "runtime/plcvm/lib/functions/function_tables.h"
#include "runtime/plcvm/lib/gas/compressibility.h"
#include "runtime/plcvm/lib/gas/iso_flow.h"
#include "runtime/plcvm/lib/gas/stolz_flow.h"
#include "runtime/plcvm/lib/interpreter/commands.h"

namespace velmora::vm {
namespace {

using namespace gas;
using Id = VmHostFunctionId;

// Takes the inputs in order; the elements of a braced list are evaluated from left to right.
class InputReader {
public:
    explicit InputReader(const Call& call) : inputs_{call.Inputs()} {}

    template <class T = Lreal>
    T Next() {
        return inputs_[next_++].Get<T>();
    }

    Gas NextGas() {
        return {.temperature = Next(),
                .pressure = Next(),
                .standardDensity = Next(),
                .nitrogen = Next(),
                .carbonDioxide = Next()};
    }

    Stream NextStream() { return {.gas = NextGas(), .compressibility = Next(), .differentialPressure = Next()}; }
    Duct NextDuct() { return {.diameter = Next(), .a0 = Next(), .a1 = Next(), .a2 = Next()}; }

private:
    std::span<const VmCell> inputs_;
    std::size_t next_ = 0;
};

template <std::optional<double> (*kMethod)(const Gas&)>
void Compressibility(Call& call) {
    const std::optional<double> factor = kMethod(InputReader{call}.NextGas());
    call.SetOutputs(factor ? Outcome::Computed : Outcome::InvalidInput, factor.value_or(0));
}

template <Taps kTaps>
void OrificeFlowrate(Call& call) {
    InputReader in{call};
    const Stream stream = in.NextStream();
    const StolzMeter meter{.pipeDiameter = in.Next(),
                           .pipeExpansion = in.Next(),
                           .roughness = in.Next(),
                           .boreDiameter = in.Next(),
                           .boreExpansion = in.Next(),
                           .edgeRadius = in.Next(),
                           .years = in.Next()};
    const StolzFlow flow = ComputeStolzFlow(kTaps, stream, meter);
    call.SetOutputs(flow.outcome, flow.density, flow.viscosity, flow.adiabaticExponent, flow.standardFlow,
                    flow.massFlow);
}

// A pass of the flow iteration does the work of many commands, and a run counts it so against its limit.
constexpr std::int64_t kCommandsPerPass = 16;

IsoFlow IsoFlowOf(const Call& call) {
    InputReader in{call};
    const Stream stream = in.NextStream();
    const IsoMeter meter{.pipe = in.NextDuct(),
                         .roughnessIsEquivalent = in.Next<Bool>(),
                         .roughness = in.Next(),
                         .device = in.Next<Device>(),
                         .bore = in.NextDuct(),
                         .edgeRadius = in.Next(),
                         .averageEdgeWear = in.Next<Bool>(),
                         .years = in.Next(),
                         .maxPasses = in.Next<Dint>()};
    const IsoFlow flow = ComputeIsoFlow(stream, meter);
    if (call.HasMachine()) ChargeUnits(call.Machine(), flow.passes * kCommandsPerPass);
    return flow;
}

void Flowrate(Call& call) {
    const IsoFlow flow = IsoFlowOf(call);
    call.SetOutputs(flow.outcome, flow.standardFlow, flow.volumeFlow, flow.massFlow);
}

void ExtendedFlowrate(Call& call) {
    const IsoFlow flow = IsoFlowOf(call);
    call.SetOutputs(flow.outcome, flow.standardFlow, flow.volumeFlow, flow.massFlow, flow.density, flow.viscosity,
                    flow.adiabaticExponent, flow.pipeExpansion, flow.pipeDiameter, flow.boreExpansion,
                    flow.boreDiameter, flow.beta, flow.approachFactor, flow.dischargeCoefficient, flow.edgeCorrection,
                    flow.expansibility, flow.roughnessCorrection, flow.reynolds, flow.passes);
}

constexpr Function kFunctions[] = {
    {.id = Underlying(Id::GasKNx19), .body = Compressibility<CompressibilityNx19>, .inputs = 5, .outputs = 2},
    {.id = Underlying(Id::GasKGerg91), .body = Compressibility<CompressibilityGerg91>, .inputs = 5, .outputs = 2},
    {.id = Underlying(Id::GasFlowrateDa), .body = OrificeFlowrate<Taps::Corner>, .inputs = 14, .outputs = 6},
    {.id = Underlying(Id::GasFlowrateDf), .body = OrificeFlowrate<Taps::Flange>, .inputs = 14, .outputs = 6},
    {.id = Underlying(Id::GasFlowrateDt), .body = OrificeFlowrate<Taps::DAndHalfD>, .inputs = 14, .outputs = 6},
    {.id = Underlying(Id::GasFlowrate), .body = Flowrate, .inputs = 22, .outputs = 4},
    {.id = Underlying(Id::GasFlowrateExt), .body = ExtendedFlowrate, .inputs = 22, .outputs = 19},
};

}  // namespace

std::span<const Function> GasFunctions() {
    return kFunctions;
}

}  // namespace velmora::vm
