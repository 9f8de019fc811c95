#include <gmock/gmock.h>

#include "desktop/iec/model/language/messages.h"
#include "platform/base/format.h"
#include "tests/support/iec/assorted_program.h"

namespace velmora::test {
namespace {

using testing::Contains;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::Not;
using Lines = std::vector<std::string>;

struct Case {
    std::string_view statements;
    Lines messages;
};

// "E 2:6 text": the kind, then the line and column if there are any.
Lines Messages() {
    Lines lines;
    for (const TCompileMessage& message : GetCompilerMessages()) {
        const std::string place = message.hasPosition ? Format(" %d:%d", message.line, message.column) : "";
        lines.push_back("HWE"[static_cast<int>(message.kind)] + place + " " + message.text);
    }
    return lines;
}

std::string Repeat(std::string_view text, int count) {
    std::string result;
    while (count-- > 0) result += text;
    return result;
}

class CompilerMessages : public testing::Test {
protected:
    CompilerMessages() { DeclareAssortment(program); }

    Lines Check(TCompileResult expected) const {
        EXPECT_EQ(CheckUnitSyntax(&program.Program()), expected);
        return Messages();
    }

    void ExpectEach(TCompileResult expected, const std::vector<Case>& cases) const {
        for (const Case& row : cases) {
            SCOPED_TRACE(row.statements);
            program.Main().Body(row.statements);
            EXPECT_EQ(Check(expected), row.messages);
        }
    }

    Lines FailToBuild() const {
        const Bytes before{std::byte{1}};
        Bytes image = before;
        EXPECT_EQ(CompileUnitForRuntime(&program.Program(), image), TCompileResult::Failure);
        EXPECT_EQ(image, before);
        return Messages();
    }

