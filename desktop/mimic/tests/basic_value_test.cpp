#include "desktop/mimic/values/basic_value.h"

#include <gtest/gtest.h>

#include "desktop/mimic/values/point_vocabulary.h"
#include "platform/base/exception.h"
#include "platform/base/format_settings.h"
#include "platform/base/string_list.h"
#include "platform/os/cp1251.h"
#include "tests/support/mimic/mimic_host.h"

using namespace velmora;
using enum TBasicType;

namespace {

double TimeOf(std::string_view text) {
    return StrToBasicValue(Time, text)->AsFloat64();
}

std::string ErrorOf(TBasicType type, std::string_view text) {
    return TryStrToBasicValue(type, text).message;
}

}  // namespace

TEST(BasicValue, TypeNamesAreListedInCodeOrder) {
    TStringList names;
    GetBasicTypeNames(names);
    EXPECT_EQ(names.Lines(),
              (std::vector<std::string>{"BOOL", "DINT", "LREAL", "INT", "REAL", "TIME", "DATE_AND_TIME"}));
    EXPECT_EQ(BasicTypeToStrDef(9), "?");
    EXPECT_THROW(BasicTypeToStr(0), EConvertError);
    EXPECT_EQ(IdentToBasicType("lreal"), Lreal);
    EXPECT_EQ(IdentToBasicType("5"), Real);
    EXPECT_FALSE(IsBasicTypeSupported(8));
}

TEST(BasicValue, BoolTextIsNotTrimmed) {
    EXPECT_EQ(StrToBasicValue(Bool, "true")->AsByte(), 1);
    EXPECT_EQ(StrToBasicValue(Bool, "0")->AsByte(), 0);
    EXPECT_EQ(ErrorOf(Bool, " 1"), "Недопустимое значение типа BOOL ( 1)"_cp);
    EXPECT_EQ(ErrorOf(Bool, "Yes"), "Недопустимое значение типа BOOL (YES)"_cp);
}

