#include "desktop/workbench/mimic_designer/dialogs/condition_checks.h"

#include <gtest/gtest.h>

#include <map>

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

}  // namespace
}  // namespace velmora
