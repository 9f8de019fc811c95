// A typed control program as the generator makes it and the walker runs it. It shares nothing with the compiler's
// tree. Every value is a double, which holds those of all these types exactly.
#pragma once

#include <array>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

namespace velmora::test::random_programs {

// Of two numeric types the later is the wider. Color is an enumeration.
enum class Type { Bool, Int, Dint, Real, Lreal, Time, Color };

inline constexpr std::array<std::string_view, 7> kTypeNames{"BOOL", "INT", "DINT", "REAL", "LREAL", "TIME", "Color"};
inline constexpr std::array<std::string_view, 4> kColors{"Red", "Amber", "Green", "Blue"};

inline std::string NameOf(Type type) {
    return std::string{kTypeNames[static_cast<std::size_t>(type)]};
}
constexpr bool IsInteger(Type type) {
    return type == Type::Int || type == Type::Dint;
}
constexpr bool IsReal(Type type) {
    return type == Type::Real || type == Type::Lreal;
}

// All arrays have these lower bounds, and this many elements along each dimension.
inline constexpr std::array kLowBounds{-1, 2, 0};
inline constexpr int kArrayLength = 4;

// A counter belongs to its loop: nothing else assigns to it. A sink receives an output of a call inside an
// expression and is read by nothing, so that the order in which the compiler takes operands cannot matter.
enum class Role { Constant, Local, Counter, Input, Output, Sink };

struct Variable {
    std::string name;
    Type type = Type::Bool;  // of an array, its elements'
    Role role = Role::Local;
    int rank = 0;
    bool isSubrange = false;  // of DINT
    std::vector<double> initial;

    bool CanWritePoint() const { return role != Role::Constant && rank == 0 && !isSubrange && type != Type::Color; }
};

// clang-format off
enum class Op {
    Constant, Variable, Call,
    Add, Subtract, Multiply, Divide, Modulo, Power, Negate, Abs, Sqrt, Round,
    Not, And, Or, Xor, ShiftLeft, ShiftRight, RotateLeft, BitTest, BitSet, Pack,
    Equal, NotEqual, Less, LessOrEqual, Greater, GreaterOrEqual,
    Select, Max, Min, Limit, Multiplex, Convert, Truncate, ArrayRead,
};
// clang-format on

// How it is written; a later one binds tighter.
enum class Form { Comparison, Sum, Product, Or, And, Prefix, Function, Operand };

struct Unit;

struct OutputSink {
    const Variable* output = nullptr;
    const Variable* sink = nullptr;
};

struct Expression {
    Op op = Op::Constant;
    Type type = Type::Bool;
    Form form = Form::Operand;
    std::string text;                  // the literal, the name or the operator
    std::vector<Expression> operands;  // or indexes
    std::vector<Type> operandTypes;    // to which the operands are converted
    double value = 0;
    const Variable* variable = nullptr;
    const Unit* callee = nullptr;
    std::vector<OutputSink> receivers;  // of a call, where its further outputs go
};

struct Instance {
    std::string name;
    const Unit* block = nullptr;
};

struct Statement;
using Statements = std::vector<Statement>;

struct LabelRange {
    int low = 0;
    int high = 0;
};

struct Branch {
    Expression condition;            // of IF and ELSIF
    std::vector<LabelRange> labels;  // of CASE
    Statements body;
};

struct Argument {
    const Variable* parameter = nullptr;
    Expression value;  // for an output, the target
};

enum class Kind { Assign, If, Case, For, While, Repeat, Exit, Return, Call };

struct Statement {
    Kind kind = Kind::Assign;
    // The target and the source; the selector; the control variable, the bounds and the step; or the condition.
    std::vector<Expression> parts;
    std::vector<Branch> branches;
    Statements body;  // of IF and CASE, what ELSE does
    Instance callee;  // a function has no name here
    std::vector<Argument> arguments;
};

struct Unit {
    std::string name;
    bool isFunction = false;
    std::deque<Variable> variables;  // the first of a function is its result
    std::vector<Instance> instances;
    Statements body;
};

// It cannot be copied, since its parts point to each other.
struct Program {
    Program() = default;
    Program(Program&&) = default;

    const Unit& Main() const { return units.back(); }

    std::deque<Unit> units;  // each calls only those before it
};

}  // namespace velmora::test::random_programs
