// SEL, MAX, MIN, LIMIT and MUX for every basic type, and the steps through an enumeration or subrange.

#include <algorithm>

#include "runtime/plcvm/lib/functions/function_tables.h"

namespace velmora::vm {
namespace {

using Id = VmStdFunctionId;

template <class T>
T Select(Bool second, T in0, T in1) {
    return second ? in1 : in0;
}

template <class T>
void Maximum(Call& call) {
    call.SetOutputs(std::ranges::max(call.Inputs(), {}, &VmCell::Get<T>).template Get<T>());
}

template <class T>
void Minimum(Call& call) {
    call.SetOutputs(std::ranges::min(call.Inputs(), {}, &VmCell::Get<T>).template Get<T>());
}

// The upper limit wins when the limits cross, and over NaN.
template <class T>
T Limit(T low, T value, T high) {
    return std::min(high, std::max(value, low));
}

template <class T>
void Multiplex(Call& call) {
    const auto selector = call.Inputs().front().Get<Dint>();
    const std::span<const VmCell> choices = call.Inputs().subspan(1);
    const bool exists = selector >= 0 && selector < std::ssize(choices);
    if (!exists) call.Fail(VmErrorCode::InvalidParameter);
    call.SetOutputs(exists ? choices[selector].Get<T>() : T{});
}

template <Dint kStep>
Dint Neighbour(Call& call, Dint value, Dint low, Dint high) {
    if (value < low || value > high) {
        call.Fail(VmErrorCode::InvalidParameter);
        return value;
    }
    if (value == (kStep > 0 ? high : low)) {
        call.Fail(VmErrorCode::OutOfRange);
        return value;
    }
    return value + kStep;
}

constexpr Function Extensible(Id id, void (*body)(Call&)) {
    return {.id = Underlying(id), .body = body, .inputs = 2, .outputs = 1, .maxInputs = 32};
}

constexpr Function kFunctions[] = {
    Declare<Select<BoolByte>>(Id::SelBool),
    Declare<Select<Int>>(Id::SelInt),
    Declare<Select<Dint>>(Id::SelDint),
    Declare<Select<Real>>(Id::SelReal),
    Declare<Select<Lreal>>(Id::SelLreal),
    Declare<Select<Time>>(Id::SelTime),
    Declare<Select<DateTime>>(Id::SelDt),
    Extensible(Id::MaxBool, Maximum<BoolByte>),
    Extensible(Id::MaxInt, Maximum<Int>),
    Extensible(Id::MaxDint, Maximum<Dint>),
    Extensible(Id::MaxReal, Maximum<Real>),
    Extensible(Id::MaxLreal, Maximum<Lreal>),
    Extensible(Id::MaxTime, Maximum<Time>),
    Extensible(Id::MaxDt, Maximum<DateTime>),
    Extensible(Id::MinBool, Minimum<BoolByte>),
    Extensible(Id::MinInt, Minimum<Int>),
    Extensible(Id::MinDint, Minimum<Dint>),
    Extensible(Id::MinReal, Minimum<Real>),
    Extensible(Id::MinLreal, Minimum<Lreal>),
    Extensible(Id::MinTime, Minimum<Time>),
    Extensible(Id::MinDt, Minimum<DateTime>),
    Declare<Limit<BoolByte>>(Id::LimitBool),
    Declare<Limit<Int>>(Id::LimitInt),
    Declare<Limit<Dint>>(Id::LimitDint),
    Declare<Limit<Real>>(Id::LimitReal),
    Declare<Limit<Lreal>>(Id::LimitLreal),
    Declare<Limit<Time>>(Id::LimitTime),
    Declare<Limit<DateTime>>(Id::LimitDt),
    Extensible(Id::MuxBool, Multiplex<BoolByte>),
    Extensible(Id::MuxInt, Multiplex<Int>),
    Extensible(Id::MuxDint, Multiplex<Dint>),
    Extensible(Id::MuxReal, Multiplex<Real>),
    Extensible(Id::MuxLreal, Multiplex<Lreal>),
    Extensible(Id::MuxTime, Multiplex<Time>),
    Extensible(Id::MuxDt, Multiplex<DateTime>),
    Declare<Neighbour<+1>>(Id::NextEnum),
    Declare<Neighbour<+1>>(Id::NextSubrange),
    Declare<Neighbour<-1>>(Id::PrevEnum),
    Declare<Neighbour<-1>>(Id::PrevSubrange),
};

}  // namespace

std::span<const Function> SelectionFunctions() {
    return kFunctions;
}

}  // namespace velmora::vm
