#include "desktop/iec/compiler/tests/random_programs/walker.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <stdexcept>

namespace velmora::test::random_programs {
namespace {

using Values = std::vector<double>;

constexpr int kWordBits = 32;
constexpr int kHalfWordBits = 16;

double Wrapped(std::int64_t value, Type type) {
    if (type == Type::Bool) return static_cast<double>(value & 1);
    return type == Type::Int ? static_cast<std::int16_t>(value) : static_cast<std::int32_t>(value);
}

double Converted(double value, Type type) {
    using Limits = std::numeric_limits<std::int32_t>;
    if (type == Type::Bool) return value != 0;
    if (type == Type::Real) return static_cast<float>(value);
    if (!IsInteger(type)) return value;
    const double rounded = std::nearbyint(value);
    const bool fits = rounded >= Limits::min() && rounded <= Limits::max();
    return Wrapped(fits ? static_cast<std::int64_t>(rounded) : Limits::min(), type);
}

// Durations less than a millisecond apart are equal, and so are two NaNs or two infinities; a NaN is less than
// any other duration.
int CompareTimes(double a, double b) {
    bool equal = std::abs(a - b) < 1;
    if (std::isnan(a) || std::isnan(b)) {
        equal = std::isnan(a) && std::isnan(b);
    } else if (std::isinf(a) || std::isinf(b)) {
        equal = std::isinf(a) && std::isinf(b);
    }
    if (equal) return 0;
    return std::isnan(a) || a < b ? -1 : 1;
}

// Other numbers by their difference, so that NaN is greater.
bool Holds(Op test, double a, double b, Type type) {
    const int order = type == Type::Time ? CompareTimes(a, b) : a - b == 0 ? 0 : a - b < 0 ? -1 : 1;
    const bool equal = order == 0;
    const bool less = order < 0;
    switch (test) {
        case Op::Equal: return equal;
        case Op::NotEqual: return !equal;
        case Op::Less: return less;
        case Op::LessOrEqual: return less || equal;
        case Op::Greater: return !less && !equal;
        default: return !less;
    }
}

// An INT is shifted as 16 bits without a sign. A negative count gives zero.
std::int64_t Shifted(Op op, std::int64_t value, std::int64_t count, Type type) {
    if (count < 0) return 0;
    const int width = type == Type::Int ? kHalfWordBits : kWordBits;
    const std::uint64_t bits = value & ((1LL << width) - 1);
    if (op == Op::RotateLeft) return static_cast<std::int64_t>(bits << count % width | bits >> (width - count % width));
    return static_cast<std::int64_t>(op == Op::ShiftLeft ? bits << count % kWordBits : bits >> count % kWordBits);
}

std::int64_t Bit(std::int64_t position) {
    return position < 0 ? 0 : 1LL << position % kWordBits;
}

std::int64_t ComputeInteger(Op op, std::int64_t a, std::int64_t b, Type type) {
    switch (op) {
        case Op::Add: return a + b;
        case Op::Subtract: return a - b;
        case Op::Multiply: return a * b;
        case Op::Divide: return b == 0 ? 0 : a / b;
        case Op::Modulo: return b == 0 ? 0 : a % b;
        case Op::Negate: return -a;
        case Op::Abs: return std::abs(a);
        case Op::Not: return ~a;
        case Op::And: return a & b;
        case Op::Or: return a | b;
        case Op::Xor: return a ^ b;
        case Op::BitTest: return (a & Bit(b)) != 0;
        case Op::BitSet: return a | Bit(b);
        case Op::Pack: return b << kHalfWordBits | static_cast<std::uint16_t>(a);
        default: return Shifted(op, a, b, type);
    }
}

double ComputeReal(Op op, double a, double b) {
    switch (op) {
        case Op::Add: return a + b;
        case Op::Subtract: return a - b;
        case Op::Multiply: return a * b;
        case Op::Divide: return b == 0 ? 0 : a / b;
        case Op::Modulo: return b == 0 ? 0 : std::fmod(a, b);
        case Op::Power: return std::pow(a, b);
        case Op::Negate: return -a;
        case Op::Abs: return std::abs(a);
        case Op::Sqrt: return std::sqrt(a);
        case Op::Round: return std::isnan(a) ? 0 : std::nearbyint(a) + 0.0;  // the machine's: NaN gives 0, no -0
        default: throw std::logic_error{"not an operation on reals"};
    }
}

double Compute(const Expression& expression, const Values& in) {
    const Op op = expression.op;
    const Type type = expression.type;
    switch (op) {
        case Op::Select: return in[0] != 0 ? in[2] : in[1];
        case Op::Multiplex: return in[0] == 0 || in[0] == 1 ? in[1 + static_cast<int>(in[0])] : 0;
        case Op::Max: return std::max(in[0], in[1]);
        case Op::Min: return std::min(in[0], in[1]);
        case Op::Limit: return std::min(in[2], std::max(in[1], in[0]));
        case Op::Convert: return Converted(in[0], type);
        case Op::Truncate: return Converted(std::trunc(in[0]), type);
        default: break;
    }
    if (op >= Op::Equal && op <= Op::GreaterOrEqual) return Holds(op, in[0], in[1], expression.operandTypes[0]);
    if (type > Type::Dint) return Converted(ComputeReal(op, in.front(), in.back()), type);
    return Wrapped(ComputeInteger(op, std::llround(in.front()), std::llround(in.back()), type), type);
}

enum class Flow { Next, Exit, Return };

class Walker {
public:
    Walker(Frame& own, Frame& globals) : own_{own}, globals_{globals} {}

