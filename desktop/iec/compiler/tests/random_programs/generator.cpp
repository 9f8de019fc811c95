#include "desktop/iec/compiler/tests/random_programs/generator.h"

#include <algorithm>
#include <cmath>

#include "desktop/iec/compiler/tests/random_programs/expression_generator.h"

namespace velmora::test::random_programs {
namespace {

using enum Type;

constexpr std::array kValueTypes{Bool, Int, Dint, Real, Lreal, Time};
constexpr std::array kNumericTypes{Int, Dint, Real, Lreal};
constexpr int kMaxExpressionDepth = 3;
constexpr int kMaxPasses = 3;

// How much a unit holds. Calls in loops multiply, and the machine stops a cycle that takes too many commands.
struct Size {
    int statements;
    int nesting;
};
constexpr Size kCalleeSize{.statements = 4, .nesting = 1};
constexpr Size kMainSize{.statements = 12, .nesting = 3};

Statement Assignment(Expression target, Expression source) {
    return {.kind = Kind::Assign, .parts = {std::move(target), std::move(source)}};
}

bool IsWritable(const Variable& variable) {
    return variable.role == Role::Local || variable.role == Role::Output;
}

class Declarer {
public:
    Declarer(Dice& dice, Unit& unit) : dice_{dice}, unit_{unit} {}

    Variable& Add(Role role, Type type, int rank = 0) {
        const std::string name = unit_.name + '_' + NameOf(type).front() + std::to_string(unit_.variables.size());
        Variable& variable = unit_.variables.emplace_back(Variable{name, type, role, rank});
        variable.initial.resize(static_cast<std::size_t>(std::pow(kArrayLength, rank)));
        if (role == Role::Local || role == Role::Constant) {
            std::ranges::generate(variable.initial, [&] { return InitialValue(type); });
        }
        return variable;
    }

    // Every unit has an array of the type that parameters can have.
    void AddLocals(Type parameterArray) {
        for (const Type type : kValueTypes) Add(Role::Local, type);
        for (const Type type : kNumericTypes) Add(Role::Constant, type);
        for (int more = 0; more < 4; ++more) Add(dice_.Pick({Role::Local, Role::Constant}), dice_.Pick(kNumericTypes));
        Add(Role::Local, Color);
        Variable& subrange = Add(Role::Local, Dint);
        subrange.isSubrange = true;
        subrange.initial = {1};
        Add(Role::Local, parameterArray, 1);
        const int rank = dice_.Pick({1, 1, 2, 2, 3});
        Add(Role::Local, dice_.OneIn(2) ? parameterArray : dice_.Pick(kValueTypes), rank);
    }

    void AddParameters(Type parameterArray, int outputs) {
        for (int count = dice_.Between(1, 3); count > 0; --count) Add(Role::Input, dice_.Pick(kValueTypes));
        if (dice_.OneIn(3)) Add(Role::Input, parameterArray, 1);
        for (; outputs > 0; --outputs) Add(Role::Output, dice_.Pick(kValueTypes));
    }

private:
    double InitialValue(Type type) {
        switch (type) {
            case Bool: return dice_.Between(0, 1);
            case Color: return dice_.Between(0, kColors.size() - 1);
            case Time: return dice_.Pick({0, 1, 40, 1500});
            case Int: return dice_.Pick({0, 1, -1, -2, 3, 11, 300, -20000, 32767});
            case Dint: return dice_.Pick({0, 1, -1, 2, -7, 65537, -100000, 2000000000});
            default: return dice_.Pick({0.0, 1.0, -1.0, 0.5, -2.5, 3.75, 100.125});
        }
    }

    Dice& dice_;
    Unit& unit_;
};

class BodyGenerator {
public:
    BodyGenerator(Dice& dice, Unit& unit, Scope scope) : dice_{dice}, unit_{unit}, scope_{std::move(scope)} {}

    Statements Body(int count, int nesting) {
        Statements body;
        while (std::ssize(body) < count) Append(body, nesting);
        return body;
    }

private:
    int Depth() { return dice_.Between(1, kMaxExpressionDepth); }
    Expression Condition() { return expressions_.Exactly(Bool, Depth()); }
    Statements Nested(int nesting) { return Body(dice_.Between(1, 3), nesting - 1); }

    void Append(Statements& body, int nesting) {
        if (nesting > 0 && dice_.OneIn(3)) return AppendCompound(body, nesting);
        if (dice_.OneIn(6)) return AppendCall(body);
        if (loops_ > 0 && dice_.OneIn(10)) return body.push_back(Jump(Kind::Exit));
        if (dice_.OneIn(60)) return body.push_back(Jump(Kind::Return));
        body.push_back(RandomAssignment());
    }