TEST(BasicValue, DurationsAreReadInUnits) {
    EXPECT_EQ(TimeOf("1D2H3M4S5MS"), 93'784'005);
    EXPECT_EQ(TimeOf("1h30m"), 5'400'000);
    EXPECT_EQ(TimeOf("-2S"), -2000);
    EXPECT_EQ(TimeOf("1_000MS"), 1000);
    EXPECT_EQ(TimeOf("30D"), 2'592'000'000.0);
    EXPECT_EQ(TimeOf("100000MS"), 100'000);              // not wrapped at 16 bits
    EXPECT_EQ(TimeOf("4294967295MS"), 4'294'967'295.0);  // the whole 32-bit count
    EXPECT_EQ(TimeOf("2S15"), 2000);                     // digits after the last unit are ignored
    for (const char* bad : {"1S2H", "5X", "H", "1M1M", ""}) {
        EXPECT_FALSE(TryStrToBasicValue(Time, bad).value) << bad;
    }
    EXPECT_EQ(ErrorOf(Time, "4294967296MS"), "'4294967296' не является допустимым представлением целого числа"_cp);
    EXPECT_EQ(ErrorOf(Time, "1H99999999999MS"), "'99999999999' не является допустимым представлением целого числа"_cp);
}

TEST(BasicValue, NumbersOutOfRangeNameTheirLimits) {
    EXPECT_EQ(ErrorOf(Int, "40000"),
              "40000 - недопустимое значение для типа INT. Значение должно лежать в пределах от -32768 до 32767"_cp);
    EXPECT_EQ(ErrorOf(Dint, "3000000000"), "Недопустимое значение типа DINT (3000000000)"_cp);
    EXPECT_NE(ErrorOf(Real, "1E39").find("3.4E38"), std::string::npos);
    EXPECT_EQ(StrToBasicValue(Real, "0")->AsFloat32(), 0);
    EXPECT_EQ(StrToBasicValue(Lreal, " 2.5 ")->AsFloat64(), 2.5);
}

TEST(BasicValue, ConversionsFollowTheMachine) {
    struct Case {
        TBasicType from;
        TBasicValue value;
        TBasicType to;
        std::optional<double> expected;
    };
    const Case cases[] = {
        {Lreal, TBasicValue::FromFloat64(2.5), Dint, 2},  // half to even, as programs round
        {Lreal, TBasicValue::FromFloat64(12.7), Dint, 13},
        {Lreal, TBasicValue::FromFloat64(2.7), Int, 3},
        {Dint, TBasicValue::FromInt32(0x12345), Int, 0x2345},
        {Bool, TBasicValue::FromBool(true), Time, 1},
        {Dint, TBasicValue::FromInt32(5), Bool, 1},
        {Time, TBasicValue::FromFloat64(1500), Dint, std::nullopt},
        {Time, TBasicValue::FromFloat64(1500), DateAndTime, std::nullopt},
        {Dint, TBasicValue::FromInt32(1), DateAndTime, std::nullopt},
        {Lreal, TBasicValue::FromFloat64(36526.5), DateAndTime, 36526.5},
    };
    for (const Case& c : cases) {
        const auto converted = ConvertBasicValue(c.from, c.value, c.to);
        ASSERT_EQ(converted.has_value(), c.expected.has_value())
            << static_cast<int>(c.from) << "->" << static_cast<int>(c.to);
        if (converted) {
            EXPECT_EQ(BasicValueAsDouble(c.to, *converted), *c.expected);
        }
    }
    EXPECT_EQ(ConvertBasicValueDef(Time, Dint, TBasicValue::FromFloat64(1500)).AsInt32(), 0);
    EXPECT_EQ(ConvertBasicValueDef(Time, DateAndTime, {}).AsFloat64(), kDefaultDateTime);
}

TEST(BasicValue, ComparisonsHaveTheirTolerances) {
    const TBasicValue day = GetBasicTypeDefault(DateAndTime);
    EXPECT_EQ(CompareBasicValues(DateAndTime, day, TBasicValue::FromFloat64(kDefaultDateTime + 0.5 / 86'400'000)), 0);
    EXPECT_EQ(CompareBasicValues(Time, TBasicValue::FromFloat64(10.9), TBasicValue::FromFloat64(10.1)), 0);
    EXPECT_EQ(CompareBasicValues(Int, TBasicValue::FromInt16(-1), TBasicValue::FromInt16(1)), -1);
    EXPECT_EQ(CompareBasicValues(Lreal, TBasicValue::FromFloat64(1), TBasicValue::FromFloat64(1 + 1E-15)), -1);
    EXPECT_THROW(CompareBasicValues(None, {}, {}), EConvertError);
    EXPECT_EQ(CompareBasicValueTexts(Dint, TBasicValue::FromInt32(10), Lreal, TBasicValue::FromFloat64(10)), 0);
}

TEST(BasicValue, ValuesShowAsText) {
    EXPECT_EQ(BasicValueToStr(Real, TBasicValue::FromFloat32(0.1F)), "0.100000001490116");
    EXPECT_EQ(BasicValueToStr(Bool, TBasicValue::FromBool(true)), "TRUE");
    TBasicValue odd;
    odd.bytes[0] = 7;
    EXPECT_FALSE(BasicValueToStrChecked(Bool, odd));
    EXPECT_EQ(FormatBasicValue(Lreal, TBasicValue::FromFloat64(2.345), "0.00"), "2.35");
    EXPECT_EQ(FormatBasicValue(static_cast<TBasicType>(9), {}, ""), "?");
}

TEST(BasicValue, IntegersShowInEachRadix) {
    struct Case {
        TBasicType type;
        TBasicValue value;
        TIntegerRadix radix;
        std::string_view expected;
    };
    const Case cases[] = {
        {Int, TBasicValue::FromInt16(-1), TIntegerRadix::Binary, "11111111_11111111"},
        {Int, TBasicValue::FromInt16(-1), TIntegerRadix::Octal, "177777"},
        {Int, TBasicValue::FromInt16(-1), TIntegerRadix::Hexadecimal, "FFFFFFFF"},
        {Dint, TBasicValue::FromInt32(5), TIntegerRadix::Binary, "101"},
        {Dint, TBasicValue::FromInt32(255), TIntegerRadix::Hexadecimal, "FF"},
        {Dint, TBasicValue::FromInt32(8), TIntegerRadix::Octal, "10"},
        {Dint, TBasicValue::FromInt32(0), TIntegerRadix::Binary, "00000000_00000000_00000000_00000000"},
        {Dint, TBasicValue::FromInt32(0x100), TIntegerRadix::Binary, "1_00000000"},
        {Lreal, TBasicValue::FromFloat64(9.6), TIntegerRadix::Decimal, "10"},
    };
    for (const Case& c : cases) EXPECT_EQ(FormatBasicValueRadix(c.type, c.value, c.radix), c.expected);
}

TEST(BasicValue, StoredConstantsSurviveAnotherDecimalSeparator) {
    const DecimalComma comma;
    const TBasicValue real = TBasicValue::FromFloat64(1.5);
    EXPECT_EQ(BasicValueToStoredText(Lreal, real), "1.5");
    EXPECT_EQ(StoredTextToBasicValue(Lreal, "1.5")->AsFloat64(), 1.5);
    EXPECT_EQ(StoredTextToBasicValue(Lreal, "1,5")->AsFloat64(), 1.5);  // what older texts hold
    const TBasicValue time = TBasicValue::FromFloat64(61'500);
    EXPECT_EQ(BasicValueToStoredText(Time, time), "1M1S500MS");
    EXPECT_EQ(StoredTextToBasicValue(Time, "1M1S500MS")->AsFloat64(), 61'500);
    const TBasicValue moment = TBasicValue::FromFloat64(kDefaultDateTime + 0.5);
    EXPECT_EQ(BasicValueToStoredText(DateAndTime, moment), "01.01.2000 12:00:00");
    EXPECT_EQ(StoredTextToBasicValue(DateAndTime, "01.01.2000 12:00:00")->AsFloat64(), kDefaultDateTime + 0.5);
}

TEST(PointVocabulary, StatusWordsAndFields) {
    EXPECT_EQ(StatusesToStr(0x0000000A), "L, HH");
    EXPECT_EQ(StatusesToStr(0x80000001), "LL, "_cp + std::string{"КЛБР"_cp});
    EXPECT_EQ(StatusesToStr(0x4001), "LL, ");  // a bit without a name still has its place
    EXPECT_EQ(IdentToStatusBit("hh"), 0x8u);
    // A number is taken only when it is the mask of a named bit.
    EXPECT_EQ(IdentToStatusBit("8"), 0x8u);
    EXPECT_EQ(IdentToStatusBit("2147483648"), 0x80000000u);
    EXPECT_EQ(IdentToStatusBit("16384"), 0u);
    EXPECT_EQ(IdentToStatusBit("3"), 0u);
    EXPECT_EQ(GetStatusBitsMask(), 0x803FBFFFu);
    int captions = 0;
    EnumStatusBitCaptions([&](std::string_view) { ++captions; });
    EXPECT_EQ(captions, 22);
    TStringList fields;
    GetPointFieldNames(fields);
    EXPECT_EQ(fields.Count(), 42);
    TStringList valueFields;
    GetValuePointFieldNames(valueFields);
    EXPECT_EQ(valueFields.Count(), 42 - 9);
    EXPECT_EQ(IdentToPointField("Значение"_cp), 44);
    EXPECT_EQ(PointIoTypeToStr(5), "");
}

TEST(PointVocabulary, MachineErrorsKeepTheirCodes) {
    const TIdentMap errors = VmErrorCaptions();
    EXPECT_EQ(errors.size(), 38u);
    EXPECT_EQ(IntToIdent(0, errors), "Нет ошибки"_cp);
    EXPECT_EQ(IntToIdent(106, errors), "Превышен лимит команд для исполнения"_cp);
    EXPECT_EQ(IntToIdent(129, errors), "Неизвестная фукнция"_cp);
    EXPECT_EQ(IntToIdent(105, errors), std::nullopt);
}
