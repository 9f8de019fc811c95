#include "desktop/iec/compiler/folding/library_calls.h"

#include <algorithm>
#include <functional>
#include <ranges>

#include "desktop/iec/compiler/commands/instruction_set.h"
#include "desktop/iec/compiler/commands/std_functions.h"
#include "desktop/iec/compiler/folding/constants.h"
#include "desktop/iec/compiler/folding/operators.h"
#include "desktop/iec/model/units/unit_template.h"
#include "platform/base/format.h"
#include "platform/os/cp1251.h"
#include "runtime/plcvm/lib/image/function_ids.h"
#include "runtime/plcvm/lib/interpreter/evaluate.h"

namespace velmora {
namespace {

using Kind = TStdFunctionKind;
using Operation = IecOperation;
using HostId = VmHostFunctionId;
using StdId = VmStdFunctionId;
using Evaluator = TNodePtr (*)(TSyntaxNode& call);

std::int32_t IdOf(const TSyntaxNode& call) {
    return call.call.callee->UnitId();
}

Operation OperationOf(const TSyntaxNode& call) {
    return GetStdFunctionCode(IdOf(call)).operation;
}

bool IsConstArg(const TNodePtr& argument) {
    return IsConstant(*argument);
}

bool AllConstant(const TSyntaxNode& call) {
    return std::ranges::all_of(call.call.inArgs, IsConstArg);
}

bool AllSameVariable(const TSyntaxNode& call) {
    const TNodeList& args = call.call.inArgs;
    return std::ranges::all_of(args, [&](const TNodePtr& argument) { return SameVariableRef(*args[0], *argument); });
}

// To the declared types, as a run would before it calls the function.
void ConvertConstArgs(TSyntaxNode& call) {
    const TVarList& inputs = call.call.callee->Inputs();
    for (int input = 0; input < std::ssize(call.call.inArgs); ++input) {
        TNodePtr& argument = call.call.inArgs[input];
        if (IsConstArg(argument)) ConvertConstNode(inputs.GetItem(input).TypeNo(), argument, input + 1);
    }
}

TNodePtr RunRoutine(const TSyntaxNode& call, std::vector<TIecValue> cells) {
    const int inputs = static_cast<int>(cells.size());
    cells.emplace_back();
    return VmEvaluateFunction(IdOf(call), cells, inputs) ? ConstantFor(call, cells.back()) : nullptr;
}

TNodePtr EvalRoutine(TSyntaxNode& call) {
    if (!AllConstant(call)) return nullptr;
    std::vector<TIecValue> inputs;
    for (const TNodePtr& argument : call.call.inArgs) inputs.push_back(argument->value);
    return RunRoutine(call, std::move(inputs));
}

// Functions of any number of inputs that may come in any order: ADD, MUL, AND, OR, XOR, MAX and MIN.

using Combiner = std::function<TNodePtr(const TSyntaxNode&, const TSyntaxNode&)>;

// The first constant argument becomes the combination of them all. It keeps its place, because the first input of
// MAX and MIN decides whether NaN comes out. Null if there is none.
const TSyntaxNode* CombineConstants(TSyntaxNode& call, const Combiner& combine) {
    TNodeList& args = call.call.inArgs;
    const auto first = std::ranges::find_if(args, IsConstArg);
    if (first == args.end()) return nullptr;
    for (const TNodePtr& next : std::ranges::subrange{first + 1, args.end()}) {
        if (IsConstArg(next)) *first = combine(**first, *next);
    }
    args.erase(std::remove_if(first + 1, args.end(), IsConstArg), args.end());
    return first->get();
}

// Drops the arguments that do not matter, and gives the last one left if it can replace the call. If it has another
// type, the call stays to convert it, and then needs two inputs.
TNodePtr RebuildCallArgs(TSyntaxNode& call, bool removeDuplicates, const TSyntaxNode* neutral = nullptr) {
    TNodeList kept;
    TNodePtr spare;
    for (TNodePtr& argument : call.call.inArgs) {
        const auto isSame = [&](const TNodePtr& earlier) { return SameVariableRef(*earlier, *argument); };
        if (argument.get() == neutral || (removeDuplicates && std::ranges::any_of(kept, isSame))) {
            spare = std::move(argument);
        } else {
            kept.push_back(std::move(argument));
        }
    }
    if (kept.size() == 1) {
        if (TNodePtr only = OperandFor(call, kept.front())) return only;
        kept.push_back(std::move(spare));
    }
    call.call.argsDropped = std::ssize(kept) < call.call.callee->Inputs().GetCount();
    call.call.inArgs = std::move(kept);
    return nullptr;
}

bool HoldsCallArg(const TNodePtr& argument) {
    return HoldsCall(*argument);
}

bool IsHarmlessFactor(const TNodePtr& factor) {
    return IsConstArg(factor) ||
           (!factor->Is(TNodeClass::Operation) && IsIntegerType(factor->typeNo, factor->typeClass));
}

bool Absorbs(const TSyntaxNode& constant, const TSyntaxNode& call) {
    if (std::ranges::any_of(call.call.inArgs, HoldsCallArg)) return false;
    switch (OperationOf(call)) {
        case Operation::Multiply:
            return IsZeroConstant(constant) && std::ranges::all_of(call.call.inArgs, IsHarmlessFactor);
        case Operation::And: return IsZeroConstant(constant);
        case Operation::Or: return IsAllOnesConstant(constant);
        default: return false;
    }
}

bool IsNeutral(const TSyntaxNode& constant, Operation operation) {
    switch (operation) {
        case Operation::Add:
        case Operation::Or: return IsZeroConstant(constant);
        case Operation::Multiply: return IsOneConstant(constant);
        case Operation::And: return IsAllOnesConstant(constant);
        default: return false;
    }
}

TNodePtr EvalCommutative(TSyntaxNode& call) {
    const Operation operation = OperationOf(call);
    const TNodeList& args = call.call.inArgs;
    if (operation == Operation::Xor && AllSameVariable(call)) return args.size() % 2 == 0 ? ZeroFor(call) : nullptr;
    const bool rounds = IsRealTypeNo(call.typeNo);
    if (rounds && std::ranges::count_if(args, IsConstArg) > 1) return nullptr;

    const TSyntaxNode* const constant = CombineConstants(
        call, [&](const TSyntaxNode& a, const TSyntaxNode& b) { return EvaluateBinary(operation, a, b, call); });
    if (constant != nullptr && Absorbs(*constant, call)) return ConstantFor(call, constant->value);
    const bool removeDuplicates = operation == Operation::And || operation == Operation::Or;
    return RebuildCallArgs(call, removeDuplicates, constant && IsNeutral(*constant, operation) ? constant : nullptr);
}

TNodePtr EvalExtremum(TSyntaxNode& call) {
    CombineConstants(call, [&](const TSyntaxNode& a, const TSyntaxNode& b) {
        return RunRoutine(call, {a.value, b.value});
    });
    return RebuildCallArgs(call, true);
}

// Functions whose inputs have their places.

bool IsShift(Operation operation) {
    return operation >= Operation::Shl && operation <= Operation::Ror;
}

TNodePtr SimplifyShift(TSyntaxNode& call) {
    TNodePtr& bits = call.call.inArgs[0];
    const TSyntaxNode& count = *call.call.inArgs[1];
    if (IsZeroConstant(*bits)) return HoldsCall(count) ? nullptr : ZeroFor(call);
    if (IsZeroConstant(count)) return OperandFor(call, bits);
    if (!IsConstant(count) || HoldsCall(*bits)) return nullptr;

    const TNodePtr allOnes = EvaluateUnary(Operation::Not, *ZeroFor(call), call);
    const bool clearsAll = IsZeroConstant(*EvaluateBinary(OperationOf(call), *allOnes, count, call));
    return clearsAll ? ZeroFor(call) : nullptr;
}

TNodePtr SimplifyTwoInputs(TSyntaxNode& call) {
    const Operation operation = OperationOf(call);
    TNodePtr& first = call.call.inArgs[0];
    TNodePtr& second = call.call.inArgs[1];
    if (IsShift(operation)) return SimplifyShift(call);
    if (operation == Operation::Multiply && IsOneConstant(*second)) return OperandFor(call, first);
    // Unlike the operators, the functions never drop a divisor that is computed.
    const bool dividesIntegers = operation == Operation::Div || operation == Operation::Mod;
    if (dividesIntegers && IsConstant(*first) && !IsIntegerVariable(*second)) return nullptr;
    return SimplifyPair(operation, call, first, second);
}

bool IsCommutative(const TSyntaxNode& call) {
    switch (OperationOf(call)) {
        case Operation::Add: return call.typeNo != kDateTimeType;
        case Operation::Multiply: return call.typeNo != kTimeType;
        case Operation::And:
        case Operation::Or:
        case Operation::Xor: return true;
        default: return false;
    }
}

TNodePtr EvalBinary(TSyntaxNode& call) {
    const Operation operation = OperationOf(call);
    const TNodeList& args = call.call.inArgs;
    for (const TNodePtr& argument : args | std::views::drop(1)) RefuseZeroDivisor(operation, *argument, call);
    if (IsShift(operation) && IsConstArg(args[1]) && IntegerOf(*args[1]) < 0) {
        FailFolding("Счетчик битового сдвига не может быть отрицательным"_cp, call);
    }
    if (AllConstant(call)) {
        TNodePtr result = EvaluateBinary(operation, *args[0], *args[1], call);
        for (const TNodePtr& next : args | std::views::drop(2))
            result = EvaluateBinary(operation, *result, *next, call);
        return result;
    }
    if (IsCommutative(call)) return EvalCommutative(call);
    return args.size() == 2 ? SimplifyTwoInputs(call) : nullptr;
}

TNodePtr EvalUnary(TSyntaxNode& call) {
    return AllConstant(call) ? EvaluateUnary(OperationOf(call), *call.call.inArgs[0], call) : nullptr;
}

TNodePtr EvalConversion(TSyntaxNode& call) {
    if (!AllConstant(call)) return nullptr;
    const TSyntaxNode& source = *call.call.inArgs[0];
    const auto command = SelectCommand(OperationOf(call), source.typeNo, call.typeNo);
    const auto value = command ? FoldConstantCast(command->opcode, source.value) : std::nullopt;
    if (!value) FailFolding("Не удается выполнить преобразование типов"_cp, call);
    return ConstantFor(call, *value);
}

TNodePtr EvalComparison(TSyntaxNode& call) {
    const Operation test = OperationOf(call);
    const TNodeList& args = call.call.inArgs;
    if (IsIntegerOrBoolVariable(*args[0]) && AllSameVariable(call)) {
        return ConstantFor(call, MakeBoolValue(HoldsForEqual(test)));
    }
    if (!AllConstant(call)) return nullptr;
    const auto fails = [&](const TNodePtr& a, const TNodePtr& b) { return !EvaluateTest(test, *a, *b, call); };
    return ConstantFor(call, MakeBoolValue(std::ranges::adjacent_find(args, fails) == args.end()));
}

// The chosen input can stand for the call only if the others run nothing.
TNodePtr ChooseInput(TSyntaxNode& call, std::size_t chosen) {
    TNodeList& args = call.call.inArgs;
    for (std::size_t input = 1; input < args.size(); ++input) {
        if (input != chosen && HoldsCall(*args[input])) return nullptr;
    }
    return OperandFor(call, args[chosen]);
}

TNodePtr EvalSelect(TSyntaxNode& call) {
    const TNodeList& args = call.call.inArgs;
    return IsConstArg(args[0]) ? ChooseInput(call, args[0]->value.Get<bool>() ? 2 : 1) : nullptr;
}

TNodePtr EvalMultiplex(TSyntaxNode& call) {
    TNodeList& args = call.call.inArgs;
    if (!IsConstArg(args[0])) return nullptr;
    const std::int32_t key = IntegerOf(*args[0]);
    const int lastKey = static_cast<int>(args.size()) - 2;
    if (key < 0 || key > lastKey) {
        FailFolding(
            Format("Значение ключа %d функции MUX выходит за пределы допустимого диапазона %d..%d"_cp, key, 0, lastKey),
            *args[0]);
    }
    return ChooseInput(call, static_cast<std::size_t>(key) + 1);
}

TNodePtr EvalLimit(TSyntaxNode& call) {
    TNodePtr& low = call.call.inArgs[0];
    const TSyntaxNode& high = *call.call.inArgs[2];
    if (SameVariableRef(*low, high)) return HoldsCall(*call.call.inArgs[1]) ? nullptr : OperandFor(call, low);
    return EvalRoutine(call);
}

TNodePtr EvalBitFunction(TSyntaxNode& call) {
    if (AllConstant(call) && IntegerOf(*call.call.inArgs[1]) < 0) {
        FailFolding("Для битовой операции указан отрицательный номер бита"_cp, call);
    }
    return EvalRoutine(call);
}

// The functions that the machine has as routines.
struct TRoutineFamily {
    TUnitKind library;
    std::int32_t first;
    std::int32_t last;
    Evaluator evaluator;
};

constexpr TRoutineFamily kRoutines[] = {
    {ukStd, Underlying(StdId::SelBool), Underlying(StdId::SelDt), EvalSelect},
    {ukStd, Underlying(StdId::MaxBool), Underlying(StdId::MinDt), EvalExtremum},
    {ukStd, Underlying(StdId::LimitBool), Underlying(StdId::LimitDt), EvalLimit},
    {ukStd, Underlying(StdId::MuxBool), Underlying(StdId::MuxDt), EvalMultiplex},
    {ukVelLib, Underlying(HostId::BitTestInt), Underlying(HostId::BitToggleDint), EvalBitFunction},
    {ukVelLib, Underlying(HostId::BitPackInt), Underlying(HostId::BitPackDint), EvalRoutine},
    {ukVelLib, Underlying(HostId::PackDint), Underlying(HostId::PackDint), EvalRoutine},
    {ukVelLib, Underlying(HostId::SwapInt), Underlying(HostId::SwapDint), EvalRoutine},
};

Evaluator FindEvaluator(const TSyntaxNode& call) {
    const TUnitKind library = call.call.callee->UnitKind();
    const std::int32_t id = IdOf(call);
    for (const TRoutineFamily& family : kRoutines) {
        if (family.library == library && id >= family.first && id <= family.last) return family.evaluator;
    }
    if (library != ukStd) return nullptr;
    switch (GetStdFunctionCode(id).kind) {
        case Kind::Unary: return EvalUnary;
        case Kind::Binary: return EvalBinary;
        case Kind::Conversion: return EvalConversion;
        case Kind::Comparison: return EvalComparison;
        default: return nullptr;
    }
}

}  // namespace

bool HasEvaluator(const TSyntaxNode& call) {
    return FindEvaluator(call) != nullptr;
}

bool HoldsCall(const TSyntaxNode& expression) {
    if (expression.Is(TNodeClass::Unit) && !HasEvaluator(expression)) return true;
    const auto holds = [](const TNodePtr& part) { return part && HoldsCall(*part); };
    return holds(expression.left) || holds(expression.right) || std::ranges::any_of(expression.call.inArgs, holds) ||
           std::ranges::any_of(expression.var.indexes, holds);
}

TNodePtr EvalLibraryCall(TSyntaxNode& call) {
    ConvertConstArgs(call);
    return FindEvaluator(call)(call);
}

}  // namespace velmora