    ProgramBuilder program;
};

TEST_F(CompilerMessages, SyntaxErrorsNameWhatWasExpected) {
    ExpectEach(
        TCompileResult::Failure,
        {
            {"i := 1", {"E 3:1 Ожидается: ;"_cp}},
            {"i = 1;", {"E 2:3 Ожидается: :="_cp}},
            {"IF b DO", {"E 2:6 Ожидается: THEN"_cp}},
            {"IF b THEN END_WHILE;", {"E 2:11 Ожидается: END_IF"_cp}},
            {"i := (1;", {"E 2:8 Ожидается: )"_cp}},
            {"i := Main.j;", {"E 2:11 Ожидается: имя константы"_cp}},
            {"d := Twice(Value := 1, 2);", {"E 2:24 Ожидается: именованный аргумент функции"_cp}},
            {"b := NOT NOT b;",
             {"E 2:10 Ожидается: операнд выражения (\"константа\" или \"переменная\" или \"выражение в скобках\" "_cp
              "или \"вызов функции\")"_cp}},
            {"one := two + Три;"_cp,
             {"E 2:1 Ожидается: END_PROGRAM"_cp, "E 2:8 Неизвестный идентификатор"_cp,
              "E 2:14 Неизвестный идентификатор"_cp}},
            {"i := 1; (* open", {"E 2:7 Ожидается END_PROGRAM; или END_FUNCTION; или END_FUNCTION_BLOCK;"_cp}},
        });
    program.Main().Text("i := 1;");
    EXPECT_THAT(Check(TCompileResult::Failure), ElementsAre("E 1:1 Ожидается: PROGRAM | FUNCTION | FUNCTION_BLOCK"_cp));
}

TEST_F(CompilerMessages, NamesLiteralsAndArgumentsAreChecked) {
    ExpectEach(
        TCompileResult::Failure,
        {
            {"t := T#1.5h; i.field := 1;",
             {"E 2:6 Недопустимое представление TIME-значения (T#1.5h)"_cp,
              "E 2:16 Тип данных STRUCT не поддерживается"_cp}},
            {"i := EMBEDDED.TEN;", {"E 2:15 Ожидается \"Встроенная константа\", найдено \"TEN\""_cp}},
            {"d := Twice(Result => d);", {"E 2:12 Неизвестный идентификатор \"Result\""_cp}},
            {"T_EMBEDDED_VAR := 1;", {"E 2:1 Неизвестная переменная T_EMBEDDED_VAR"_cp}},
            {"sum(1, LIMIT);", {"E 2:8 Константа не может быть приемником значения"_cp}},
            {"i := ADD_INT(1);", {"E 2:15 Ожидается \",\", найдено \")\""_cp}},
            {"i := ADD_INT(1, 2, 3);", {"E 2:20 Ожидается \")\", найдено \"3\""_cp}},
            {"sum(1);", {"E 2:6 Ожидается \"выходной параметр Total\", найдено \")\""_cp}},
            {"sum(Step := 1, Step := 2);", {"E 2:16 Повторное использование входного параметра Step для Summer"_cp}},
            {"sum(Total := d);", {"E 2:11 Ожидается \"=>\", найдено \":=\""_cp}},
            {"i := Head(Skip := 1);",
             {"E 2:6 Вход Items у Head имеет сложный тип и должен иметь фактический параметр"_cp}},
            {"i := a[1][2];", {"E 2:10 Недопустимый элемент выражения ([)"_cp}},
            {"i := j[1];", {"E 2:6 Не удается получить описание массива j"_cp}},
            {"IF b THEN i := a[1, 2, 3, 4]; END_IF;",
             {"E 2:16 Обращение к массиву с более чем тремя размерностями"_cp,
              "E 2:11 Не удалось получить выражение"_cp}},
        });
}

TEST_F(CompilerMessages, ForAndCaseAreChecked) {
    ExpectEach(TCompileResult::Failure,
               {
                   {"FOR r := 1 TO 2 DO END_FOR;",
                    {"E 2:5 Переменная цикла FOR должна иметь тип INT, DINT, SUBRANGE или ENUMERATION"_cp}},
                   {"FOR i := 1 TO x DO END_FOR;",
                    {"E 2:15 Тип выражения (LREAL) не соответвует типу переменной цикла FOR (INT)"_cp}},
                   {"FOR i := 1 TO 2 BY r DO END_FOR;",
                    {"E 2:20 В качестве шага цикла FOR может использоваться выражение типа INT, DINT или SUBRANGE"_cp}},
                   {"FOR e := RED TO BLUE BY 1 DO END_FOR;",
                    {"E 2:22 Не допускается использовать предложение BY для цикла FOR по типу ENUMERATION"_cp}},
                   {"FOR s := 0 TO 5 DO END_FOR;",
                    {"E 2:10 Значение выражения выходит за границы допустимых значений переменной цикла FOR"_cp}},
                   {"CASE r OF 1: END_CASE;",
                    {"E 2:6 CASE-выражение должно иметь тип INT, DINT, SUBRANGE или ENUMERATION"_cp}},
                   {"CASE a OF 1: END_CASE;", {"E 2:6 CASE-выражение не может быть массивом"_cp}},
                   {"CASE i OF 5..-1: END_CASE;",
                    {"E 2:11 Левая граница варианта выбора CASE (5..-1) больше правой границы"_cp}},
                   {"CASE i OF 1..TEN: 20: 10..12: END_CASE;", {"E 2:23 Повтор варианта выбора CASE (10..12)"_cp}},
                   {"CASE e OF RED: BUSY: END_CASE;", {"E 2:16 Недопустимый элемент перечисления"_cp}},
               });
}

TEST_F(CompilerMessages, EveryTypeErrorOfAUnitIsListed) {
    ExpectEach(TCompileResult::Failure,
               {
                   {"i := 1 + TRUE;\nb := -b;",
                    {"E 2:8 Оператор \"+\" неприменим к операндам типа INT и BOOL"_cp,
                     "E 3:6 Недопустимый тип операнда BOOL"_cp}},
                   {"i := j + x;", {"E 2:10 Несовместимый тип операнда LREAL, ожидается INT"_cp}},
                   {"i := j / 2;", {"E 2:8 Несовместимый тип результата операции LREAL, ожидается INT"_cp}},
                   {"b := e = IDLE;", {"E 2:8 Оператор \"=\" неприменим к операндам типа Colour и State"_cp}},
                   {"WHILE d DO e := 1; END_WHILE;",
                    {"E 2:1 В условии цикла WHILE может использоваться только BOOL-выражение"_cp,
                     "E 2:17 Несовместимый тип операнда INT, ожидается Colour"_cp}},
                   {"g[1] := 0;", {"E 2:1 Для элемента массива g указано индексов: 1, требуется: 2"_cp}},
                   {"i := a[1.0];", {"E 2:6 Индекс элемента массива должен иметь тип INT или DINT"_cp}},
                   {"a[i + b] := 0;", {"E 2:5 Оператор \"+\" неприменим к операндам типа INT и BOOL"_cp}},
                   {"sum(x, b);",
                    {"E 2:1 Недопустимый тип данных фактического параметра, связанного со входом Step"_cp,
                     "E 2:1 Недопустимый тип данных переменной, связанной с выходом Total"_cp}},
                   {"b := TIMER_STARTED(T#1s);",
                    {"E 2:6 В качестве входного параметра TIMER_STARTED может использоваться только переменная"_cp}},
               });
}

TEST_F(CompilerMessages, SomeFindingsLetTheCompilationGoOn) {
    ExpectEach(
        TCompileResult::Success,
        {
            {"Main.i := Main.TEN; e := NEXT_ENUM(e); CASE i OF -1, +2: 16#10: END_CASE;", {}},
            {"END_PROGRAM; i", {"W 2:14 Текст после END_PROGRAM проигнорирован"_cp}},
            {"IF b THEN Twice(1); END_IF;", {"H 2:11 Функция Twice вызвана как процедура"_cp}},
            {"Summer(Step := 1);", {"H 2:1 Для блока Summer автоматически создана внутренняя переменная"_cp}},
            {"Main.i := Main.TEN; CASE i OF +2: Summer(Step := 1); END_CASE; Summer(Step := 2);",
             {"H 2:35 Для блока Summer автоматически создана внутренняя переменная"_cp,
              "H 2:64 Для блока Summer автоматически создана внутренняя переменная"_cp}},
            {"FOR s := i TO 5 DO END_FOR;",
             {"W 2:10 Значение выражения, возможно, выйдет за границы допустимых значений переменной цикла FOR"_cp}},
            {"CASE s OF 5..10: 11..15: END_CASE;",
             {"E 2:18 Вариант выбора CASE \"(11..15)\", возможно, никогда не будет выбран"_cp}},
        });
}

TEST_F(CompilerMessages, AFunctionKeepsAwayFromBlocksAndGlobals) {
    program.AddFunction("Impure", "INT").Body("sum(Step := i);\nResult := LIMIT;");
    program.Main().Body("this is never read");
    EXPECT_THAT(FailToBuild(),
                ElementsAre("E 2:1 Функции не могут вызывать функциональные блоки"_cp,
                            "E 2:13 Функции не могут обращаться к глобальным переменным"_cp,
                            "E 3:11 Функции не могут обращаться к глобальным константам, связанным с точками"_cp));
    EXPECT_EQ(GetCompilerMessages().front().location, "Impure");
}

TEST_F(CompilerMessages, WhatIsNeverUsedIsReported) {
    program.Main().Body("i := 1;");
    program.Compile();
    EXPECT_THAT(Messages(),
                testing::IsSupersetOf(Lines{"W Функция Twice объявлена, но нигде не используется"_cp,
                                            "W Функциональный блок Summer объявлен, но нигде не используется"_cp,
                                            "W Переменная Main.a объявлена, но нигде не используется"_cp}));
    EXPECT_THAT(Messages(), Not(Contains(HasSubstr("Main.i "))));

    program.Program().CompilerParams.Include(cpComplexVarDelete);
    program.Compile();
    EXPECT_THAT(Messages(),
                Contains("H Переменная Main.i - Значение, присвоенное переменной нигде не используется"_cp));
}

TEST_F(CompilerMessages, PointsAreCheckedThroughTheCallersEvents) {
    program.Main().Var("first", "INT").Writes(7).Var("second", "INT").Writes(7);
    TCompileEvents events{.onGetPointName = [](std::int32_t id) { return Format("P%d", id); }};
    EXPECT_EQ(CheckUnitSyntax(&program.Program(), events), TCompileResult::Success);
    EXPECT_THAT(Messages(),
                ElementsAre(HasSubstr("W Точка P7 - Запись в поле \"Значение\" из нескольких переменных"_cp)));

    events.onCheckPointField = [](IecTypeNo, std::int32_t, std::int32_t) { return false; };
    EXPECT_EQ(CheckUnitSyntax(&program.Program(), events), TCompileResult::Failure);
    program.Program().CompilerParams.Exclude(cpMakePointLinkErrors);
    EXPECT_EQ(CheckUnitSyntax(&program.Program(), events), TCompileResult::Success);
    EXPECT_TRUE(HasCompilerErrors());
}

TEST_F(CompilerMessages, RecursionGivesNoImage) {
    program.AddFunction("Ping", "INT").Body("Result := Pong();");
    program.AddFunction("Pong", "INT").Body("Result := Ping();");
    program.Main().Body("i := Ping();");
    EXPECT_THAT(FailToBuild(),
                ElementsAre("E Internal Error. Единица исполнения Ping прямо или косвенно вызывает сама себя"_cp));
}

TEST_F(CompilerMessages, BlocksThatMultiplyBeyondReasonGiveNoImage) {
    program.AddBlock("Level0");
    for (int level = 1; level <= 12; ++level) {
        program.AddBlock(Format("Level%d", level)).Body(Repeat(Format("Level%d();", level - 1), 10));
    }
    program.Main().Body("Level12();");
    EXPECT_THAT(FailToBuild(), Contains(HasSubstr("Число экземпляров функциональных блоков превышает 65535"_cp)));
}

TEST_F(CompilerMessages, EndlessNestingGivesAMessage) {
    constexpr int kDepth = 50'000;
    for (const std::string_view opening : {"(", "-(", "a[", "Twice("}) {
        program.Main().Body("i := " + Repeat(opening, kDepth));
        EXPECT_THAT(FailToBuild(), ElementsAre(HasSubstr("Слишком глубокая вложенность"_cp))) << opening;
    }
    program.Main().Body(Repeat("IF b THEN ", kDepth));
    EXPECT_THAT(FailToBuild(), ElementsAre(HasSubstr("Слишком глубокая вложенность"_cp)));
    program.Main().Body("i := j" + Repeat(" + j", kDepth) + ";");
    EXPECT_THAT(FailToBuild(), ElementsAre(HasSubstr("Выражение содержит более 1000 операций"_cp)));

    program.Main().Body(Repeat("IF b THEN ", 100) + "i := j" + Repeat(" + j", 1000) + ";" + Repeat("END_IF;", 100));
    EXPECT_THAT(program.Compile(), Not(IsEmpty()));
}

}  // namespace
}  // namespace velmora::test