    void AppendCompound(Statements& body, int nesting) {
        const Kind kind = dice_.Pick({Kind::If, Kind::If, Kind::Case, Kind::For, Kind::For, Kind::While, Kind::Repeat});
        if (kind == Kind::If) return body.push_back(If(nesting));
        if (kind == Kind::Case) return body.push_back(Case(nesting));

        const Variable& counter = Declarer{dice_, unit_}.Add(Role::Counter, dice_.Pick({Int, Dint}));
        scope_.variables.push_back(&counter);
        ++loops_;
        if (kind != Kind::For) body.push_back(Assignment(Reference(counter), Literal(Int, 0)));
        body.push_back(kind == Kind::For ? For(counter, nesting) : CountedLoop(kind, counter, nesting));
        --loops_;
    }

    Statement RandomAssignment() {
        const Variable& target = *dice_.Pick(expressions_.Variables(IsWritable));
        if (target.rank > 0 && dice_.OneIn(4))
            return Assignment(Reference(target), expressions_.ArgumentFor(target, 0));
        Expression access = expressions_.Access(target, Depth());
        return Assignment(std::move(access), Source(target.type));
    }

    // What has been computed before is computed again, for the optimizer to find.
    Expression Source(Type type) {
        std::vector<Expression>& earlier = sources_[static_cast<std::size_t>(type)];
        if (!earlier.empty() && dice_.OneIn(3)) return dice_.Pick(earlier);
        return earlier.emplace_back(expressions_.AssignableTo(type, Depth()));
    }

    Statement Jump(Kind kind) { return {.kind = Kind::If, .branches = {{Condition(), {}, {{.kind = kind}}}}}; }

    Statement If(int nesting) {
        Statement statement{.kind = Kind::If};
        for (int count = dice_.Pick({1, 1, 2, 3}); count > 0; --count) {
            statement.branches.push_back({Condition(), {}, Nested(nesting)});
        }
        if (dice_.OneIn(2)) statement.body = Nested(nesting);
        return statement;
    }

    // The last label may lie beyond INT, where it must not match by its low half.
    Statement Case(int nesting) {
        Statement statement{.kind = Kind::Case, .parts = {expressions_.Bounded(0, Depth())}};
        if (dice_.OneIn(2)) statement.parts = {Infix("+", expressions_.AssignableTo(Int, Depth()), Literal(Int, 1))};
        statement.branches.resize(dice_.Between(1, 3));
        int next = dice_.Between(-3, 1);
        for (int label = 0; label < std::ssize(statement.branches) + 2; ++label) {
            const int high = next + dice_.Pick({0, 0, 0, 1, 2, 40000});
            statement.branches[label % statement.branches.size()].labels.push_back({next, high});
            next = high + dice_.Pick({1, 1, 2, 65535});
        }
        for (Branch& branch : statement.branches) branch.body = Nested(nesting);
        if (dice_.OneIn(2)) statement.body = Nested(nesting);
        return statement;
    }

    Statement For(const Variable& counter, int nesting) {
        Statement statement{.kind = Kind::For};
        if (dice_.OneIn(8)) {
            statement.parts = {Reference(counter), Literal(Int, -20000), Literal(Int, 20000), Literal(Int, 15000)};
        } else {
            statement.parts = {Reference(counter), expressions_.Bounded(0, 2), expressions_.Bounded(1, 2),
                               dice_.OneIn(2) ? Literal(Int, 1) : expressions_.Bounded(-1, 2)};
        }
        statement.body = Nested(nesting);
        return statement;
    }

    Statement CountedLoop(Kind kind, const Variable& counter, int nesting) {
        const bool repeats = kind == Kind::Repeat;
        Expression limit = Infix(repeats ? ">=" : "<", Reference(counter), Literal(Int, kMaxPasses));
        if (dice_.OneIn(2)) limit = Infix(repeats ? "OR" : "AND", std::move(limit), Condition());
        Statement statement{.kind = kind, .parts = {std::move(limit)}, .body = Nested(nesting)};
        statement.body.push_back(Assignment(Reference(counter), Infix("+", Reference(counter), Literal(Int, 1))));
        return statement;
    }

