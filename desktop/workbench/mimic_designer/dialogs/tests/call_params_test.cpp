#include "desktop/workbench/mimic_designer/dialogs/call_params.h"

#include <gtest/gtest.h>

#include "desktop/mimic/registry/scheme_classes.h"
#include "desktop/workbench/mimic_designer/model/design_scheme.h"
#include "platform/base/exception.h"
#include "platform/os/cp1251.h"

namespace velmora {
namespace {

using K = TCallParamKind;
using V = TSchemeVarDataType;

class CallParamsTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterSchemeClasses();
        RegisterDesignSchemeClasses();
        called = NewOwned<TDesignScheme>();
        parent = NewOwned<TDesignScheme>();
        TSchemeVar& level = parent->GetLocalVars().GetVar(parent->GetLocalVars().AddVar("LEVEL"));
        level.SetVarDataType(V::vdtConst);
    }

    TSchemeVar& Input(std::string_view name, V kind, TBasicType type = TBasicType::Lreal) {
        TSchemeInVarList& inputs = called->GetInVars();
        TSchemeVar& var = inputs.GetVar(inputs.AddVar(name));
        var.SetVarDataType(kind);
        var.SetValueType(type);
        return var;
    }

    // The stored parameters as the action holds them after the last save.
    void Merge() {
        MergeCallParams(stored, called.Get(), working);
        RefreshCallParamLinks(working, called.Get());
    }

    Owned<TDesignScheme> called;
    Owned<TDesignScheme> parent;
    TShowSchemeParameters stored;
    TShowSchemeParameters working;
};

TEST_F(CallParamsTest, StoredParametersFollowTheInputsOfTheCalledScheme) {
    // Saved when the scheme had only B, a DINT constant, set to 7, and C, since deleted.
    TSchemeVar& b = Input("B", V::vdtConst, TBasicType::Dint);
    BuildFreshCallParams(called.Get(), stored);
    stored[0].SetValue(TBasicType::Dint, TBasicValue::FromInt32(7));
    TShowSchemeParameter& gone = stored.Add();
    gone.SetParamName(UniqueCallParamName(stored));
    gone.SetLink(99, "C", V::vdtLink);
    EXPECT_EQ(gone.ParamName(), "CallParameter_2");

    // Now A, a link, comes first, and B has become LREAL.
    TSchemeInVarList& inputs = called->GetInVars();
    TSchemeVar& a = Input("A", V::vdtLink);
    inputs.Move(inputs.IndexOf(&a), 0);
    b.SetValueType(TBasicType::Lreal);
    Merge();
    ASSERT_EQ(working.Count(), 2);
    EXPECT_EQ(working[0].LinkName(), "A");
    EXPECT_EQ(working[0].Kind(), K::skPoint);
    EXPECT_EQ(working[1].LinkName(), "B");
    EXPECT_EQ(working[1].Kind(), K::skConst);
    EXPECT_EQ(working[1].ValueType(), TBasicType::Lreal);
    EXPECT_EQ(working[1].Value().AsFloat64(), 7.0);
    EXPECT_EQ(working[1].ParamName(), "CallParameter");

    // B renamed keeps its setting, paired by its id; A turned constant starts again from that type's default.
    stored.Assign(working);
    b.SetVarName("B2");
    a.SetVarDataType(V::vdtConst);
    a.SetValueType(TBasicType::Time);
    Merge();
    ASSERT_EQ(working.Count(), 2);
    EXPECT_EQ(working[0].Kind(), K::skConst);
    EXPECT_EQ(working[0].ValueType(), TBasicType::Time);
    EXPECT_EQ(working[1].LinkName(), "B2");
    EXPECT_EQ(working[1].Value().AsFloat64(), 7.0);

    // Without a called scheme nothing is left.
    MergeCallParams(stored, nullptr, working);
    EXPECT_EQ(working.Count(), 0);
}

TEST_F(CallParamsTest, CellsCommitAndTheCheckBlocksAConstantOfAnotherKind) {
    Input("RUN", V::vdtConst, TBasicType::Bool);
    Input("SP", V::vdtLink);
    Input("START", V::vdtConst, TBasicType::DateAndTime);
    BuildFreshCallParams(called.Get(), working);
    const TCallParamsContext context{parent.Get(), called.Get(), nullptr};
    TShowSchemeParameter& run = working[0];
    TShowSchemeParameter& sp = working[1];
    EXPECT_EQ(CallParamCellText(context, run, cpDataType), "BOOL");
    EXPECT_EQ(CallParamCellText(context, sp, cpInputType), "Ссылка"_cp);
    EXPECT_FALSE(CallParamCellEditable(context, run, cpLinkKind));
    EXPECT_TRUE(CallParamCellEditable(context, sp, cpLinkKind));

    CommitCallParamCell(context, sp, cpVar, "level");
    EXPECT_EQ(sp.Kind(), K::skVar);
    EXPECT_EQ(CallParamCellText(context, sp, cpVar), "LEVEL");
    EXPECT_THROW(CommitCallParamCell(context, sp, cpVar, "NOPE"), EConvertError);
    CommitCallParamCell(context, sp, cpVar, "(Нет)"_cp);
    EXPECT_EQ(sp.VarId(), 0);
    EXPECT_EQ(sp.Kind(), K::skVar);
    EXPECT_THROW(CommitCallParamCell(context, run, cpValue, "maybe"), EConvertError);

    TCallParamsCheck check;
    EXPECT_TRUE(CheckCallParams(context, true, true, working, check));
    EXPECT_EQ(check.warnings, std::vector<std::string>{"- Не выбрана переменная ссылки для входной переменной SP."_cp});

    working[2].SetValue(TBasicType::Time, TBasicValue::FromFloat64(1000));
    EXPECT_FALSE(CheckCallParams(context, true, true, working, check));
    EXPECT_EQ(
        check.error,
        "Параметр START: заданно значение типа TIME, которое не совместимо с типом данных параметра DATE_AND_TIME."_cp);
    EXPECT_EQ(check.errorRow, 2);

    EXPECT_TRUE(CheckCallParams(context, false, false, working, check));
    EXPECT_EQ(check.warnings, std::vector<std::string>{"- Не выбрана мнемосхема для перехода."_cp});
    EXPECT_EQ(CallParamsQuestion(false, nullptr, "", "Действие "_cp, "Перейти на мнемосхему"_cp, check.warnings),
              "Действие \"Перейти на мнемосхему\" не будет работать по следующей причине:\r\n\r\n- Не выбрана "
              "мнемосхема для перехода.\r\nПродолжить?"_cp);
}

}  // namespace
}  // namespace velmora
