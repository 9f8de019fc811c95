#include "desktop/iec/compiler/tests/random_programs/source_text.h"

#include <algorithm>
#include <charconv>
#include <set>

#include "tests/support/iec/program_builder.h"

namespace velmora::test::random_programs {
namespace {

constexpr std::string_view kSubrangeName = "Percent";

template <class Range, class ToText>
std::string Joined(const Range& items, ToText toText) {
    std::string text;
    for (const auto& item : items) text += (text.empty() ? "" : ",") + toText(item);
    return text;
}

std::string TextOf(const Expression& expression);

std::string Enclosed(const Expression& expression, bool needsParentheses) {
    return needsParentheses ? '(' + TextOf(expression) + ')' : TextOf(expression);
}

// A call with further outputs names all its arguments.
std::string NamedArgumentsText(const Expression& call) {
    std::string text;
    auto operand = call.operands.begin();
    for (const Variable& parameter : call.callee->variables) {
        if (parameter.role == Role::Input)
            text += (text.empty() ? "" : ",") + parameter.name + " := " + TextOf(*operand++);
    }
    for (const auto& [output, sink] : call.receivers) text += ',' + output->name + " => " + sink->name;
    return text;
}

std::string TextOf(const Expression& expression) {
    const auto& [op, type, form, text, operands, operandTypes, value, variable, callee, receivers] = expression;
    switch (form) {
        case Form::Operand: return operands.empty() ? text : text + '[' + Joined(operands, TextOf) + ']';
        case Form::Function:
            return text + '(' + (receivers.empty() ? Joined(operands, TextOf) : NamedArgumentsText(expression)) + ')';
        case Form::Prefix: return text + Enclosed(operands[0], operands[0].form <= form);
        default:
            return Enclosed(operands[0], operands[0].form < form) + ' ' + text + ' ' +
                   Enclosed(operands[1], operands[1].form <= form);
    }
}

std::string LabelText(LabelRange range) {
    return std::to_string(range.low) + (range.high == range.low ? "" : ".." + std::to_string(range.high));
}

std::string ArgumentText(const Argument& argument) {
    return argument.parameter->name + (argument.parameter->role == Role::Input ? " := " : " => ") +
           TextOf(argument.value);
}

std::string BodyText(const Statements& body);

std::string ElseText(const Statement& statement) {
    return statement.body.empty() ? "" : "ELSE\n" + BodyText(statement.body);
}

std::string IfText(const Statement& statement) {
    std::string text;
    for (const Branch& branch : statement.branches) {
        text += (text.empty() ? "IF " : "ELSIF ") + TextOf(branch.condition) + " THEN\n" + BodyText(branch.body);
    }
    return text + ElseText(statement) + "END_IF";
}

std::string CaseText(const Statement& statement) {
    std::string text = "CASE " + TextOf(statement.parts[0]) + " OF\n";
    for (const Branch& branch : statement.branches)
        text += Joined(branch.labels, LabelText) + ":\n" + BodyText(branch.body);
    return text + ElseText(statement) + "END_CASE";
}

std::string StatementText(const Statement& statement) {
    const auto part = [&](int index) { return TextOf(statement.parts[index]); };
    const Instance& callee = statement.callee;
    switch (statement.kind) {
        case Kind::Assign: return part(0) + " := " + part(1);
        case Kind::If: return IfText(statement);
        case Kind::Case: return CaseText(statement);
        case Kind::For:
            return "FOR " + part(0) + " := " + part(1) + " TO " + part(2) + (part(3) == "1" ? "" : " BY " + part(3)) +
                   " DO\n" + BodyText(statement.body) + "END_FOR";
        case Kind::While: return "WHILE " + part(0) + " DO\n" + BodyText(statement.body) + "END_WHILE";
        case Kind::Repeat: return "REPEAT\n" + BodyText(statement.body) + "UNTIL " + part(0) + " END_REPEAT";
        case Kind::Exit: return "EXIT";
        case Kind::Return: return "RETURN";
        case Kind::Call: break;
    }
    return (callee.name.empty() ? callee.block->name : callee.name) + '(' + Joined(statement.arguments, ArgumentText) +
           ')';
}

std::string BodyText(const Statements& body) {
    std::string text;
    for (const Statement& statement : body) text += StatementText(statement) + ";\n";
    return text;
}

std::string TypeName(const Variable& variable) {
    if (variable.isSubrange) return std::string{kSubrangeName};
    return NameOf(variable.type) + (variable.rank == 0 ? "" : "_ARRAY" + std::to_string(variable.rank));
}

std::string InitialText(const Variable& variable) {
    return Joined(variable.initial, [&](double value) { return LiteralText(variable.type, value); });
}

void DeclareTypes(const Program& program, ProgramBuilder& builder) {
    builder.AddEnum(NameOf(Type::Color), {kColors.begin(), kColors.end()});
    builder.AddSubrange(kSubrangeName, 0, 100);
    std::set<std::string> arrays;
    for (const Unit& unit : program.units) {
        for (const Variable& variable : unit.variables) {
            if (variable.rank == 0 || !arrays.insert(TypeName(variable)).second) continue;
            std::vector<VmArrayBounds> bounds;
            for (const int low : std::span{kLowBounds}.first(variable.rank))
                bounds.push_back({low, low + kArrayLength - 1});
            builder.AddArray(TypeName(variable), NameOf(variable.type), bounds);
        }
    }
}

void DeclareUnit(const Unit& unit, UnitBuilder builder, bool writesPoints) {
    std::int32_t pointId = 0;
    for (const Variable& variable : unit.variables) {
        const std::string type = TypeName(variable);
        if (variable.role == Role::Constant) {
            builder.Const(variable.name, type, InitialText(variable));
        } else if (variable.role == Role::Input) {
            builder.Input(variable.name, type);
        } else if (variable.role != Role::Output) {
            builder.Var(variable.name, type, InitialText(variable));
            if (writesPoints && variable.CanWritePoint()) builder.Writes(++pointId);
        } else if (variable.name != "Result") {
            builder.Output(variable.name, type);
        }
    }
    for (const Instance& instance : unit.instances) builder.Var(instance.name, instance.block->name);
    builder.Body(BodyText(unit.body));
}

}  // namespace

std::string LiteralText(Type type, double value) {
    if (type == Type::Bool) return value != 0 ? "TRUE" : "FALSE";
    if (type == Type::Color) return std::string{kColors[static_cast<std::size_t>(value)]};
    std::array<char, 32> digits{};
    std::to_chars(digits.data(), &digits.back(), value, std::chars_format::fixed);
    const std::string number = digits.data();
    if (type == Type::Time) return "T#" + number + "ms";
    return IsReal(type) && number.find('.') == std::string::npos ? number + ".0" : number;
}

void Declare(const Program& program, ProgramBuilder& builder) {
    DeclareTypes(program, builder);
    for (const Unit& unit : program.units) {
        if (&unit == &program.Main()) {
            DeclareUnit(unit, builder.Main(), true);
        } else if (unit.isFunction) {
            DeclareUnit(unit, builder.AddFunction(unit.name, TypeName(unit.variables.front())), false);
        } else {
            DeclareUnit(unit, builder.AddBlock(unit.name), false);
        }
    }
}

std::string Listing(const Program& program) {
    std::string text;
    for (const Unit& unit : program.units) {
        text += "\n--- " + unit.name + '\n';
        for (const Variable& variable : unit.variables) {
            text += variable.name + ": " + TypeName(variable) + (variable.role == Role::Constant ? " = " : " := ") +
                    InitialText(variable) + "; ";
        }
        text += '\n' + BodyText(unit.body);
    }
    return text;
}

}  // namespace velmora::test::random_programs
