// Random expressions of a wanted type. None has a side effect, leaves an array, or folds to what the compiler
// refuses, such as a zero divisor; at run time they may well divide by zero, wrap and overflow.
#pragma once

#include <functional>

#include "desktop/iec/compiler/tests/random_programs/dice.h"
#include "desktop/iec/compiler/tests/random_programs/program.h"

namespace velmora::test::random_programs {

// What a unit can name. There is a plain variable of every type, and a constant of every numeric one.
struct Scope {
    std::vector<const Variable*> variables;
    std::vector<const Unit*> functions;
};

Expression Literal(Type type, double value);
Expression Reference(const Variable& variable);
Expression Infix(std::string_view symbol, Expression left, Expression right);

// Declares a sink of the type in the unit of the expression.
using SinkMaker = std::function<const Variable&(Type)>;

class ExpressionGenerator {
public:
    // Without a sink maker, no call with further outputs stands in an expression.
    ExpressionGenerator(Dice& dice, const Scope& scope, SinkMaker makeSink = {})
        : dice_{dice}, scope_{scope}, makeSink_{std::move(makeSink)} {}

    Expression Exactly(Type type, int depth);
    Expression AssignableTo(Type type, int depth);
    // An integer from `low` to `low + kArrayLength - 1`.
    Expression Bounded(int low, int depth);
    // The variable, or one of its elements.
    Expression Access(const Variable& variable, int depth);
    Expression ArgumentFor(const Variable& parameter, int depth);

    template <class Predicate>
    std::vector<const Variable*> Variables(Predicate suits) const {
        std::vector<const Variable*> found = scope_.variables;
        std::erase_if(found, [&](const Variable* variable) { return !suits(*variable); });
        return found;
    }

private:
    enum class Input;
    struct LibraryFunction;
    static const std::vector<LibraryFunction>& Library();

    Expression Constant(Type type);
    Expression AnyVariable(Type type, int depth);
    Expression Unfoldable(Type type, int depth);
    Expression Divisor(Type type, int depth);
    Expression Operation(Type type, int depth);
    Expression Comparison(int depth);
    Expression Arithmetic(std::string_view symbol, Type type, int depth);
    Expression Power(Type type, int depth);
    Expression TimeOperation(int depth);
    Expression Conversion(Type type, int depth);
    Expression LibraryCall(Type type, int depth);
    Expression LibraryArgument(Input input, Type type, int depth);
    Expression UserCall(Type type, int depth);
    Expression Decided(Type type, int depth);
    Expression ArrayRead(Type type, int depth);
    Type NoWiderThan(Type type);

    Dice& dice_;
    const Scope& scope_;
    SinkMaker makeSink_;
};

}  // namespace velmora::test::random_programs