    void AppendCall(Statements& body) {
        std::vector<Instance> callees = unit_.instances;
        for (const Unit* const function : scope_.functions) callees.push_back({.block = function});
        if (callees.empty()) return;

        Statement call{.kind = Kind::Call, .callee = dice_.Pick(callees)};
        for (const Variable& parameter : call.callee.block->variables) {
            const bool mayOmit = parameter.rank == 0 && !call.arguments.empty();
            if (parameter.name == "Result" || (mayOmit && dice_.OneIn(6))) continue;
            if (parameter.role == Role::Input) {
                call.arguments.push_back({&parameter, expressions_.ArgumentFor(parameter, Depth())});
            } else if (parameter.role == Role::Output) {
                call.arguments.push_back({&parameter, Receiver(parameter.type)});
            }
        }
        body.push_back(std::move(call));
    }

    Expression Receiver(Type type) {
        const auto takes = [&](const Variable& target) {
            const bool converts =
                IsInteger(type) ? IsInteger(target.type) || IsReal(target.type) : IsReal(type) && IsReal(target.type);
            return IsWritable(target) && (target.type == type || converts);
        };
        return expressions_.Access(*dice_.Pick(expressions_.Variables(takes)), 2);
    }

    Dice& dice_;
    Unit& unit_;
    Scope scope_;
    ExpressionGenerator expressions_{dice_, scope_, [this](Type type) -> const Variable& {
                                         return Declarer{dice_, unit_}.Add(Role::Sink, type);
                                     }};
    std::array<std::vector<Expression>, kTypeNames.size()> sources_;
    int loops_ = 0;
};

class ProgramGenerator {
public:
    explicit ProgramGenerator(unsigned seed) : dice_{seed} {}

    Program Generate() {
        Declarer{dice_, main_}.AddLocals(parameterArray_);
        for (int count = dice_.Between(0, 3); count > 0; --count) AddFunction();
        for (int count = dice_.Between(0, 2); count > 0; --count) AddBlock();
        AddInstances(main_);
        main_.body = BodyGenerator{dice_, main_, ScopeOf(main_)}.Body(kMainSize.statements, kMainSize.nesting);
        program_.units.push_back(std::move(main_));
        return std::move(program_);
    }

private:
    void AddFunction() {
        Unit& unit = program_.units.emplace_back(Unit{"Fn" + std::to_string(program_.units.size()), true});
        Declarer declarer{dice_, unit};
        const Type resultType = dice_.Pick(kValueTypes);
        Variable& result = declarer.Add(Role::Output, resultType);
        result.name = "Result";
        declarer.AddParameters(parameterArray_, dice_.OneIn(2) ? 1 : 0);
        declarer.AddLocals(parameterArray_);
        const Scope scope = ScopeOf(unit);
        unit.body = BodyGenerator{dice_, unit, scope}.Body(kCalleeSize.statements, kCalleeSize.nesting);
        unit.body.push_back(
            Assignment(Reference(result), ExpressionGenerator{dice_, scope}.AssignableTo(resultType, 2)));
        functions_.push_back(&unit);
    }

    // A block also reads and writes the global variables.
    void AddBlock() {
        Unit& unit = program_.units.emplace_back(Unit{"Fb" + std::to_string(program_.units.size())});
        Declarer declarer{dice_, unit};
        declarer.AddParameters(parameterArray_, dice_.Between(1, 3));
        declarer.AddLocals(parameterArray_);
        AddInstances(unit);
        Scope scope = ScopeOf(unit);
        for (const Variable& global : main_.variables) scope.variables.push_back(&global);
        unit.body = BodyGenerator{dice_, unit, scope}.Body(kCalleeSize.statements, kCalleeSize.nesting);
        blocks_.push_back(&unit);
    }

    void AddInstances(Unit& unit) {
        for (const Unit* const block : blocks_) {
            for (int count = dice_.Between(1, 2); count > 0; --count) {
                unit.instances.push_back({unit.name + "_Inst" + std::to_string(unit.instances.size()), block});
            }
        }
    }

    Scope ScopeOf(const Unit& unit) const {
        Scope scope{.functions = functions_};
        for (const Variable& variable : unit.variables) scope.variables.push_back(&variable);
        return scope;
    }

    Dice dice_;
    const Type parameterArray_ = dice_.Pick(kValueTypes);
    Program program_;
    Unit main_{"Main"};
    std::vector<const Unit*> functions_;
    std::vector<const Unit*> blocks_;
};

}  // namespace

Program GenerateProgram(unsigned seed) {
    return ProgramGenerator{seed}.Generate();
}

}  // namespace velmora::test::random_programs
