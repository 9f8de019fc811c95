#include "desktop/workbench/iec_editor/declarations/model/type_declaration.h"

#include <gmock/gmock.h>

#include "desktop/iec/model/tests/sample_program.h"
#include "desktop/workbench/iec_editor/declarations/model/type_names.h"

namespace velmora::test {
namespace {

using TypeDeclaration = SampleProgram;

std::string SyntaxError(std::string_view found, std::string_view expected) {
    return "Ошибка разбора объявления типа данных:\r\n\r\nНайдено "_cp + std::string{found} + ", " +
           std::string{expected};
}

const std::string kStartExpected =
    "Ожидается: объявление массива | объявление перечисляемого типа | объявление поддиапазона | объявление "_cp
    "производного типа данных"_cp;
const std::string kUnfinished = "Незавершенное объявление типа данных"_cp;

// A library type is checked against the library: a host library block's name is taken, as a standard one's is.
TEST_F(TypeDeclaration, ALibraryTypeMayNotTakeTheNameOfALibraryBlock) {
    EXPECT_EQ(GetTypeNameKind("PID", nullptr), IecNameKind::LibraryBlock);
    EXPECT_EQ(GetTypeNameKind("TON", nullptr), IecNameKind::EmbeddedBlock);
    EXPECT_EQ(GetTypeNameKind("FreeName", nullptr), std::nullopt);
}

TEST_F(TypeDeclaration, RefusesWhatDoesNotParseWithTheTokenFoundAndWhatWasExpected) {
    NewType("OFFSET", tcEnum);
    struct Case {
        std::string_view text;
        std::string error;
    };
    const Case cases[] = {
        {"ARRAY [0..1, 0..2, 0..3, 0..4] OF REAL", SyntaxError(",", "Ожидается: ]"_cp)},
        {"ARRAY [1..10] INT", SyntaxError("INT", "Ожидается: OF"_cp)},
        {"ENUMERATED (INT)", SyntaxError("INT", "Ожидается: IDENTIFIER"_cp)},
        {"ENUMERATED ()", SyntaxError(")", "Ожидается: IDENTIFIER"_cp)},
        {"ENUMERATED (A,)", SyntaxError(")", "Ожидается: IDENTIFIER"_cp)},
        {"SUBRANGE (-5..5)", SyntaxError("-", "Ожидается: диапазон целых значений"_cp)},
        {"", SyntaxError("", kUnfinished)},
        {"ARRAY [1..", SyntaxError("", kUnfinished)},
        {"FOO", SyntaxError("FOO", kStartExpected)},
        {"ARRAY [1__0..5] OF INT", SyntaxError("__", "Ожидается: .."_cp)},
        {"ENUMERATED (A B)", SyntaxError("B", "Ожидается: )"_cp)},
        {"ARRAY [1..2 OF INT", SyntaxError("OF", "Ожидается: ]"_cp)},
        {"ARRAY [1..2] OF FOO", SyntaxError("FOO", "Ожидается: имя типа данных"_cp)},
        // A letter outside A to Z is invalid up to the next character that starts a token.
        {"\xC0"
         "BC",
         SyntaxError("\xC0", kStartExpected)},
    };
    for (const Case& test : cases) {
        const TTypeDeclaration result = ParseTypeDeclaration(test.text, program.Get());
        EXPECT_EQ(result.error, test.error) << test.text;
        EXPECT_EQ(result.Type(), nullptr) << test.text;
    }
}

TEST_F(TypeDeclaration, RefusesWhatParsesButMakesNoType) {
    TDataType& color = NewType("COLOR", tcEnum);
    struct Case {
        std::string_view text;
        std::string_view error;
    };
    const Case cases[] = {
        {"ARRAY [5..1] OF INT",
         "Размерность по X: нижняя граница 5 больше верхней границы 1. При задании границ массива нижняя граница не "_cp
         "может быть больше верхней границы."_cp},
        {"ARRAY [0..1, 3..2] OF INT",
         "Размерность по Y: нижняя граница 3 больше верхней границы 2. При задании границ массива нижняя граница не "_cp
         "может быть больше верхней границы."_cp},
        {"ARRAY [0..1] OF COLOR",
         "Тип COLOR не является базовым типом данных. Элементы массива могут иметь только базовые типы данных."_cp},
        {"ENUMERATED (RED, GREEN, red)",
         "Имя \"red\" элемента перечисления уже использовано в текущем типе данных."_cp},
        {"SUBRANGE (10..1)",
         "Нижняя граница диапазона 10 больше верхней границы 1. При задании границ диапазона нижняя граница не может "_cp
         "быть больше верхней границы."_cp},
        // More elements than an image can address, and a count beyond 32 bits, before anything is allocated.
        {"ARRAY [0..2147483647] OF INT", "Недопустимое число элементов массива (2147483648)."_cp},
        {"ARRAY [0..9999, 0..9999, 0..9999] OF INT", "Недопустимое число элементов массива (1000000000000)."_cp},
        {"SUBRANGE (0..4294967296)", "'4294967296' не является допустимым представлением целого числа."_cp},
    };
    for (const Case& test : cases) {
        EXPECT_EQ(ParseTypeDeclaration(test.text, program.Get()).error, test.error) << test.text;
    }
    EXPECT_EQ(color.AsEnum()->GetEnumValueCount(), 0);
}

TEST_F(TypeDeclaration, BuildsArraysEnumerationsAndSubranges) {
    TTypeDeclaration vector = ParseTypeDeclaration("array [1..10] of int", program.Get());
    ASSERT_TRUE(vector.Succeeded()) << ToUtf8(vector.error);
    EXPECT_EQ(vector.created->TypeNo(), kNoType);
    EXPECT_EQ(vector.created->TypeName(), "");
    const TArrayDataTypeContainer& elements = *vector.created->AsArray();
    EXPECT_EQ(elements.DimCount(), 1);
    EXPECT_EQ(elements.GetDim(1), (TDimPair{1, 10}));
    EXPECT_EQ(elements.GetElementTypeNo(), kIntType);
    EXPECT_EQ(elements.Holder().ArrayLen(), 10);

    const TTypeDeclaration cube = ParseTypeDeclaration("ARRAY [0..1, 0..2, 1_000..1_003] OF REAL", program.Get());
    ASSERT_TRUE(cube.Succeeded()) << ToUtf8(cube.error);
    const TArrayDataTypeContainer& cells = *cube.created->AsArray();
    EXPECT_EQ(cells.DimCount(), 3);
    EXPECT_EQ(cells.GetDim(1), (TDimPair{0, 2}));
    EXPECT_EQ(cells.GetDim(2), (TDimPair{0, 3}));
    EXPECT_EQ(cells.GetDim(3), (TDimPair{1000, 4}));
    EXPECT_EQ(cells.GetElementTypeNo(), kRealType);

    const TTypeDeclaration colors = ParseTypeDeclaration("Enumerated (RED, Green,blue)", program.Get());
    ASSERT_TRUE(colors.Succeeded()) << ToUtf8(colors.error);
    EXPECT_THAT(colors.created->AsEnum()->Enums().Lines(), testing::ElementsAre("RED", "Green", "blue"));

    // Text after a complete declaration is not looked at.
    const TTypeDeclaration range = ParseTypeDeclaration("SUBRANGE (0..100) anything", program.Get());
    ASSERT_TRUE(range.Succeeded()) << ToUtf8(range.error);
    EXPECT_EQ(range.created->AsSubrange()->Min(), 0);
    EXPECT_EQ(range.created->AsSubrange()->Max(), 100);
}

TEST_F(TypeDeclaration, NamesATypeToDeriveFrom) {
    TDataType& mine = NewType("MYTYPE", tcEnum);
    TDataType& offset = NewType("OFFSET", tcSubrange);
    for (const std::string_view text : {"(* note *) MYTYPE", "MYTYPE // note", "mytype"}) {
        const TTypeDeclaration result = ParseTypeDeclaration(text, program.Get());
        EXPECT_EQ(result.existing, &mine) << text;
        EXPECT_FALSE(result.created) << text;
    }
    // A word that begins with a keyword is one name.
    EXPECT_EQ(ParseTypeDeclaration("OFFSET", program.Get()).existing, &offset);
    EXPECT_EQ(ParseTypeDeclaration("INT", program.Get()).existing, FindTypeByNo(kIntType, nullptr));
}

}  // namespace
}  // namespace velmora::test
