#include "desktop/workbench/mimic_designer/dialogs/condition_checks.h"

#include "desktop/workbench/mimic_designer/dialogs/condition_params.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "desktop/mimic/elements/input_field.h"
#include "desktop/mimic/registry/scheme_classes.h"
#include "desktop/mimic/scheme/scheme_vars.h"
#include "desktop/workbench/mimic_designer/model/design_scheme.h"
#include "desktop/workbench/mimic_designer/model/scheme_item_link.h"
#include "platform/os/cp1251.h"

namespace velmora {
namespace {

using K = TSchemeDataSourceKind;

// Points by name and number, each with its data type.
class FakeProject : public ISchemeTreeItem, public ISchemeServerModule {
public:
    struct Point {
        std::string name;
        std::int32_t type;
    };
    std::map<std::int32_t, Point> points{{12, {"P12", 2}}, {13, {"DT13", 7}}, {14, {"NOTYPE", -1}}};

    std::string ProjectGuid() override { return "{P}"; }
    std::string ServerName() override { return "localhost"; }
    std::string ProjectName() override { return "Test"; }
    bool ReadOnly() override { return false; }
    ISchemeServerModule* ServerModule() override { return this; }
    void SaveScheme(TDesignScheme&) override {}
    Owned<TDesignScheme> LoadStoredTemplate(std::int32_t) override { return {}; }

    bool GetPointDataType(std::int32_t id, std::int32_t& type) override {
        const auto found = points.find(id);
        if (found == points.end() || found->second.type < 0) return false;
        type = found->second.type;
        return true;
    }
    bool GetPointTypeAndName(std::int32_t, std::int32_t&, std::string&) override { return false; }
    bool GetPointName(std::int32_t id, std::string& name) override {
        const auto found = points.find(id);
        if (found == points.end()) return false;
        name = found->second.name;
        return true;
    }
    bool FindPointId(std::string_view text, std::int32_t& id) override {
        for (const auto& [key, point] : points) {
            if (point.name == text || std::to_string(key) == text) {
                id = key;
                return true;
            }
        }
        return false;
    }
    bool GetSchemeName(std::int32_t, std::string&) override { return false; }
    bool GetMediaName(std::int32_t, std::string&) override { return false; }
    int GetStatusBitTable(std::span<StatusBitRecord>) override { return 0; }
};

class ConditionChecksTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterSchemeClasses();
        RegisterDesignSchemeClasses();
        scheme = NewOwned<TDesignScheme>();
        scheme->SetTreeItem(&project);
        TSchemeVar& constant = scheme->GetLocalVars().GetVar(scheme->GetLocalVars().AddVar("K"));
        constant.SetVarDataType(TSchemeVarDataType::vdtConst);
        constant.SetValueType(TBasicType::Time);
        TSchemeVar& linked = scheme->GetLocalVars().GetVar(scheme->GetLocalVars().AddVar("L"));
        linked.SetVarDataType(TSchemeVarDataType::vdtLink);
        linked.SetPointId(12);
        TSchemeVar& empty = scheme->GetInVars().GetVar(scheme->GetInVars().AddVar("E"));
        empty.SetVarDataType(TSchemeVarDataType::vdtEmpty);
        checker.SetScheme(scheme.Get());
    }

    // The new send-value action: a constant to a point.
    static TSendActionInput Input(std::string constText, TBasicType constType, std::string dstPoint) {
        TSendActionInput input;
        input.constText = std::move(constText);
        input.constType = constType;
        input.dstPoint = std::move(dstPoint);
        return input;
    }

    bool Check(const TSendActionInput& input) {
        srcType = static_cast<std::int32_t>(TBasicType::Lreal);
        dstType = 0;
        return CheckSendAction(checker, input, srcType, dstType);
    }

    FakeProject project;
    Owned<TDesignScheme> scheme;
    TConditionChecker checker;
    std::int32_t srcType = 0;
    std::int32_t dstType = 0;
};

TEST_F(ConditionChecksTest, PointTextsAndLookUps) {
    EXPECT_EQ(checker.PointIdToText(0), "");
    EXPECT_EQ(checker.PointIdToText(-5), "(Точка удалена)"_cp);
    EXPECT_EQ(checker.PointIdToText(99), "(Точка удалена)"_cp);
    EXPECT_EQ(checker.PointIdToText(12), "P12");
    std::int32_t id = 0;
    EXPECT_TRUE(checker.FindPointId("  13 ", id));
    EXPECT_EQ(id, 13);
    EXPECT_FALSE(checker.FindPointId("  ", id));
    checker.SetScheme(nullptr);
    EXPECT_FALSE(checker.FindPointId("P12", id));
    scheme->SetTreeItem(nullptr);
    checker.SetScheme(scheme.Get());
    EXPECT_EQ(checker.PointIdToText(12), "12");
    EXPECT_EQ(checker.VarNames(false), (std::vector<std::string>{"E", "K", "L"}));
    EXPECT_EQ(checker.VarNames(true), (std::vector<std::string>{"E", "L"}));
}

