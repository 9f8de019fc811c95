#include "core/points/point_fields.h"
#include "desktop/iec/model/language/messages.h"
#include "desktop/iec/model/tests/sample_program.h"
#include "desktop/iec/model/units/shared_points.h"
#include "platform/components/reader.h"
#include "platform/components/text/parser.h"

namespace velmora::test {
namespace {

using testing::ElementsAre;

constexpr IecTypeNo kTimerBlock = 4531;

class Checks : public SampleProgram {
protected:
    ~Checks() override { GetLibraries().Types().Clear(); }

    // Those since the last call, a warning with "? " in front.
    static std::vector<std::string> Messages() {
        std::vector<std::string> texts;
        for (const TCompileMessage& message : GetCompilerMessages()) {
            texts.push_back((message.kind == TCompileMessageKind::Error ? "" : "? ") + message.text);
        }
        ClearCompilerMessages();
        return texts;
    }

    static void Bind(TCustomDeclaration& object, int point, int field, IecPointAccess access) {
        object.SetPointId(point);
        object.SetPointField(field);
        object.SetPointAccess(access);
    }
};

TEST_F(Checks, OfTypes) {
    Global("Lost", kIntType).ClearType();
    Derive("Orphan", kIntType).ReplaceParentTypeNo(kDeletedType);
    NewType("Empty", tcEnum);
    Declare(NewBlock("B").Template()->Inputs(), "T", vcIn, kTimerBlock);
    Declare(program->GetBlock(0).Template()->Locals(), "Fine", vcLocal, kTimerBlock);
    Declare(NewFunction("F").Template()->Locals(), "T", vcLocal, kTimerBlock);

    EXPECT_TRUE(program->CheckVarTypes() && program->CheckEnumTypes() && program->CheckParamTypes());
    EXPECT_THAT(Messages(),
                ElementsAre("Неизвестный тип данных переменной Plant.Lost"_cp,
                            "Тип данных Plant.Orphan происходит от неизвестного типа данных"_cp,
                            "ENUMERATION-тип Plant.Empty содержит пустой список элементов перечисления"_cp,
                            "Локальная переменная функции Plant.F.T - не может иметь тип \"Функциональный блок\""_cp,
                            "Входная переменная Plant.B.T - не может иметь тип \"Функциональный блок\""_cp));
}

TEST_F(Checks, EnumValuesAsTheTypesStandAfterEachChange) {
    EXPECT_EQ(Types().FindEnumTypeOfValue("Up"), nullptr);
    TDataType& first = NewType("Direction", tcEnum);
    first.AsEnum()->AddEnum("Down");
    EXPECT_EQ(Types().FindEnumTypeOfValue("up"), nullptr);
    first.AsEnum()->AddEnum("Up");
    EXPECT_EQ(Types().FindEnumTypeOfValue("up"), &first);
    TDataType& second = NewType("Lift", tcEnum);
    TStringList values;
    values.Add("Stop");
    values.Add("UP");
    second.AsEnum()->SetEnums(values);
    EXPECT_EQ(Types().FindEnumTypeOfValue("Stop"), &second);
    EXPECT_EQ(Types().FindEnumTypeOfValue("Up"), &first);
    first.SetTypeClass(tcSubrange);
    EXPECT_EQ(Types().FindEnumTypeOfValue("Up"), &second);
    Types().DeleteTypeNo(second.TypeNo());
    EXPECT_EQ(Types().FindEnumTypeOfValue("Stop"), nullptr);
}

TEST_F(Checks, EnumValuesFollowAStoredTextReadIntoAType) {
    TDataType& type = NewType("Direction", tcEnum);
    type.AsEnum()->AddEnum("Down");
    ASSERT_EQ(Types().FindEnumTypeOfValue("Up"), nullptr);
    TComponentReader{}.ReadInto(ParseObjectText("object X: TEnumDataTypeContainer Enums.Strings = ('Down' 'Up') end"),
                                *type.AsEnum(), *program);
    EXPECT_EQ(Types().FindEnumTypeOfValue("Up"), &type);
}

TEST_F(Checks, OfNames) {
    TDataType::CreateType(&GetLibraries().Types(), {}, {}, "Shared", tcEnum, kFirstLibraryTypeNo)
        ->AsEnum()
        ->AddEnum("Up");
    NewType("if", tcSubrange);
    NewType("Shared", tcEnum).AsEnum()->AddEnum("Up");
    EXPECT_TRUE(program->CheckTypeNames());
    EXPECT_THAT(
        Messages(),
        ElementsAre(
            "Plant.if - IF является зарезервированным словом"_cp,
            "? Plant.Shared - повторное объявление: имя типа данных совпадает с именем библиотечного типа даных"_cp,
            "? Plant.Shared - повторное объявление: элемент Up уже есть в библиотечном типе данных"_cp));

    Global("pi", kLrealType);
    Global("Flow", kLrealType);
    Constant("plant", kDintType);
    EXPECT_TRUE(program->CheckGlobalNames());
    EXPECT_THAT(Messages(),
                ElementsAre("Plant.pi - повторное объявление: уже существует встроенная константа с именем PI"_cp,
                            "? Plant.plant - имя константы совпадает с именем программы"_cp));

    Declare(NewBlock("Flow").Template()->Inputs(), "up", vcIn, kBoolType);
    NewBlock("Fine");
    EXPECT_TRUE(program->CheckUnitNames() && program->CheckUnitVarNames());
    EXPECT_THAT(
        Messages(),
        ElementsAre("Plant.Flow - повторное объявление:, имя функции/блока совпадает с именем глобальной переменной"_cp,
                    "Plant.up - повторное объявление: элемент UP уже есть в библиотечном типе данных"_cp,
                    "Plant.up - повторное объявление: элемент UP уже есть в глобальном типе данных"_cp));
}

TEST_F(Checks, OfPointLinks) {
    Bind(Declare(NewFunction("F").Template()->Inputs(), "X", vcIn, kBoolType), 1, POINT_FIELD_VALUE, kPointAccessWrite);
    Bind(Global("A", kDintType), 0, POINT_FIELD_VALUE, 0);
    Bind(Global("B", kDintType), 1, 0, kPointAccessRead);
    Bind(Global("C", kDintType), 1, POINT_FIELD_POINT_NO, kPointAccessWrite);
    Bind(Global("D", kTimerBlock), 1, POINT_FIELD_VALUE, kPointAccessWrite);
    Bind(Global("E", kDintType), 1, POINT_FIELD_VALUE, kPointAccessRead | kPointAccessWrite);
    Bind(Constant("K", kDintType), 1, POINT_FIELD_VALUE, kPointAccessWrite);
    Bind(Constant("L", kDintType), -7, 0, 0);

    EXPECT_TRUE(program->CheckPointLinks([](IecTypeNo type, int, int) { return type == kDintType; }));
    EXPECT_THAT(Messages(),
                ElementsAre("? У переменной Plant.F.X очищены привязки к точке"_cp,
                            "Переменная Plant.A - не указана точка привязки"_cp,
                            "Переменная Plant.B - не указано поле точки привязки"_cp,
                            "Переменная Plant.C - тип доступа не допустим для выбранного поля точки привязки"_cp,
                            "Переменная Plant.D - переменная типа FUNCTION_BLOCK не может быть связана с точкой"_cp,
                            "Переменная Plant.D - тип поля точки привязки несовместим с типом переменной"_cp,
                            "Константа Plant.K - не указан тип доступа к точке привязки"_cp,
                            "? Константа Plant.L - точка привязки удалена"_cp));

    TSeveralVarsPoints points;
    program->CollectSharedPoints(points);
    ASSERT_EQ(points.GetCount(), 2);
    EXPECT_EQ(points.GetItem(1).GetVarNames(), "Plant.D, Plant.E");
}

}  // namespace
}  // namespace velmora::test
