#include "desktop/iec/model/values/operations.h"

#include <array>
#include <initializer_list>

#include "desktop/iec/model/language/tokens.h"

namespace velmora {
namespace {

using enum IecOperation;
using Conversion = TOperandConversion;
using Types = std::initializer_list<IecTypeNo>;

constexpr Types kIntegers = {kIntType, kDintType};
// Each converts without a word into those after it.
constexpr Types kNumbers = {kIntType, kDintType, kRealType, kLrealType};

struct Rule {
    IecTypeNo result = kNoType;
    Conversion conversion = Conversion::NotAllowed;
};

class RuleTable {
public:
    constexpr RuleTable() {
        AddArithmetic();
        AddTimeArithmetic();
        AddLogic();
        AddComparisons();
        AddExplicitConversions();
        AddAssignments();
    }

    constexpr Rule Find(IecOperation operation, IecTypeNo first, IecTypeNo second) const {
        if (operation > Assign || !IsValueType(first) || !IsValueType(second)) return {};
        return rules_[static_cast<std::size_t>(operation)][first][second];
    }

private:
    constexpr Rule& At(IecOperation operation, IecTypeNo first, IecTypeNo second) {
        return rules_[static_cast<std::size_t>(operation)][first][second];
    }

    constexpr void Allow(IecOperation operation, IecTypeNo first, IecTypeNo second, IecTypeNo result) {
        At(operation, first, second) = {result, Conversion::None};
    }

    // Of two different types the earlier becomes the later.
    constexpr void AllowWidening(IecOperation operation, Types types) {
        for (const IecTypeNo* narrow = types.begin(); narrow != types.end(); ++narrow) {
            Allow(operation, *narrow, *narrow, *narrow);
            for (const IecTypeNo* wide = narrow + 1; wide != types.end(); ++wide) {
                At(operation, *narrow, *wide) = {*wide, Conversion::First};
                At(operation, *wide, *narrow) = {*wide, Conversion::Second};
            }
        }
    }

    constexpr void AddArithmetic() {
        for (const IecOperation operation : {Add, Subtract, Multiply, Divide, Power})
            AllowWidening(operation, kNumbers);
        for (const IecOperation operation : {Div, Mod}) AllowWidening(operation, kIntegers);
        for (const IecTypeNo first : kIntegers) {
            for (const IecTypeNo second : kIntegers) {
                At(Divide, first, second) = At(Power, first, second) = {kLrealType, Conversion::Both};
            }
        }
        for (const IecTypeNo type : kNumbers) Allow(Negate, type, type, type);
    }

    constexpr void AddTimeArithmetic() {
        for (const IecOperation operation : {Add, Subtract, Negate}) Allow(operation, kTimeType, kTimeType, kTimeType);
        Allow(Add, kTimeType, kDateTimeType, kDateTimeType);
        Allow(Add, kDateTimeType, kTimeType, kDateTimeType);
        Allow(Subtract, kDateTimeType, kTimeType, kDateTimeType);
        Allow(Subtract, kDateTimeType, kDateTimeType, kTimeType);
        for (const IecTypeNo factor : kNumbers) {
            Allow(Multiply, factor, kTimeType, kTimeType);
            Allow(Multiply, kTimeType, factor, kTimeType);
            Allow(Divide, kTimeType, factor, kTimeType);
        }
    }

    constexpr void AddLogic() {
        for (const IecOperation operation : {And, Or, Xor}) {
            Allow(operation, kBoolType, kBoolType, kBoolType);
            AllowWidening(operation, kIntegers);
        }
        for (const IecTypeNo type : {kBoolType, kIntType, kDintType}) Allow(Not, type, type, type);
    }

    constexpr void AddComparisons() {
        AllowWidening(Compare, kNumbers);
        for (const IecTypeNo first : kNumbers) {
            for (const IecTypeNo second : kNumbers) At(Compare, first, second).result = kBoolType;
        }
        for (const IecTypeNo type : {kBoolType, kTimeType, kDateTimeType}) Allow(Compare, type, type, kBoolType);
    }