TEST_F(ConditionChecksTest, InputFieldsAreFoundByNameAndOtherElementsAreNot) {
    auto* const edit = New<TMsEdit>(scheme.Get());
    edit->SetName("Edit1");
    edit->SetParent(scheme.Get());
    auto* const other = New<TMsEdit>(scheme.Get());
    other->SetParent(scheme.Get());
    EXPECT_EQ(checker.EditNames(), (std::vector<std::string>{"Edit1"})) << "an edit without a name is not offered";
    EXPECT_EQ(checker.FindEdit(" Edit1 "), edit);
    TComponent* found = nullptr;
    EXPECT_FALSE(checker.CheckEditName("K", true, TCheckField::SrcEdit, found)) << "a variable is no input field";
    EXPECT_EQ(checker.ErrorText(), "Строка ввода источника данных \"K\" не найдена."_cp);
}

TEST_F(ConditionChecksTest, IntegersAndStatusBits) {
    const struct {
        std::string_view text;
        bool ok;
        std::int32_t value;
    } cases[] = {{" 42 ", true, 42},       {"-7", true, -7},
                 {"$FF", true, 255},       {"0x80000000", true, static_cast<std::int32_t>(0x80000000u)},
                 {"2147483648", false, 0}, {"12a", false, 0},
                 {"", false, 0},           {"0x", false, 0}};
    for (const auto& row : cases) {
        std::int32_t value = 0;
        EXPECT_EQ(TextToInt32(row.text, value), row.ok) << row.text;
        if (row.ok) {
            EXPECT_EQ(value, row.value) << row.text;
        }
    }
    std::int32_t parsed = 0;
    EXPECT_FALSE(checker.CheckIntEdit(" x1", TCheckField::SrcValue, parsed));
    EXPECT_EQ(checker.ErrorText(), " x1 не является допустимым представлением целого числа."_cp);

    std::array<std::uint32_t, 32> bits{};
    EXPECT_EQ(MaskToBitList(0x803FBFFF, bits), 22);
    EXPECT_EQ(bits[0], 0x1u);
    EXPECT_EQ(bits[13], 0x2000u);
    EXPECT_EQ(bits[14], 0x8000u);
    EXPECT_EQ(bits[21], 0x80000000u);
    EXPECT_EQ(MaskToBitList(0x3F0000, bits), 6);
    EXPECT_EQ(StatusBitItemText(0x1), "LL - Нижний аварийный предел"_cp);
}

TEST_F(ConditionChecksTest, SendValueErrorsNameTheirField) {
    const struct {
        TSendActionInput input;
        std::string_view error;
        TCheckField field;
    } cases[] = {
        {Input("42", TBasicType::Dint, "NOPE"), "Точка приемника данных \"NOPE\" не найдена."_cp,
         TCheckField::DstPoint},
        {Input("abc", TBasicType::Dint, "P12"), "", TCheckField::SrcDataType},
        {Input("1s", TBasicType::Time, "DT13"),
         "Типы данных источника (TIME) и приемника (DATE_AND_TIME) не совместимы."_cp, TCheckField::SrcGroup},
        {Input("1", TBasicType::Dint, "NOTYPE"), "Не удается получить тип данных точки приемника данных."_cp,
         TCheckField::DstPoint},
    };
    for (const auto& row : cases) {
        EXPECT_FALSE(Check(row.input)) << row.error;
        if (!row.error.empty()) {
            EXPECT_EQ(checker.ErrorText(), row.error);
        }
        EXPECT_FALSE(checker.ErrorText().empty());
        EXPECT_EQ(checker.ErrorField(), row.field);
    }
    TSendActionInput constantDest = Input("1", TBasicType::Dint, "");
    constantDest.dstKind = K::skVar;
    constantDest.dstVar = "k";
    EXPECT_FALSE(Check(constantDest));
    EXPECT_EQ(checker.ErrorText(), "Переменная \"K\" является константой и не может выступать приемником данных."_cp);
}

