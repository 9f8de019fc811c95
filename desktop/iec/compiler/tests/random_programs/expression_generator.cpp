#include "desktop/iec/compiler/tests/random_programs/expression_generator.h"

#include <algorithm>

#include "desktop/iec/compiler/tests/random_programs/source_text.h"

namespace velmora::test::random_programs {
namespace {

using enum Type;

struct Operator {
    std::string_view symbol;
    Op op;
    Form form;
};

constexpr Operator kOperators[] = {
    {"=", Op::Equal, Form::Comparison},
    {"<>", Op::NotEqual, Form::Comparison},
    {"<", Op::Less, Form::Comparison},
    {"<=", Op::LessOrEqual, Form::Comparison},
    {">", Op::Greater, Form::Comparison},
    {">=", Op::GreaterOrEqual, Form::Comparison},
    {"+", Op::Add, Form::Sum},
    {"-", Op::Subtract, Form::Sum},
    {"*", Op::Multiply, Form::Product},
    {"/", Op::Divide, Form::Product},
    {"DIV", Op::Divide, Form::Product},
    {"MOD", Op::Modulo, Form::Product},
    {"**", Op::Power, Form::Product},
    {"OR", Op::Or, Form::Or},
    {"AND", Op::And, Form::And},
    {"XOR", Op::Xor, Form::And},
};

bool HasFurtherOutputs(const Unit& function) {
    return std::ranges::count(function.variables, Role::Output, &Variable::role) > 1;
}

Expression Prefix(Op op, Expression operand) {
    const Type type = operand.type;
    return {op, type, Form::Prefix, op == Op::Not ? "NOT " : "-", {std::move(operand)}, {type}};
}

}  // namespace

Expression Literal(Type type, double value) {
    if (value < 0) return Prefix(Op::Negate, Literal(type, -value));
    return {.type = type, .text = LiteralText(type, value), .value = value};
}

Expression Reference(const Variable& variable) {
    if (variable.role != Role::Constant) {
        return {.op = Op::Variable, .type = variable.type, .text = variable.name, .variable = &variable};
    }
    return {.type = variable.type, .text = variable.name, .value = variable.initial.front()};
}

Expression Infix(std::string_view symbol, Expression left, Expression right) {
    const Operator& entry = *std::ranges::find(kOperators, symbol, &Operator::symbol);
    Type common = std::max(left.type, right.type);
    if (IsInteger(common) && (symbol == "/" || symbol == "**")) common = Lreal;
    const Type result = entry.form == Form::Comparison ? Bool : common;
    return {entry.op, result, entry.form, std::string{symbol}, {std::move(left), std::move(right)}, {common, common}};
}

Expression ExpressionGenerator::Exactly(Type type, int depth) {
    if (depth <= 0 || type == Color || dice_.OneIn(6))
        return dice_.OneIn(2) ? Constant(type) : AnyVariable(type, depth);
    if (dice_.OneIn(10)) return UserCall(type, depth - 1);
    if (makeSink_ && dice_.OneIn(6)) return Decided(type, depth - 1);
    if (dice_.OneIn(10)) return Conversion(type, depth - 1);
    if (dice_.OneIn(12)) return ArrayRead(type, depth - 1);
    return dice_.OneIn(3) ? LibraryCall(type, depth - 1) : Operation(type, depth - 1);
}

Expression ExpressionGenerator::AssignableTo(Type type, int depth) {
    if (dice_.OneIn(2)) return Exactly(type, depth);
    if (IsInteger(type)) return Exactly(NoWiderThan(Dint), depth);
    return Exactly(IsReal(type) ? NoWiderThan(Lreal) : type, depth);
}

Expression ExpressionGenerator::Bounded(int low, int depth) {
    if (depth <= 0 || dice_.OneIn(3)) return Literal(Int, low + dice_.Between(0, kArrayLength - 1));
    Expression position = Infix("AND", AssignableTo(Int, depth - 1), Literal(Int, kArrayLength - 1));
    return Infix("+", std::move(position), Literal(Int, low));
}

Expression ExpressionGenerator::Access(const Variable& variable, int depth) {
    Expression access = Reference(variable);
    for (int axis = 0; axis < variable.rank; ++axis) access.operands.push_back(Bounded(kLowBounds[axis], depth));
    return access;
}

Expression ExpressionGenerator::ArgumentFor(const Variable& parameter, int depth) {
    if (parameter.rank == 0) return AssignableTo(parameter.type, depth);
    return Reference(*dice_.Pick(Variables(
        [&](const Variable& array) { return array.type == parameter.type && array.rank == parameter.rank; })));
}

// Literals are INT if they fit, and never REAL.
Expression ExpressionGenerator::Constant(Type type) {
    const auto named = Variables([&](const Variable& v) { return v.type == type && v.role == Role::Constant; });
    if (type == Real || (!named.empty() && dice_.OneIn(2))) return Reference(*dice_.Pick(named));
    switch (type) {
        case Bool: return Literal(type, dice_.Between(0, 1));
        case Int: return Literal(type, dice_.Pick({0, 0, 1, 1, 2, 3, 7, 60, 1000, 20000, 32767}));
        case Dint: return Literal(type, dice_.Pick({32768, 65535, 65537, 100000, 2147483647}));
        case Time: return Literal(type, dice_.Pick({0, 1, 250, 60000}));
        case Color: return Literal(type, dice_.Between(0, kColors.size() - 1));
        default: return Literal(type, dice_.Pick({0.0, 1.0, 1.0E-7, 5.0E-7, 0.1, 2.5, 1000.0}));
    }
}

Expression ExpressionGenerator::AnyVariable(Type type, int depth) {
    const auto choices = Variables(
        [&](const Variable& v) { return v.type == type && v.role != Role::Constant && v.role != Role::Sink; });
    return Access(*dice_.Pick(choices), depth);
}

// No rule turns a variable plus anything into a constant.
Expression ExpressionGenerator::Unfoldable(Type type, int depth) {
    Expression variable = AnyVariable(type, depth);
    return dice_.OneIn(2) ? variable : Infix("+", std::move(variable), Exactly(type, depth - 1));
}

// The constant is not -1, by which the least DINT cannot be divided.
Expression ExpressionGenerator::Divisor(Type type, int depth) {
    Expression constant = Constant(type);
    return constant.value > 0 && dice_.OneIn(2) ? constant : Unfoldable(type, depth);
}

Expression ExpressionGenerator::Operation(Type type, int depth) {
    if (dice_.OneIn(10)) {
        const bool complements = type == Bool || (IsInteger(type) && dice_.OneIn(2));
        return Prefix(complements ? Op::Not : Op::Negate, Exactly(type, depth));
    }
    if (type == Time) return TimeOperation(depth);
    if (type == Bool)
        return dice_.OneIn(2) ? Comparison(depth) : Arithmetic(dice_.Pick({"AND", "OR", "XOR"}), type, depth);
    if (IsReal(type))
        return dice_.OneIn(10) ? Power(type, depth) : Arithmetic(dice_.Pick({"+", "-", "*", "/"}), type, depth);
    return Arithmetic(dice_.Pick({"+", "+", "-", "*", "*", "DIV", "MOD", "AND", "OR", "XOR"}), type, depth);
}

Expression ExpressionGenerator::Comparison(int depth) {
    const Type type = dice_.Pick({Bool, Int, Dint, Real, Lreal, Time, Color});
    Expression left = Exactly(type, depth);
    Expression right = dice_.OneIn(8) ? left : AssignableTo(type, depth);
    return Infix(dice_.Pick({"=", "<>", "<", "<=", ">", ">="}), std::move(left), std::move(right));
}

// Repeated operands and runs of one operator are what folding and the optimizer look for.
Expression ExpressionGenerator::Arithmetic(std::string_view symbol, Type type, int depth) {
    Type leftType = type;
    Type rightType = NoWiderThan(type);
    if (symbol == "/" && type == Lreal && IsInteger(rightType) && dice_.OneIn(2)) leftType = NoWiderThan(Dint);
    if (dice_.OneIn(2)) std::swap(leftType, rightType);

    if (symbol == "/" || symbol == "DIV" || symbol == "MOD") {
        Expression dividend = Exactly(leftType, depth);
        return Infix(symbol, std::move(dividend), Divisor(rightType, depth));
    }
    const auto operand = [&](Type wanted) {
        return depth > 0 && dice_.OneIn(4) ? Arithmetic(symbol, wanted, depth - 1) : Exactly(wanted, depth);
    };
    Expression left = operand(leftType);
    Expression right = leftType == rightType && dice_.OneIn(8) ? left : operand(rightType);
    return Infix(symbol, std::move(left), std::move(right));
}

Expression ExpressionGenerator::Power(Type type, int depth) {
    Expression small = Literal(Int, dice_.Between(0, 2));
    if (type == Real) return Infix("**", Unfoldable(Real, depth), std::move(small));
    if (dice_.OneIn(2)) return Infix("**", std::move(small), AnyVariable(Int, depth));
    return Infix("**", Exactly(dice_.Pick({Int, Dint, Lreal}), depth), std::move(small));
}

Expression ExpressionGenerator::TimeOperation(int depth) {
    Expression time = Exactly(Time, depth);
    const std::string_view symbol = dice_.Pick({"+", "-", "*", "/"});
    if (symbol == "+" || symbol == "-") return Infix(symbol, std::move(time), Exactly(Time, depth));
    if (symbol == "/") return Infix(symbol, std::move(time), Divisor(NoWiderThan(Lreal), depth));
    Expression factor = Exactly(NoWiderThan(Lreal), depth);
    if (dice_.OneIn(2)) std::swap(time, factor);
    return Infix(symbol, std::move(time), std::move(factor));
}

Expression ExpressionGenerator::Conversion(Type type, int depth) {
    Type source = type == Time ? Lreal : dice_.Pick({Bool, Int, Dint, Real, Lreal});
    if (source == type) source = type == Lreal ? Time : Lreal;
    const bool truncates = IsReal(source) && IsInteger(type) && dice_.OneIn(2);
    const std::string name = NameOf(source) + (truncates ? "_TRUNC_" : "_TO_") + NameOf(type);
    return {truncates ? Op::Truncate : Op::Convert, type,    Form::Function, name,
            {AssignableTo(source, depth)},          {source}};
}

enum class ExpressionGenerator::Input { Value, Flag, Half, Divisor, Count, Position, Key, Radicand };

struct ExpressionGenerator::LibraryFunction {
    std::string name;  // the type's name follows
    Op op;
    std::vector<Type> types;
    std::vector<Input> inputs;
    bool isTest = false;  // gives BOOL whatever its type
};

const std::vector<ExpressionGenerator::LibraryFunction>& ExpressionGenerator::Library() {
    using enum Input;
    static const std::vector kIntegers{Int, Dint};
    static const std::vector kBits{Bool, Int, Dint};
    static const std::vector kNumbers{Int, Dint, Real, Lreal};
    static const std::vector kSigned{Int, Dint, Real, Lreal, Time};
    static const std::vector kAll{Bool, Int, Dint, Real, Lreal, Time};
    static const std::vector<LibraryFunction> kFunctions{
        {"ADD_", Op::Add, kSigned, {Value, Value}},
        {"SUB_", Op::Subtract, kSigned, {Value, Value}},
        {"MUL_", Op::Multiply, kNumbers, {Value, Value}},
        {"DIV_", Op::Divide, kNumbers, {Value, Divisor}},
        {"MOD_", Op::Modulo, kNumbers, {Value, Divisor}},
        {"ABS_", Op::Abs, kSigned, {Value}},
        {"SQRT_", Op::Sqrt, {Real, Lreal}, {Radicand}},
        {"ROUND_", Op::Round, {Real, Lreal}, {Value}},
        {"NOT_", Op::Not, kBits, {Value}},
        {"AND_", Op::And, kBits, {Value, Value}},
        {"OR_", Op::Or, kBits, {Value, Value}},
        {"XOR_", Op::Xor, kBits, {Value, Value}},
        {"SHL_", Op::ShiftLeft, kIntegers, {Value, Count}},
        {"SHR_", Op::ShiftRight, kIntegers, {Value, Count}},
        {"ROL_", Op::RotateLeft, kIntegers, {Value, Count}},
        {"BIT_SET_", Op::BitSet, kIntegers, {Value, Position}},
        {"PACK_", Op::Pack, {Dint}, {Half, Half}},
        {"MOVE_", Op::Convert, kAll, {Value}},
        {"SEL_", Op::Select, kAll, {Flag, Value, Value}},
        {"MAX_", Op::Max, kAll, {Value, Value}},
        {"MIN_", Op::Min, kAll, {Value, Value}},
        {"LIMIT_", Op::Limit, kAll, {Value, Value, Value}},
        {"MUX_", Op::Multiplex, kAll, {Key, Value, Value}},
        {"BIT_TEST_", Op::BitTest, kIntegers, {Value, Position}, true},
        {"EQ_", Op::Equal, kAll, {Value, Value}, true},
        {"LT_", Op::Less, kAll, {Value, Value}, true},
        {"GE_", Op::GreaterOrEqual, kAll, {Value, Value}, true},
    };
    return kFunctions;
}

Expression ExpressionGenerator::LibraryCall(Type type, int depth) {
    const auto fits = [&](const LibraryFunction& function) {
        return function.isTest ? type == Bool : std::ranges::count(function.types, type) > 0;
    };
    LibraryFunction function = dice_.Pick(Library());
    while (!fits(function)) function = dice_.Pick(Library());

    const Type own = function.isTest ? dice_.Pick(function.types) : type;
    Expression call{function.op, type, Form::Function, function.name + NameOf(own)};
    for (const Input input : function.inputs) {
        Type declared = own;
        if (input == Input::Flag) declared = Bool;
        if (input == Input::Half) declared = Int;
        if (input == Input::Position || input == Input::Key) declared = Dint;
        const bool repeats = input == Input::Value && function.inputs.front() == input && !call.operands.empty();
        call.operands.push_back(repeats && dice_.OneIn(5) ? call.operands.front()
                                                          : LibraryArgument(input, declared, depth));
        call.operandTypes.push_back(declared);
    }
    return call;
}

Expression ExpressionGenerator::LibraryArgument(Input input, Type type, int depth) {
    switch (input) {
        case Input::Divisor: return Divisor(type, depth);
        case Input::Key: return dice_.OneIn(2) ? Literal(Int, dice_.Between(0, 1)) : Unfoldable(Int, depth);
        case Input::Count:
        case Input::Position:
        case Input::Radicand: {
            if (!dice_.OneIn(3)) return Literal(Int, dice_.Pick({0, 1, 5, 15, 16, 20, 31, 32, 35}));
            Expression unfoldable = Unfoldable(type, depth);
            if (input != Input::Radicand) return unfoldable;
            // The root of a negative number is a fault of the machine, which stops the program.
            return {Op::Abs, type, Form::Function, "ABS_" + NameOf(type), {std::move(unfoldable)}, {type}};
        }
        default: return AssignableTo(type, depth);
    }
}

// A call of a function with further outputs needs sinks for them.
Expression ExpressionGenerator::UserCall(Type type, int depth) {
    std::vector<const Unit*> choices = scope_.functions;
    std::erase_if(choices, [&](const Unit* function) {
        return function->variables.front().type != type || (HasFurtherOutputs(*function) && !makeSink_);
    });
    if (choices.empty()) return Operation(type, depth);

    const Unit& function = *dice_.Pick(choices);
    Expression call{.op = Op::Call, .type = type, .form = Form::Function, .text = function.name, .callee = &function};
    for (const Variable& parameter : function.variables) {
        if (parameter.role == Role::Input) call.operands.push_back(ArgumentFor(parameter, depth));
        if (parameter.role == Role::Output && parameter.name != "Result") {
            call.receivers.push_back({&parameter, &makeSink_(parameter.type)});
        }
    }
    return call;
}

// A constant decides the value, and a call whose outputs matter stands where the value cannot depend on it.
Expression ExpressionGenerator::Decided(Type type, int depth) {
    const bool callable = std::ranges::any_of(scope_.functions, [&](const Unit* function) {
        return function->variables.front().type == type && HasFurtherOutputs(*function);
    });
    if (!callable) return Exactly(type, depth);
    Expression call = UserCall(type, depth);
    while (call.receivers.empty()) call = UserCall(type, depth);
    const auto function = [&](Op op, std::string_view name, std::vector<Expression> operands) {
        Expression expression{op, type, Form::Function, std::string{name} + NameOf(type)};
        for (const Expression& operand : operands) expression.operandTypes.push_back(operand.type);
        expression.operands = std::move(operands);
        return expression;
    };
    const bool hasBits = type == Bool || IsInteger(type);
    const Expression zero = Literal(type, 0);
    switch (dice_.Between(0, IsInteger(type) ? 9 : hasBits ? 7 : 3)) {
        case 0: {
            Expression other = Exactly(type, depth);
            return function(Op::Select, "SEL_", {Literal(Bool, 0), std::move(other), std::move(call)});
        }
        case 1: {
            Expression other = Exactly(type, depth);
            return function(Op::Select, "SEL_", {Literal(Bool, 1), std::move(call), std::move(other)});
        }
        case 2: {
            Expression other = Exactly(type, depth);
            Expression multiplex =
                function(Op::Multiplex, "MUX_", {Literal(Int, 0), std::move(other), std::move(call)});
            multiplex.operandTypes.front() = Dint;
            return multiplex;
        }
        case 3: {
            const Expression bound = AnyVariable(type, 0);
            return function(Op::Limit, "LIMIT_", {bound, std::move(call), bound});
        }
        case 4: return Infix("AND", std::move(call), zero);
        case 5: return Infix("AND", zero, std::move(call));
        case 6: return Infix("OR", std::move(call), Literal(type, type == Bool ? 1 : -1));
        case 7: return function(Op::And, "AND_", {std::move(call), zero});
        case 8: return function(Op::Multiply, "MUL_", {std::move(call), zero});
        default: return function(Op::ShiftLeft, "SHL_", {zero, std::move(call)});
    }
}

// An element of an array of any type that converts to this one, by the function of this type.
Expression ExpressionGenerator::ArrayRead(Type type, int depth) {
    const auto converts = [&](const Variable& array) {
        if (array.rank == 0 || array.role == Role::Constant || type == Color) return false;
        if (IsInteger(type)) return IsInteger(array.type);
        return array.type == type || (IsReal(type) && (IsInteger(array.type) || IsReal(array.type)));
    };
    const std::vector<const Variable*> arrays = Variables(converts);
    if (arrays.empty()) return Operation(type, depth);

    const Variable& array = *dice_.Pick(arrays);
    Expression read{.op = Op::ArrayRead, .type = type, .form = Form::Function, .text = "AGET_" + NameOf(type)};
    read.operands.push_back(Reference(array));
    read.operandTypes.push_back(array.type);
    for (int axis = 0; axis < static_cast<int>(kLowBounds.size()); ++axis) {
        read.operands.push_back(axis < array.rank ? Bounded(kLowBounds[axis], depth) : Literal(Int, 0));
        read.operandTypes.push_back(Int);
    }
    return read;
}

Type ExpressionGenerator::NoWiderThan(Type type) {
    if (!IsInteger(type) && !IsReal(type)) return type;
    return static_cast<Type>(dice_.Between(static_cast<int>(Int), static_cast<int>(type)));
}

}  // namespace velmora::test::random_programs