    // They have no result type of their own.
    constexpr void AddExplicitConversions() {
        const Types scalars = {kBoolType, kIntType, kDintType, kRealType, kLrealType};
        for (const IecTypeNo source : scalars) {
            for (const IecTypeNo target : scalars) Allow(Convert, source, target, kNoType);
        }
        for (const IecTypeNo source : {kDintType, kLrealType}) Allow(Convert, source, kTimeType, kNoType);
        for (const IecTypeNo source : {kTimeType, kDateTimeType}) Allow(Convert, source, kLrealType, kNoType);
    }

    // Any number may be assigned to any other, except a real to an integer.
    constexpr void AddAssignments() {
        for (const IecTypeNo source : kNumbers) {
            for (const IecTypeNo target : kNumbers) {
                if (IsIntegerTypeNo(source) || IsRealTypeNo(target))
                    At(Assign, source, target) = {target, Conversion::First};
            }
        }
        for (IecTypeNo type = kBoolType; type <= kDateTimeType; ++type) Allow(Assign, type, type, type);
    }

    static constexpr std::size_t kTypeSlots = kDateTimeType + 1;
    Rule rules_[static_cast<std::size_t>(Assign) + 1][kTypeSlots][kTypeSlots]{};
};

constexpr RuleTable kRules;

// A unary operation is filed under its operand's type twice.
Rule FindRule(IecOperation operation, IecTypeNo first, IecTypeNo second) {
    return kRules.Find(operation, first, operation == Negate || operation == Not ? first : second);
}

}  // namespace

TOperandConversion CheckOperationTypes(IecOperation operation, IecTypeNo first, IecTypeNo second, TTypeClass firstClass,
                                       TTypeClass secondClass) {
    first = ResolveOperandType(firstClass, first);
    second = ResolveOperandType(secondClass, second);
    if (first == second) return Conversion::None;
    return IsSupportedType(second) ? FindRule(operation, first, second).conversion : Conversion::NotAllowed;
}

IecTypeNo GetOperationResultType(IecOperation operation, IecTypeNo first, IecTypeNo second, TTypeClass firstClass,
                                 TTypeClass secondClass) {
    return FindRule(operation, ResolveOperandType(firstClass, first), ResolveOperandType(secondClass, second)).result;
}

bool IsAssignCompatible(IecTypeNo source, IecTypeNo target) {
    return CheckOperationTypes(Assign, source, target) != Conversion::NotAllowed;
}

bool HasUnaryMinus(IecTypeNo typeNo) {
    return FindRule(Negate, typeNo, typeNo).result != kNoType;
}

bool IsIntegerType(IecTypeNo typeNo, TTypeClass typeClass) {
    return typeClass == tcSubrange || (typeClass == tcBasic && IsIntegerTypeNo(typeNo));
}

IecTypeNo ResolveOperandType(TTypeClass typeClass, IecTypeNo typeNo) {
    return typeClass == tcSubrange || (typeClass == tcBasic && typeNo == kAnySubrangeType) ? kDintType : typeNo;
}

IecTypeNo ResolveEnumTypeNo(TTypeClass typeClass, IecTypeNo typeNo) {
    return typeClass == tcEnum || (typeClass == tcBasic && typeNo == kAnyEnumType) ? kDintType : typeNo;
}

IecOperation TokenToOperation(int tokenCode) {
    switch (tokenCode) {
        case T_PLUS: return Add;
        case T_MINUS: return Subtract;
        case T_STAR: return Multiply;
        case T_SLASH: return Divide;
        case T_STARSTAR: return Power;
        case T_DIV: return Div;
        case T_MOD: return Mod;
        case T_U_MINUS: return Negate;
        case T_NOT: return Not;
        case T_AND: return And;
        case T_OR: return Or;
        case T_XOR: return Xor;
        default: return tokenCode >= T_EQ && tokenCode <= T_LT ? Compare : None;
    }
}

}  // namespace velmora