TEST_F(ConditionChecksTest, FindingsAndTypes) {
    // Nothing chosen: a finding only, and the record takes point 0.
    ASSERT_TRUE(Check(Input("42", TBasicType::Dint, "")));
    EXPECT_EQ(checker.Warnings(), (std::vector<std::string>{"- Не выбрана точка приемника данных."_cp}));
    EXPECT_EQ(WarningQuestion("Действие "_cp, "Установить значение"_cp, checker.Warnings()),
              "Действие \"Установить значение\" не будет работать по следующим причинам:\r\n\r\n"
              "- Не выбрана точка приемника данных.\r\nПродолжить?"_cp);

    // A lossy conversion passes silently.
    ASSERT_TRUE(Check(Input("1.5", TBasicType::Real, "P12")));
    EXPECT_TRUE(checker.Warnings().empty());
    EXPECT_EQ(dstType, 2);

    // A constant variable as source gives its own type; an empty-typed one a finding without the dash.
    TSendActionInput fromVar = Input("", TBasicType::None, "P12");
    fromVar.srcKind = K::skVar;
    fromVar.srcVar = "K";
    fromVar.srcField = 44;
    ASSERT_TRUE(Check(fromVar));
    EXPECT_EQ(srcType, static_cast<std::int32_t>(TBasicType::Time));
    fromVar.srcVar = "E";
    ASSERT_TRUE(Check(fromVar));
    EXPECT_EQ(checker.Warnings(),
              (std::vector<std::string>{"Переменная источника данных \"E\" имеет неизвестный тип данных."_cp}));
    fromVar.srcVar = "missing";
    EXPECT_FALSE(Check(fromVar));
    EXPECT_EQ(checker.ErrorField(), TCheckField::SrcVar);

    // A send status writes the status field: a linked destination is read through it as DINT.
    TSendActionInput status;
    status.sendValue = false;
    status.dstKind = K::skVar;
    status.dstVar = "L";
    ASSERT_TRUE(Check(status));
    EXPECT_EQ(dstType, static_cast<std::int32_t>(TBasicType::Dint));
    EXPECT_EQ(checker.Warnings(), (std::vector<std::string>{"- Не выбрано ни одного бита статуса для установки."_cp}));

    TSendActionInput empty;
    empty.srcKind = K::skEmpty;
    empty.dstKind = K::skEmpty;
    ASSERT_TRUE(Check(empty));
    EXPECT_EQ(checker.Warnings(),
              (std::vector<std::string>{"- Не выбран источник данных."_cp, "- Не выбран приемник данных."_cp}));
}

TEST_F(ConditionChecksTest, StoreKeepsWhatWasNotChosen) {
    TSendActionParamsRec params;
    params.srcVarName = "old";
    params.srcPointField = 43;
    params.dstVarName = "keep";
    TSendActionInput input = Input(" 42 ", TBasicType::Dint, "P12");
    StoreSendAction(checker, input, params);
    EXPECT_EQ(params.srcValueTypeNo, TBasicType::Dint);
    EXPECT_EQ(params.srcValue.AsInt32(), 42);
    EXPECT_EQ(params.dstPointId, 12);
    EXPECT_EQ(params.srcVarName, "old");
    EXPECT_EQ(params.dstVarName, "keep");

    input.srcKind = K::skPoint;
    input.srcPoint = "13";
    input.srcField = 0;
    input.dstKind = K::skVar;
    input.dstVar = std::string(300, 'v');
    StoreSendAction(checker, input, params);
    EXPECT_EQ(params.srcPointId, 13);
    EXPECT_EQ(params.srcPointField, 43);
    EXPECT_EQ(params.dstVarName.size(), 255u);
    EXPECT_EQ(params.dstPointId, 12);
}