    Flow Run(const Statements& body) {
        for (const Statement& statement : body) {
            if (const Flow flow = Execute(statement); flow != Flow::Next) return flow;
        }
        return Flow::Next;
    }

private:
    Values& Storage(const Variable* variable) {
        return (own_.values.contains(variable) ? own_ : globals_).values.at(variable);
    }

    // Of the element that `rank` indexes name, from `indexes[first]` on.
    std::size_t Offset(const std::vector<Expression>& indexes, std::size_t first, std::size_t rank) {
        std::size_t offset = 0;
        for (std::size_t axis = 0; axis < rank; ++axis) {
            const double index = Evaluate(indexes[first + axis]);
            offset = offset * kArrayLength + static_cast<std::size_t>(index - kLowBounds[axis]);
        }
        return offset;
    }

    double& Place(const Expression& access) {
        return Storage(access.variable).at(Offset(access.operands, 0, access.operands.size()));
    }

    // The array comes first, then an index for each of its dimensions.
    double ReadElement(const Expression& read) {
        const Variable& array = *read.operands.front().variable;
        return Storage(&array).at(Offset(read.operands, 1, static_cast<std::size_t>(array.rank)));
    }

    // For a variable of that kind, which may be a whole array.
    Values ValuesFor(const Variable& variable, const Expression& source) {
        return variable.rank > 0 ? Storage(source.variable) : Values{Converted(Evaluate(source), variable.type)};
    }

    double Evaluate(const Expression& expression) {
        if (expression.op == Op::Constant) return expression.value;
        if (expression.op == Op::Variable) return Place(expression);
        if (expression.op == Op::Call) return CallFunction(expression);
        if (expression.op == Op::ArrayRead) return Converted(ReadElement(expression), expression.type);
        Values inputs;
        for (std::size_t index = 0; index < expression.operands.size(); ++index) {
            inputs.push_back(Converted(Evaluate(expression.operands[index]), expression.operandTypes[index]));
        }
        return Compute(expression, inputs);
    }

