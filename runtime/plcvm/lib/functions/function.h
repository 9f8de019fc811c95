// A row of a library's table, and two ways to make one from ordinary C++: Declare takes a function whose parameters
// are the inputs and whose result is the output (or a tuple of them); DeclareBlock takes a struct of Vars.
#pragma once

#include <span>
#include <tuple>
#include <utility>

#include "runtime/plcvm/lib/image/function_ids.h"
#include "runtime/plcvm/lib/interpreter/value_types.h"
#include "runtime/plcvm/lib/machine/machine.h"

namespace velmora::vm {

// One call, with exactly the cells that the function declares.
class Call {
public:
    Call(BoundMachine* machine, std::span<VmCell> cells, int inputs)
        : machine_{machine}, cells_{cells}, inputs_{static_cast<std::size_t>(inputs)} {}

    // Selection, bit and gas functions may be called without a machine and must not ask for it.
    BoundMachine& Machine() const { return *machine_; }
    bool HasMachine() const { return machine_ != nullptr; }

    std::span<VmCell> Cells() const { return cells_; }
    std::span<const VmCell> Inputs() const { return cells_.first(inputs_); }
    std::span<VmCell> Outputs() const { return cells_.subspan(inputs_); }

    template <class... Values>
    void SetOutputs(Values... values) const {
        std::size_t next = inputs_;
        (cells_[next++].Set(values), ...);
    }

    // Reports InvalidParameter or OutOfRange. The function goes on, and still writes every output.
    void Fail(VmErrorCode code);
    VmErrorCode Error() const { return error_; }

private:
    BoundMachine* machine_;
    std::span<VmCell> cells_;
    std::size_t inputs_;
    VmErrorCode error_ = VmErrorCode::None;
};

struct Function {
    std::int32_t id;
    void (*body)(Call&);
    int inputs;
    int outputs;
    int maxInputs = inputs;
    int variables = 0;          // a block's own cells, behind its outputs
    bool fillsSegment = false;  // no cell may follow them

    bool Accepts(int inputCount, int outputCount) const {
        return inputCount >= inputs && inputCount <= maxInputs && outputCount == outputs;
    }
};

namespace binding {

template <class T>
struct Outputs {
    static constexpr int kCount = 1;
    static void Store(Call& call, T value) { call.SetOutputs(value); }
};

template <class... T>
struct Outputs<std::tuple<T...>> {
    static constexpr int kCount = sizeof...(T);
    static void Store(Call& call, const std::tuple<T...>& values) {
        std::apply([&](T... each) { call.SetOutputs(each...); }, values);
    }
};

template <auto kBody, class Result, class... Inputs>
struct Adapter {
    static constexpr int kInputs = sizeof...(Inputs);
    static constexpr int kOutputs = Outputs<Result>::kCount;

    static void Run(Call& call) { Outputs<Result>::Store(call, Invoke(call, std::index_sequence_for<Inputs...>{})); }

    template <std::size_t... kIndex>
    static Result Invoke(Call& call, std::index_sequence<kIndex...>) {
        if constexpr (std::is_invocable_v<decltype(kBody), Inputs...>) {
            return kBody(call.Cells()[kIndex].template Get<Inputs>()...);
        } else {
            return kBody(call, call.Cells()[kIndex].template Get<Inputs>()...);
        }
    }
};

template <auto kBody, class Result, class... Inputs>
Adapter<kBody, Result, Inputs...> AdapterOf(Result (*)(Inputs...));

template <auto kBody, class Result, class... Inputs>
Adapter<kBody, Result, Inputs...> AdapterOf(Result (*)(Call&, Inputs...));

}  // namespace binding

// The function may take the Call as an extra first parameter.
template <auto kBody>
constexpr Function Declare(auto id) {
    using Adapter = decltype(binding::AdapterOf<kBody>(kBody));
    return {Underlying(id), Adapter::Run, Adapter::kInputs, Adapter::kOutputs};
}

// A cell of a block's instance, read and assigned as a T. Assignment changes only the value, never the timer flag.
// clang-format off
template <class T>
struct [[gnu::packed, gnu::may_alias]] Var : VmCell {
    operator T() const { return Get<T>(); }
    void operator=(T newValue) { Set(newValue); }
    void operator=(const Var& other) { Set(other.Get<T>()); }
};
// clang-format on

// A block lists its inputs, outputs and own variables as Vars in that order, and has kInputs, kOutputs and Run.
template <class Block>
constexpr Function DeclareBlock(auto id, bool fillsSegment = false) {
    constexpr int kCells = sizeof(Block) / sizeof(VmCell);
    const auto body = [](Call& call) { reinterpret_cast<Block*>(call.Cells().data())->Run(call); };
    return {.id = Underlying(id),
            .body = body,
            .inputs = Block::kInputs,
            .outputs = Block::kOutputs,
            .variables = kCells - Block::kInputs - Block::kOutputs,
            .fillsSegment = fillsSegment};
}

}  // namespace velmora::vm