// A state condition: each row one check of OK, with the error's text and field or the findings it gathers.
TEST_F(ConditionChecksTest, StateConditionErrorsAndFindings) {
    using C = TValueCompareType;
    struct Row {
        const char* what;
        std::function<void(TStateConditionInput&)> set;
        std::string error;  // empty: the check passes
        TCheckField field;
        std::vector<std::string> warnings;
    };
    const std::string noBits = "- Не выбрано ни одного бита статуса для проверки."_cp;
    const std::vector<Row> rows = {
        {"no point",
         [](auto& in) { in.srcPoint = " "; },
         "",
         TCheckField::None,
         {"- Не выбрана точка источника данных."_cp}},
        {"unknown point",
         [](auto& in) { in.srcPoint = "Q"; },
         "Точка источника данных \"Q\" не найдена."_cp,
         TCheckField::SrcPoint,
         {}},
        {"point without type",
         [](auto& in) { in.srcPoint = "NOTYPE"; },
         "Не удается получить тип данных точки источника данных."_cp,
         TCheckField::SrcPoint,
         {}},
        {"typeless variable",
         [](auto& in) { in.srcKind = K::skVar, in.srcVar = "E"; },
         "",
         TCheckField::None,
         {"Переменная источника данных \"E\" имеет неизвестный тип данных."_cp}},
        {"zero mask",
         [](auto& in) { in.useIntMask = true, in.maskText = "0x0"; },
         "",
         TCheckField::None,
         {"- Указана нулевая маска (любое значение превратится в нуль)."_cp}},
        {"bad mask",
         [](auto& in) { in.useIntMask = true, in.maskText = "m"; },
         "m не является допустимым представлением целого числа."_cp,
         TCheckField::IntMask,
         {}},
        {"bad value", [](auto& in) { in.compare = C::vctEqual, in.value1 = "x"; }, "*", TCheckField::SrcDataType, {}},
        {"reversed interval",
         [](auto& in) { in.compare = C::vctInterval, in.value1 = "10", in.value2 = "5"; },
         "Неверно указаны границы диапазона значений: начало диапазона не может быть больше конца диапазона."_cp,
         TCheckField::SrcValue,
         {}},
        {"bad upper end",
         [](auto& in) { in.compare = C::vctInterval, in.value1 = "1", in.value2 = "z"; },
         "*",
         TCheckField::SrcValue2,
         {}},
        {"no status bits",
         [](auto& in) { in.statusCompare = TStatusCompareType::sctAllSelected; },
         "",
         TCheckField::None,
         {noBits}},
    };
    for (const Row& row : rows) {
        TStateConditionInput input;
        input.srcPoint = "P12";
        row.set(input);
        const bool ok = CheckStateCondition(checker, input);
        EXPECT_EQ(ok, row.error.empty()) << row.what;
        if (row.error == "*") {
            EXPECT_FALSE(checker.ErrorText().empty()) << row.what;
        } else {
            EXPECT_EQ(checker.ErrorText(), row.error) << row.what;
        }
        EXPECT_EQ(checker.ErrorField(), row.field) << row.what;
        EXPECT_EQ(checker.Warnings(), row.warnings) << row.what;
    }
    // A value that does not parse names the type list, or the edit while the list is off.
    TStateConditionInput input;
    input.compare = C::vctEqual;
    input.value1 = "x";
    EXPECT_FALSE(CheckStateCondition(checker, input));
    EXPECT_EQ(checker.ErrorFallback(), TCheckField::SrcValue);
}

TEST_F(ConditionChecksTest, StateConditionStoresOnlyWhatIsSwitchedOn) {
    TGetStateParams params;
    params.value1 = TBasicValue::FromFloat64(3.5);
    params.value2 = TBasicValue::FromFloat64(7.0);
    params.statuses = 0x10;
    params.intMask = 0xF0;
    params.disableOwnerOnConfigError = true;
    TStateConditionInput input;
    input.srcPoint = "13";
    input.srcField = 44;
    input.value1 = "1";
    input.value2 = "2";
    input.statuses = 0x3;
    input.maskText = "0x1";
    StoreStateCondition(checker, input, params);
    EXPECT_EQ(params.srcPointId, 13);
    EXPECT_EQ(params.value1.AsFloat64(), 3.5);  // "Любое значение" keeps both values
    EXPECT_EQ(params.value2.AsFloat64(), 7.0);
    EXPECT_EQ(params.statuses, 0x10u);  // "Любой статус" keeps the bits
    EXPECT_EQ(params.intMask, 0xF0u);   // no mask in use
    EXPECT_FALSE(params.disableOwnerOnConfigError);

    input.compare = TValueCompareType::vctEqual;
    input.statusCompare = TStatusCompareType::sctAnySelected;
    input.useIntMask = true;
    input.srcPoint = "";
    params.hasOption = false;
    params.disableOwnerOnConfigError = true;
    StoreStateCondition(checker, input, params);
    EXPECT_EQ(params.srcPointId, 0);
    EXPECT_EQ(params.value1.AsFloat64(), 1.0);
    EXPECT_EQ(params.value2.AsFloat64(), 7.0);  // one value only
    EXPECT_EQ(params.statuses, 0x3u);
    EXPECT_EQ(params.intMask, 0x1u);
    EXPECT_TRUE(params.disableOwnerOnConfigError);  // a play condition has no such option

    // Through the item and back, in one change.
    TGetEnabledExecItem item;
    int changes = 0;
    item.OnChange = [&](TObject&) { ++changes; };
    params.valueTypeNo = TBasicType::Dint;
    params.useIntMask = true;
    params.value1 = TBasicValue::FromInt32(5);
    SetStateParams(item, params);
    EXPECT_EQ(changes, 1);
    const TGetStateParams back = GetStateParams(item);
    EXPECT_EQ(back.value1.AsInt32(), 5);
    EXPECT_EQ(back.valueTypeNo, TBasicType::Dint);
    EXPECT_EQ(back.statuses, 0x3u);
    EXPECT_EQ(back.intMask, 0x1u);
}