    double CallFunction(const Expression& call) {
        const Unit& function = *call.callee;
        Frame frame{function};
        auto argument = call.operands.begin();
        for (const Variable& parameter : function.variables) {
            if (parameter.role == Role::Input) frame.values[&parameter] = ValuesFor(parameter, *argument++);
        }
        Walker{frame, globals_}.Run(function.body);
        for (const auto& [output, sink] : call.receivers) Storage(sink).front() = frame.values[output].front();
        return frame.values[&function.variables.front()].front();
    }

    // An input that the call omits is zero.
    void Call(const Statement& call) {
        const Unit& callee = *call.callee.block;
        Frame fresh{callee};
        Frame& frame = callee.isFunction ? fresh : own_.instances.at(call.callee.name);
        for (const Variable& parameter : callee.variables) {
            if (parameter.role == Role::Input) frame.values[&parameter] = parameter.initial;
        }
        for (const auto& [parameter, value] : call.arguments) {
            if (parameter->role == Role::Input) frame.values[parameter] = ValuesFor(*parameter, value);
        }
        Walker{frame, globals_}.Run(callee.body);
        for (const auto& [parameter, target] : call.arguments) {
            if (parameter->role == Role::Output)
                Place(target) = Converted(frame.values[parameter].front(), target.type);
        }
    }

    void Assign(const Expression& target, const Expression& source) {
        if (target.operands.empty()) {
            Storage(target.variable) = ValuesFor(*target.variable, source);
        } else {
            Place(target) = Converted(Evaluate(source), target.type);
        }
    }

    const Statements& ChosenBody(const Statement& statement) {
        const bool isCase = statement.kind == Kind::Case;
        const double selector = isCase ? Evaluate(statement.parts[0]) : 0;
        const auto matches = [&](LabelRange range) { return selector >= range.low && selector <= range.high; };
        for (const Branch& branch : statement.branches) {
            if (isCase ? std::ranges::any_of(branch.labels, matches) : Evaluate(branch.condition) != 0)
                return branch.body;
        }
        return statement.body;
    }

    // The variable has its first value when the other two parts are computed. Step 0 makes one pass.
    Flow For(const Statement& loop) {
        const Expression& control = loop.parts[0];
        double current = Place(control) = Evaluate(loop.parts[1]);
        const double last = Evaluate(loop.parts[2]);
        const double step = Evaluate(loop.parts[3]);
        for (bool first = true; step == 0 ? first : (last - current) * step >= 0; first = false) {
            if (const Flow flow = Run(loop.body); flow != Flow::Next) return flow;
            current += step;
            Place(control) = Converted(current, control.type);
        }
        return Flow::Next;
    }

    Flow ConditionalLoop(const Statement& loop) {
        const bool repeats = loop.kind == Kind::Repeat;
        for (bool first = true; (repeats && first) || (Evaluate(loop.parts[0]) != 0) != repeats; first = false) {
            if (const Flow flow = Run(loop.body); flow != Flow::Next) return flow;
        }
        return Flow::Next;
    }

    Flow Execute(const Statement& statement) {
        const auto afterLoop = [](Flow flow) { return flow == Flow::Exit ? Flow::Next : flow; };
        switch (statement.kind) {
            case Kind::Assign: Assign(statement.parts[0], statement.parts[1]); break;
            case Kind::Call: Call(statement); break;
            case Kind::If:
            case Kind::Case: return Run(ChosenBody(statement));
            case Kind::For: return afterLoop(For(statement));
            case Kind::While:
            case Kind::Repeat: return afterLoop(ConditionalLoop(statement));
            case Kind::Exit: return Flow::Exit;
            case Kind::Return: return Flow::Return;
        }
        return Flow::Next;
    }

    Frame& own_;
    Frame& globals_;
};

}  // namespace

Frame::Frame(const Unit& unit) {
    for (const Variable& variable : unit.variables) values[&variable] = variable.initial;
    for (const Instance& instance : unit.instances) instances.emplace(instance.name, Frame{*instance.block});
}

void RunCycle(const Program& program, Frame& globals) {
    Walker{globals, globals}.Run(program.Main().body);
}

}  // namespace velmora::test::random_programs
