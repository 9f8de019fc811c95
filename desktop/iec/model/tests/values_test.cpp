#include "desktop/iec/model/tests/sample_program.h"
#include "desktop/iec/model/values/literals.h"
#include "desktop/iec/model/values/operations.h"
#include "desktop/iec/model/values/value_text.h"

namespace velmora::test {
namespace {

TIecValue Parsed(std::string_view text, IecTypeNo typeNo) {
    TIecValue value{};
    StrToTypedValue(text, typeNo, value);
    return value;
}

TEST(Literals, AreReadAndWrittenOrRefusedWithTheirMessage) {
    const struct {
        IecTypeNo type;
        std::string_view text;
        std::string_view outcome;
    } cases[] = {
        {kBoolType, " true ", "TRUE"},
        {kBoolType, "bool#0", "FALSE"},
        {kBoolType, "BOOL#TRUE", "Недопустимое представление BOOL-значения (TRUE)"_cp},
        {kDintType, "-1_000", "-1000"},
        {kDintType, "8#77777777777", "-1"},
        {kDintType, "2#1_01", "5"},
        {kDintType, " 16#FF", "Недопустимое представление DINT-значения ( 16#FF)"_cp},
        {kDintType, "$FF", "Недопустимое представление DINT-значения ($FF)"_cp},
        {kDintType, "2147483648", "Недопустимое представление DINT-значения (2147483648)"_cp},
        {kIntType, "16#ff_ff", "-1"},
        {kIntType, "16#1_0000", "0"},
        {kIntType, "40000",
         "40000 - недопустимое значение для типа INT. Значение должно лежать в пределах от -32768 до 32767"_cp},
        {kIntType, "2#12",
         "'2#12' не является допустимым представлением целого числа в двоичной системе счисления, так как содержит недопустимые символы."_cp},
        {kLrealType, "2.5e20", "2.5E20"},
        {kLrealType, "0.00001", "1E-5"},
        {kLrealType, "0.0001", "0.0001"},
        {kLrealType, "1e309", "1e309 - недопустимое значение для типа LREAL"_cp},
        {kLrealType, "1,5", "Недопустимое представление LREAL-значения (1,5)"_cp},
        {kLrealType, "inf", "Недопустимое представление LREAL-значения (inf)"_cp},
        {kRealType, "0.1", "0.100000001490116"},
        {kRealType, "1e39", "1e39 - недопустимое значение для типа REAL"_cp},
        {kTimeType, "time#1d1h1m1s1ms", "T#1d_1h_1m_1s_1ms"},
        {kTimeType, "T#-100000ms", "T#-1m_40s"},
        {kTimeType, "T#25d", "T#25d"},
        {kTimeType, "T#5", "T#0s"},
        {kTimeType, "T#30s1m", "Недопустимое представление TIME-значения (T#30s1m)"_cp},
        {kDateTimeType, "DATE_AND_TIME#2024-03-15 12:30", "DT#2024-03-15-12:30:00"},
        {kDateTimeType, "dt#2024-02-29", "DT#2024-02-29-00:00:00"},
        {kDateTimeType, "DT#2023-02-29", "Недопустимое представление DATE_AND_TIME-значения (DT#2023-02-29)"_cp},
        {kDateTimeType, "DT#2024-03-15-1:2:3.5",
         "Недопустимое представление DATE_AND_TIME-значения (DT#2024-03-15-1:2:3.5)"_cp},
    };
    for (const auto& [type, text, outcome] : cases) {
        TIecValue value{};
        std::string error;
        EXPECT_EQ(TryStrToTypedValue(text, type, value, error) ? TypedValueToStr(type, value) : error, outcome) << text;
    }
}

TEST(Literals, IntegersAreWrittenInTheirBase) {
    EXPECT_EQ(IntToIecStrBase(256, kDintType, cbBin), "2#1_00000000");
    EXPECT_EQ(IntToIecStrBase(0, kDintType, cbHex), "16#00000000");
    EXPECT_EQ(IntToIecStrBase(-1, kIntType, cbHex), "16#FFFF");
    EXPECT_EQ(IntToIecStrBase(-1, kDintType, cbOct), "8#37777_777777");
}

TEST(TypedValues, Convert) {
    const struct {
        IecTypeNo from;
        std::string_view text;
        IecTypeNo to;
        std::string_view result;
    } cases[] = {
        {kLrealType, "2.5", kDintType, "2"},
        {kRealType, "-3.5", kIntType, "-4"},
        {kLrealType, "4294967297", kDintType, "1"},
        {kDintType, "65535", kIntType, "-1"},
        {kIntType, "-2", kLrealType, "-2"},
        {kDintType, "256", kBoolType, "TRUE"},
        {kDintType, "1500", kTimeType, "T#1s_500ms"},
        {kIntType, "1500", kTimeType, "T#0s"},
        {kLrealType, "1", kDateTimeType, "DT#2000-01-01-00:00:00"},
    };
    for (const auto& [from, text, to, result] : cases) {
        TIecValue value = Parsed(text, from);
        ConvertTypedValue(from, to, value);
        EXPECT_EQ(TypedValueToStr(to, value), result) << text;
    }
}

TEST(TypedValues, ComparisonsAreTolerantButZeroAndOneAreExact) {
    EXPECT_TRUE(TypedValuesEqual(MakeRealValue(0.1F), MakeRealValue(0.1000005F), kRealType));
    EXPECT_TRUE(TypedValueLess(MakeLrealValue(1), MakeLrealValue(1.000002), kLrealType));
    EXPECT_FALSE(TypedValuesNotEqual(MakeDintValue(1), MakeDintValue(2), kStringType));
    EXPECT_FALSE(IsZeroValue(MakeLrealValue(1e-7), kLrealType));
    EXPECT_FALSE(IsOneValue(MakeLrealValue(1 + 1e-7), kLrealType));
    EXPECT_TRUE(IsOneValue(MakeRealValue(1), kRealType));
    EXPECT_EQ(WrapTimeValue(-1.5e17), -5e16);
    EXPECT_EQ(RolInt(static_cast<std::int16_t>(0x8001), 17), 3);
    EXPECT_EQ(DimIndexToOffset(3, {1, 2, 3}, {2, 3, 4}), 23);
    EXPECT_EQ(OffsetToDimIndex(3, 23, {2, 3, 4}), (TDimValues{1, 2, 3}));
}

TEST(Operations, GiveTheirResultTypeAndConversion) {
    using enum IecOperation;
    using Operand = TOperandConversion;
    const struct {
        IecOperation operation;
        IecTypeNo first;
        IecTypeNo second;
        IecTypeNo result;
        Operand conversion;
    } cases[] = {
        {Add, kBoolType, kBoolType, kNoType, Operand::None},
        {Add, kDintType, kRealType, kRealType, Operand::First},
        {Divide, kDintType, kIntType, kLrealType, Operand::Both},
        {Divide, kDintType, kTimeType, kNoType, Operand::NotAllowed},
        {Subtract, kDateTimeType, kDateTimeType, kTimeType, Operand::None},
        {Mod, kAnySubrangeType, kIntType, kDintType, Operand::Second},
        {Compare, kLrealType, kIntType, kBoolType, Operand::Second},
        {Assign, kDintType, kIntType, kIntType, Operand::First},
        {Assign, kLrealType, kDintType, kNoType, Operand::NotAllowed},
    };
    for (const auto& [operation, first, second, result, conversion] : cases) {
        EXPECT_EQ(GetOperationResultType(operation, first, second), result) << static_cast<int>(operation);
        EXPECT_EQ(CheckOperationTypes(operation, first, second), conversion) << static_cast<int>(operation);
    }
}

}  // namespace
}  // namespace velmora::test