TEST_F(ConditionChecksTest, MinMaxValueAndElementValueSources) {
    const std::string lossy =
        "- Данные источника типа DATE_AND_TIME будут преобразованы к типу приемника INT с потерей точности."_cp;
    TMinMaxInput constant;
    constant.constText = "abc";
    EXPECT_FALSE(CheckMinMaxSource(checker, constant, TBasicType::Lreal));
    EXPECT_EQ(checker.ErrorField(), TCheckField::SrcDataType);
    EXPECT_EQ(checker.ErrorFallback(), TCheckField::SrcValue);

    TMinMaxInput point;
    point.srcKind = K::skPoint;
    point.srcPoint = "DT13";
    point.srcField = 44;
    EXPECT_TRUE(CheckMinMaxSource(checker, point, TBasicType::Int));
    EXPECT_EQ(checker.Warnings(), std::vector<std::string>{lossy});
    EXPECT_EQ(WarningQuestion("Действие "_cp, "Установить текущее значение"_cp, checker.Warnings()),
              "Действие \"Установить текущее значение\" не будет работать по следующим причинам:\r\n\r\n"_cp + lossy +
                  "\r\nПродолжить?"_cp);
    point.srcField = 0;
    EXPECT_TRUE(CheckMinMaxSource(checker, point, TBasicType::Int));
    EXPECT_EQ(checker.Warnings(), std::vector<std::string>{"- Не выбрано поле точки источника данных."_cp});

    TMinMaxInput variable;
    variable.srcKind = K::skVar;
    variable.srcVar = "K";
    variable.srcField = 44;
    EXPECT_FALSE(CheckMinMaxSource(checker, variable, TBasicType::DateAndTime));
    EXPECT_EQ(checker.ErrorText(), "Типы данных источника (TIME) и приемника (DATE_AND_TIME) не совместимы."_cp);
    EXPECT_EQ(checker.ErrorField(), TCheckField::SrcVar);

    // The view value reads the chosen field and is not held to the element's type; the others read the value.
    TPositionInput view;
    view.variant = TValueSourceVariant::ViewValue;
    view.srcPoint = "DT13";
    view.srcField = 10;
    EXPECT_TRUE(CheckValueSource(checker, view, TBasicType::Bool));
    TGetPositionParams stored;
    StoreValueSource(checker, view, stored);
    EXPECT_EQ(stored.srcPointField, 10);
    view.variant = TValueSourceVariant::Position;
    view.srcField = 44;
    EXPECT_TRUE(CheckValueSource(checker, view, TBasicType::Int));
    EXPECT_EQ(checker.Warnings(), std::vector<std::string>{lossy});
    view.srcField = 10;
    StoreValueSource(checker, view, stored);
    EXPECT_EQ(stored.srcPointField, 44);
    view.variant = TValueSourceVariant::AnimationValue;
    view.useIntMask = true;
    view.maskText = "0";
    EXPECT_TRUE(CheckValueSource(checker, view, TBasicType::Lreal));
    EXPECT_EQ(checker.Warnings(),
              std::vector<std::string>{"- Указана нулевая маска (любое значение превратится в нуль)."_cp});

    TElementValueInput dest;
    dest.dstKind = K::skVar;
    dest.dstVar = "K";
    EXPECT_FALSE(CheckElementValueDest(checker, dest, TBasicType::Lreal));
    EXPECT_EQ(checker.ErrorText(), "Переменная \"K\" является константой и не может выступать приемником данных."_cp);
    dest.dstVar = "E";
    EXPECT_TRUE(CheckElementValueDest(checker, dest, TBasicType::Lreal));
    EXPECT_EQ(checker.Warnings(),
              std::vector<std::string>{"Переменная приемника данных \"E\" имеет неизвестный тип."_cp});
    dest.dstKind = K::skPoint;
    dest.dstPoint = "DT13";
    EXPECT_FALSE(CheckElementValueDest(checker, dest, TBasicType::Time));
    EXPECT_EQ(checker.ErrorField(), TCheckField::DstPoint);
    dest.dstKind = K::skEmpty;
    EXPECT_TRUE(CheckElementValueDest(checker, dest, TBasicType::Time));
    EXPECT_EQ(checker.Warnings(), std::vector<std::string>{"- Не выбран приемник данных."_cp});
}

}  // namespace
}  // namespace velmora
